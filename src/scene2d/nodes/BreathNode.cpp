/*
 * Drives a height-map shader on another node's image with four sine waves. Create hands the loaded
 * height map and the handler's shader to the instance and shows it; SetVisible finds the image,
 * swaps its shader and remembers its materials, and Update writes the wave offsets into them. The
 * materials are held weakly, so the image stays their owner and their expiry tells SetVisible to
 * apply the effect again.
 */
#include "scene2d/nodes/BreathNode.h"

#include <cmath>

#include "scene2d/nodes/ImageNode.h"

namespace plotwave::scene2d {

using platform::Vector4;

std::optional<NodeList> BreathNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void BreathNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* d = dynamic_cast<const Description*>(&description);
    if (!d || IdText(d->heightmap).empty()) return;
    requests.Add<resources::TextureLoader>(IdText(d->heightmap), {});
}

NodeInstance* BreathNode::Create(resources::IResourceSource& resources,
                                 const std::shared_ptr<NodeDescription>& description, TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    resources::TextureRef heightMap = resources.Get<resources::TextureRef>(IdText(d->heightmap), {});
    if (!heightMap) return nullptr;
    // With clamping, a lookup pushed past the border reads the edge pixels instead of the opposite
    // side.
    heightMap->SetWrap(platform::WrapMode::Clamp);
    auto* node = parent.NewChild<BreathNodeInstance>(d->id, *d, std::move(heightMap), _shader);
    node->SetVisible(true);
    return node;
}

BreathNodeInstance::BreathNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                       BreathNode::Description description, resources::TextureRef heightMap,
                                       std::shared_ptr<platform::Shader> shader, platform::Random& random)
    : NodeInstance(id), description_(std::move(description)), root_(parent ? parent->Root() : nullptr),
      heightMap_(std::move(heightMap)), shader_(std::move(shader)),
      weightsRG_{description_.weightRX, description_.weightRY, description_.weightGX, description_.weightGY},
      weightsBA_{description_.weightBX, description_.weightBY, description_.weightAX, description_.weightAY},
      speeds_{2 * description_.speedR, 2 * description_.speedG, 2 * description_.speedB, 2 * description_.speedA},
      offsetRG_(platform::PropertyToID("_OffsetRG")), offsetBA_(platform::PropertyToID("_OffsetBA")) {
    // Random phases keep nodes with equal speeds from moving in step; the range of 10 covers more
    // than one full turn (about 6.28).
    phases_.x = random.Range(0.0f, 10.0f);
    phases_.y = random.Range(0.0f, 10.0f);
    phases_.z = random.Range(0.0f, 10.0f);
    phases_.w = random.Range(0.0f, 10.0f);
}

std::vector<std::shared_ptr<platform::Material>> BreathNodeInstance::Materials() const {
    std::vector<std::shared_ptr<platform::Material>> live;
    for (const auto& weak : materials_) {
        auto m = weak.lock();
        // One expired material makes the whole result empty, which lets the next SetVisible(true)
        // set up every material afresh.
        if (!m) return {};  // the image was rebuilt or its shader replaced again
        live.push_back(std::move(m));
    }
    return live;
}

void BreathNodeInstance::SetVisible(bool visible) {
    if (!visible || !Materials().empty() || !root_) return;
    auto* image = dynamic_cast<ImageNodeInstance*>(root_->FindNode(IdText(description_.target)));
    // Nothing is recorded when the target is not found or is no image, so a later showing tries
    // again.
    if (!image) return;
    image->ReplaceShader(shader_);
    materials_.clear();
    // The materials are read after the shader swap, so the list holds those the image uses with
    // the new shader. The old list is cleared first to drop expired entries.
    for (const auto& m : image->GetMaterials()) {
        m->SetTexture("_HeightTex", heightMap_);
        materials_.push_back(m);
    }
}

void BreathNodeInstance::Update(float dt) {
    // Time stands still until the effect has first been applied.
    if (materials_.empty()) return;
    time_ += dt;
    // speeds_ holds twice the described speed, so speed 1 repeats every π seconds, about 3.14.
    // Both vectors below share these four sines.
    const float sR = std::sin(phases_.x + time_ * speeds_.x), sG = std::sin(phases_.y + time_ * speeds_.y);
    const float sB = std::sin(phases_.z + time_ * speeds_.z), sA = std::sin(phases_.w + time_ * speeds_.w);
    const Vector4 rg{sR * weightsRG_.x, sG * weightsRG_.y, sB * weightsRG_.z, sA * weightsRG_.w};
    const Vector4 ba{sR * weightsBA_.x, sG * weightsBA_.y, sB * weightsBA_.z, sA * weightsBA_.w};
    for (const auto& weak : materials_) {
        // Expired materials are skipped one by one here, so any survivors keep moving until the
        // next showing rebuilds the list.
        if (auto m = weak.lock()) {
            m->SetVector(offsetRG_, rg);
            m->SetVector(offsetBA_, ba);
        }
    }
}

}  // namespace plotwave::scene2d
