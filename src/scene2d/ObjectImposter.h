#pragma once
// ObjectImposter: the textured stand-in of a scene object while a shader object transition runs. An object is
// made of many sprites, skeletons and texts, so a shader cannot fade or wipe it node by node: it is rendered once
// per scene layer into a texture of its projected size, and one quad per layer, drawn with a copy of the
// transition's material, takes its place under the camera rig. The progress goes to "_k" of every copy.
//
// Capture of one layer: the object's layer subtree is moved alone onto the render camera's render layer, the
// camera is framed on the object's box (its centre, and an orthographic size scaled so the box fills the texture),
// renders once, and everything is put back. An object without layers or bounds, or with a box smaller than 0.01
// across, gets an empty imposter; a layer of zero pixels or without a container layer object is left out.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class SceneObject;

class ObjectImposter {
public:
    // Captures `object` with `camera` (nothing rendered without one). `clipToScreen` limits each capture to the
    // camera's pixel area; the scene module passes false.
    ObjectImposter(const std::string& objectId, SceneObject& object, const platform::Material& material,
                   platform::Camera* camera, bool clipToScreen);
    ~ObjectImposter();
    ObjectImposter(const ObjectImposter&) = delete;
    ObjectImposter& operator=(const ObjectImposter&) = delete;

    // "_k" of every material = p clamped to [0, 1].
    void SetProgress(float p);
    // The container's depth (the object forwards its own).
    void SetDepth(float z);
    // Destroys the container with its quads and gives every texture back to the pool; harmless when repeated.
    void Destroy();

    TransformNodeInstance& Container() { return container_; }
    const std::vector<std::shared_ptr<platform::Material>>& Materials() const { return materials_; }
    const std::vector<std::shared_ptr<platform::RenderTexture>>& Textures() const { return textures_; }

private:
    void CaptureLayer(const std::string& layer, SceneObject& object, const platform::Material& material,
                      platform::Camera& camera, const Bounds& box, bool clipToScreen);

    TransformNodeInstance container_;
    std::vector<std::shared_ptr<platform::Material>> materials_;
    std::vector<std::shared_ptr<platform::RenderTexture>> textures_;
    int progressProperty_ = platform::PropertyToID("_k");
};

}  // namespace plotwave::scene2d
