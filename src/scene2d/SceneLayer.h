#pragma once
// SceneLayer: one named drawing layer of the scene. Its engine object "layer<name>" sits under the scene module's
// root, is fitted so that the scene's height fills the camera's view with the scene's centre at the root's origin,
// and its depth orders the layers. It also carries the layer's tint (CameraColor) that every object's nodes on it
// receive (Scene2D::ApplyTint).
//
// Scene units: the scene size (Scene2D::SetSceneSize) spans the view at camera rest, x to the right, y upwards,
// (0, 0) at the lower left corner.

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

// Puts `object` and everything below it on the engine render layer `layer`.
void SetRenderLayerBelow(platform::SceneObject& object, int layer);

class SceneLayer {
public:
    // Makes "layer<name>" under `sceneRoot` (the world's top when null) on the root's render layer, and fits it.
    SceneLayer(std::string name, platform::Camera* camera, platform::SceneObject* sceneRoot);
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;

    const std::string& Name() const { return name_; }
    // The layer object; null once destroyed.
    platform::SceneObject* Root() const { return root_.Get(); }

    // With k = 2 · camera orthographic size / scene height (world units per scene unit): scale (k, k, 1) and
    // position (−k/2 · W, −k/2 · H, z kept). Nothing without a camera or while the scene height is 0.
    void Fit();
    // The layer object's local z; x and y are kept.
    void SetDepth(float z);
    // Destroys the layer object (and everything below it); harmless when repeated.
    void Destroy();

    Color color;       // current tint
    Color startColor;  // tint a running colour change starts from
    float saturation = 1;
    float startSaturation = 1;

private:
    std::string name_;
    platform::Ref<platform::SceneObject> root_;
    platform::Ref<platform::Camera> camera_;
};

}  // namespace plotwave::scene2d
