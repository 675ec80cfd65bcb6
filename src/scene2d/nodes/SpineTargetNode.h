#pragma once
// SpineTargetNodeInstance: the base of the invisible nodes that act on a Spine node of the same scene object each
// time they go from hidden to shown (the skin node and the animation node). The target is looked up by id in the
// whole scene object at every showing; no reference is kept, so a target built later is found next time.

#include <string>

#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class SpineNodeInstance;

class SpineTargetNodeInstance : public NodeInstance {
public:
    // `target` is the Spine node's id; the scene object's root is taken from `parent`.
    SpineTargetNodeInstance(const storage::Text& id, TransformNodeInstance* parent, storage::Text target);

    // On a change to shown: OnShown with the target, when it is a Spine node. Hiding does nothing more.
    void SetVisible(bool visible) override;
    bool Visible() const { return visible_; }

protected:
    virtual void OnShown(SpineNodeInstance& target) = 0;

private:
    storage::Text target_;
    TransformNodeInstance* root_;
    bool visible_ = false;
};

}  // namespace plotwave::scene2d
