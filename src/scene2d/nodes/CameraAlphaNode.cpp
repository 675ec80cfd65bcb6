/*
 * Sets the alpha of chosen images from the scale of the container above the scene root. Update
 * computes the alpha, has TargetsCurrent compare the remembered nodes with the scene, calls
 * FindTargets when they differ, then writes to every material. Clearing held_ forces a new search,
 * which SetVisible and SetVariables do before updating at once.
 */
#include "scene2d/nodes/CameraAlphaNode.h"

#include <algorithm>

#include "scene2d/nodes/ImageNode.h"

namespace plotwave::scene2d {

float CameraAlphaNode::AlphaAt(const Description& d, float s) {
    // Equal scales would divide by zero below, so they are handled as a step; s equal to scaleFrom
    // already gets scaleAlphaTo.
    if (d.scaleTo == d.scaleFrom) return s < d.scaleFrom ? d.scaleAlphaFrom : d.scaleAlphaTo;
    // For scales 1 to 3 and alphas 0 to 1, s = 1.5 gives f = 0.25 and alpha 0.25. Descending
    // scales work too, as both signs cancel: from 3 to 1, s = 2.5 also gives 0.25.
    const float f = std::clamp((s - d.scaleFrom) / (d.scaleTo - d.scaleFrom), 0.0f, 1.0f);
    return d.scaleAlphaFrom + (d.scaleAlphaTo - d.scaleAlphaFrom) * f;
}

std::optional<NodeList> CameraAlphaNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void CameraAlphaNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* CameraAlphaNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                      TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    auto* node = parent.NewChild<CameraAlphaNodeInstance>(d->id, *d);
    node->SetVisible(true);
    return node;
}

CameraAlphaNodeInstance::CameraAlphaNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                                 CameraAlphaNode::Description description)
    : NodeInstance(id), description_(std::move(description)), root_(parent ? parent->Root() : nullptr) {}

// The argument is ignored, so hiding refreshes the fade just as showing does.
void CameraAlphaNodeInstance::SetVisible(bool) {
    held_ = false;
    Update(0);
}

void CameraAlphaNodeInstance::SetVariables(const NodeVariables&) {
    held_ = false;
    Update(0);
}

bool CameraAlphaNodeInstance::TargetsCurrent() const {
    if (!held_ || sources_.size() != description_.targets.size()) return false;
    for (size_t i = 0; i < sources_.size(); ++i) {
        NodeInstance* now = root_->FindNode(description_.targets[i]);
        // Remembered pointers are only compared, never followed, since their nodes may be gone;
        // the fresh lookup supplies the node that is read.
        if (now != sources_[i].node) return false;
        auto* container = dynamic_cast<TransformNodeInstance*>(now);
        if (!container) continue;
        const auto& children = container->Children();
        if (children.size() != sources_[i].children.size()) return false;
        for (size_t c = 0; c < children.size(); ++c)
            if (children[c].get() != sources_[i].children[c]) return false;
    }
    return true;
}

void CameraAlphaNodeInstance::FindTargets() {
    sources_.clear();
    images_.clear();
    for (const std::string& id : description_.targets) {
        // An entry is added even for an id that finds nothing, which keeps sources_ aligned with
        // targets by index. When such a node appears later, the null no longer matches and the
        // list is rebuilt.
        Source& source = sources_.emplace_back();
        source.node = root_->FindNode(id);
        if (auto* image = dynamic_cast<ImageNodeInstance*>(source.node)) {
            images_.push_back(image);
        } else if (auto* container = dynamic_cast<TransformNodeInstance*>(source.node)) {
            for (const auto& child : container->Children()) {
                source.children.push_back(child.get());
                if (auto* inner = dynamic_cast<ImageNodeInstance*>(child.get())) images_.push_back(inner);
            }
        }
    }
    held_ = true;
}

void CameraAlphaNodeInstance::Update(float) {
    TransformNodeInstance* rig = root_ ? root_->Parent() : nullptr;
    // This return also covers a null root_, which TargetsCurrent and FindTargets use without
    // checking.
    if (!rig) return;
    const float alpha = CameraAlphaNode::AlphaAt(description_, rig->Scale());
    // Must come before the loop, which follows the raw pointers in images_.
    if (!TargetsCurrent()) FindTargets();
    for (ImageNodeInstance* image : images_) {
        for (const auto& m : image->GetMaterials()) {
            Color c = m->GetMainColor();
            // Alpha is replaced, not multiplied, so repeated frames or an image listed twice do
            // not compound the fade; red, green and blue stay as they were.
            c.a = alpha;
            m->SetMainColor(c);
        }
    }
}

}  // namespace plotwave::scene2d
