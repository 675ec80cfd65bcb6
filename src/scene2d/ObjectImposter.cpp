#include "scene2d/ObjectImposter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"
#include "scene2d/QuadMesh.h"
#include "scene2d/RenderTextureHelper.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"

namespace plotwave::scene2d {

namespace {

// A projected extent in whole pixels: truncated, clamped in double first so a huge box cannot overflow the int.
int PixelSpan(float from, float to) {
    const double span = static_cast<double>(to) - static_cast<double>(from);
    if (!std::isfinite(span)) return 0;
    return static_cast<int>(std::clamp(span, 0.0, 1.0e9));
}

}  // namespace

ObjectImposter::ObjectImposter(const std::string& objectId, SceneObject& object, const platform::Material& material,
                               platform::Camera* camera, bool clipToScreen)
    : container_(storage::Text("Imposter<" + objectId + ">"), object.Root().Parent()) {
    SceneObjectRoot& root = object.Root();
    const std::optional<std::vector<std::string>> layers = root.GetLayers();
    Bounds box;
    if (!layers || layers->empty() || !root.TryGetBounds(box)) return;
    const Vector3 size = box.Size();
    if (std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) < 0.01f) return;

    container_.SetPosition(root.Position().x, root.Position().y);
    container_.SetScale(root.Scale());
    container_.SetRotation(root.Rotation());
    container_.SetDepth(root.Depth());

    const bool wasHidden = !root.Visible();
    if (wasHidden) root.SetVisible(true);
    object.Update(0);
    if (camera) {
        for (const std::string& layer : *layers) CaptureLayer(layer, object, material, *camera, box, clipToScreen);
    }
    if (wasHidden) root.SetVisible(false);
}

ObjectImposter::~ObjectImposter() { Destroy(); }

void ObjectImposter::CaptureLayer(const std::string& layer, SceneObject& object, const platform::Material& material,
                                  platform::Camera& camera, const Bounds& box, bool clipToScreen) {
    Vector3 low = camera.WorldToScreenPoint(box.Min());
    Vector3 high = camera.WorldToScreenPoint(box.Max());
    Vector3 centre = box.center;
    if (clipToScreen) {
        const float w = static_cast<float>(camera.PixelWidth());
        const float h = static_cast<float>(camera.PixelHeight());
        low = {std::clamp(low.x, 0.0f, w), std::clamp(low.y, 0.0f, h), low.z};
        high = {std::clamp(high.x, 0.0f, w), std::clamp(high.y, 0.0f, h), high.z};
        centre = camera.ScreenToWorldPoint({(low.x + high.x) / 2, (low.y + high.y) / 2, centre.z});
    }
    const int width = PixelSpan(low.x, high.x);
    const int height = PixelSpan(low.y, high.y);
    if (width < 1 || height < 1) return;

    auto copy = std::make_shared<platform::Material>(material);
    materials_.push_back(copy);
    platform::SceneObject* target = container_.GetLayer(layer);
    if (!target) return;
    platform::SceneObject* source = object.Root().TryGetLayer(layer);
    const int cameraLayer = camera.Owner().Layer();
    if (source) SetRenderLayerBelow(*source, cameraLayer);

    std::shared_ptr<platform::RenderTexture> texture = RenderTextureHelper::Get(width, height, false, false, true);
    if (texture) {
        textures_.push_back(texture);
        platform::Transform& place = camera.Owner().GetTransform();
        const Vector3 position = place.Position();
        platform::CameraView& view = camera.view;
        const platform::CameraView saved = view;
        const float scale = static_cast<float>(height) / static_cast<float>(camera.PixelHeight());
        place.SetPosition({centre.x, centre.y, position.z});
        view.orthographicSize *= scale;
        view.cullingMask = 1u << cameraLayer;  // this layer of this object only
        view.clear = platform::ClearMode::Color;
        view.backgroundColor = {0, 0, 0, 0};
        view.targetTexture = texture;
        camera.Render();
        view = saved;
        place.SetPosition(position);
        copy->SetMainTexture(texture);
    }
    if (source) SetRenderLayerBelow(*source, target->Layer());

    const platform::Transform& local = target->GetTransform();
    const Vector3 min = local.InverseTransformPoint(box.Min());
    const Vector3 max = local.InverseTransformPoint(box.Max());
    auto* filter = target->AddComponent<platform::MeshFilter>();
    filter->mesh = QuadMesh::Between({min.x, min.y}, {max.x, max.y});
    target->AddComponent<platform::MeshRenderer>()->SetMaterial(copy);
}

void ObjectImposter::SetProgress(float p) {
    const float k = std::clamp(p, 0.0f, 1.0f);
    for (const std::shared_ptr<platform::Material>& material : materials_) material->SetFloat(progressProperty_, k);
}

void ObjectImposter::SetDepth(float z) { container_.SetDepth(z); }

void ObjectImposter::Destroy() {
    container_.Destroy();
    for (const std::shared_ptr<platform::RenderTexture>& texture : textures_) RenderTextureHelper::Release(texture);
    textures_.clear();
}

}  // namespace plotwave::scene2d
