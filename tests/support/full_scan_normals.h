// The plain full scan of every triangle for every corner: the reference that
// the fast vertex normals must match bit for bit.
#pragma once

#include <cmath>
#include <vector>

#include "model/export_model.h"

inline void FullScanNormals(ExportModel& model, bool noSmoothing) {
    auto& tris = model.triangles;
    const std::size_t count = tris.size();
    if (count == 0)
        return;
    auto position = [&](int i, int k) {
        const ExportVertex& v = model.vertices[tris[i].vertexIndices[k]];
        return Point3(v.position[0], v.position[1], v.position[2]);
    };
    std::vector<Point3> faceNormals(count);
    for (std::size_t i = 0; i < count; ++i) {
        Point3 a = position(int(i), 0), b = position(int(i), 1), c = position(int(i), 2);
        // With c as the corner both edges start from, a = (0,0,0), b = (1,0,0), c = (0,1,0) gives
        // (0,-1,0) ^ (1,-1,0) = (0,0,1): the normal points to the side from which the corners run
        // counter-clockwise.
        faceNormals[i] = Normalize((a - c) ^ (b - c));
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            Point3 n = faceNormals[i];
            if (!noSmoothing) {
                const unsigned v = tris[i].vertexIndices[k];
                const unsigned g = tris[i].smoothingGroup;
                Point3 sum(0, 0, 0);
                // Ascending order matters: float addition depends on its order, so another order
                // could change the last bits of the sum.
                for (std::size_t j = 0; j < count; ++j) {
                    const bool shares =
                        tris[j].vertexIndices[0] == v || tris[j].vertexIndices[1] == v || tris[j].vertexIndices[2] == v;
                    // Groups must be equal as whole numbers; sharing a bit is not enough, so 1 and
                    // 3 stay apart. A triangle counts once even if it names the vertex twice.
                    if (shares && tris[j].smoothingGroup == g)
                        sum += faceNormals[j];
                }
                const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
                // Normals that cancel out leave no direction to normalize; the corner then keeps
                // its own face normal.
                if (length != 0.0f)
                    n = Point3(sum.x / length, sum.y / length, sum.z / length);
            }
            tris[i].vertexNormals[k][0] = n.x;
            tris[i].vertexNormals[k][1] = n.y;
            tris[i].vertexNormals[k][2] = n.z;
        }
    }
}
