#pragma once
// QuadMesh: the one-quad meshes of object imposters, the transition overlays and the video node. Vertices in the
// order bottom-left, bottom-right, top-left, top-right, with triangles (0, 2, 1) and (2, 3, 1).

#include <memory>

#include "platform/render/Mesh.h"
#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

class QuadMesh {
public:
    // A w × h quad with its pivot (0..1 of the size) at the origin: corners (−px·w, −py·h) to ((1 − px)·w,
    // (1 − py)·h), UVs from uvMin to uvMax.
    static std::shared_ptr<platform::Mesh> Build(float w, float h, Vector2 pivot, Vector2 uvMin, Vector2 uvMax);
    // The same with UVs (0, 0) to (1, 1).
    static std::shared_ptr<platform::Mesh> Build(float w, float h, Vector2 pivot) {
        return Build(w, h, pivot, {0, 0}, {1, 1});
    }
    // The quad between two corners, UVs (0, 0) to (1, 1).
    static std::shared_ptr<platform::Mesh> Between(Vector2 min, Vector2 max, Vector2 uvMin = {0, 0},
                                                   Vector2 uvMax = {1, 1});
};

}  // namespace plotwave::scene2d
