// Controllers of the in-memory host: sub-animatable lists, the transform
// controller's key search with its wrap-around, and float-track keys.
#include "memhost/memory_controllers.h"

#include <algorithm>
#include <cstddef>

namespace {

void InsertTime(std::vector<TimeValue>& times, TimeValue t) {
    auto at = std::lower_bound(times.begin(), times.end(), t);
    if (at == times.end() || *at != t)
        times.insert(at, t);
}

} // namespace

MemControl::MemControl(SClass_ID sc, Class_ID cid) : superClass(sc), classId(cid) {}

MemControl& MemControl::AddSub(Animatable* sub) {
    subs.push_back(sub);
    return *this;
}

MemControl& MemControl::SetSub(int i, Animatable* sub) {
    if (i < 0)
        return *this;
    if (static_cast<std::size_t>(i) >= subs.size())
        subs.resize(static_cast<std::size_t>(i) + 1, nullptr);
    subs[static_cast<std::size_t>(i)] = sub;
    return *this;
}

Animatable* MemControl::SubAnim(int i) {
    return i >= 0 && i < NumSubs() ? subs[static_cast<std::size_t>(i)] : nullptr;
}

MemTMController::MemTMController(Class_ID cid) : MemControl(CTRL_MATRIX3_CLASS_ID, cid) {
    SetSub(2, nullptr);
}

MemTMController& MemTMController::AddRotationKeyTimes(std::initializer_list<TimeValue> times) {
    for (TimeValue t : times)
        InsertTime(rotationTimes, t);
    return *this;
}

MemTMController& MemTMController::AddPositionKeyTimes(std::initializer_list<TimeValue> times) {
    for (TimeValue t : times)
        InsertTime(positionTimes, t);
    return *this;
}

MemTMController& MemTMController::AddScaleKeyTimes(std::initializer_list<TimeValue> times) {
    for (TimeValue t : times)
        InsertTime(scaleTimes, t);
    return *this;
}

BOOL MemTMController::GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) {
    DWORD kinds = flags & (NEXTKEY_ROT | NEXTKEY_POS | NEXTKEY_SCALE);
    if (kinds == 0)
        kinds = NEXTKEY_ROT | NEXTKEY_POS | NEXTKEY_SCALE;
    std::vector<TimeValue> times;
    if (kinds & NEXTKEY_ROT)
        times.insert(times.end(), rotationTimes.begin(), rotationTimes.end());
    if (kinds & NEXTKEY_POS)
        times.insert(times.end(), positionTimes.begin(), positionTimes.end());
    if (kinds & NEXTKEY_SCALE)
        times.insert(times.end(), scaleTimes.begin(), scaleTimes.end());
    if (times.empty())
        return FALSE;
    std::sort(times.begin(), times.end());

    if (flags & NEXTKEY_LEFT) {
        auto before = std::lower_bound(times.begin(), times.end(), t);
        nt = before == times.begin() ? times.back() : *(before - 1);
    } else {
        auto after = std::upper_bound(times.begin(), times.end(), t);
        nt = after == times.end() ? times.front() : *after;
    }
    return TRUE;
}

MemFloatTrack::MemFloatTrack(MemInterfaceCounters* sceneCounters) : ledger(sceneCounters) {}

MemFloatTrack& MemFloatTrack::AddKey(TimeValue t, float value) {
    std::vector<IBezFloatKey>& keys = keyControl.keys;
    auto at = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const IBezFloatKey& k, TimeValue time) { return k.time < time; });
    if (at == keys.end() || at->time != t)
        at = keys.insert(at, IBezFloatKey());
    at->time = t;
    at->val = value;
    return *this;
}

MemFloatTrack& MemFloatTrack::AddKeys(std::initializer_list<TimeValue> times) {
    for (TimeValue t : times)
        AddKey(t);
    return *this;
}

MemFloatTrack& MemFloatTrack::SetOffersKeyControl(bool offers) {
    offersKeyControl = offers;
    return *this;
}

void* MemFloatTrack::GetInterface(ULONG id) {
    if (id != I_KEYCONTROL || !offersKeyControl)
        return nullptr;
    ledger.Bump(&MemInterfaceCounters::keyControlsGiven);
    return static_cast<IKeyControl*>(&keyControl);
}

void MemFloatTrack::Keys::GetKey(int i, IKey* key) {
    if (!key || i < 0 || i >= GetNumKeys())
        return;
    // The track's key type: the caller passes a Bezier float key record.
    *static_cast<IBezFloatKey*>(key) = keys[static_cast<std::size_t>(i)];
}
