// Materials and maps of the in-memory host. Keyed parameters interpolate
// linearly, component by component, and hold their end values outside the
// keys.
#include "host/memory_materials.h"

#include <algorithm>
#include <cstddef>

namespace {

float Lerp(float a, float b, float u) { return a + (b - a) * u; }
Color Lerp(const Color& a, const Color& b, float u) {
    return Color(Lerp(a.r, b.r, u), Lerp(a.g, b.g, u), Lerp(a.b, b.b, u));
}

} // namespace

// lower_bound finds the first key not earlier than t, which keeps the keys sorted and their times
// unique, as At needs. Setting a time twice replaces the value.
template <class T>
void MemKeyedValue<T>::SetKey(TimeValue t, const T& value) {
    auto at = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const std::pair<TimeValue, T>& k, TimeValue time) { return k.first < time; });
    if (at != keys.end() && at->first == t)
        at->second = value;
    else
        keys.insert(at, std::make_pair(t, value));
}

// Without keys the constant applies. With a single key, one of the two end checks always returns,
// so the search below runs only with two or more keys.
template <class T>
T MemKeyedValue<T>::At(TimeValue t) const {
    if (keys.empty())
        return constant;
    if (t <= keys.front().first)
        return keys.front().second;
    if (t >= keys.back().first)
        return keys.back().second;
    // Here t lies strictly between the first and last key times, so the loop stops at the last key
    // at the latest, and k0.first <= t < k1.first keeps the divisor above zero.
    std::size_t next = 1;
    while (keys[next].first <= t)
        ++next;
    const auto& k0 = keys[next - 1];
    const auto& k1 = keys[next];
    // With keys 10 at time 0 and 20 at time 480, t = 120 gives u = 0.25 and a value of 12.5.
    float u = static_cast<float>(static_cast<double>(t - k0.first) / static_cast<double>(k1.first - k0.first));
    return Lerp(k0.second, k1.second, u);
}

// The template's member bodies live in this source file, so each value type used elsewhere must be
// instantiated here; a new type also needs a Lerp overload.
template class MemKeyedValue<float>;
template class MemKeyedValue<Color>;

void MemSubTexmaps::Set(int slot, Texmap* map) { maps[slot] = map; }

Texmap* MemSubTexmaps::Get(int slot) const {
    auto found = maps.find(slot);
    return found == maps.end() ? nullptr : found->second;
}

// Slots are sparse, so the count is the highest slot number plus one: a lone map in slot 6 gives
// 7. A slot set to null still counts, and minimum is the lower bound for the result.
int MemSubTexmaps::Count(int minimum) const {
    int count = maps.empty() ? 0 : maps.rbegin()->first + 1;
    return std::max(count, minimum);
}

MemStdMat::MemStdMat(const std::string& n) : name(n.c_str()) {}

MemStdMat& MemStdMat::SetName(const std::string& n) {
    name = CStr(n.c_str());
    return *this;
}

MemStdMat& MemStdMat::SetSubTexmap(int slot, Texmap* map) {
    slots.Set(slot, map);
    return *this;
}

MemMtl::MemMtl(const std::string& n, Class_ID cid) : name(n.c_str()), classId(cid) {}

MemMtl& MemMtl::AddSubMtl(Mtl* sub) {
    subs.push_back(sub);
    return *this;
}

MemMtl& MemMtl::SetSubTexmap(int slot, Texmap* map) {
    slots.Set(slot, map);
    return *this;
}

Mtl* MemMtl::GetSubMtl(int i) {
    return i >= 0 && i < NumSubMtls() ? subs[static_cast<std::size_t>(i)] : nullptr;
}

// hasPath keeps a null name distinct from an empty one, since both leave path empty.
MemBitmapTex::MemBitmapTex(const char* mapName) : path(mapName ? mapName : ""), hasPath(mapName != nullptr) {}

MemTexmap::MemTexmap(Class_ID cid) : classId(cid) {}

MemTexmap& MemTexmap::SetSubTexmap(int slot, Texmap* map) {
    slots.Set(slot, map);
    return *this;
}
