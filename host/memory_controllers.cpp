// Controllers of the in-memory host.
#include "host/memory_controllers.h"

#include <cstddef>

MemControl::MemControl(SClass_ID sc, Class_ID cid) : superClass(sc), classId(cid) {}

MemControl& MemControl::AddSub(Animatable* sub) {
    subs.push_back(sub);
    return *this;
}

// A negative index is ignored. Setting slot 2 of an empty list leaves three slots, the first two
// null; the pointers are stored without taking ownership.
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
    // Reserves all three slots, so NumSubs is 3 before any controller is set.
    SetSub(2, nullptr);
}
