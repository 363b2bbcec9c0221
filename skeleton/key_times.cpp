// Key time collection: the times (in ticks) at which a joint's bone node has
// rotation and position keys. The transform controller's next-key search is
// asked first; only when it knows no key at all, and never for a biped part,
// are the keys read from the float tracks below Euler XYZ rotation and
// Position XYZ controllers.
#include "skeleton/key_times.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "geometry/node_collector.h"
#include "host/win32.h"
#include "model/export_model.h"

KeyWalkState keyWalkState = {NoKeyTrack, 0};

namespace {

// Search forward (NEXTKEY_RIGHT) for rotation or position keys only.
const DWORD kRotationKeySearch = NEXTKEY_RIGHT | NEXTKEY_ROT; // 10
const DWORD kPositionKeySearch = NEXTKEY_RIGHT | NEXTKEY_POS; // 6

void ShowKeyError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR); }

// Appends every time the next-key search reports, starting one tick before
// from (so that a key at from comes first), until the search wraps around to
// the first key. Keys before from come last, after the wrap.
//
// Stored times are floats, exact only up to 2^24 ticks, so the search goes
// on from the reported tick, never from a stored time. The wrap test compares
// floats; two further stops, on exact ticks, make sure the loop ends whatever
// the host reports: a time already appended (a search cycling without passing
// its first key), or kMaxNextKeySteps keys.
void CollectSearchedTimes(Control* controller, TimeValue from, DWORD flags, std::vector<JointKey>& keys) {
    std::unordered_set<TimeValue> appended; // exact ticks of the keys in the list
    // One tick before; wraps like the host's 32-bit ticks at the most
    // negative time instead of overflowing.
    TimeValue searchFrom = static_cast<TimeValue>(static_cast<std::uint32_t>(from) - 1u);
    TimeValue found = 0;
    while (keys.size() < static_cast<std::size_t>(kMaxNextKeySteps) &&
           controller->GetNextKeyTime(searchFrom, flags, found)) {
        if (!keys.empty() && static_cast<float>(found) == keys.front().time)
            break;
        if (!appended.insert(found).second)
            break;
        JointKey key;
        key.time = static_cast<float>(found);
        keys.push_back(key);
        searchFrom = found;
    }
}

// Hashes a float so that values that compare equal hash alike: +0 and -0
// share their hash (NaN, equal to nothing, may hash anyhow).
struct FloatValueHash {
    std::size_t operator()(float f) const {
        const float canonical = f + 0.0f; // -0 becomes +0
        std::uint32_t bits;
        std::memcpy(&bits, &canonical, sizeof bits);
        return static_cast<std::size_t>(bits) * 0x9E3779B1u;
    }
};

// Adds each key time of a float track that the list does not hold yet
// (compared as floats, as == compares them); values are left for key
// evaluation.
void MergeTrackTimes(IKeyControl* track, std::vector<JointKey>& keys) {
    std::unordered_set<float, FloatValueHash> present;
    present.reserve(keys.size() + static_cast<std::size_t>(std::max(track->GetNumKeys(), 0)));
    for (const JointKey& key : keys)
        present.insert(key.time);
    for (int i = 0; i < track->GetNumKeys(); ++i) {
        IBezFloatKey trackKey;
        track->GetKey(i, &trackKey);
        const float time = static_cast<float>(trackKey.time);
        if (!present.insert(time).second)
            continue;
        JointKey key;
        key.time = time;
        keys.push_back(key);
    }
}

} // namespace

void ExportJoint::CollectKeyTimes() {
    assert(node && model);
    // A biped's own controller answers the next-key search; its float tracks
    // are not the biped's keys.
    if (IsBiped(node)) {
        CollectNextKeyTimes();
        return;
    }
    if (!CollectNextKeyTimes())
        CollectFloatTrackKeys(node);
}

bool ExportJoint::CollectNextKeyTimes() {
    assert(node && model);
    rotationKeys.clear();
    positionKeys.clear();
    Control* controller = node->GetTMController();
    if (!controller)
        return false;
    CollectSearchedTimes(controller, model->animStart, kRotationKeySearch, rotationKeys);
    CollectSearchedTimes(controller, model->animStart, kPositionKeySearch, positionKeys);
    return !rotationKeys.empty() || !positionKeys.empty();
}

// One level of the walk over the animation tree. Float tracks feed the list
// that the nearest controller above them chose (keyWalkState.trackKind), X,
// Y and Z in turn; any other animatable starts a new choice and is walked in
// its turn. The number of subs is read afresh on every step.
void ExportJoint::CollectFloatTrackKeys(Animatable* anim) {
    assert(anim);
    for (int i = 0; i < anim->NumSubs(); ++i) {
        Animatable* sub = anim->SubAnim(i);
        if (!sub)
            continue;

        const Class_ID id = sub->ClassID();
        if (id == HYBRIDINTERP_FLOAT_CLASS_ID) {
            // Key-control interfaces are the track's own and not given back.
            IKeyControl* track = GetKeyControlInterface(sub);
            if (!track) {
                ShowKeyError("Invalid keyframe interface for float controller.");
                return;
            }
            if (keyWalkState.componentIndex > 2) {
                ShowKeyError("Index > 2, Aborting... (BUG)");
                return;
            }
            std::vector<JointKey>* target = nullptr;
            if (keyWalkState.trackKind == RotationKeyTrack)
                target = &rotationKeys;
            else if (keyWalkState.trackKind == PositionKeyTrack)
                target = &positionKeys;
            else
                return; // a float track of something else: this level holds no keys of ours
            MergeTrackTimes(track, *target);
            // Also for a track without keys: the next track is the next axis.
            ++keyWalkState.componentIndex;
            continue;
        }

        keyWalkState.componentIndex = 0;
        if (id == EULER_CONTROL_CLASS_ID)
            keyWalkState.trackKind = RotationKeyTrack;
        else if (id == IPOS_CONTROL_CLASS_ID)
            keyWalkState.trackKind = PositionKeyTrack;
        else
            keyWalkState.trackKind = NoKeyTrack;
        CollectFloatTrackKeys(sub);
    }
}
