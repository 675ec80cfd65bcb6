#pragma once
// CameraAlphaNode (legacy): fades image nodes of the same scene object with the scale of the camera rig (the
// container directly above the scene object's root). Alpha goes from `scaleAlphaFrom` at `scaleFrom` to
// `scaleAlphaTo` at `scaleTo`, held beyond both; with equal scales it steps at `scaleFrom`. A target id names an
// image node, or a container whose direct image children fade (not deeper ones). Runs every frame; a node with no
// camera rig above its object does nothing.

#include <vector>

#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class ImageNodeInstance;

class CameraAlphaNode : public NodeHandler<CameraAlphaNode> {
public:
    struct Description : NodeDescription {
        storage::List<std::string> targets;  // ids of image nodes or of containers holding them
        float scaleFrom = 0;
        float scaleAlphaFrom = 0;
        float scaleTo = 0;
        float scaleAlphaTo = 0;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.Legacy.CameraAlphaNode+Description",
                        PLOTWAVE_FIELD(targets), PLOTWAVE_FIELD(scaleFrom), PLOTWAVE_FIELD(scaleAlphaFrom),
                        PLOTWAVE_FIELD(scaleTo), PLOTWAVE_FIELD(scaleAlphaTo))
    };

    // The alpha at camera-rig scale `s`.
    static float AlphaAt(const Description& d, float s);

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Always a node (for a description of this type), shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class CameraAlphaNodeInstance : public NodeInstance {
public:
    CameraAlphaNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                            CameraAlphaNode::Description description);

    // Both forget the targets and fade at once (Update(0)).
    void SetVisible(bool visible) override;
    void SetVariables(const NodeVariables& variables) override;
    void Update(float dt) override;

    // The images faded by the last Update.
    const std::vector<ImageNodeInstance*>& Images() const { return images_; }

private:
    // Each target id, what it named when the list was made, and that container's children then: the list is made
    // again when any of them changed, so no image pointer outlives its node.
    struct Source {
        NodeInstance* node = nullptr;
        std::vector<const NodeInstance*> children;
    };
    bool TargetsCurrent() const;
    void FindTargets();

    CameraAlphaNode::Description description_;
    TransformNodeInstance* root_;
    bool held_ = false;
    std::vector<Source> sources_;
    std::vector<ImageNodeInstance*> images_;
};

}  // namespace plotwave::scene2d
