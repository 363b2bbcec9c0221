#include "import/scene_conversion.h"

#include <set>
#include <utility>

#include "import/reading/isolated_reading.h"
#include "import/skeleton/clip_choice.h"
#include "import/skeleton/joint_separation.h"
#include "import/hosting/model_comment.h"
#include "import/skeleton/skeleton_plan.h"
#include "import/textures/texture_gathering.h"
#include "import/textures/texture_placement.h"
#include "import/textures/written_textures.h"
#include "model/file_rules.h"

namespace {

SceneContents ContentsOf(const ImportedScene& source, const HostSceneSummary& summary,
                         const SimplificationOutcome& simplification) {
    SceneContents contents;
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

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

} // namespace

SceneConversion ConvertScene(const ConversionChoices& choices, MemScene& scene) {
    SceneConversion conversion;
    conversion.inputPath = choices.inputPath;
    if (!ReadSceneIsolated(choices.inputPath, conversion.source, &conversion.error, choices.limits))
        return conversion;
    conversion.textures = GatherTextures(conversion.source, choices.inputPath);
    std::vector<int> clips;
    if (!ChooseClips(choices.clip, conversion.source.clips, &clips, &conversion.badClip))
        return conversion;
    conversion.simplification = SimplifyToFit(conversion.source, choices.meshBudget, choices.simplify);
    const std::vector<std::string> separated = SeparateMergingBones(conversion.source, clips);
    const SkeletonPlan skeleton =
        PlanSkeleton(conversion.source, clips, choices.framesPerSecond, choices.vertexWeights);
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
    Append(conversion.warnings, conversion.source.warnings);
    const std::string simplified = SimplificationWarning(conversion.simplification);
    if (!simplified.empty())
        conversion.warnings.push_back(simplified);
    Append(conversion.warnings, conversion.summary.warnings);
    Append(conversion.warnings, SkeletonNotes(skeleton, conversion.source));
    Append(conversion.warnings, separated);
    // A file with no mesh and no bone gives the exporter nothing to write.
    if (!conversion.summary.HasContent())
        conversion.error = "nothing to convert: no mesh with triangles and no bone";
    return conversion;
}

std::vector<std::string> PlaceConvertedTextures(const SceneConversion& conversion, const std::string& outputPath) {
    std::set<std::string> named;
    if (!TexturesNamedBy(WrittenFilePath(outputPath), &named))
        return {"cannot read the written file '" + WrittenFilePath(outputPath) + "'; no texture placed"};
    return PlaceTextures(conversion.textures, named, outputPath);
}
