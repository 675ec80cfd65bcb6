/*
 * Builds a picture through the image handler, takes it over from the parent and slides its texture
 * by writing an offset to its materials on each update. Creation fixes the perspective and repeat
 * vectors once; after that only the offset changes. The node keeps both the picture and a list of
 * its materials, so the shader has to be replaced before that list is taken. Depth, visibility,
 * bounds, hit tests, layers and destruction are passed on to the picture.
 */
#include "scene2d/nodes/ImageScrollNode.h"

#include <algorithm>
#include <cmath>

namespace plotwave::scene2d {

namespace {

// time × speed reduced to [0, 1] after a step of dt, with the time kept within one period of the speed (1 / |speed|).
float Advance(double& time, float speed, float dt) {
    // A still axis has no period, so this branch also avoids dividing by zero below.
    if (speed == 0) {
        time = 0;
        return 0;
    }
    const double period = 1.0 / std::fabs(static_cast<double>(speed));
    // Wrapping drops whole periods, which leaves the offset unchanged: at speed 0.25 the period is
    // 4, and 3.9 + 0.2 becomes 0.1, giving offset 0.025 just as 4.1 would.
    time = std::fmod(time + static_cast<double>(dt), period);
    const double v = time * static_cast<double>(speed);
    // Subtracting the floor keeps negative speeds in range: speed -0.25 at time 1 gives -0.25 + 1
    // = 0.75. A tiny negative product can round to exactly 1, so the upper end is reachable.
    return std::clamp(static_cast<float>(v - std::floor(v)), 0.0f, 1.0f);
}

}  // namespace

// ---- handler --------------------------------------------------------------------------------------

std::optional<NodeList> ImageScrollNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void ImageScrollNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    if (ImageNode* image = _imageNode.Get()) image->RequestResources(requests, description);
}

// Each sign of a squeeze shrinks one component and leaves its partner at 1; perspy drives the
// first and third, perspx the second and fourth. So (0.25, 0) gives {1, 1, 1, 0.75} and (-0.25, 0)
// gives {1, 0.75, 1, 1}.
platform::Vector4 ImageScrollNode::Perspective(float perspx, float perspy) {
    return {perspy < 0 ? perspy + 1 : 1, perspx < 0 ? perspx + 1 : 1, perspy > 0 ? 1 - perspy : 1,
            perspx > 0 ? 1 - perspx : 1};
}

float ImageScrollNode::RepeatFactor(float scale) {
    if (std::fabs(scale) >= 0.001f) return scale;
    // signbit also tells -0.0 from 0.0, so a negative zero becomes -0.001.
    return std::signbit(scale) ? -0.001f : 0.001f;
}

NodeInstance* ImageScrollNode::Create(resources::IResourceSource& resources,
                                      const std::shared_ptr<NodeDescription>& description,
                                      TransformNodeInstance& parent) {
    auto* scroll = dynamic_cast<const Description*>(description.get());
    ImageNode* handler = _imageNode.Get();
    if (!scroll || !handler) return nullptr;
    NodeInstance* built = handler->Create(resources, description, parent);
    auto* image = dynamic_cast<ImageNodeInstance*>(built);
    if (!image) {
        if (built) {  // not a picture: it is not ours to keep
            // Destroy comes first because the pointer returned by RemoveChild is discarded, which
            // deletes the node.
            built->Destroy();
            parent.RemoveChild(built);
        }
        return nullptr;
    }
    std::unique_ptr<NodeInstance> removed = parent.RemoveChild(image);
    if (!removed) return nullptr;
    std::unique_ptr<ImageNodeInstance> owned(static_cast<ImageNodeInstance*>(removed.release()));
    // Must precede GetMaterials: replacing the shader makes new materials, and a list taken
    // earlier would leave the scroll values on the old ones.
    image->ReplaceShader(_shader);
    std::vector<std::shared_ptr<platform::Material>> materials = image->GetMaterials();
    const platform::Vector4 perspective = Perspective(scroll->perspx, scroll->perspy);
    const platform::Vector4 scale{RepeatFactor(scroll->scalex), RepeatFactor(scroll->scaley), 0, 0};
    for (const auto& m : materials) {
        m->SetVector("_Perspective", perspective);
        m->SetVector("_Scale", scale);
    }
    return parent.NewChild<ImageScrollNodeInstance>(scroll->id, std::move(owned), std::move(materials),
                                                    Vector2{scroll->speedx, scroll->speedy});
}

// ---- node -----------------------------------------------------------------------------------------

ImageScrollNodeInstance::ImageScrollNodeInstance(const storage::Text& id, TransformNodeInstance*,
                                                 std::unique_ptr<ImageNodeInstance> image,
                                                 std::vector<std::shared_ptr<platform::Material>> materials,
                                                 Vector2 speed)
    : NodeInstance(id),
      image_(std::move(image)),
      materials_(std::move(materials)),
      speed_(speed),
      offsetId_(platform::PropertyToID("_Offset")) {}

void ImageScrollNodeInstance::SetDepth(float z) {
    if (image_) image_->SetDepth(z);
}

void ImageScrollNodeInstance::SetVisible(bool visible) {
    if (image_) image_->SetVisible(visible);
}

bool ImageScrollNodeInstance::TryGetBounds(Bounds& bounds) {
    // Cleared first so that a failed call leaves an empty box, not the caller's old values.
    bounds = {};
    return image_ && image_->TryGetBounds(bounds);
}

bool ImageScrollNodeInstance::HitTest(Vector2 point) { return image_ && image_->HitTest(point); }

std::optional<std::vector<std::string>> ImageScrollNodeInstance::GetLayers() {
    return image_ ? image_->GetLayers() : std::nullopt;
}

void ImageScrollNodeInstance::Update(float dt) {
    // The axes keep separate times because each wraps at its own period.
    const float x = Advance(timeX_, speed_.x, dt);
    const float y = Advance(timeY_, speed_.y, dt);
    for (const auto& m : materials_) m->SetVector(offsetId_, {x, y, 0, 0});
}

void ImageScrollNodeInstance::Destroy() {
    if (image_) image_->Destroy();
}

}  // namespace plotwave::scene2d
