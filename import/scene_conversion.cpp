/*
 * Runs the whole conversion of one scene file as a fixed series of steps on a single
 * SceneConversion. ConvertScene reads the source, changes it in place by scaling, joining,
 * simplifying and moving bones apart, then plans the skeleton and builds the host scene from the
 * result, so each step sees what the earlier ones left. Failures are returned as text in error or
 * badClip, beside whatever was filled in by then. PlaceConvertedTextures belongs after the export,
 * because it reads the written file to learn which gathered textures are needed.
 */
#include "import/scene_conversion.h"

#include <set>
#include <utility>

#include "import/posing/scene_scaling.h"
#include "import/reading/isolated_reading.h"
#include "import/skeleton/clip_choice.h"
#include "import/skeleton/joint_separation.h"
#include "import/skeleton/rest_keys.h"
#include "import/fitting/group_joining.h"
#include "import/hosting/model_comment.h"
#include "import/hosting/unplaced_meshes.h"
#include "import/skeleton/skeleton_plan.h"
#include "import/textures/texture_gathering.h"
#include "import/textures/texture_placement.h"
#include "import/textures/written_textures.h"
#include "model/file_rules.h"

namespace {

SceneContents ContentsOf(const ImportedScene& source, const HostSceneSummary& summary,
                         const SimplificationOutcome& simplification) {
    SceneContents contents;
    // The total is the tally before simplification, while the meshes listed below carry the host's
    // counts, so the two need not add up to the same.
    contents.total = simplification.before;
    contents.meshBudget = simplification.budget;
    contents.pastBudget = simplification.pastBudget;
    for (const HostMeshNode& mesh : summary.meshes)
        contents.meshes.push_back({mesh.name, mesh.vertices, mesh.triangles, source.materials.at(mesh.material).name});
    for (std::uint32_t m : summary.materials) {
        const ImportedMaterial& material = source.materials.at(m);
        const bool textured = !material.texture.empty();
        contents.materials.push_back({material.name, textured, material.textureFile});
    }
    contents.bones = summary.bones;
    for (const ImportedClip& clip : source.clips)
        contents.clips.push_back({clip.name, clip.durationSeconds});
    contents.influences = summary.influences;
    return contents;
}

// The triangles the exporter writes of the host's meshes: it takes each
// mesh whole, in order, while the file's limits hold, and skips the rest.
std::size_t TrianglesWritten(const HostSceneSummary& summary) {
    std::size_t vertices = 0, triangles = 0;
    for (const HostMeshNode& mesh : summary.meshes) {
        const auto meshVertices = static_cast<std::size_t>(mesh.vertices);
        const auto meshTriangles = static_cast<std::size_t>(mesh.triangles);
        // A mesh that does not fit is skipped without ending the count. Were both limits 100,
        // meshes of 60, 50 and 30 triangles with few vertices would give 90: 60 + 50 is too many,
        // but 60 + 30 fits.
        if (vertices + meshVertices > kMaxVertices || triangles + meshTriangles > kMaxTriangles)
            continue;
        vertices += meshVertices;
        triangles += meshTriangles;
    }
    return triangles;
}

// Why a file would hold no triangle, when it would; "" when it holds some.
std::string NoTriangles(const HostSceneSummary& summary) {
    if (TrianglesWritten(summary) > 0)
        return "";
    if (!summary.meshes.empty())
        return "nothing to convert: no mesh fits the file's " + std::to_string(kMaxVertices) + " vertices and " +
               std::to_string(kMaxTriangles) + " triangles";
    return "nothing to convert: no mesh with triangles is left (for the skeleton alone, convert with --bones "
           "--animation)";
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

} // namespace

SceneConversion ConvertScene(const ConversionChoices& choices, MemScene& scene) {
    SceneConversion conversion;
    conversion.inputPath = choices.inputPath;
    IsolatedSceneRead read(choices.inputPath, nullptr, choices.limits);
    const bool readable = read.Finish(conversion.source, &conversion.error);
    // What the child printed itself (assimp's asserts, the C library's heap
    // checks) comes first, since it happened first.
    if (!read.StrayOutput().empty())
        conversion.source.warnings.insert(conversion.source.warnings.begin(), read.StrayOutput());
    if (!readable) {
        conversion.warnings = conversion.source.warnings;
        return conversion;
    }
    // Scaling comes before the fitting and posing steps, so they work on final positions; at
    // exactly 1 the source is left untouched.
    if (choices.scale != 1)
        ScaleScene(conversion.source, choices.scale);
    conversion.textures = GatherTextures(conversion.source, choices.inputPath);
    std::vector<int> clips;
    // The message goes to badClip, not error, so a caller has to look at both.
    if (!ChooseClips(choices.clip, conversion.source.clips, &clips, &conversion.badClip))
        return conversion;
    const std::string unplaced = PlaceUnplacedMeshes(conversion.source);
    const GroupJoining joining = JoinGroupsToFit(conversion.source);
    conversion.simplification = SimplifyToFit(conversion.source, choices.meshBudget, choices.simplify);
    // This moves bones in the source, so it must come before PlanSkeleton reads them.
    const BoneSeparation separated = SeparateMergingBones(conversion.source, clips);
    SkeletonPlan skeleton = PlanSkeleton(conversion.source, clips, choices.framesPerSecond, choices.vertexWeights);
    GiveRestKeys(skeleton);
    // Checked before BuildHostScene, the first call given scene, so that on this error scene stays
    // as it was passed in.
    if (!skeleton.error.empty()) {
        Append(conversion.warnings, conversion.source.warnings);
        conversion.error = skeleton.error;
        return conversion;
    }
    conversion.summary = BuildHostScene(conversion.source, scene, &skeleton, choices.framesPerSecond,
                                        choices.countOnly ? HostMeshes::CountedOnly : HostMeshes::Kept);
    conversion.clips = ClipFramesOf(skeleton, conversion.source);
    const bool listClips = choices.clip == "all";
    scene.SetComment(ModelComment(choices.inputPath, listClips ? conversion.clips : std::vector<ClipFrames>{}));
    conversion.contents = ContentsOf(conversion.source, conversion.summary, conversion.simplification);
    // From here on the order of the appends is the order the user reads: reader, placing and
    // joining, simplification, host scene, skeleton, separated bones.
    Append(conversion.warnings, conversion.source.warnings);
    for (const std::string& line : {unplaced, GroupJoiningWarning(joining)})
        if (!line.empty())
            conversion.warnings.push_back(line);
    const std::string simplified = SimplificationWarning(conversion.simplification);
    if (!simplified.empty())
        conversion.warnings.push_back(simplified);
    Append(conversion.warnings, conversion.summary.warnings);
    Append(conversion.warnings, SkeletonNotes(skeleton, conversion.source));
    Append(conversion.warnings, SeparationNotes(separated));
    // A file with no mesh and no bone gives the exporter nothing to write.
    if (!conversion.summary.HasContent()) {
        // Triangles still in the source mean that the meshes were lost on the way to the host, not
        // missing from the file, which needs a different message.
        bool triangles = false;
        for (const ImportedMesh& mesh : conversion.source.meshes)
            triangles = triangles || !mesh.triangles.empty();
        conversion.error =
            triangles ? "nothing to convert: every mesh was left out (see the warnings above) and no bone is left"
                      : "the file holds no mesh and no bone; nothing to convert";
    } else if (choices.writesMeshes) {
        // An empty text leaves error empty, which is success. A scene with bones but no mesh is
        // tested here only when meshes are to be written, so a skeleton alone can still be
        // converted.
        conversion.error = NoTriangles(conversion.summary);
    }
    return conversion;
}

std::vector<std::string> PlaceConvertedTextures(const SceneConversion& conversion, const std::string& outputPath,
                                                const Replacing& replacing, const std::vector<std::string>& inputs) {
    std::set<std::string> named;
    // A failed read gives one line and places nothing, since without the names no texture is known
    // to be needed.
    if (!TexturesNamedBy(WrittenFilePath(outputPath), &named))
        return {"cannot read the written file '" + WrittenFilePath(outputPath) + "'; no texture placed"};
    return PlaceTextures(conversion.textures, named, outputPath, replacing, inputs);
}
