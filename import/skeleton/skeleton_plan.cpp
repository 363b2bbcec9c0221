// Skeleton planning: source nodes, skins and clips into the bones, keys and
// posed meshes the host scene gets. The stages, each in a file of its own:
// the chosen clips placed on one timeline (here), bone choice, mesh posing,
// key sampling, and the bones in order with their translation carriers.
#include "import/skeleton/skeleton_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/max_types.h"
#include "import/skeleton/bind_pose.h"
#include "import/skeleton/bone_choice.h"
#include "import/skeleton/clip_choice.h"
#include "import/skeleton/key_sampling.h"
#include "import/skeleton/mesh_posing.h"
#include "import/posing/source_pose.h"
#include "import/skeleton/translation_carriers.h"
#include "import/skeleton/weight_fitting.h"

namespace {

// The host's last frame at fps: its times are 32-bit tick counts, and the
// largest one stands for "forever".
long LastHostFrame(int fps) {
    return static_cast<long>(TIME_PosInfinity - 1) / (TIME_TICKSPERSEC / fps);
}

// Clips one after another, a frame apart; each spans whole frames so that
// its last key lies inside the exported range. Float noise in a duration
// (0.5000006 s at 30 fps) does not add a frame. The next clip starts two
// frames after the whole frames of the last one's length: within two
// frames of its end however its length falls between frames. A clip that runs past the
// host's last frame is cut there, and the clips after it are left out; the
// first one cut goes to *cutClip.
std::vector<PlacedClip> PlaceClips(const ImportedScene& scene, const std::vector<int>& chosen, int fps,
                                   int* cutClip) {
    const long lastFrame = LastHostFrame(fps);
    std::vector<PlacedClip> placed;
    long frame = 0;
    for (int clip : chosen) {
        if (frame > lastFrame) {
            *cutClip = *cutClip < 0 ? clip : *cutClip;
            break;
        }
        double duration = scene.clips[static_cast<std::size_t>(clip)].durationSeconds;
        if (!std::isfinite(duration) || duration < 0)
            duration = 0;
        const double frames = std::ceil(duration * fps - 1e-4);
        PlacedClip at;
        long next = 0;
        at.clip = clip;
        at.firstFrame = frame;
        at.startSeconds = static_cast<double>(frame) / fps;
        if (frames > static_cast<double>(lastFrame - frame)) {
            *cutClip = *cutClip < 0 ? clip : *cutClip;
            at.lastFrame = lastFrame;
            at.durationSeconds = static_cast<double>(lastFrame - frame) / fps;
            next = lastFrame + 2;
        } else {
            at.lastFrame = frame + static_cast<long>(frames);
            at.durationSeconds = duration;
            next = frame + static_cast<long>(std::floor(duration * fps + 1e-4)) + 2;
        }
        placed.push_back(at);
        frame = next;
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

// Why a bone's transform leaves the exporter nothing to write: "" when it
// can, else the error naming the bone.
std::string RestProblem(const std::string& bone, const Affine& transform) {
    if (Usable(transform))
        return "";
    return "the rest pose of bone '" + bone + "' " + (IsFinite(transform) ? "is out of range" : "is not a number");
}

// The first bone whose place at rest is not a usable number, as the error
// that names it; "" when there is none.
std::string NonFiniteRest(const ImportedScene& scene, const BoneChoice& bones, const std::vector<Affine>& worldAtRest) {
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        if (bones.nodes[node].bone && !Usable(worldAtRest[node]))
            return RestProblem(scene.nodes[node].name, worldAtRest[node]);
    }
    return "";
}

// What the bones' rests and keys hold, once more after the products of
// planning: a rest that is not usable gives the error, keys are left out.
std::string CheckPlannedNumbers(std::vector<PlannedBone>& bones, std::size_t* droppedKeys) {
    for (PlannedBone& bone : bones) {
        const std::string problem = RestProblem(bone.name, bone.restLocal);
        if (!problem.empty())
            return problem;
        const std::size_t before = bone.rotations.size() + bone.positions.size();
        bone.rotations.erase(std::remove_if(bone.rotations.begin(), bone.rotations.end(),
                                            [](const PlannedRotationKey& k) { return !Usable(k.rotation); }),
                             bone.rotations.end());
        bone.positions.erase(std::remove_if(bone.positions.begin(), bone.positions.end(),
                                            [](const PlannedPositionKey& k) { return !Usable(k.position); }),
                             bone.positions.end());
        *droppedKeys += before - bone.rotations.size() - bone.positions.size();
    }
    return "";
}

} // namespace

SkeletonPlan PlanSkeleton(const ImportedScene& scene, const std::vector<int>& clips, int framesPerSecond,
                          bool fitKeptWeights) {
    SkeletonPlan plan;
    plan.clips = PlaceClips(scene, clips, framesPerSecond > 0 ? framesPerSecond : 30, &plan.cutClip);
    plan.lastFrame = plan.clips.empty() ? 0 : plan.clips.back().lastFrame;

    // The rest is the bind pose; the first clip poses the model from time 0,
    // where the exporter merges bones by their places.
    const SourcePose pose(scene);
    BindPose bind = FindBindPose(scene);
    plan.bindWarnings = std::move(bind.warnings);
    const std::vector<Affine>& worldAtRest = bind.world;
    const std::vector<Affine> worldAtZero = pose.World(plan.clips.empty() ? -1 : plan.clips.front().clip, 0);
    const BoneChoice bones = ChooseBones(scene, worldAtZero);
    plan.error = NonFiniteRest(scene, bones, worldAtRest);
    if (!plan.error.empty())
        return plan;
    MeshPosing posing = PoseMeshes(scene, bones, worldAtRest);
    if (fitKeptWeights)
        FitKeptWeights(scene, pose, plan.clips, posing.meshes);
    const KeySampling keys = SampleKeys(scene, pose, plan.clips, bones, worldAtRest);
    PlacedBones placed = AddTranslationCarriers(scene, bones, keys, worldAtRest, worldAtZero, posing.modelSize);
    NameBones(posing.meshes, placed.boneOfNode);
    plan.error = CheckPlannedNumbers(placed.bones, &plan.droppedKeys);
    if (!plan.error.empty())
        return plan;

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
    std::vector<std::string> notes = plan.bindWarnings;
    for (const PlannedMesh& mesh : plan.meshes) {
        if (mesh.droppedWeights > 0)
            notes.push_back(std::to_string(mesh.droppedWeights) + " bone weights of mesh '" +
                            scene.meshes[mesh.mesh].name + "' left out (not a number, negative, or naming no node or vertex)");
    }
    if (plan.cutClip >= 0)
        notes.push_back("clip " + ClipLabel(scene.clips[static_cast<std::size_t>(plan.cutClip)]) +
                        " runs past the host's last time (" +
                        std::to_string((TIME_PosInfinity - 1) / TIME_TICKSPERSEC) +
                        " s, about 124 hours); the timeline is cut there");
    if (plan.droppedKeys > 0)
        notes.push_back(std::to_string(plan.droppedKeys) + " joint keys left out: their pose is not a number or out of range");
    if (plan.scaledBones > 0)
        notes.push_back("the clip scales " + std::to_string(plan.scaledBones) +
                        (plan.scaledBones == 1 ? " bone" : " bones") +
                        "; the file has no scale keys, so the scaling is left out");
    return notes;
}
