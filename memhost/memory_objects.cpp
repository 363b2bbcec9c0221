// Objects of the in-memory host and their conversion to triangle objects.
#include "memhost/memory_objects.h"

Object* MemTriObject::ConvertToType(TimeValue t, Class_ID obtype) {
    // Recorded before the check, so refused requests are listed too.
    convertTimes.push_back(t);
    return obtype == triObjectClassID ? this : nullptr;
}

MemObject::MemObject(SClass_ID sc, Class_ID cid) : superClass(sc), classId(cid) {}

MemObject& MemObject::SetMesh(const Mesh& mesh) {
    // The mesh is replaced inside the existing triangle object, so pointers already handed out
    // stay valid and see the new mesh.
    if (converted)
        converted->mesh = mesh;
    else
        converted = std::make_unique<MemTriObject>(mesh);
    return *this;
}

MemObject& MemObject::SetConversionFails(bool fails) {
    conversionFails = fails;
    return *this;
}

int MemObject::CanConvertToType(Class_ID obtype) { return obtype == triObjectClassID && converted && !conversionFails; }

Object* MemObject::ConvertToType(TimeValue t, Class_ID obtype) {
    // Only this object's list grows: the triangle object is returned directly, without going
    // through its own ConvertToType.
    convertTimes.push_back(t);
    if (!CanConvertToType(obtype))
        return nullptr;
    return converted.get();
}
