// The converter's one entry: a scene file and the command line's choices in;
// the in-memory host's scene and what the program tells the user out. Behind
// it, in order, each stage in the folder named for it:
// - reading/: the file read by assimp in a child process into the records of
//   imported_scene.h (isolated_reading.h), pivot helpers folded away;
// - textures/: the textures its materials name gathered (texture_gathering.h);
// - skeleton/: the clips chosen (clip_choice.h);
// - fitting/: the meshes simplified to the budget (mesh_simplification.h);
// - skeleton/: bones that would merge moved apart (joint_separation.h), then
//   the skeleton planned (skeleton_plan.h), posing the source (posing/);
// - hosting/: the host scene built (host_scene.h) and its comment;
// after the export, the textures placed beside the file
// (textures/texture_placement.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "import/clip_frames.h"
#include "import/hosting/host_scene.h"
#include "import/imported_scene.h"
#include "import/reading/isolated_reading.h"
#include "import/textures/new_file_placement.h"
#include "import/textures/texture_gathering.h"
#include "import/fitting/mesh_simplification.h"
#include "memhost/memory_scene.h"
#include "model/file_rules.h"

struct ConversionChoices {
    std::string inputPath;
    std::string clip;                       // --clip: a clip's name or 0-based index, "all", or "" for the first
    int framesPerSecond = 30;               // --fps: the host's frame rate, a divisor of 4800
    ReadLimits limits;                      // --read-timeout, --read-memory
    std::size_t meshBudget = kMaxTriangles; // --max-triangles: the most triangles, and vertices, of all meshes
    bool simplify = true;                   // false: the meshes are only counted against the budget
    bool vertexWeights = false;             // "Vertex weights" is ticked: the file keeps up to four bones per vertex
    // The export writes the meshes ("GeometricObjects" is ticked): a scene
    // that would give the file no triangle is not converted.
    bool writesMeshes = false;
    double scale = 1; // --scale: every position times this (import/posing/scene_scaling.h)
    // --info: the scene is only counted; its mesh nodes get no geometry
    // (import/hosting/host_scene.h), so that counting never needs more
    // memory than converting.
    bool countOnly = false;
};

// What --info lists of a converted scene, as the host holds it.
struct SceneContents {
    struct Mesh {
        std::string name; // the host node's
        int vertices = 0; // after welding
        int triangles = 0;
        std::string material; // the source material's name; may be empty
    };
    struct Material {
        std::string name;        // may be empty
        bool textured = false;   // the material names a diffuse texture
        std::string textureFile; // the file name the texture gets beside the output
    };
    struct Clip {
        std::string name; // may be empty
        double durationSeconds = 0;
    };
    std::vector<Mesh> meshes;        // in the host's enumeration order
    std::vector<Material> materials; // one per distinct host material, first use first
    std::vector<std::string> bones;  // distinct bone names, first met first
    std::vector<Clip> clips;         // every clip of the file
    MeshTally total;                 // every mesh, as the exporter counts them
    std::size_t meshBudget = 0;
    bool pastBudget = false; // total holds more than meshBudget
    // Skinned vertices of the file's meshes by how many bones weigh on them
    // (a weight above 0): [k] for k bones, [0] for more than four.
    std::array<std::size_t, 5> influences{};
};

struct SceneConversion {
    std::string inputPath;
    ImportedScene source; // the scene as read from the file, its meshes simplified to fit
    SimplificationOutcome simplification;
    HostSceneSummary summary;      // what the host scene holds
    std::vector<ClipFrames> clips; // the chosen clips on the timeline
    SceneContents contents;
    std::vector<GatheredTexture> textures; // every texture of the materials, with its file name beside the output
    // One line each, in this order: what the reader left out or repaired,
    // how far simplification moved the surface, what the host scene and the
    // skeleton leave out, and the bones moved apart so as not to merge.
    std::vector<std::string> warnings;
    std::string
        error; // why nothing can be converted (the file cannot be read, or holds no mesh and no bone); empty on success
    std::string badClip; // --clip names no clip of the file: what to say, listing its clips
};

// Reads choices.inputPath in a child process (assimp may crash on a
// malformed file) and fills scene, which must hold nothing but its root,
// with the clips choices.clip asks for at choices.framesPerSecond. A file
// that cannot be read (with warnings only for paths the reader refused), or
// a bad clip, sets only error or badClip and leaves scene empty; so does a
// bone whose rest pose is not a number, after the reader's warnings. A file
// with nothing to convert sets error after the rest: no mesh and no bone,
// or, with choices.writesMeshes, no triangle the exporter would write.
// The scene's comment names the file and, with --clip all, the clips' frames
// (import/hosting/model_comment.h).
// The scene owns everything made.
SceneConversion ConvertScene(const ConversionChoices& choices, MemScene& scene);

// After the export to outputPath: puts beside it the textures the written
// file names (import/textures/texture_placement.h), read back from the file the
// export wrote (WrittenFilePath, model/file_rules.h). replacing: which
// earlier copies that differ are replaced (import/textures/new_file_placement.h);
// inputs: files never replaced (the command's scene files). Returns one line per texture not
// placed, and per copy replaced.
std::vector<std::string> PlaceConvertedTextures(const SceneConversion& conversion, const std::string& outputPath,
                                                const Replacing& replacing = Replacing{true},
                                                const std::vector<std::string>& inputs = {});
