// A node transform of the in-memory host keyed over time: rotation keys
// (interpolated by Slerp), position and scale keys (linear), each held before
// its first key and after its last. Channels without keys come from the
// node's static transform.
#pragma once

#include "host/matrix3.h"
#include "memhost/memory_keyed_value.h"

class MemKeyedTransform {
public:
    void SetRotationKey(TimeValue t, const Quat& rotation) { rotationKeys.SetKey(t, rotation); }
    void SetPositionKey(TimeValue t, const Point3& position) { positionKeys.SetKey(t, position); }
    void SetScaleKey(TimeValue t, const Point3& scale) { scaleKeys.SetKey(t, scale); }

    bool HasKeys() const { return rotationKeys.IsKeyed() || positionKeys.IsKeyed() || scaleKeys.IsKeyed(); }
    std::vector<TimeValue> RotationKeyTimes() const { return rotationKeys.KeyTimes(); }
    std::vector<TimeValue> PositionKeyTimes() const { return positionKeys.KeyTimes(); }
    std::vector<TimeValue> ScaleKeyTimes() const { return scaleKeys.KeyTimes(); }

    // The transform at t: scale, then rotation, then translation. Without
    // rotation and scale keys the three axis rows are those of rest; with
    // either, an unkeyed rotation is rest's axes made unit length and an
    // unkeyed scale is the lengths of rest's axes. An unkeyed position is
    // rest's translation row.
    Matrix3 At(TimeValue t, const Matrix3& rest) const;

private:
    MemKeyedValue<Quat> rotationKeys;
    MemKeyedValue<Point3> positionKeys;
    MemKeyedValue<Point3> scaleKeys;
};
