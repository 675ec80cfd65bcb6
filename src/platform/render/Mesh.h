#pragma once
// Geometry in local space: positions, one UV set, vertex colours and an index list. Shared between
// renderers; devices re-upload when Version() changes.

#include "platform/render/RenderMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plotwave::platform {

enum class MeshTopology { Triangles, Points };

// A range of the index list drawn with one material.
struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    friend bool operator==(SubMesh, SubMesh) = default;
};

class Mesh {
public:
    Mesh();
    std::string name;

    // Setters replace the whole array; missing UVs read as (0,0) and missing colours as white.
    void SetVertices(std::vector<Vector3> vertices);
    void SetUVs(std::vector<Vector2> uvs);
    void SetColors(std::vector<Color> colors);
    // False (logged, unchanged) when an index points past the vertices.
    bool SetIndices(std::vector<uint32_t> indices, MeshTopology topology = MeshTopology::Triangles);
    // False (logged, unchanged) when a range runs past the indices. None set: one range of all indices.
    bool SetSubMeshes(std::vector<SubMesh> subMeshes);
    size_t SubMeshCount() const { return subMeshes_.empty() ? 1 : subMeshes_.size(); }
    SubMesh GetSubMesh(size_t index) const;
    void Clear();

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector2>& UVs() const { return uvs_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    MeshTopology Topology() const { return topology_; }

    // The box around the vertices, recomputed by SetVertices; SetBounds overrides it (until the next SetVertices).
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(Bounds bounds) { bounds_ = bounds; }
    void RecalculateBounds();

    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

    // A quad of the rectangle (x, y, w, h) with UVs of uvRect, all four vertices in `color`;
    // triangles (0,1,2) (2,3,0) counter-clockwise from the bottom-left.
    static std::shared_ptr<Mesh> Quad(Rect rect, Rect uvRect = {0, 0, 1, 1}, Color color = {});

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    MeshTopology topology_ = MeshTopology::Triangles;
    Bounds bounds_;
    uint64_t id_;
    uint64_t version_ = 1;
};

}  // namespace plotwave::platform
