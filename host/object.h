// Scene objects: evaluated objects, triangle objects, modifier stacks.
#pragma once

#include "host/animatable.h"
#include "host/mesh.h"

class BaseObject : public ReferenceTarget {};

class Object : public BaseObject {
public:
    virtual int CanConvertToType(Class_ID obtype) = 0;
    // This object as the given type at time t, or null when the host cannot
    // convert it. The result may be this object itself. The in-memory host
    // keeps ownership of any object it makes for the conversion.
    virtual Object* ConvertToType(TimeValue t, Class_ID obtype) = 0;
};

class TriObject : public Object {
public:
    Mesh mesh;
    Mesh& GetMesh() { return mesh; }
};

// The result of evaluating a node's pipeline.
class ObjectState {
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

class Modifier : public BaseObject {};

// An object with a modifier stack on top of another object (super class
// GEN_DERIVOB_CLASS_ID).
class IDerivedObject : public Object {
public:
    virtual int NumModifiers() = 0;
    // Index 0 is the top of the stack.
    virtual Modifier* GetModifier(int index) = 0;
    // The object beneath the stack; may itself be a derived object.
    virtual Object* GetObjRef() = 0;
};
