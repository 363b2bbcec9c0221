// Modifier stacks of the in-memory host.
#include "memhost/memory_modifiers.h"

#include <cstddef>

MemModifier::MemModifier(Class_ID cid, SClass_ID sc) : classId(cid), superClass(sc) {}

MemDerivedObject::MemDerivedObject(Object* b) : beneath(b) {}

MemDerivedObject& MemDerivedObject::AddModifierOnTop(Modifier* mod) {
    // Inserting at the front moves each modifier already there up one index, so an index read
    // earlier now names the modifier above.
    modifiers.insert(modifiers.begin(), mod);
    return *this;
}

MemDerivedObject& MemDerivedObject::AddModifierAtBottom(Modifier* mod) {
    modifiers.push_back(mod);
    return *this;
}

Object* MemDerivedObject::BaseObject() {
    Object* object = beneath;
    // Walks down through nested stacks: for a stack over a stack over a mesh object it takes two
    // steps and gives the mesh object. It ends with null if the lowest stack has nothing beneath
    // it.
    while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        // A generic object may claim the derived super class without being one.
        auto* derived = dynamic_cast<IDerivedObject*>(object);
        if (!derived)
            break;
        object = derived->GetObjRef();
    }
    return object;
}

int MemDerivedObject::CanConvertToType(Class_ID obtype) {
    // Both conversion calls go straight to the bottom object; an empty chain answers 0 here and
    // null in ConvertToType.
    Object* base = BaseObject();
    return base ? base->CanConvertToType(obtype) : 0;
}

Object* MemDerivedObject::ConvertToType(TimeValue t, Class_ID obtype) {
    Object* base = BaseObject();
    return base ? base->ConvertToType(t, obtype) : nullptr;
}

Modifier* MemDerivedObject::GetModifier(int index) {
    return index >= 0 && index < NumModifiers() ? modifiers[static_cast<std::size_t>(index)] : nullptr;
}
