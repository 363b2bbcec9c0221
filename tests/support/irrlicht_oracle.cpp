/*
 * Loads a model through Irrlicht and copies out plain data, so that no Irrlicht object outlives a
 * call. Both readers hold the mesh in a LoadedMesh on one shared device and list vertices through
 * BufferPositions, buffer after buffer, which makes an index in a pose name the same vertex as in
 * the view. One poses a skinned mesh at each time asked for; the other gathers positions, index
 * checks and joint weights.
 */
#include "support/irrlicht_oracle.h"

#include <irrlicht/irrlicht.h>

namespace {

// The null device, made once: Irrlicht's loaders need one to live in.
irr::IrrlichtDevice* Device() {
    // Initialised on the first call and reused by every later one.
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(parameters);
    }();
    return device;
}

// A mesh Irrlicht loaded, out of its cache again when done: another file
// may come under the same path next time.
class LoadedMesh {
public:
    explicit LoadedMesh(const std::string& path)
        : scene(Device()->getSceneManager()), mesh(scene->getMesh(path.c_str())) {}
    ~LoadedMesh() {
        // The cache owns the mesh, and removing it there can free it, so nothing may use the
        // pointer once this object is gone.
        if (mesh)
            scene->getMeshCache()->removeMesh(mesh);
    }
    LoadedMesh(const LoadedMesh&) = delete;
    LoadedMesh& operator=(const LoadedMesh&) = delete;
    irr::scene::IAnimatedMesh* get() const { return mesh; }

private:
    // Declared before mesh because members are initialised in this order and mesh is loaded
    // through scene.
    irr::scene::ISceneManager* scene;
    irr::scene::IAnimatedMesh* mesh;
};

std::vector<std::array<float, 3>> BufferPositions(irr::scene::IMesh* mesh) {
    std::vector<std::array<float, 3>> positions;
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        for (irr::u32 v = 0; v < buffer->getVertexCount(); ++v) {
            const irr::core::vector3df p = buffer->getPosition(v);
            positions.push_back({p.X, p.Y, -p.Z});
        }
    }
    return positions;
}

} // namespace

std::vector<std::vector<std::array<float, 3>>> PoseWithIrrlicht(const std::string& path,
                                                                const std::vector<double>& seconds) {
    std::vector<std::vector<std::array<float, 3>>> poses;
    const LoadedMesh loaded(path);
    // The type test must come before the cast below, which checks nothing itself.
    if (!loaded.get() || loaded.get()->getMeshType() != irr::scene::EAMT_SKINNED)
        return poses;
    auto* skinned = static_cast<irr::scene::ISkinnedMesh*>(loaded.get());
    const double fps = loaded.get()->getAnimationSpeed();
    for (double t : seconds) {
        // At 30 frames per second, 0.5 s becomes frame 14. animateMesh only places the joints;
        // skinMesh then moves the vertices in the buffers, so the positions are read last.
        skinned->animateMesh(static_cast<irr::f32>(t * fps - 1), 1.0f);
        skinned->skinMesh();
        poses.push_back(BufferPositions(skinned));
    }
    return poses;
}

IrrlichtView ReadWithIrrlicht(const std::string& path) {
    IrrlichtView view;
    const LoadedMesh loaded(path);
    irr::scene::IAnimatedMesh* mesh = loaded.get();
    if (!mesh)
        return view;
    std::vector<std::size_t> firstOfBuffer;
    std::size_t first = 0;
    view.buffers = mesh->getMeshBufferCount();
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        // Weights name a vertex within its buffer, while the view has one flat list. With buffers
        // of 4 and 6 vertices the starts are 0 and 4, so vertex 2 of buffer 1 is entry 6.
        firstOfBuffer.push_back(first);
        first += buffer->getVertexCount();
        view.indices += buffer->getIndexCount();
        const bool wide = buffer->getIndexType() == irr::video::EIT_32BIT;
        const irr::u16* narrow = buffer->getIndices();
        // getIndices returns a 16-bit pointer whatever the index type; 32-bit indices have to be
        // read through this cast.
        const irr::u32* wideIndices = reinterpret_cast<const irr::u32*>(narrow);
        for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i)
            view.indicesOutOfRange += (wide ? wideIndices[i] : narrow[i]) >= buffer->getVertexCount();
    }
    for (const std::array<float, 3>& position : BufferPositions(mesh)) {
        IrrlichtVertex vertex;
        vertex.position = position;
        view.vertices.push_back(vertex);
    }
    if (mesh->getMeshType() == irr::scene::EAMT_SKINNED) {
        auto* skinned = static_cast<irr::scene::ISkinnedMesh*>(mesh);
        const auto& joints = skinned->getAllJoints();
        for (irr::u32 j = 0; j < joints.size(); ++j) {
            const irr::scene::ISkinnedMesh::SJoint* joint = joints[j];
            for (irr::u32 w = 0; w < joint->Weights.size(); ++w) {
                const irr::scene::ISkinnedMesh::SWeight& weight = joint->Weights[w];
                // Both at() calls throw std::out_of_range if a weight names a buffer or an entry
                // that does not exist.
                IrrlichtVertex& vertex = view.vertices.at(firstOfBuffer.at(weight.buffer_id) + weight.vertex_id);
                // Added, not assigned: repeated weights of one joint name on a vertex sum up.
                vertex.weights[joint->Name.c_str()] += weight.strength;
            }
        }
    }
    view.read = true;
    return view;
}
