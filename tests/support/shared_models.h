// The shared models the tests convert (../shared/data/models; its README
// says what each holds), by path below kModels: kFirstModels, the nine the
// converter was first built on, which the slower tests take alone, and
// kSharedModels, every one outside bad/.
#pragma once

#include <string>
#include <vector>

inline const std::string kModels = MS3D_MODELS_DIR;

inline const std::vector<std::string> kFirstModels = {
    "gltf/BoxTextured.glb",
    "gltf/simple_skin.gltf",
    "gltf/quad_skin.glb",
    "fbx/spider.fbx",
    "fbx/animation_with_skeleton.fbx",
    "x/anim_test.x",
    "x/Testwuson.X",
    "b3d/WusonBlitz.b3d",
    "md5/SimpleCube.md5mesh",
};

inline const std::vector<std::string> kSharedModels = [] {
    std::vector<std::string> models = kFirstModels;
    models.insert(models.end(),
                  {"fbx/huesitos.fbx", "dae/anims_with_full_rotations_between_keys.DAE", "mdl/unnamed_bones.mdl"});
    return models;
}();
