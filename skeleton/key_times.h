// Key time collection: the state the float-track walk carries from one walk
// to the next, and the bound on the next-key search.
#pragma once

// The key list that the float tracks below the current controller feed.
enum KeyTrackKind : int {
    NoKeyTrack = 0,       // not below an Euler XYZ or Position XYZ controller
    RotationKeyTrack = 1, // below an Euler XYZ rotation controller
    PositionKeyTrack = 2  // below a Position XYZ controller
};

// Process-wide and zero when the library is loaded. Only the walk changes it,
// and a walk does not reset it when it begins: it starts with what the
// previous walk (of this export or an earlier one) left behind.
struct KeyWalkState {
    int trackKind;      // a KeyTrackKind
    int componentIndex; // axis (0, 1, 2) of the next float track below the current controller
};
extern KeyWalkState keyWalkState;

// The next-key search of one key kind stops after this many keys even when
// the host never comes back to the first key nor repeats a time. A real track
// stops long before: more than a million keys is over nine hours of keys on
// every frame at 30 frames per second.
const int kMaxNextKeySteps = 1 << 20;
