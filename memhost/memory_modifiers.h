// Modifier stacks of the in-memory host: plain modifiers of any class and the
// derived object that holds a stack of them above another object.
#pragma once

#include <vector>

#include "host/object.h"

// A modifier of any class (super class OSM_CLASS_ID unless told otherwise)
// that offers no interfaces.
class MemModifier : public Modifier {
public:
    explicit MemModifier(Class_ID classId, SClass_ID superClass = OSM_CLASS_ID);

    // Animatable
    Class_ID ClassID() override { return classId; }
    SClass_ID SuperClassID() override { return superClass; }

private:
    Class_ID classId;
    SClass_ID superClass;
};

// Class id of the in-memory host's derived objects.
const Class_ID MEM_DERIVED_OBJECT_CLASS_ID(0x4d454d44, 0x4f424a);

// A derived object (super class GEN_DERIVOB_CLASS_ID): a modifier stack, top
// first, over the object beneath it, which may itself be a derived object.
// Modifiers leave the geometry as it is, so conversion is the conversion of
// the object at the bottom of the chain.
class MemDerivedObject : public IDerivedObject {
public:
    explicit MemDerivedObject(Object* beneath);

    // The modifier becomes index 0, the top of the stack.
    MemDerivedObject& AddModifierOnTop(Modifier* mod);
    // The modifier goes below all modifiers there are.
    MemDerivedObject& AddModifierAtBottom(Modifier* mod);

    // The first object below the chain of derived objects, or null.
    Object* BaseObject();

    // Animatable
    Class_ID ClassID() override { return MEM_DERIVED_OBJECT_CLASS_ID; }
    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
    // Object
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    // IDerivedObject
    int NumModifiers() override { return static_cast<int>(modifiers.size()); }
    Modifier* GetModifier(int index) override;
    Object* GetObjRef() override { return beneath; }

private:
    std::vector<Modifier*> modifiers; // index 0 is the top
    Object* beneath;
};
