#include "platform/render/Mesh.h"

#include "platform/core/Log.h"

#include <atomic>

namespace plotwave::platform {

namespace {
uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    ++version_;
}

void Mesh::SetUVs(std::vector<Vector2> uvs) {
    uvs_ = std::move(uvs);
    ++version_;
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    ++version_;
}

bool Mesh::SetIndices(std::vector<uint32_t> indices, MeshTopology topology) {
    for (uint32_t index : indices) {
        if (index >= vertices_.size()) {
            Log::Error("Render: mesh '" + name + "' index " + std::to_string(index) + " is past its " +
                       std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    indices_ = std::move(indices);
    subMeshes_.clear();
    topology_ = topology;
    ++version_;
    return true;
}

bool Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
    for (const SubMesh& sub : subMeshes) {
        if (static_cast<uint64_t>(sub.indexStart) + sub.indexCount > indices_.size()) {
            Log::Error("Render: mesh '" + name + "' sub-mesh runs past its " + std::to_string(indices_.size()) +
                       " indices");
            return false;
        }
    }
    subMeshes_ = std::move(subMeshes);
    return true;
}

SubMesh Mesh::GetSubMesh(size_t index) const {
    if (subMeshes_.empty()) return index == 0 ? SubMesh{0, static_cast<uint32_t>(indices_.size())} : SubMesh{};
    return index < subMeshes_.size() ? subMeshes_[index] : SubMesh{};
}

void Mesh::Clear() {
    subMeshes_.clear();
    vertices_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    bounds_ = {};
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    bounds_ = {vertices_[0], {}};
    for (const Vector3& v : vertices_) bounds_.Encapsulate(v);
}

std::shared_ptr<Mesh> Mesh::Quad(Rect rect, Rect uvRect, Color color) {
    auto mesh = std::make_shared<Mesh>();
    float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.width, v1 = uvRect.y + uvRect.height;
    mesh->SetVertices({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    mesh->SetUVs({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    mesh->SetColors({color, color, color, color});
    mesh->SetIndices({0, 1, 2, 2, 3, 0});
    return mesh;
}

}  // namespace plotwave::platform
