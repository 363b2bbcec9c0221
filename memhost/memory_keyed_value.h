// A value of the in-memory host that is constant or keyed over time (material
// parameters, node rotation, position and scale). Between two keys it is
// interpolated (linearly; rotations by Slerp), before the first key it holds
// the first key's value and after the last key the last key's value. Keys are
// kept in time order and found by binary search, so clips of thousands of
// keys stay fast.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "host/material.h"
#include "host/point3.h"
#include "host/quat.h"

inline float MemInterpolate(float a, float b, float u) { return a + (b - a) * u; }
inline Color MemInterpolate(const Color& a, const Color& b, float u) {
    return Color(MemInterpolate(a.r, b.r, u), MemInterpolate(a.g, b.g, u), MemInterpolate(a.b, b.b, u));
}
inline Point3 MemInterpolate(const Point3& a, const Point3& b, float u) {
    return Point3(MemInterpolate(a.x, b.x, u), MemInterpolate(a.y, b.y, u), MemInterpolate(a.z, b.z, u));
}
inline Quat MemInterpolate(const Quat& a, const Quat& b, float u) { return Slerp(a, b, u); }

template <class T>
class MemKeyedValue {
public:
    MemKeyedValue() : constant() {}
    explicit MemKeyedValue(const T& value) : constant(value) {}

    // Drops all keys; the value is this at every time.
    void Set(const T& value) {
        keys.clear();
        constant = value;
    }

    // A key at t; a key already at t is replaced.
    void SetKey(TimeValue t, const T& value) {
        auto at = std::lower_bound(keys.begin(), keys.end(), t,
                                   [](const std::pair<TimeValue, T>& k, TimeValue time) { return k.first < time; });
        if (at != keys.end() && at->first == t)
            at->second = value;
        else
            keys.insert(at, std::make_pair(t, value));
    }

    bool IsKeyed() const { return !keys.empty(); }

    // Key times, ascending.
    std::vector<TimeValue> KeyTimes() const {
        std::vector<TimeValue> times;
        for (const auto& k : keys)
            times.push_back(k.first);
        return times;
    }

    T At(TimeValue t) const {
        if (keys.empty())
            return constant;
        if (t <= keys.front().first)
            return keys.front().second;
        if (t >= keys.back().first)
            return keys.back().second;
        // The first key after t; front < t < back, so it has one before it.
        const auto next =
            std::upper_bound(keys.begin(), keys.end(), t, [](TimeValue time, const Key& k) { return time < k.first; });
        const auto& k0 = *(next - 1);
        const auto& k1 = *next;
        // In double: tick spans can exceed float's exact integers.
        double u = static_cast<double>(t - k0.first) / static_cast<double>(k1.first - k0.first);
        return MemInterpolate(k0.second, k1.second, static_cast<float>(u));
    }

private:
    T constant;
    using Key = std::pair<TimeValue, T>;
    std::vector<Key> keys; // ascending time
};
