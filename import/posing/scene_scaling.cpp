/*
 * Multiplies a scene's lengths in place and leaves each matrix's 3 x 3 part alone: a uniform scale
 * commutes with it, so only the last column changes.
 */
#include "import/posing/scene_scaling.h"

void ScaleScene(ImportedScene& scene, double factor) {
    const auto scaled = [factor](float value) { return static_cast<float>(value * factor); };
    for (ImportedNode& node : scene.nodes) {
        for (auto& row : node.nodeToParent.m)
            row[3] = scaled(row[3]);
    }
    for (ImportedMesh& mesh : scene.meshes) {
        for (SourceVec3& position : mesh.positions) {
            for (float& coordinate : position)
                coordinate = scaled(coordinate);
        }
        for (ImportedSkinBone& bone : mesh.skin) {
            // The 12 floats run row by row, so 3, 7 and 11 end the rows: with factor 0.01 a 250
            // there becomes 2.5.
            for (std::size_t translation : {3, 7, 11})
                bone.meshToBone[translation] = scaled(bone.meshToBone[translation]);
        }
    }
    for (ImportedClip& clip : scene.clips) {
        for (ImportedChannel& channel : clip.channels) {
            for (ImportedVectorKey& key : channel.positions) {
                for (float& coordinate : key.value)
                    coordinate = scaled(coordinate);
            }
        }
    }
}
