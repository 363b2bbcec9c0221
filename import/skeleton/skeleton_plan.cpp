// Skeleton planning: source nodes, skins and clips into the bones, keys and
// posed meshes the host scene gets. The stages, each in a file of its own:
// the chosen clips placed on one timeline (here), bone choice, mesh posing,
// key sampling, and the bones in order with their translation carriers.
#include "import/skeleton/skeleton_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
long LastHostFrame(int fps) { return static_cast<long>(TIME_PosInfinity - 1) / (TIME_TICKSPERSEC / fps); }

// Clips one after another, a frame apart; each spans whole frames so that
// its last key lies inside the exported range. Float noise in a duration
// (0.5000006 s at 30 fps) does not add a frame. The next clip starts two
// frames after the whole frames of the last one's length: within two
// frames of its end however its length falls between frames. A clip that runs past the
// host's last frame is cut there, and the clips after it are left out; the
// first one cut goes to *cutClip.
std::vector<PlacedClip> PlaceClips(const ImportedScene& scene, const std::vector<int>& chosen, int fps, int* cutClip) {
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
// planning: a rest that is not usable gives the error, keys are left out
// (counted, and their times per joint kept).
std::string CheckPlannedNumbers(const ImportedScene& scene, std::vector<PlannedBone>& bones, std::size_t* droppedKeys,
                                std::vector<DroppedKeys>* droppedTimes) {
    for (PlannedBone& bone : bones) {
        std::string problem = RestProblem(bone.name, bone.restLocal);
        if (!problem.empty())
            return problem;
        DroppedKeys dropped;
        // A carrier's keys are its node's: the note names the node.
        dropped.joint = bone.carrier ? scene.nodes[static_cast<std::size_t>(bone.node)].name : bone.name;
        for (const PlannedRotationKey& k : bone.rotations)
            if (!Usable(k.rotation))
                dropped.seconds.push_back(k.seconds);
        for (const PlannedPositionKey& k : bone.positions)
            if (!Usable(k.position))
                dropped.seconds.push_back(k.seconds);
        if (dropped.seconds.empty())
            continue;
        *droppedKeys += dropped.seconds.size();
        // A carrier comes right before its joint: the two make one entry.
        if (!droppedTimes->empty() && droppedTimes->back().joint == dropped.joint) {
            dropped.seconds.insert(dropped.seconds.end(), droppedTimes->back().seconds.begin(),
                                   droppedTimes->back().seconds.end());
            droppedTimes->pop_back();
        }
        std::sort(dropped.seconds.begin(), dropped.seconds.end());
        dropped.seconds.erase(std::unique(dropped.seconds.begin(), dropped.seconds.end()), dropped.seconds.end());
        droppedTimes->push_back(std::move(dropped));
        bone.rotations.erase(std::remove_if(bone.rotations.begin(), bone.rotations.end(),
                                            [](const PlannedRotationKey& k) { return !Usable(k.rotation); }),
                             bone.rotations.end());
        bone.positions.erase(std::remove_if(bone.positions.begin(), bone.positions.end(),
                                            [](const PlannedPositionKey& k) { return !Usable(k.position); }),
                             bone.positions.end());
    }
    return "";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'"; with more than shown, "'a', 'b',
// 'c' and others".
std::string NameList(const std::vector<std::string>& names, bool more) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += i + 1 == names.size() && !more ? " and " : ", ";
        list += Quoted(names[i]);
    }
    return more ? list + " and others" : list;
}

std::string WeightNote(const PlannedMesh& mesh, const std::string& meshName) {
    const DroppedWeights& d = mesh.dropped;
    std::vector<std::string> why;
    if (d.unnamed > 0)
        why.push_back(std::to_string(d.unnamed) + " of " + (d.unnamedBones.size() == 1 ? "bone " : "bones ") +
                      NameList(d.unnamedBones, d.unnamedBones.size() >= 4) +
                      (d.unnamedBones.size() == 1 ? ", which names" : ", which name") + " no node in the file");
    if (d.notNumbers > 0)
        why.push_back(std::to_string(d.notNumbers) + (d.notNumbers == 1 ? " is not a number" : " are not numbers"));
    if (d.negative > 0)
        why.push_back(std::to_string(d.negative) + (d.negative == 1 ? " is negative" : " are negative"));
    if (d.pastVertices > 0)
        why.push_back(std::to_string(d.pastVertices) + (d.pastVertices == 1 ? " names a vertex" : " name vertices") +
                      " the mesh does not have");
    std::string joined;
    for (const std::string& part : why)
        joined += (joined.empty() ? "" : "; ") + part;
    return "mesh " + Quoted(meshName) + ": " + std::to_string(mesh.droppedWeights) +
           (mesh.droppedWeights == 1 ? " bone weight" : " bone weights") + " left out (" + joined +
           "); their vertices follow their other bones, or their node where none is left; correct the skin in the "
           "source to keep them";
}

std::string KeyNote(const DroppedKeys& dropped) {
    const std::size_t n = dropped.seconds.size(), shown = std::min<std::size_t>(n, 3);
    std::string at;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            at += i + 1 == shown && n == shown ? " and " : ", ";
        at += Formatted("%g", dropped.seconds[i]) + " s";
    }
    if (n > shown)
        at += " and " + std::to_string(n - shown) + " more times";
    return "joint " + Quoted(dropped.joint) + ": " + (n == 1 ? "its key at " : "its keys at ") + at +
           (n == 1 ? " is" : " are") + " left out, " + (n == 1 ? "its pose" : "their poses") +
           " there not a number or out of range; the keys around carry the motion, so check the source's "
           "animation there";
}

std::string ScaleNote(const SkeletonPlan& plan) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < plan.scaled.size() && i < 3; ++i)
        names.push_back(plan.scaled[i].name);
    const double worst = plan.scaled.front().largestLoss;
    const double percent = plan.modelSize > 0 ? 100 * worst / plan.modelSize : 0;
    return "the clips scale " + std::string(plan.scaled.size() == 1 ? "bone " : "bones ") +
           NameList(names, plan.scaled.size() > 3) +
           "; the file has no scale keys, so the scaling is left out: the model lies up to " +
           (percent < 1e-4 ? std::string("0.0001") : Formatted(percent < 10 ? "%.2g" : "%.0f", percent)) +
           "% of its size off the source, at " + Quoted(plan.scaled.front().name);
}

// The bones the clips scale, each with how far that puts what hangs on it
// off the source at the most: its change of scale times the reach of its
// subtree (bones, and vertices weighed to them) from where it rests. The
// largest loss first.
std::vector<ScaledNode> ScaleLosses(const ImportedScene& scene, const std::vector<double>& change,
                                    const std::vector<PlannedMesh>& meshes, const std::vector<Affine>& worldAtRest) {
    std::vector<ScaledNode> scaled;
    const std::size_t n = scene.nodes.size();
    for (std::size_t node = 0; node < n && node < change.size(); ++node) {
        if (!(change[node] >= 0))
            continue;
        std::vector<bool> below(n, false);
        below[node] = true;
        for (std::size_t m = node + 1; m < n; ++m) {
            const std::int32_t parent = scene.nodes[m].parent;
            below[m] = parent >= 0 && static_cast<std::size_t>(parent) < m && below[static_cast<std::size_t>(parent)];
        }
        const Vec3d at = worldAtRest[node].Translation();
        double reach = 0;
        for (std::size_t m = 0; m < n; ++m)
            if (below[m])
                reach = std::max(reach, Distance(at, worldAtRest[m].Translation()));
        for (const PlannedMesh& mesh : meshes) {
            // Weights and rigid bindings still name nodes here.
            const bool rigid = mesh.rigidBone >= 0 && below[static_cast<std::size_t>(mesh.rigidBone)];
            for (std::size_t v = 0; v < mesh.worldPositions.size(); ++v) {
                bool weighed = rigid;
                if (v < mesh.weights.size())
                    for (const PlannedWeight& w : mesh.weights[v])
                        weighed = weighed || (w.bone >= 0 && below[static_cast<std::size_t>(w.bone)]);
                if (weighed && Usable(mesh.worldPositions[v]))
                    reach = std::max(reach, Distance(at, mesh.worldPositions[v]));
            }
        }
        scaled.push_back({scene.nodes[node].name, change[node] * reach});
    }
    std::stable_sort(scaled.begin(), scaled.end(),
                     [](const ScaledNode& a, const ScaledNode& b) { return a.largestLoss > b.largestLoss; });
    return scaled;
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
    plan.scaled = ScaleLosses(scene, keys.scaleChange, posing.meshes, worldAtRest);
    NameBones(posing.meshes, placed.boneOfNode);
    plan.error = CheckPlannedNumbers(scene, placed.bones, &plan.droppedKeys, &plan.droppedKeyTimes);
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
            notes.push_back(WeightNote(mesh, scene.meshes[mesh.mesh].name));
    }
    if (plan.cutClip >= 0)
        notes.push_back("clip " + ClipLabel(scene.clips[static_cast<std::size_t>(plan.cutClip)]) +
                        " runs past the host's last time (" +
                        std::to_string((TIME_PosInfinity - 1) / TIME_TICKSPERSEC) +
                        " s, about 124 hours); the timeline is cut there");
    for (const DroppedKeys& dropped : plan.droppedKeyTimes)
        notes.push_back(KeyNote(dropped));
    if (!plan.scaled.empty())
        notes.push_back(ScaleNote(plan));
    return notes;
}
