/*
 * Plays a list of frames by running time: the handler hands the frames' nodes to the build as
 * children, and the instance finds the child to show by the id of the frame the time falls on. The
 * frame list stays with the description and is read again at each Update, while the total is
 * summed once, in the constructor, and serves to wrap a looping time. Children are added hidden;
 * it is Update that shows one.
 */
#include "scene2d/nodes/SequenceNode.h"

#include <cmath>

namespace plotwave::scene2d {

void SequenceNode::Description::AddFrame(std::shared_ptr<NodeDescription> node, float delay) {
    auto frame = std::make_shared<Frame>();
    frame->node = std::move(node);
    frame->delay = delay;
    frames.push_back(std::move(frame));
}

std::optional<NodeList> SequenceNode::ExpandChildren(const NodeDescription& description, const NodeVariables&) {
    auto* sequence = dynamic_cast<const Description*>(&description);
    if (!sequence) return std::nullopt;
    NodeList nodes;
    nodes.reserve(sequence->frames.size());
    for (const std::shared_ptr<Frame>& frame : sequence->frames) {
        // Frames without a node give no child, so child positions can differ from frame positions;
        // Update therefore looks a child up by id, not by index.
        if (frame && frame->node) nodes.push_back(frame->node);
    }
    return nodes;
}

void SequenceNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* SequenceNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                   TransformNodeInstance& parent) {
    auto* sequence = dynamic_cast<const Description*>(description.get());
    if (!sequence) return nullptr;
    // Shares ownership with the description, so the frames live as long as either.
    std::shared_ptr<const FrameList> frames(description, &sequence->frames);
    return parent.NewChild<SequenceNodeInstance>(sequence->id, std::move(frames), sequence->loop);
}

SequenceNodeInstance::SequenceNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                           std::shared_ptr<const SequenceNode::FrameList> frames, bool loop)
    : TransformNodeInstance(id, parent), frames_(std::move(frames)), loop_(loop) {
    if (frames_) {
        for (const std::shared_ptr<SequenceNode::Frame>& frame : *frames_) {
            if (frame) total_ += frame->delay;
        }
    }
    SequenceNodeInstance::SetVisible(true);
}

void SequenceNodeInstance::SetVisible(bool visible) {
    TransformNodeInstance::SetVisible(visible);
    shown_ = visible;
    if (!loop_) time_ = 0;
}

void SequenceNodeInstance::AddChild(std::unique_ptr<NodeInstance> child) {
    NodeInstance* added = child.get();
    TransformNodeInstance::AddChild(std::move(child));
    if (added) added->SetVisible(false);
}

void SequenceNodeInstance::Update(float dt) {
    time_ += dt;
    if (loop_) {
        // A total of 0 would make the division below meaningless, so the time is held at 0.
        if (total_ < 0.001f) {
            time_ = 0;
        } else {
            // floor wraps both ways: with a total of 2, time 5.5 becomes 5.5 - 2 * 2 = 1.5, and
            // -0.5 becomes -0.5 + 2 = 1.5. The clamps after it catch rounding.
            time_ -= total_ * std::floor(time_ / total_);
            if (time_ > total_) time_ = total_;
            if (time_ < 0) time_ = 0;
        }
    }
    WalkGuard walk(*this);
    for (size_t i = 0; i < ChildCount(); ++i) Child(i)->SetVisible(false);
    if (!frames_) return;
    float end = 0;
    for (const std::shared_ptr<SequenceNode::Frame>& frame : *frames_) {
        if (!frame) continue;
        const bool started = end <= time_;
        end += frame->delay;
        // With delays 0.5 and 0.25, time 0.5 is past the first frame (0.5 >= 0.5) and falls in the
        // second, [0.5, 0.75).
        if (!started || time_ >= end) continue;
        if (frame->node) {
            if (NodeInstance* shown = FindChild(IdText(frame->node->id))) shown->SetVisible(true);
        }
        // Reached for a frame without a node too: its delay then passes with no child shown.
        return;
    }
}

}  // namespace plotwave::scene2d
