#pragma once
// SequenceNode: a flip-book. Each frame is any node description (usually an image), shown alone for its delay,
// once or in a loop. Frames are built as children by the scene's build; each starts hidden and Update picks the
// one to show. Frames themselves are not stepped.
//
// Timing: exactly the frame whose interval [start, start + delay) holds the time is shown, so a frame of delay 0
// never shows and a one-shot sequence disappears after its last frame. A looping sequence keeps its time across
// hide and show; a one-shot one starts again from its first frame whenever it is shown or hidden. The sequence
// advances whenever its parent steps it, also while it is hidden itself.

#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class SequenceNode : public NodeHandler<SequenceNode> {
public:
    struct Frame : storage::Record {
        std::shared_ptr<NodeDescription> node;  // the frame's content
        float delay = 0;                        // seconds shown

        PLOTWAVE_RECORD(Frame, storage::Record, "Plotwave.Player.Scene2D.SequenceNode+Frame", PLOTWAVE_FIELD(node),
                        PLOTWAVE_FIELD(delay))
    };
    using FrameList = std::vector<std::shared_ptr<Frame>>;

    struct Description : NodeDescription {
        FrameList frames;  // play order
        bool loop = true;

        void AddFrame(std::shared_ptr<NodeDescription> node, float delay);

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.SequenceNode+Description",
                        PLOTWAVE_FIELD(frames), PLOTWAVE_FIELD(loop))
    };

    // Every frame's node in frame order; nothing for a description of another type.
    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // A SequenceNodeInstance sharing the description's frames; nothing for another type.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class SequenceNodeInstance : public TransformNodeInstance {
public:
    // `frames` is shared with the description, not copied; the total is the sum of the delays at construction.
    SequenceNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                         std::shared_ptr<const SequenceNode::FrameList> frames, bool loop);

    // As a transform node; a one-shot sequence also goes back to time 0.
    void SetVisible(bool visible) override;
    // Advances the time and shows the frame it falls on, hiding every other child.
    void Update(float dt) override;
    // Appends the child hidden.
    void AddChild(std::unique_ptr<NodeInstance> child) override;

    float Time() const { return time_; }
    float Total() const { return total_; }
    bool Shown() const { return shown_; }

private:
    bool shown_ = true;
    std::shared_ptr<const SequenceNode::FrameList> frames_;
    float time_ = 0;
    float total_ = 0;
    bool loop_;
};

}  // namespace plotwave::scene2d
