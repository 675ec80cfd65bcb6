// Scene2D's camera: fitting the layers, the camera view and its interpolation, and aiming at objects.

#include <cmath>
#include <limits>

#include "scene2d/CameraRig.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"
#include "scene2d/nodes/AnchorNode.h"

namespace plotwave::scene2d {

namespace cmd = story::commands::scene;

// Does nothing until both a scene height and a layer list exist. SetSceneSize and ApplyLayers each
// end here, so either may arrive first.
void Scene2D::FitCamera() {
    if (SceneHeight() == 0 || !layerDescriptions_) return;
    for (std::unique_ptr<SceneLayer>& layer : layers_) layer->Fit();
}

void Scene2D::SetCamera(float x, float y, float s) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(s >= std::numeric_limits<float>::denorm_min()) || !rig_) return;
    const float w = static_cast<float>(SceneWidth());
    const float h = static_cast<float>(SceneHeight());
    // x and y are offsets from the scene centre. With w = 1000, s = 2 and x = 100 the position is
    // -500 - 200 = -700, so scene point 600, doubled and then shifted, lands at 500, the centre.
    rig_->SetPosition((1 - s) / 2 * w - s * x, (1 - s) / 2 * h - s * y);
    rig_->SetScale(s);
}

void Scene2D::CameraLerp(const CameraView& from, const CameraView& to, float t) {
    const float s0 = from.scale;
    const float s1 = to.scale;
    if (!(s0 > 0) || !(s1 > 0) || !rig_) return;
    float s = 0;
    float u = 0;
    // Nearly equal scales are blended linearly, because s1 - s0 is the divisor in the other
    // branch.
    if (std::abs(s0 - s1) < 0.01f) {
        s = s0 + (s1 - s0) * t;
        u = t;
    } else {
        const float l0 = std::log10(s0);
        const float l1 = std::log10(s1);
        s = std::pow(10.0f, l0 + (l1 - l0) * t);
        // The zoom is geometric, and u is chosen so that s * cx changes linearly with s, which
        // keeps pan and zoom in step. From scale 1 to 4 at t = 0.5, s and d are both 2 and u = (4
        // - 2) / 3, about 0.67.
        const float d = std::pow(10.0f, l1 + (l0 - l1) * t);
        u = (s1 - d) / (s1 - s0);
    }
    const float cx = from.x + (to.x - from.x) * u;
    const float cy = from.y + (to.y - from.y) * u;
    const float w = static_cast<float>(SceneWidth());
    const float h = static_cast<float>(SceneHeight());
    rig_->SetPosition((1 - s) / 2 * w - s * cx, (1 - s) / 2 * h - s * cy);
    rig_->SetScale(s);
}

Scene2D::CameraView Scene2D::ResolveCamera(const story::Command& command) {
    if (auto* xy = dynamic_cast<const cmd::MoveCameraXY*>(&command)) return {xy->x, xy->y, xy->scale};
    // MoveCameraIDS's own scale is not consulted: the target's decides.
    if (auto* id = dynamic_cast<const cmd::MoveCameraID*>(&command)) return ResolveTarget(id->targetID, id->anchor);
    return {};
}

Scene2D::CameraView Scene2D::ResolveTarget(const storage::Text& targetId, const storage::Text& anchor) {
    SceneObject* target = FindObject(IdText(targetId));
    if (!target) return {};
    const float halfW = static_cast<float>(SceneWidth()) / 2;
    const float halfH = static_cast<float>(SceneHeight()) / 2;
    SceneObjectRoot& root = target->Root();
    auto* node = dynamic_cast<AnchorNodeInstance*>(root.FindNode(IdText(anchor)));
    platform::SceneObject* layer = node && rig_ ? rig_->TryGetLayer(node->AnchorLayer()) : nullptr;
    if (!layer) {
        // Without a usable anchor or layer the object's root is the aim. A root at 700 in a scene
        // 1000 wide gives x = 200.
        const Vector2 p = root.Position();
        return {p.x - halfW, p.y - halfH, root.Scale()};
    }
    const platform::Transform& t = layer->GetTransform();
    // The absolute value lets a mirrored layer count with a positive scale.
    const float layerScale = std::abs(t.TransformVector({1, 0, 0}).x);
    // A layer squashed to nothing (a zero orthographic size) has no inverse: the camera rests.
    if (!(layerScale > 0) || !std::isfinite(layerScale)) return {};
    const Vector2 world = node->AnchorPosition();
    const Vector3 p = t.InverseTransformPoint({world.x, world.y, 0});
    // The layer's own scale is divided out: an anchor scale of 3 under a layer scale of 1.5 gives
    // 2.
    return {p.x - halfW, p.y - halfH, std::abs(node->AnchorScale() / layerScale)};
}

Vector2 Scene2D::ScreenToWorld(Vector2 screen) {
    std::shared_ptr<Scene2D> scene = Current();
    platform::Camera* camera = scene ? scene->_mainCamera.Get() : nullptr;
    // With no instance or no main camera the point comes back unconverted.
    if (!camera) return screen;
    return camera->ScreenToWorldPoint({screen.x, screen.y, 0}).XY();
}

}  // namespace plotwave::scene2d
