// Scene objects of the in-memory host: a generic object of any super class and
// class id that converts to a triangle object holding a given mesh, and the
// triangle object itself. Both record every time a conversion was asked for,
// so a test can tell which time the caller used.
#pragma once

#include <memory>
#include <vector>

#include "host/object.h"

// A triangle object. Converting it to triObjectClassID gives the object
// itself.
class MemTriObject : public TriObject {
public:
    MemTriObject() = default;
    explicit MemTriObject(const Mesh& m) { mesh = m; }

    // Times of every ConvertToType call, oldest first.
    const std::vector<TimeValue>& ConvertTimes() const { return convertTimes; }

    // Animatable
    Class_ID ClassID() override { return triObjectClassID; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }

    // Object
    int CanConvertToType(Class_ID obtype) override { return obtype == triObjectClassID; }
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;

private:
    std::vector<TimeValue> convertTimes;
};

// Any other object: a camera, a light, a dummy helper, a bone, a parametric
// geometric object. It converts to triObjectClassID once it has a mesh and
// conversion has not been made to fail; the triangle object it gives is owned
// by this object and stays the same one for every call (the caller never
// frees it).
class MemObject : public Object {
public:
    MemObject(SClass_ID superClass, Class_ID classId);

    // Builder. Each returns the object so calls can be chained.
    MemObject& SetMesh(const Mesh& mesh);      // what the conversion gives
    MemObject& SetConversionFails(bool fails); // ConvertToType gives null

    // Times of every ConvertToType call, oldest first.
    const std::vector<TimeValue>& ConvertTimes() const { return convertTimes; }
    // The triangle object conversions hand out; null before SetMesh.
    MemTriObject* Converted() const { return converted.get(); }

    // Animatable
    Class_ID ClassID() override { return classId; }
    SClass_ID SuperClassID() override { return superClass; }

    // Object
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;

private:
    SClass_ID superClass;
    Class_ID classId;
    std::unique_ptr<MemTriObject> converted;
    bool conversionFails = false;
    std::vector<TimeValue> convertTimes;
};

// Class id of the plain geometric objects that MemScene::MakeMeshObject makes
// (the host's box primitive).
const Class_ID MEM_BOX_CLASS_ID(0x10, 0);
