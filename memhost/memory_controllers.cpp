// Controllers of the in-memory host: sub-animatable lists, the transform
// controller's key search with its wrap-around, and float-track keys.
#include "memhost/memory_controllers.h"

#include <algorithm>
#include <cstddef>

namespace {

// Keeps times ascending and without duplicates, the order the binary searches in GetNextKeyTime
// rely on. Adding 20 to {10, 30} puts it before 30; adding 20 again finds it there and changes
// nothing.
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
    // The list only ever grows here: slot 2 on an empty list makes three entries, with 0 and 1
    // null, while a lower slot set later leaves the length alone.
    if (static_cast<std::size_t>(i) >= subs.size())
        subs.resize(static_cast<std::size_t>(i) + 1, nullptr);
    subs[static_cast<std::size_t>(i)] = sub;
    return *this;
}

Animatable* MemControl::SubAnim(int i) { return i >= 0 && i < NumSubs() ? subs[static_cast<std::size_t>(i)] : nullptr; }

// Filling slot 2 with null makes NumSubs 3 from the start, before any controller is set. A later
// AddSub therefore lands in slot 3, not in a free lower slot.
MemTMController::MemTMController(Class_ID cid) : MemControl(CTRL_MATRIX3_CLASS_ID, cid) { SetSub(2, nullptr); }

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

// Each kind's times are sorted: a binary search per kind, and the nearest
// of their answers, give what a search of all their times together gives.
BOOL MemTMController::GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) {
    // Masking first means NEXTKEY_LEFT alone still counts as no kind chosen, and so selects all
    // three.
    DWORD kinds = flags & (NEXTKEY_ROT | NEXTKEY_POS | NEXTKEY_SCALE);
    if (kinds == 0)
        kinds = NEXTKEY_ROT | NEXTKEY_POS | NEXTKEY_SCALE;
    const std::vector<TimeValue>* searched[] = {
        kinds & NEXTKEY_ROT ? &rotationTimes : nullptr,
        kinds & NEXTKEY_POS ? &positionTimes : nullptr,
        kinds & NEXTKEY_SCALE ? &scaleTimes : nullptr,
    };
    const bool left = (flags & NEXTKEY_LEFT) != 0;
    bool anyKey = false;
    bool found = false;
    TimeValue nearest = 0;
    TimeValue wrapped = 0; // the key a search past the end comes round to
    for (const std::vector<TimeValue>* times : searched) {
        if (!times || times->empty())
            continue;
        const TimeValue end = left ? times->back() : times->front();
        // The first kind with keys sets the value outright; comparing with the initial 0 would let
        // 0 win over positive times going right.
        wrapped = !anyKey ? end : left ? std::max(wrapped, end) : std::min(wrapped, end);
        anyKey = true;
        if (left) {
            // lower_bound finds the first key at or after t, so the one before it is strictly
            // earlier: with {10, 20, 30} and t = 20 the answer is 10.
            auto before = std::lower_bound(times->begin(), times->end(), t);
            if (before == times->begin())
                continue;
            nearest = found ? std::max(nearest, *(before - 1)) : *(before - 1);
        } else {
            // upper_bound skips a key at t itself: with {10, 20, 30}, 20 gives 30, and 30 reaches
            // the end, leaving this kind only its wrap value.
            auto after = std::upper_bound(times->begin(), times->end(), t);
            if (after == times->end())
                continue;
            nearest = found ? std::min(nearest, *after) : *after;
        }
        found = true;
    }
    if (!anyKey)
        return FALSE;
    // The wrap counts only when no selected kind has a key on the searched side. With rotation
    // {10} and position {40}, going right from 20 gives 40, and from 40 gives 10.
    nt = found ? nearest : wrapped;
    return TRUE;
}

MemFloatTrack::MemFloatTrack(MemInterfaceCounters* sceneCounters) : ledger(sceneCounters) {}

MemFloatTrack& MemFloatTrack::AddKey(TimeValue t, float value) {
    std::vector<IBezFloatKey>& keys = keyControl.keys;
    auto at = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const IBezFloatKey& k, TimeValue time) { return k.time < time; });
    // Inserting can move the keys in memory, so the iterator insert returns must replace the old
    // one before the writes below.
    if (at == keys.end() || at->time != t)
        at = keys.insert(at, IBezFloatKey());
    at->time = t;
    at->val = value;
    return *this;
}

MemFloatTrack& MemFloatTrack::AddKeys(std::initializer_list<TimeValue> times) {
    // AddKey's default value applies, so a time that already has a key gets its value reset to 0.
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
    // The cast comes before the conversion to void*, so the caller can turn the pointer back into
    // an IKeyControl*. It points into this track and is valid only while the track lives.
    return static_cast<IKeyControl*>(&keyControl);
}

void MemFloatTrack::Keys::GetKey(int i, IKey* key) {
    if (!key || i < 0 || i >= GetNumKeys())
        return;
    // The track's key type: the caller passes a Bezier float key record.
    *static_cast<IBezFloatKey*>(key) = keys[static_cast<std::size_t>(i)];
}
