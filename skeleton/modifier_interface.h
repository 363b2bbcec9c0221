// An interface obtained from a modifier (Skin's ISkin, Physique's export
// interface), given back on every way out of the binding that asked for it.
#pragma once

#include "host/object.h"

// Holds modifier->GetInterface(id) as an Interface*, null when the modifier
// has none, and gives it back when this goes out of scope unless GiveBack
// ran earlier.
template <class Interface>
class ModifierInterface {
public:
    ModifierInterface(Modifier* modifier, ULONG id)
        : owner(modifier), id(id), held(static_cast<Interface*>(modifier->GetInterface(id))) {}
    ~ModifierInterface() { GiveBack(); }
    ModifierInterface(const ModifierInterface&) = delete;
    ModifierInterface& operator=(const ModifierInterface&) = delete;

    Interface* get() const { return held; }
    void GiveBack() {
        if (held)
            owner->ReleaseInterface(id, held);
        held = nullptr;
    }

private:
    Modifier* owner;
    ULONG id;
    Interface* held;
};
