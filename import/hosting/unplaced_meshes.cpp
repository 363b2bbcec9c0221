/*
 * Marks the meshes that nodes reference, then appends the unmarked ones that have triangles to the
 * root's list and words one warning.
 */
#include "import/hosting/unplaced_meshes.h"

#include <vector>

std::string PlaceUnplacedMeshes(ImportedScene& scene) {
    // Placing needs nodes[0] to exist.
    if (scene.nodes.empty())
        return "";
    std::vector<bool> named(scene.meshes.size(), false);
    // All nodes are scanned before any mesh is placed; an index past the mesh list is ignored,
    // since it would write outside named.
    for (const ImportedNode& node : scene.nodes)
        for (std::uint32_t m : node.meshes)
            if (m < named.size())
                named[m] = true;
    std::size_t placed = 0;
    std::string first;
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        if (named[m] || scene.meshes[m].triangles.empty())
            continue;
        scene.nodes[0].meshes.push_back(static_cast<std::uint32_t>(m));
        // True for the first placed mesh only, whose name the singular warning quotes.
        if (placed++ == 0)
            first = scene.meshes[m].name;
    }
    if (placed == 0)
        return "";
    const std::string which = placed == 1 ? "mesh '" + first + "'" : std::to_string(placed) + " meshes";
    return which + " that no node of the file places " + (placed == 1 ? "is" : "are") + " placed at the scene's root";
}
