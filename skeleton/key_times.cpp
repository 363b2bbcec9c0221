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

#include "host/win32.h"
#include "skeleton/bone_kinds.h"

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
// its first key), or kMaxNextKeySteps keys. While the reported ticks only
// grow, none can be a repeat; only from the first step back are the ticks
// kept in a set to look repeats up.
void CollectSearchedTimes(Control* controller, TimeValue from, DWORD flags, std::vector<float>& times) {
    std::vector<TimeValue> ticks;       // the exact ticks of the keys appended
    std::unordered_set<TimeValue> seen; // the same, from the search's first step back on
    // One tick before; wraps like the host's 32-bit ticks at the most
    // negative time instead of overflowing.
    TimeValue searchFrom = static_cast<TimeValue>(static_cast<std::uint32_t>(from) - 1u);
    TimeValue found = 0;
    while (times.size() < static_cast<std::size_t>(kMaxNextKeySteps) &&
           controller->GetNextKeyTime(searchFrom, flags, found)) {
        if (!times.empty() && static_cast<float>(found) == times.front())
            break;
        if (seen.empty() && !ticks.empty() && found <= ticks.back())
            seen.insert(ticks.begin(), ticks.end());
        if (!seen.empty() && !seen.insert(found).second)
            break;
        ticks.push_back(found);
        times.push_back(static_cast<float>(found));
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
// (compared as floats, as == compares them), in the track's order. The times
// already listed are looked up in a sorted copy; a track's own keys come in
// rising order, so a new time above the last one added is none of those, and
// only a track out of order needs them kept in a set.
void MergeTrackTimes(IKeyControl* track, std::vector<float>& times) {
    std::vector<float> listed(times);
    std::sort(listed.begin(), listed.end());
    const std::size_t firstAdded = times.size();
    std::unordered_set<float, FloatValueHash> added; // filled once the track steps back
    for (int i = 0; i < track->GetNumKeys(); ++i) {
        IBezFloatKey trackKey;
        track->GetKey(i, &trackKey);
        const float time = static_cast<float>(trackKey.time);
        if (std::binary_search(listed.begin(), listed.end(), time))
            continue;
        if (added.empty() && times.size() > firstAdded && !(time > times.back()))
            added.insert(times.begin() + static_cast<std::ptrdiff_t>(firstAdded), times.end());
        if (!added.empty() && !added.insert(time).second)
            continue;
        times.push_back(time);
    }
}

} // namespace

KeyTimes CollectKeyTimes(INode* node, TimeValue animStart, KeyWalkState& walk) {
    assert(node);
    KeyTimes times;
    // A biped's own controller answers the next-key search; its float tracks
    // are not the biped's keys.
    if (IsBiped(node)) {
        CollectNextKeyTimes(node, animStart, times);
        return times;
    }
    if (!CollectNextKeyTimes(node, animStart, times))
        CollectFloatTrackKeys(node, walk, times);
    return times;
}

bool CollectNextKeyTimes(INode* node, TimeValue from, KeyTimes& times) {
    assert(node);
    times.rotation.clear();
    times.position.clear();
    Control* controller = node->GetTMController();
    if (!controller)
        return false;
    CollectSearchedTimes(controller, from, kRotationKeySearch, times.rotation);
    CollectSearchedTimes(controller, from, kPositionKeySearch, times.position);
    return !times.rotation.empty() || !times.position.empty();
}

// One level of the walk over the animation tree. Float tracks feed the list
// that the nearest controller above them chose (walk.trackKind), X, Y and Z
// in turn; any other animatable starts a new choice and is walked in its
// turn. The number of subs is read afresh on every step.
void CollectFloatTrackKeys(Animatable* anim, KeyWalkState& walk, KeyTimes& times) {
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
            if (walk.componentIndex > 2) {
                ShowKeyError("Index > 2, Aborting... (BUG)");
                return;
            }
            std::vector<float>* target = nullptr;
            if (walk.trackKind == RotationKeyTrack)
                target = &times.rotation;
            else if (walk.trackKind == PositionKeyTrack)
                target = &times.position;
            else
                return; // a float track of something else: this level holds no keys of ours
            MergeTrackTimes(track, *target);
            // Also for a track without keys: the next track is the next axis.
            ++walk.componentIndex;
            continue;
        }

        walk.componentIndex = 0;
        if (id == EULER_CONTROL_CLASS_ID)
            walk.trackKind = RotationKeyTrack;
        else if (id == IPOS_CONTROL_CLASS_ID)
            walk.trackKind = PositionKeyTrack;
        else
            walk.trackKind = NoKeyTrack;
        CollectFloatTrackKeys(sub, walk, times);
    }
}
