/*
 * Creates a layer's engine object, then scales and shifts it so that scene units map onto the
 * camera's view. The constructor fits once; Fit has to be called again after the camera's size or
 * the scene size changes, because nothing here watches them.
 */
#include "scene2d/SceneLayer.h"

#include "platform/core/World.h"
#include "scene2d/Scene2D.h"

namespace plotwave::scene2d {

void SetRenderLayerBelow(platform::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (platform::SceneObject* child : object.Children()) SetRenderLayerBelow(*child, layer);
}

SceneLayer::SceneLayer(std::string name, platform::Camera* camera, platform::SceneObject* sceneRoot)
    : name_(std::move(name)), camera_(camera) {
    platform::World& world = sceneRoot ? sceneRoot->GetWorld() : platform::World::Current();
    platform::SceneObject* object = world.CreateObject("layer<" + name_ + ">", sceneRoot);
    if (sceneRoot) object->SetLayer(sceneRoot->Layer());
    root_ = platform::Ref<platform::SceneObject>(object);
    Fit();
}

void SceneLayer::Fit() {
    platform::Camera* camera = camera_.Get();
    platform::SceneObject* root = root_.Get();
    const int height = Scene2D::SceneHeight();
    if (!camera || !root || height == 0) return;
    // The view is twice the orthographic size high. Size 5 and a 2000 by 1000 scene give k = 0.01
    // and the position (-10, -5).
    const float k = 2 * camera->view.orthographicSize / static_cast<float>(height);
    platform::Transform& t = root->GetTransform();
    t.SetLocalScale({k, k, 1});
    // The current z is written back, so a refit does not undo SetDepth.
    t.SetLocalPosition({-k / 2 * static_cast<float>(Scene2D::SceneWidth()), -k / 2 * static_cast<float>(height),
                        t.LocalPosition().z});
}

void SceneLayer::SetDepth(float z) {
    platform::SceneObject* root = root_.Get();
    if (!root) return;
    platform::Transform& t = root->GetTransform();
    Vector3 p = t.LocalPosition();
    p.z = z;
    t.SetLocalPosition(p);
}

void SceneLayer::Destroy() {
    if (platform::SceneObject* root = root_.Get()) root->Destroy();
}

}  // namespace plotwave::scene2d
