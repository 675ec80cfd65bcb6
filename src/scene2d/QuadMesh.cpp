/*
 * Turns a size and pivot, or two corners, into a four-vertex mesh at z 0; Build only works out the
 * corners and leaves the mesh to Between.
 */
#include "scene2d/QuadMesh.h"

namespace plotwave::scene2d {

std::shared_ptr<platform::Mesh> QuadMesh::Build(float w, float h, Vector2 pivot, Vector2 uvMin, Vector2 uvMax) {
    return Between({-pivot.x * w, -pivot.y * h}, {(1 - pivot.x) * w, (1 - pivot.y) * h}, uvMin, uvMax);
}

std::shared_ptr<platform::Mesh> QuadMesh::Between(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax) {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->SetVertices({{min.x, min.y, 0}, {max.x, min.y, 0}, {min.x, max.y, 0}, {max.x, max.y, 0}});
    // Same corner order as the vertices, because a UV belongs to the vertex at its index.
    mesh->SetUVs({{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}});
    mesh->SetIndices({0, 2, 1, 2, 3, 1});
    return mesh;
}

}  // namespace plotwave::scene2d
