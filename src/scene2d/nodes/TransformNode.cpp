/*
 * Keeps the node tree and mirrors it in engine objects, one per node and scene layer. The
 * placement setters store a value and push it to the existing layer objects, while GetLayer gives
 * a new object the stored values, so it does not matter which comes first. Colour, animation,
 * variables, bounds, hits and updates pass down the child list under a WalkGuard. Destroy and
 * Prune hand removed children to Release, which holds them back while a walk is running, because a
 * child may still be executing one of its own methods.
 */
#include "scene2d/nodes/TransformNode.h"

#include <algorithm>

#include "platform/core/World.h"

namespace plotwave::scene2d {

// --- TransformNode ---

void TransformNode::Description::AddChild(std::shared_ptr<NodeDescription> child) {
    if (!children) children.emplace();
    children->push_back(std::move(child));
}

std::optional<NodeList> TransformNode::ExpandChildren(const NodeDescription& description, const NodeVariables&) {
    auto* transform = dynamic_cast<const Description*>(&description);
    if (!transform) return std::nullopt;
    return transform->children;
}

void TransformNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* TransformNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                    TransformNodeInstance& parent) {
    auto* transform = dynamic_cast<const Description*>(description.get());
    if (!transform) return nullptr;
    auto* node = parent.NewChild<TransformNodeInstance>(transform->id);
    // The new node has no layer objects yet, so these calls only store values that GetLayer
    // applies later.
    node->SetX(transform->x);
    node->SetY(transform->y);
    node->SetScale(transform->scale);
    return node;
}

// --- TransformNodeInstance ---

TransformNodeInstance::WalkGuard::WalkGuard(TransformNodeInstance& node) : node_(node) { ++node_.walks_; }

TransformNodeInstance::WalkGuard::~WalkGuard() {
    // Walks over one node can nest. If a child called by Prune calls SetColor on this node, the
    // count goes 1, 2, 1, and the retired children wait until Prune itself brings it to 0.
    if (--node_.walks_ == 0 && !node_.retired_.empty()) node_.retired_.clear();
}

TransformNodeInstance::TransformNodeInstance(const storage::Text& id, TransformNodeInstance* parent)
    : NodeInstance(id), parent_(parent) {}

TransformNodeInstance::~TransformNodeInstance() {
    // Children go first, so nested containers destroy their layer objects before the ones those
    // hang under.
    children_.clear();
    DestroyLayerObjects();
}

void TransformNodeInstance::SetX(float x) {
    position_.x = x;
    ApplyPosition();
}

void TransformNodeInstance::SetY(float y) {
    position_.y = y;
    ApplyPosition();
}

void TransformNodeInstance::SetPosition(float x, float y) {
    position_.x = x;
    position_.y = y;
    ApplyPosition();
}

void TransformNodeInstance::SetRotation(float angle) {
    rotation_.z = angle;
    for (const LayerObject& layer : layers_) {
        if (platform::SceneObject* o = layer.object.Get()) o->GetTransform().SetLocalEulerAngles(rotation_);
    }
}

void TransformNodeInstance::SetScale(float s) {
    // y holds the size without the sign; ApplyScale derives x from it.
    scale_.y = s;
    ApplyScale();
}

void TransformNodeInstance::SetFlipX(bool flip) {
    flipX_ = flip;
    ApplyScale();
}

void TransformNodeInstance::ApplyPosition() {
    for (const LayerObject& layer : layers_) {
        if (platform::SceneObject* o = layer.object.Get()) o->GetTransform().SetLocalPosition(position_);
    }
}

void TransformNodeInstance::ApplyScale() {
    // Always computed from y, so applying it twice does not mirror back. Scale 2 with the flip set
    // gives (-2, 2, 1).
    scale_.x = flipX_ ? -scale_.y : scale_.y;
    scale_.z = 1;
    for (const LayerObject& layer : layers_) {
        if (platform::SceneObject* o = layer.object.Get()) o->GetTransform().SetLocalScale(scale_);
    }
}

// Works through the virtual ApplyPosition and ApplyScale, so a subclass that overrides them takes
// part in the reset.
void TransformNodeInstance::Reset() {
    position_.x = 0;
    position_.y = 0;
    ApplyPosition();
    SetRotation(0);
    scale_.y = 1;
    ApplyScale();
    flipX_ = false;
    ApplyScale();
}

// --- NodeInstance operations ---

void TransformNodeInstance::SetDepth(float z) {
    position_.z = z;
    ApplyPosition();
}

void TransformNodeInstance::SetVisible(bool visible) {
    // Stored as well as applied, because GetLayer gives the flag to objects made later and Update
    // reads it.
    visible_ = visible;
    for (const LayerObject& layer : layers_) {
        if (platform::SceneObject* o = layer.object.Get()) o->SetActive(visible);
    }
}

void TransformNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    WalkGuard walk(*this);
    // The size is read again at each turn, since the call may change the list and would invalidate
    // an iterator.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->SetColor(layer, color, saturation);
}

void TransformNodeInstance::Animate(std::string_view name, float t) {
    WalkGuard walk(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Animate(name, t);
}

void TransformNodeInstance::SetVariables(const NodeVariables& variables) {
    WalkGuard walk(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->SetVariables(variables);
}

bool TransformNodeInstance::TryGetBounds(Bounds& bounds) {
    WalkGuard walk(*this);
    bounds = Bounds{};
    bool any = false;
    for (size_t i = 0; i < children_.size(); ++i) {
        Bounds child;
        if (!children_[i]->TryGetBounds(child)) continue;
        if (any) {
            bounds.Encapsulate(child.Min());
            bounds.Encapsulate(child.Max());
        } else {
            // The first box is copied, not merged into the zero box, which would pull the origin
            // into the union. Boxes spanning x 2 to 4 and 6 to 8 give 2 to 8, not 0 to 8.
            bounds = child;
            any = true;
        }
    }
    return any;
}

bool TransformNodeInstance::HitTest(Vector2 point) {
    WalkGuard walk(*this);
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->HitTest(point)) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> TransformNodeInstance::GetLayers() {
    WalkGuard walk(*this);
    std::optional<std::vector<std::string>> all;
    for (size_t i = 0; i < children_.size(); ++i) {
        std::optional<std::vector<std::string>> names = children_[i]->GetLayers();
        if (!names) continue;
        // A child that reports an empty list still turns the result from nothing into an empty
        // list.
        if (!all) all.emplace();
        for (std::string& name : *names) {
            // Lists {a, b} and {b, c} give {a, b, c}.
            if (std::find(all->begin(), all->end(), name) == all->end()) all->push_back(std::move(name));
        }
    }
    return all;
}

void TransformNodeInstance::Update(float dt) {
    // This is the node's own flag. A hidden ancestor stops the update earlier, by not passing it
    // on.
    if (!visible_) return;
    WalkGuard walk(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Update(dt);
}

void TransformNodeInstance::Destroy() {
    // This also leaves visible_ false, so layer objects made afterwards start inactive until
    // SetVisible(true).
    SetVisible(false);
    {
        // The guard makes Release keep the children until this block ends, or until an outer walk
        // over this node ends. Without an outer walk they are freed before the layer objects are
        // destroyed.
        WalkGuard walk(*this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->Destroy();
        for (std::unique_ptr<NodeInstance>& child : children_) Release(std::move(child));
        children_.clear();
    }
    DestroyLayerObjects();
}

void TransformNodeInstance::DestroyLayerObjects() {
    for (const LayerObject& layer : layers_) {
        if (platform::SceneObject* o = layer.object.Get()) {
            o->SetActive(false);
            o->Destroy();
        }
    }
    // Emptying the list makes a repeated call harmless, as when the destructor runs after Destroy.
    layers_.clear();
}

// --- Layer objects and children ---

platform::SceneObject* TransformNodeInstance::GetLayer(std::string_view name) {
    if (name.empty()) return nullptr;
    auto found = std::find_if(layers_.begin(), layers_.end(), [&](const LayerObject& l) { return l.name == name; });
    if (found != layers_.end()) {
        platform::SceneObject* existing = found->object.Get();
        // An object waiting for destruction can still be reached through the Ref. It must not be
        // reused, since whatever is hung under it would be lost with it.
        if (existing && !existing->IsDestroyPending()) return existing;
        layers_.erase(found);  // destroyed from outside: make a new one
    }
    platform::SceneObject* above = nullptr;
    if (parent_) {
        // The parents' objects are made first. For a node C under B under A, C asks B, B asks A,
        // and the objects appear in the order A, B, C. A refusal at the top returns through every
        // level before anything is made.
        above = parent_->GetLayer(name);
        if (!above) return nullptr;
    }
    platform::World& world = above ? above->GetWorld() : platform::World::Current();
    platform::SceneObject* object = world.CreateObject(std::string(name), above);
    if (above) object->SetLayer(above->Layer());
    // A node hidden before it first draws into this layer must not show up through the new object.
    object->SetActive(visible_);
    platform::Transform& transform = object->GetTransform();
    transform.SetLocalPosition(position_);
    transform.SetLocalEulerAngles(rotation_);
    transform.SetLocalScale(scale_);
    layers_.push_back({std::string(name), platform::Ref<platform::SceneObject>(object)});
    return object;
}

platform::SceneObject* TransformNodeInstance::TryGetLayer(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const LayerObject& layer : layers_) {
        if (layer.name == name) return layer.object.Get();
    }
    return nullptr;
}

// Ownership passes to the caller. The child's parent pointer and its layer objects are left as
// they are.
std::unique_ptr<NodeInstance> TransformNodeInstance::RemoveChild(NodeInstance* child) {
    auto found = std::find_if(children_.begin(), children_.end(),
                              [&](const std::unique_ptr<NodeInstance>& c) { return c.get() == child; });
    if (found == children_.end()) return nullptr;
    std::unique_ptr<NodeInstance> removed = std::move(*found);
    children_.erase(found);
    return removed;
}

void TransformNodeInstance::AddChild(std::unique_ptr<NodeInstance> child) {
    if (child) children_.push_back(std::move(child));
}

void TransformNodeInstance::Release(std::unique_ptr<NodeInstance> child) {
    // Outside a walk the child is not stored, and it is freed when the parameter goes out of
    // scope.
    if (walks_ > 0 && child) retired_.push_back(std::move(child));
}

NodeInstance* TransformNodeInstance::FindChild(std::string_view id) const {
    const int index = Scene2D::GetIdIndex(id, false);
    // A negative index ends the search before any child is compared.
    if (index < 0) return nullptr;
    for (const std::unique_ptr<NodeInstance>& child : children_) {
        if (child->IdIndex() == index) return child.get();
    }
    return nullptr;
}

namespace {
// Depth first: in A(B(C), D) the order is A, B, C, D, so with a repeated id C is found before D.
NodeInstance* FindInTree(NodeInstance& node, int index) {
    if (node.IdIndex() == index) return &node;
    auto* container = dynamic_cast<TransformNodeInstance*>(&node);
    if (!container) return nullptr;
    for (size_t i = 0; i < container->ChildCount(); ++i) {
        if (NodeInstance* found = FindInTree(*container->Child(i), index)) return found;
    }
    return nullptr;
}
}  // namespace

NodeInstance* TransformNodeInstance::FindNode(std::string_view id) {
    const int index = Scene2D::GetIdIndex(id, false);
    return index < 0 ? nullptr : FindInTree(*this, index);
}

// For rig > container > group, both the group and the container give the container, and the rig
// gives itself.
TransformNodeInstance* TransformNodeInstance::Root() {
    TransformNodeInstance* node = this;
    while (node->parent_ && node->parent_->parent_) node = node->parent_;
    return node;
}

void TransformNodeInstance::Prune(const IdSet& keep) {
    WalkGuard walk(*this);
    // Going from last to first, erasing a child does not shift those still to be visited. The test
    // before the decrement also ends the loop at once for an empty list.
    for (size_t i = children_.size(); i-- > 0;) {
        if (i >= children_.size()) continue;  // a destroy removed more than itself
        NodeInstance* child = children_[i].get();
        // Only kept containers are searched further. A node listed in `keep` still goes when its
        // parent container is dropped, because that container's Destroy takes all its children.
        if (keep.contains(child->IdIndex())) {
            if (auto* container = dynamic_cast<TransformNodeInstance*>(child)) container->Prune(keep);
            continue;
        }
        child->Destroy();
        // Destroy may have changed the list, so index i may no longer fit. The child is found
        // again by address, without reading through the pointer.
        auto at = std::find_if(children_.begin(), children_.end(),
                               [&](const std::unique_ptr<NodeInstance>& c) { return c.get() == child; });
        if (at == children_.end()) continue;
        std::unique_ptr<NodeInstance> removed = std::move(*at);
        children_.erase(at);
        // The guard above is still held, so the child is only retired here and freed once the
        // outermost walk ends.
        Release(std::move(removed));
    }
}

}  // namespace plotwave::scene2d
