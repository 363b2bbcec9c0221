// Controllers of the in-memory host: a generic controller of any class with
// sub-animatables, the node transform controller (PRS, biped slave, biped
// body) with the host's next-key search, and the Bezier float track with its
// key-control interface.
#pragma once

#include <initializer_list>
#include <vector>

#include "host/control.h"
#include "memhost/memory_counters.h"

// Any controller: its class, super class and sub-animatables in order. A sub
// slot may be null (SubAnim then gives null). Euler XYZ rotation controllers
// (EULER_CONTROL_CLASS_ID) and Position XYZ controllers (IPOS_CONTROL_CLASS_ID)
// are controllers of this kind whose subs are float tracks.
class MemControl : public Control {
public:
    MemControl(SClass_ID superClass, Class_ID classId);

    // Appends a sub-animatable (null allowed).
    MemControl& AddSub(Animatable* sub);
    // Puts a sub-animatable at slot i, growing the list with null slots.
    MemControl& SetSub(int i, Animatable* sub);

    // Animatable
    Class_ID ClassID() override { return classId; }
    SClass_ID SuperClassID() override { return superClass; }
    int NumSubs() override { return static_cast<int>(subs.size()); }
    Animatable* SubAnim(int i) override;

private:
    SClass_ID superClass;
    Class_ID classId;
    std::vector<Animatable*> subs;
};

// A node's transform controller (super class CTRL_MATRIX3_CLASS_ID): plain
// PRS by default, or BIPSLAVE_CONTROL_CLASS_ID / BIPBODY_CONTROL_CLASS_ID for
// biped parts. Its sub-animatables are position (0), rotation (1) and scale
// (2), each null until set.
//
// Its key times, for GetNextKeyTime, are set here and are independent of the
// node's keyed transform (MemNode::SetRotationKey...).
class MemTMController : public MemControl {
public:
    explicit MemTMController(Class_ID classId = PRS_CONTROL_CLASS_ID);

    // One setter a line, chained as scenes are built.
    // clang-format off
    MemTMController& SetPositionController(Control* c) { SetSub(0, c); return *this; }
    MemTMController& SetRotationController(Control* c) { SetSub(1, c); return *this; }
    MemTMController& SetScaleController(Control* c) { SetSub(2, c); return *this; }
    // clang-format on

    // Key times in ticks, any order; a time given twice counts once.
    MemTMController& AddRotationKeyTimes(std::initializer_list<TimeValue> times);
    MemTMController& AddPositionKeyTimes(std::initializer_list<TimeValue> times);
    MemTMController& AddScaleKeyTimes(std::initializer_list<TimeValue> times);

    // The host's key search over the kinds flags select (NEXTKEY_ROT,
    // NEXTKEY_POS, NEXTKEY_SCALE; none of them selects all three): with
    // NEXTKEY_LEFT the last key strictly before t, else the first key strictly
    // after t. Past the end of the track it wraps around to the first key
    // (to the last going left), so with one key at k a search from k gives k.
    // FALSE, nt untouched, when there is no key of those kinds.
    BOOL GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) override;

private:
    std::vector<TimeValue> rotationTimes; // ascending, unique
    std::vector<TimeValue> positionTimes;
    std::vector<TimeValue> scaleTimes;
};

// A Bezier float track (HYBRIDINTERP_FLOAT_CLASS_ID, super class
// CTRL_FLOAT_CLASS_ID) with keys in time order. GetInterface(I_KEYCONTROL)
// gives its IKeyControl, whose GetKey fills an IBezFloatKey (the caller must
// pass one), unless the track is made to offer none.
class MemFloatTrack : public Control {
public:
    // sceneCounters (may be null) counts key-control hand-outs.
    explicit MemFloatTrack(MemInterfaceCounters* sceneCounters = nullptr);

    // A key at t; a key already at t is replaced.
    MemFloatTrack& AddKey(TimeValue t, float value = 0);
    MemFloatTrack& AddKeys(std::initializer_list<TimeValue> times);
    // Without a key interface GetInterface(I_KEYCONTROL) gives null.
    MemFloatTrack& SetOffersKeyControl(bool offers);

    // Animatable
    Class_ID ClassID() override { return HYBRIDINTERP_FLOAT_CLASS_ID; }
    SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
    void* GetInterface(ULONG id) override;

private:
    class Keys : public IKeyControl {
    public:
        int GetNumKeys() override { return static_cast<int>(keys.size()); }
        // Out-of-range indices leave the record untouched.
        void GetKey(int i, IKey* key) override;
        std::vector<IBezFloatKey> keys; // ascending time
    };

    Keys keyControl;
    bool offersKeyControl = true;
    MemInterfaceLedger ledger;
};
