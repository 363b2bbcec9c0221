// Materials and maps of the in-memory host.
#include "memhost/memory_materials.h"

#include <algorithm>
#include <cstddef>

// A null map is stored as an entry too, so its slot still counts in Count.
void MemSubTexmaps::Set(int slot, Texmap* map) { maps[slot] = map; }

// Uses find because operator[] would add an entry for a slot merely asked about, and so raise
// Count.
Texmap* MemSubTexmaps::Get(int slot) const {
    auto found = maps.find(slot);
    return found == maps.end() ? nullptr : found->second;
}

// The map is ordered by slot id, so its last entry is the highest: slots 1 and 6 give 7, which a
// minimum of 12 raises to 12.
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

Mtl* MemMtl::GetSubMtl(int i) { return i >= 0 && i < NumSubMtls() ? subs[static_cast<std::size_t>(i)] : nullptr; }

// hasPath keeps a null name apart from an empty one, since path is empty in both cases.
MemBitmapTex::MemBitmapTex(const char* mapName) : path(mapName ? mapName : ""), hasPath(mapName != nullptr) {}

MemTexmap::MemTexmap(Class_ID cid) : classId(cid) {}

MemTexmap& MemTexmap::SetSubTexmap(int slot, Texmap* map) {
    slots.Set(slot, map);
    return *this;
}
