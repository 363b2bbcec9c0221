// Controllers of the in-memory host: a generic controller of any class with
// sub-animatables, and the node transform controller (PRS, biped slave, biped
// body).
#pragma once

#include <vector>

#include "host/control.h"

// Any controller: its class, super class and sub-animatables in order. A sub
// slot may be null (SubAnim then gives null).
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
class MemTMController : public MemControl {
public:
    explicit MemTMController(Class_ID classId = PRS_CONTROL_CLASS_ID);

    MemTMController& SetPositionController(Control* c) { SetSub(0, c); return *this; }
    MemTMController& SetRotationController(Control* c) { SetSub(1, c); return *this; }
    MemTMController& SetScaleController(Control* c) { SetSub(2, c); return *this; }
};
