// Which node a skin bone or an animation channel names. assimp hands both
// over by name only, while a scene may hold several nodes of one name (a
// glTF or FBX file may), and its viewer then takes the first of them for
// all: two different bones of one name would become one joint.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"

class NodesByName {
public:
    // scene.nodes must be read; scene must outlive this.
    explicit NodesByName(const ImportedScene& scene);

    // The node a bone of mesh's skin stands for: of several nodes of its
    // name, the one that the bone's offset matrix (meshToBone, laid out as
    // SourceMatrix::m) carries back to where the mesh's node stands at rest,
    // as the offset matrix of a bind pose does; -1 when no node has the name.
    std::int32_t ForBone(const std::string& name, const std::array<float, 12>& meshToBone, std::uint32_t mesh) const;

    // The node the k-th channel (from 0) of that name in one clip stands
    // for: the k-th node of the name, the first when there are fewer (as
    // assimp's viewer reads it); -1 when none has the name.
    std::int32_t ForChannel(const std::string& name, std::size_t k) const;

private:
    const ImportedScene& scene;
    std::unordered_map<std::string, std::vector<std::int32_t>> nodes; // in the scene's order
    std::vector<Affine> worldAtRest;                                  // per node
    std::unordered_map<std::uint32_t, std::int32_t> firstNodeOfMesh;  // the first node that holds each mesh
};
