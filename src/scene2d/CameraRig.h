#pragma once
// CameraRig: the container node above every scene object's root. For each scene layer that something draws into it
// keeps one layer object, named "camera", under that layer's "layer<name>" object; those objects carry the camera's
// position and zoom, weighted per layer by its influence, so layers scroll and zoom at different rates (parallax).
//
//   layer<N>  (the SceneLayer, fitted to the screen)
//     camera  (the rig: camera position and zoom for N)
//       N     (each scene object root's layer object: the object's placement)
//
// Influence: 1 (the default) follows the camera fully; 0 neither moves nor zooms; 0.5 moves half as far; above 1
// moves further but zooms as 1 does. Only layers given an influence by SetInfluence have an entry; the entries are
// made from the layer objects existing at that call.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene2d/SceneLayer.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class CameraRig : public TransformNodeInstance {
public:
    // A top-level node "Camera" over `layers` (the scene module's list, shared, not copied: it must outlive the rig).
    explicit CameraRig(const SceneLayerList& layers);

    // Empties the influence entries after the container's own destroy.
    void Destroy() override;
    // The rig's layer object for the scene layer of this name (made on first use), placed under that layer's
    // object on its render layer and named "camera"; nothing when the scene has no such layer.
    platform::SceneObject* GetLayer(std::string_view name) override;

    // Stores the layer's influence and rebuilds the entries from the layer objects existing now; nothing when the
    // scene has no layer of that name.
    void SetInfluence(std::string_view name, float influence);
    // 1 for an empty name, a name never given an influence, or before the first SetInfluence.
    float GetInfluence(std::string_view name) const;
    // Puts every layer object back at the camera position, then offsets the named layers (those with a layer
    // object) by (dx, dy) · their influence. Names the scene lacks are passed over.
    void Shake(const std::vector<std::string>& layers, float dx, float dy);

protected:
    // The container's own, then each entry at (influence · x, influence · y, z).
    void ApplyPosition() override;
    // The container's own, then each entry at scale 1 + (s − 1) · influence clamped to [0, 1] in x and y.
    void ApplyScale() override;

private:
    struct Entry {
        platform::Ref<platform::SceneObject> object;
        float influence;
    };

    const SceneLayerList& layers_;
    std::vector<Entry> entries_;
    std::optional<std::map<std::string, float, std::less<>>> influences_;
};

}  // namespace plotwave::scene2d
