#pragma once
// TransformNode: the container of the scene-node tree. The handler builds a plain group with a position and a
// scale; TransformNodeInstance keeps the children and, for each scene layer its subtree draws into, one engine
// object (its "layer object") that carries the node's placement and visibility. A child's layer objects sit under
// its parent's layer object of the same name, so the engine's hierarchy mirrors the node tree once per scene layer
// and a tree spread over several layers moves, turns, scales and hides as one.
//
// Index: TransformNode (handler, Description) · TransformNodeInstance (placement, layer objects, children,
// forwarded operations)
//
// Ownership: a node owns its children (made with NewChild, or given to AddChild) and its layer objects; Destroy
// and Prune release them. A top-level node (the camera rig) belongs to whoever made it.
//
// Re-entrancy: forwarded operations walk the child list by index, so a child may add or remove children of any
// node while it is being called; a child removed meanwhile is freed only when the walk over its list returns.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "scene2d/NodeHandler.h"
#include "scene2d/NodeInstance.h"

namespace plotwave::scene2d {

class TransformNodeInstance;

class TransformNode : public NodeHandler<TransformNode> {
public:
    struct Description : NodeDescription {
        float x = 0;      // local x of the container, in scene units
        float y = 0;      // local y
        float scale = 1;  // uniform scale
        std::optional<NodeList> children;  // build order; absent until AddChild

        // Appends a child description (creating the list on first use).
        void AddChild(std::shared_ptr<NodeDescription> child);

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.TransformNode+Description",
                        PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale), PLOTWAVE_FIELD(children))
    };

    // The description's children; nothing for another type. Variables are not consulted.
    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // A TransformNodeInstance at the description's x, y and scale; nothing for another type.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class TransformNodeInstance : public NodeInstance {
public:
    // A node with the initial placement (origin, no rotation, scale 1, not mirrored, visible) under `parent`
    // (none for the top of a tree). It joins the parent's children through the parent's NewChild or AddChild.
    TransformNodeInstance(const storage::Text& id, TransformNodeInstance* parent);
    // Frees the children and destroys any layer object still held (without the virtual Destroy).
    ~TransformNodeInstance() override;

    // Makes a T (constructed with id, this parent, then `args`) and appends it as the last child.
    template <class T, class... Args>
    T* NewChild(const storage::Text& id, Args&&... args) {
        auto node = std::make_unique<T>(id, this, std::forward<Args>(args)...);
        T* raw = node.get();
        AddChild(std::move(node));
        return raw;
    }

    // --- Placement (stored, and applied to every layer object; kept for layer objects made later) ---
    void SetX(float x);
    void SetY(float y);
    void SetPosition(float x, float y);
    // Degrees about z; only the z angle ever changes.
    void SetRotation(float angle);
    // The uniform scale, without the mirror sign.
    void SetScale(float s);
    // Mirror about the vertical axis (scale x = -s).
    void SetFlipX(bool flip);

    Vector2 Position() const { return position_.XY(); }
    float X() const { return position_.x; }
    float Depth() const { return position_.z; }
    float Rotation() const { return rotation_.z; }
    float Scale() const { return scale_.y; }
    bool FlipX() const { return flipX_; }
    bool Visible() const { return visible_; }
    TransformNodeInstance* Parent() const { return parent_; }

    // --- NodeInstance operations ---
    void SetDepth(float z) override;
    // Activates or deactivates the layer objects; the children are not called (their objects hang below).
    void SetVisible(bool visible) override;
    void SetColor(std::string_view layer, Color color, float saturation) override;  // to every child
    void Animate(std::string_view name, float t) override;                         // to every child
    void SetVariables(const NodeVariables& variables) override;                    // to every child
    // The union of the children's boxes; false and a zero box when none reports one.
    bool TryGetBounds(Bounds& bounds) override;
    // True at the first child (in order) that reports a hit.
    bool HitTest(Vector2 point) override;
    // The children's layer names without repeats, in order of first appearance; nothing when no child reports a
    // list. The node's own layer objects are not consulted.
    std::optional<std::vector<std::string>> GetLayers() override;
    // Steps the children, only while visible.
    void Update(float dt) override;
    // Hides the node, destroys every child and every layer object. The node may be built again afterwards.
    void Destroy() override;

    // --- Layer objects and children ---
    // This node's engine object for scene layer `name`, made on first use under the parent's object of that
    // name (the request climbs the tree; the top decides which names exist). Nothing for an empty name or a name
    // the top does not know; then nothing is made at any level.
    virtual platform::SceneObject* GetLayer(std::string_view name);
    // The existing layer object only; nothing for an empty name or one not asked for yet.
    platform::SceneObject* TryGetLayer(std::string_view name) const;
    // Hands `child` back without destroying it (the first occurrence); empty when it is not a child.
    virtual std::unique_ptr<NodeInstance> RemoveChild(NodeInstance* child);
    // Appends `child` as the last child; no duplicate check.
    virtual void AddChild(std::unique_ptr<NodeInstance> child);
    // Back to the origin (depth kept), no rotation, scale 1, not mirrored.
    virtual void Reset();

    // The first direct child with this id; never the node itself.
    NodeInstance* FindChild(std::string_view id) const;
    // The first node with this id in pre-order, starting with the node itself.
    NodeInstance* FindNode(std::string_view id);
    // The highest ancestor that still has a parent (a scene object's root container); the node itself at the top.
    TransformNodeInstance* Root();
    // The children in the order added. Do not add or remove children while iterating.
    const std::vector<std::unique_ptr<NodeInstance>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    NodeInstance* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    // Destroys and removes, recursively, every child whose id index is not in `keep`.
    void Prune(const IdSet& keep);

protected:
    struct LayerObject {
        std::string name;
        platform::Ref<platform::SceneObject> object;
    };

    // Sets every layer object's local position to (x, y, depth).
    virtual void ApplyPosition();
    // Sets scale x to ±s by the mirror flag, z to 1, and every layer object's local scale to it.
    virtual void ApplyScale();

    Vector3 LocalPosition() const { return position_; }
    Vector3 LocalEulerAngles() const { return rotation_; }
    Vector3 LocalScale() const { return scale_; }
    const std::vector<LayerObject>& LayerObjects() const { return layers_; }

    // Held while walking the child list: children removed meanwhile are freed when the last walk ends.
    class WalkGuard {
    public:
        explicit WalkGuard(TransformNodeInstance& node);
        ~WalkGuard();
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        TransformNodeInstance& node_;
    };

private:
    void Release(std::unique_ptr<NodeInstance> child);
    void DestroyLayerObjects();

    Vector3 position_;
    Vector3 rotation_;
    Vector3 scale_ = Vector3::One();
    bool flipX_ = false;
    TransformNodeInstance* parent_;
    bool visible_ = true;
    std::vector<LayerObject> layers_;
    std::vector<std::unique_ptr<NodeInstance>> children_;
    std::vector<std::unique_ptr<NodeInstance>> retired_;
    int walks_ = 0;
};

}  // namespace plotwave::scene2d
