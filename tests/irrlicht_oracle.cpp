/*
 * Loads a model through Irrlicht's scene manager and copies what the tests need into plain
 * structs, so callers never handle Irrlicht objects. The vertices of the mesh buffers are laid end
 * to end in one list. Joint weights, which name a vertex by buffer and index, are then added to
 * that list through the offset kept for each buffer. A file that gives no mesh returns an empty
 * view whose read flag stays false.
 */
#include "irrlicht_oracle.h"

#include <irrlicht/irrlicht.h>

namespace {

// The null device, made once: Irrlicht's loaders need one to live in.
irr::IrrlichtDevice* Device() {
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(parameters);
    }();
    return device;
}

} // namespace

IrrlichtView ReadWithIrrlicht(const std::string& path) {
    IrrlichtView view;
    irr::scene::ISceneManager* scene = Device()->getSceneManager();
    irr::scene::IAnimatedMesh* mesh = scene->getMesh(path.c_str());
    if (!mesh)
        return view;
    // Irrlicht keeps what it loaded in its cache; another file may come under
    // the same path next time.
    struct Uncache {
        irr::scene::ISceneManager* scene;
        irr::scene::IAnimatedMesh* mesh;
        // Runs on every exit after the null check, also when an at() below throws. The view holds
        // copies, so it outlives the mesh.
        ~Uncache() { scene->getMeshCache()->removeMesh(mesh); }
    } uncache{scene, mesh};

    std::vector<std::size_t> firstOfBuffer;
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        // Buffers of 3 and 5 vertices give offsets 0 and 3, so vertex 2 of buffer 1 is entry 5 of
        // the list.
        firstOfBuffer.push_back(view.vertices.size());
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        for (irr::u32 v = 0; v < buffer->getVertexCount(); ++v) {
            const irr::core::vector3df p = buffer->getPosition(v);
            IrrlichtVertex vertex;
            vertex.position = {p.X, p.Y, -p.Z};
            view.vertices.push_back(vertex);
        }
    }
    // The cast below is valid only for this type; other meshes keep empty weight maps.
    if (mesh->getMeshType() == irr::scene::EAMT_SKINNED) {
        auto* skinned = static_cast<irr::scene::ISkinnedMesh*>(mesh);
        const auto& joints = skinned->getAllJoints();
        for (irr::u32 j = 0; j < joints.size(); ++j) {
            const irr::scene::ISkinnedMesh::SJoint* joint = joints[j];
            for (irr::u32 w = 0; w < joint->Weights.size(); ++w) {
                const irr::scene::ISkinnedMesh::SWeight& weight = joint->Weights[w];
                IrrlichtVertex& vertex = view.vertices.at(firstOfBuffer.at(weight.buffer_id) + weight.vertex_id);
                // A new map entry starts at zero, so repeated weights for one joint name add up.
                vertex.weights[joint->Name.c_str()] += weight.strength;
            }
        }
    }
    view.read = true;
    return view;
}
