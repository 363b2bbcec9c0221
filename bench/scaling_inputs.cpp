// Scene files written from a few numbers: glTF as JSON text beside one
// binary buffer (one triangle, the key rotations and scales that every
// animated node shares, and each one's key times and translations), and OBJ
// with its .mtl.
#include "scaling_inputs.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

const float kFramesPerSecond = 30;

struct GltfNode {
    std::string name;
    long parent = -1; // index into the nodes; -1: a root of the scene
    float translation[3] = {0, 0, 0};
    bool mesh = false;     // holds the shared triangle
    bool animated = false; // the clip turns, moves and scales it
};

struct GltfScene {
    std::vector<GltfNode> nodes;
    std::size_t keys = 0; // per animated node
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void PutFloats(std::string& bytes, std::initializer_list<float> values) {
    for (float v : values) {
        char raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        bytes.append(raw, sizeof v);
    }
}

// The k-th key's time of the j-th animated node, in seconds: a frame apart,
// each node a host tick (1/4800 s) after the one before, so that the nodes
// share no key time.
float KeyTime(std::size_t j, std::size_t k) { return float(k) / kFramesPerSecond + float(j) / 4800; }

// The buffer: the triangle (36 bytes); per key a rotation (x, y, z, w about
// z; turned at time 0, so that a node that also moves gets a translation
// carrier) and a scale (1), which all animated nodes share; then each
// animated node's key times, then each one's translations (its rest
// translation, moving along y and back).
std::string Buffer(const GltfScene& scene) {
    std::string bytes;
    PutFloats(bytes, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    for (std::size_t k = 0; k < scene.keys; ++k) {
        const float angle = 0.2f + 0.3f * std::sin(0.05f * float(k));
        PutFloats(bytes, {0, 0, std::sin(angle / 2), std::cos(angle / 2)});
    }
    for (std::size_t k = 0; k < scene.keys; ++k)
        PutFloats(bytes, {1, 1, 1});
    std::vector<const GltfNode*> animated;
    for (const GltfNode& node : scene.nodes)
        if (node.animated)
            animated.push_back(&node);
    for (std::size_t j = 0; j < animated.size(); ++j)
        for (std::size_t k = 0; k < scene.keys; ++k)
            PutFloats(bytes, {KeyTime(j, k)});
    for (const GltfNode* node : animated)
        for (std::size_t k = 0; k < scene.keys; ++k) {
            const float dy = 0.1f * std::sin(0.02f * float(k));
            PutFloats(bytes, {node->translation[0], node->translation[1] + dy, node->translation[2]});
        }
    return bytes;
}

void PutAccessor(std::ostringstream& json, int view, std::size_t offset, std::size_t count, const char* type) {
    json << ",{\"bufferView\":" << view << ",\"byteOffset\":" << offset << ",\"componentType\":5126,\"count\":" << count
         << ",\"type\":\"" << type << "\"";
}

// Views: 0 the triangle, 1 rotations, 2 scales, 3 times, 4 translations.
// Accessors: 0 the triangle, 1 rotations, 2 scales, then for the j-th
// animated node 3 + 2j its times and 4 + 2j its translations.
void PutBuffers(std::ostringstream& json, const GltfScene& scene, std::size_t length, const std::string& binName) {
    const std::size_t keys = scene.keys;
    const std::size_t animated = keys > 0 ? (length - 36 - 28 * keys) / (16 * keys) : 0;
    json << "\"buffers\":[{\"byteLength\":" << length << ",\"uri\":\"" << binName << "\"}],\"bufferViews\":[";
    const std::size_t sizes[] = {36, 16 * keys, 12 * keys, 4 * keys * animated, 12 * keys * animated};
    std::size_t offset = 0;
    for (std::size_t v = 0; v < (keys > 0 ? 5 : 1); offset += sizes[v++])
        json << (v ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset << ",\"byteLength\":" << sizes[v] << "}";
    json << "],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\","
            "\"min\":[0,0,0],\"max\":[1,1,0]}";
    if (keys > 0) {
        PutAccessor(json, 1, 0, keys, "VEC4");
        json << '}';
        PutAccessor(json, 2, 0, keys, "VEC3");
        json << '}';
        for (std::size_t j = 0; j < animated; ++j) {
            PutAccessor(json, 3, 4 * keys * j, keys, "SCALAR");
            json << ",\"min\":[" << KeyTime(j, 0) << "],\"max\":[" << KeyTime(j, keys - 1) << "]}";
            PutAccessor(json, 4, 12 * keys * j, keys, "VEC3");
            json << '}';
        }
    }
    json << "],";
}

void PutNodes(std::ostringstream& json, const GltfScene& scene) {
    std::vector<std::vector<std::size_t>> children(scene.nodes.size());
    std::vector<std::size_t> roots;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n)
        (scene.nodes[n].parent < 0 ? roots : children[static_cast<std::size_t>(scene.nodes[n].parent)]).push_back(n);
    auto list = [&json](const std::vector<std::size_t>& indices) {
        for (std::size_t i = 0; i < indices.size(); ++i)
            json << (i ? "," : "") << indices[i];
    };
    json << "\"scene\":0,\"scenes\":[{\"nodes\":[";
    list(roots);
    json << "]}],\"nodes\":[";
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        const GltfNode& node = scene.nodes[n];
        json << (n ? "," : "") << "{\"name\":\"" << node.name << "\",\"translation\":[" << node.translation[0] << ','
             << node.translation[1] << ',' << node.translation[2] << ']';
        if (node.mesh)
            json << ",\"mesh\":0";
        if (!children[n].empty()) {
            json << ",\"children\":[";
            list(children[n]);
            json << ']';
        }
        json << '}';
    }
    json << "],\"meshes\":[{\"name\":\"triangle\",\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}]";
}

// One sampler per channel: the node's own times, the shared rotations and
// scales, its own translations. Every animated node has all three kinds of
// key: for a channel without one, assimp's scene preprocessor searches the
// whole node tree by name (its own cost, which grows with nodes times
// channels).
void PutAnimation(std::ostringstream& json, const GltfScene& scene) {
    if (scene.keys == 0)
        return;
    std::ostringstream samplers, channels;
    std::size_t count = 0, animated = 0;
    auto add = [&](std::size_t node, std::size_t input, const char* path, std::size_t output) {
        samplers << (count ? "," : "") << "{\"input\":" << input << ",\"output\":" << output << "}";
        channels << (count ? "," : "") << "{\"sampler\":" << count << ",\"target\":{\"node\":" << node << ",\"path\":\""
                 << path << "\"}}";
        ++count;
    };
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (!scene.nodes[n].animated)
            continue;
        const std::size_t times = 3 + 2 * animated++;
        add(n, times, "rotation", 1);
        add(n, times, "scale", 2);
        add(n, times, "translation", times + 1);
    }
    json << ",\"animations\":[{\"name\":\"clip\",\"samplers\":[" << samplers.str() << "],\"channels\":["
         << channels.str() << "]}]";
}

std::string WriteGltf(const std::string& directory, const std::string& name, const GltfScene& scene) {
    const std::string binName = name + ".bin";
    const std::string buffer = Buffer(scene);
    WriteFile(directory + "/" + binName, buffer);
    std::ostringstream json;
    json << std::setprecision(9) << "{\"asset\":{\"version\":\"2.0\"},";
    PutBuffers(json, scene, buffer.size(), binName);
    PutNodes(json, scene);
    PutAnimation(json, scene);
    json << "}\n";
    const std::string path = directory + "/" + name + ".gltf";
    WriteFile(path, json.str());
    return path;
}

// Chains of 16 under the root node, a unit apart; a chain's nodes a quarter
// apart along y. Node i + 1 is the i-th of them.
GltfScene Chains(std::size_t n, const std::string& prefix) {
    GltfScene scene;
    scene.nodes.push_back(GltfNode{"root", -1, {0, 0, 0}, false, false});
    for (std::size_t i = 0; i < n; ++i) {
        const bool first = i % 16 == 0;
        GltfNode node{prefix + std::to_string(i), first ? 0 : static_cast<long>(i), {0, 0.25f, 0}, false, false};
        if (first)
            node.translation[0] = float(i / 16), node.translation[1] = 0;
        scene.nodes.push_back(node);
    }
    return scene;
}

} // namespace

std::string WriteSameNamedNodes(const std::string& directory, std::size_t n) {
    GltfScene scene;
    scene.nodes.push_back(GltfNode{"root", -1, {0, 0, 0}, false, false});
    for (std::size_t i = 0; i < n; ++i)
        scene.nodes.push_back(GltfNode{"node", 0, {float(i % 100), float(i / 100), 0}, true, false});
    return WriteGltf(directory, "same-named-" + std::to_string(n), scene);
}

std::string WriteDistinctNodes(const std::string& directory, std::size_t n) {
    GltfScene scene = Chains(n, "node");
    for (std::size_t i = 1; i < scene.nodes.size(); ++i)
        scene.nodes[i].mesh = true;
    return WriteGltf(directory, "distinct-" + std::to_string(n), scene);
}

std::string WriteAnimatedNodes(const std::string& directory, std::size_t n) {
    GltfScene scene = Chains(n, "bone");
    for (std::size_t i = 1; i < scene.nodes.size(); ++i)
        scene.nodes[i].animated = scene.nodes[i].mesh = true;
    scene.keys = 4;
    return WriteGltf(directory, "animated-" + std::to_string(n), scene);
}

std::string WriteKeyedNode(const std::string& directory, std::size_t keys) {
    GltfScene scene;
    scene.nodes.push_back(GltfNode{"root", -1, {0, 0, 0}, false, false});
    scene.nodes.push_back(GltfNode{"bone", 0, {0, 1, 0}, false, true});
    scene.keys = keys;
    return WriteGltf(directory, "keyed-" + std::to_string(keys), scene);
}

std::string WriteManyMaterials(const std::string& directory, std::size_t n) {
    const std::string name = "materials-" + std::to_string(n);
    std::ostringstream mtl, obj;
    obj << "mtllib " << name << ".mtl\n";
    for (std::size_t i = 0; i < n; ++i) {
        mtl << "newmtl m" << i << "\nKd " << float(i % 97) / 97 << ' ' << float(i % 89) / 89 << ' '
            << float(i % 83) / 83 << "\nNs " << i % 128 << "\n";
        const float x = float(i % 100), y = float(i / 100);
        obj << "v " << x << ' ' << y << " 0\nv " << x + 1 << ' ' << y << " 0\nv " << x << ' ' << y + 1 << " 0\n";
        obj << "usemtl m" << i << "\nf " << 3 * i + 1 << ' ' << 3 * i + 2 << ' ' << 3 * i + 3 << "\n";
    }
    WriteFile(directory + "/" + name + ".mtl", mtl.str());
    const std::string path = directory + "/" + name + ".obj";
    WriteFile(path, obj.str());
    return path;
}
