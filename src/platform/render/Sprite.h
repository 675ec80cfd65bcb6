#pragma once
// A sprite: a rectangle of a texture with a pivot, measured in world units through pixels per unit.

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <memory>

namespace plotwave::platform {

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;                // in texture pixels, from the bottom-left
    Vector2 pivot{0.5f, 0.5f};   // 0..1 within the rectangle; (0, 0) is the bottom-left corner
    float pixelsPerUnit = 100;

    // The whole texture with the given pivot; an empty sprite without a texture.
    static Sprite Whole(std::shared_ptr<Texture> texture, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    // Size in world units (rect / pixelsPerUnit).
    Vector2 Size() const;
    // The box of the quad around the pivot, z 0.
    Bounds LocalBounds() const;
    // Fills `mesh` with the sprite's quad, all vertices in `color`.
    void BuildMesh(Mesh& mesh, Color color) const;
};

}  // namespace plotwave::platform
