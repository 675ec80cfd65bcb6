#include "platform/render/Sprite.h"

namespace plotwave::platform {

Sprite Sprite::Whole(std::shared_ptr<Texture> texture, Vector2 pivot, float pixelsPerUnit) {
    Sprite sprite;
    if (texture)
        sprite.rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite.texture = std::move(texture);
    sprite.pivot = pivot;
    sprite.pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

Vector2 Sprite::Size() const {
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    return {rect.width / ppu, rect.height / ppu};
}

Bounds Sprite::LocalBounds() const {
    Vector2 size = Size();
    Vector3 min{-pivot.x * size.x, -pivot.y * size.y, 0};
    return Bounds::FromMinMax(min, {min.x + size.x, min.y + size.y, 0});
}

void Sprite::BuildMesh(Mesh& mesh, Color color) const {
    Bounds b = LocalBounds();
    Vector3 lo = b.Min(), hi = b.Max();
    float tw = texture && texture->Width() > 0 ? static_cast<float>(texture->Width()) : 1;
    float th = texture && texture->Height() > 0 ? static_cast<float>(texture->Height()) : 1;
    float u0 = rect.x / tw, v0 = rect.y / th, u1 = (rect.x + rect.width) / tw, v1 = (rect.y + rect.height) / th;
    mesh.SetVertices({{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}});
    mesh.SetUVs({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    mesh.SetColors({color, color, color, color});
    mesh.SetIndices({0, 1, 2, 2, 3, 0});
}

}  // namespace plotwave::platform
