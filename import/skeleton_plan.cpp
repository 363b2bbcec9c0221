// Skeleton planning: source nodes, skins and clips into the bones, keys and
// posed meshes the host scene gets. The stages, each in a file of its own:
// the chosen clips placed on one timeline (here), bone choice, mesh posing,
// key sampling, and the bones in order with their translation carriers.
#include "import/skeleton_plan.h"

#include <cmath>
#include <utility>

#include "import/bone_choice.h"
#include "import/key_sampling.h"
#include "import/mesh_posing.h"
#include "import/source_pose.h"
#include "import/translation_carriers.h"

namespace {

// Clips one after another, a frame apart; each spans whole frames so that
// its last key lies inside the exported range.
std::vector<PlacedClip> PlaceClips(const ImportedScene& scene, const std::vector<int>& chosen, int fps) {
    std::vector<PlacedClip> placed;
    long frame = 0;
    for (int clip : chosen) {
        double duration = scene.clips[static_cast<std::size_t>(clip)].durationSeconds;
        if (!std::isfinite(duration) || duration < 0)
            duration = 0;
        PlacedClip at;
        at.clip = clip;
        at.durationSeconds = duration;
        at.firstFrame = frame;
        at.lastFrame = frame + static_cast<long>(std::ceil(duration * fps - 1e-6));
        at.startSeconds = static_cast<double>(frame) / fps;
        placed.push_back(at);
        frame = at.lastFrame + 2;
    }
    return placed;
}

// Weights and rigid bindings named nodes; now they name bones.
void NameBones(std::vector<PlannedMesh>& meshes, const std::vector<std::int32_t>& boneOfNode) {
    for (PlannedMesh& mesh : meshes) {
        for (auto& list : mesh.weights)
            for (PlannedWeight& w : list)
                w.bone = boneOfNode[static_cast<std::size_t>(w.bone)];
        if (mesh.rigidBone >= 0)
            mesh.rigidBone = boneOfNode[static_cast<std::size_t>(mesh.rigidBone)];
    }
}

} // namespace

SkeletonPlan PlanSkeleton(const ImportedScene& scene, const std::vector<int>& clips, int framesPerSecond) {
    SkeletonPlan plan;
    plan.clips = PlaceClips(scene, clips, framesPerSecond > 0 ? framesPerSecond : 30);
    plan.lastFrame = plan.clips.empty() ? 0 : plan.clips.back().lastFrame;

    // Time 0 is the first clip's start.
    const SourcePose pose(scene);
    const std::vector<Affine> worldAtZero = pose.World(plan.clips.empty() ? -1 : plan.clips.front().clip, 0);
    const BoneChoice bones = ChooseBones(scene, worldAtZero);
    MeshPosing posing = PoseMeshes(scene, bones, worldAtZero);
    const KeySampling keys = SampleKeys(scene, pose, plan.clips, bones, worldAtZero);
    PlacedBones placed = AddTranslationCarriers(scene, bones, keys, worldAtZero, posing.modelSize);
    NameBones(posing.meshes, placed.boneOfNode);

    plan.bones = std::move(placed.bones);
    plan.boneOfNode = std::move(placed.boneOfNode);
    plan.meshes = std::move(posing.meshes);
    plan.scaledBones = keys.scaledBones;
    plan.droppedPositionChannels = placed.droppedPositionChannels;
    plan.carriers = placed.carriers;
    plan.modelSize = posing.modelSize;
    return plan;
}

std::vector<std::string> SkeletonNotes(const SkeletonPlan& plan, const ImportedScene& scene) {
    std::vector<std::string> notes;
    for (const PlannedMesh& mesh : plan.meshes) {
        if (mesh.droppedWeights > 0)
            notes.push_back(std::to_string(mesh.droppedWeights) + " bone weights of mesh '" +
                            scene.meshes[mesh.mesh].name + "' left out (not a number, negative, or naming no node or vertex)");
    }
    if (plan.scaledBones > 0)
        notes.push_back("the clip scales " + std::to_string(plan.scaledBones) +
                        (plan.scaledBones == 1 ? " bone" : " bones") +
                        "; the file has no scale keys, so the scaling is left out");
    return notes;
}
