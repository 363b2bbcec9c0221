// Key time collection: the times at which a joint's bone node has rotation
// and position keys.
#pragma once

#include <vector>

#include "host/inode.h"

// A joint's key times in host ticks, kept as floats (exact up to 2^24
// ticks), each list in the order the keys were found; key evaluation turns
// them into keys in seconds.
struct KeyTimes {
    std::vector<float> rotation;
    std::vector<float> position;
};

// The key list that the float tracks below the current controller feed.
enum KeyTrackKind : int {
    NoKeyTrack = 0,       // not below an Euler XYZ or Position XYZ controller
    RotationKeyTrack = 1, // below an Euler XYZ rotation controller
    PositionKeyTrack = 2  // below a Position XYZ controller
};

// What the float-track walk carries from one walk to the next. A walk does
// not reset it when it begins: it starts with what the previous walk (of this
// export or an earlier one) left behind. The library keeps one, zero when it
// is loaded, and hands it to every export.
struct KeyWalkState {
    int trackKind;      // a KeyTrackKind
    int componentIndex; // axis (0, 1, 2) of the next float track below the current controller
};

// The next-key search of one key kind stops after this many keys even when
// the host never comes back to the first key nor repeats a time. A real track
// stops long before: more than a million keys is over nine hours of keys on
// every frame at 30 frames per second.
const int kMaxNextKeySteps = 1 << 20;

// The node's key times from the start of the animation range on: the
// transform controller's next-key search first; only when it knows no key at
// all, and never for a biped part, the float tracks below Euler XYZ rotation
// and Position XYZ controllers (walked with walk).
KeyTimes CollectKeyTimes(INode* node, TimeValue animStart, KeyWalkState& walk);

// Fills times (emptied first) with what the node's transform controller's
// next-key search reports from `from` on; false when it reports no key.
bool CollectNextKeyTimes(INode* node, TimeValue from, KeyTimes& times);

// Adds the key times of the float tracks in the animation tree below anim
// that times does not hold yet, rotation or position by the controller above
// each track.
void CollectFloatTrackKeys(Animatable* anim, KeyWalkState& walk, KeyTimes& times);
