#pragma once
// ImageScrollNode: a picture whose texture slides across it over time (clouds, water, a passing landscape),
// optionally squeezed in perspective. The handler builds the picture with the image handler, takes it out of the
// parent's children (the scrolling node owns it) and gives it the scrolling shader. Layer tints do not reach it.
//
// Index: ImageScrollNode (handler, Description) · ImageScrollNodeInstance (scrolling, forwarded operations)

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene2d/nodes/ImageNode.h"

namespace plotwave::scene2d {

class ImageScrollNode : public NodeHandler<ImageScrollNode> {
public:
    struct Description : ImageNode::Description {
        float speedx = 0;  // texture widths per second
        float speedy = 0;
        float perspx = 0;  // perspective squeeze; 0 for none
        float perspy = 0;
        float scalex = 1;  // texture repeat factors
        float scaley = 1;

        PLOTWAVE_RECORD(Description, ImageNode::Description, "Plotwave.Player.Scene2D.ImageScrollNode+Description",
                        PLOTWAVE_FIELD(speedx), PLOTWAVE_FIELD(speedy), PLOTWAVE_FIELD(perspx),
                        PLOTWAVE_FIELD(perspy), PLOTWAVE_FIELD(scalex), PLOTWAVE_FIELD(scaley))
    };

    // The scrolling shader.
    std::shared_ptr<platform::Shader> _shader;
    // The image handler the picture is built with.
    platform::Ref<ImageNode> _imageNode;

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // The image handler's requests.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing when the image handler builds no picture.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;

    // "_Perspective" for a squeeze of (perspx, perspy).
    static platform::Vector4 Perspective(float perspx, float perspy);
    // A repeat factor kept at least 0.001 away from zero, with its sign.
    static float RepeatFactor(float scale);
};

class ImageScrollNodeInstance : public NodeInstance {
public:
    ImageScrollNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                            std::unique_ptr<ImageNodeInstance> image,
                            std::vector<std::shared_ptr<platform::Material>> materials, Vector2 speed);

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    bool TryGetBounds(Bounds& bounds) override;
    bool HitTest(Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    // Moves the texture: "_Offset" = the fractional part of time × speed, per axis.
    void Update(float dt) override;
    void Destroy() override;

    ImageNodeInstance* Image() const { return image_.get(); }
    const std::vector<std::shared_ptr<platform::Material>>& Materials() const { return materials_; }

private:
    std::unique_ptr<ImageNodeInstance> image_;
    std::vector<std::shared_ptr<platform::Material>> materials_;
    Vector2 speed_;
    int offsetId_;
    // Time played, per axis, kept within one period of that axis's speed so the offsets stay exact.
    double timeX_ = 0;
    double timeY_ = 0;
};

}  // namespace plotwave::scene2d
