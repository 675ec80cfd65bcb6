#pragma once
// A named object of the tree: a parent, ordered children, an active flag, a transform, a render layer and components.
// Created and destroyed through its `World`; refer to it with `Ref<SceneObject>` across frames.

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plotwave::platform {

class Component;
class World;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    World& GetWorld() const { return world_; }

    // --- Hierarchy ---
    SceneObject* Parent() const { return parent_; }
    // Moves the object under `parent` (null: a root) as its last child; the local transform is kept.
    // Refused (logged) when `parent` is the object itself or one of its descendants, or of another world.
    void SetParent(SceneObject* parent);
    const std::vector<SceneObject*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Position among the parent's children (or among the roots).
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);  // clamped to the last position
    // The first direct child with this name, active or not.
    SceneObject* FindChild(std::string_view name) const;
    // A descendant by a path of child names ("a/b/c"), active or not; empty segments are skipped.
    SceneObject* Find(std::string_view path) const;
    bool IsChildOf(const SceneObject* ancestor) const;

    // --- Activation ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Components below get OnCreated/OnEnable or OnDisable at once, as their effective activity changes.
    void SetActive(bool active);

    // --- Placement and drawing ---
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // --- Components ---
    // Adds a component; on an active object its OnCreated and OnEnable run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // The first component of type T (in the order added), including ones pending destruction.
    template <class T>
    T* GetComponent() const {
        for (Component* c : componentView_) {
            if (T* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (Component* c : componentView_) {
            if (T* t = dynamic_cast<T*>(c)) found.push_back(t);
        }
        return found;
    }
    // Depth first over this object and its descendants; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    // This object first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<Component*>& Components() const { return componentView_; }
    // Destroys the component at the end of the frame; false when it is not attached here.
    bool RemoveComponent(Component* component);

    // Destroys this object, its children and their components at the end of the frame; harmless when repeated.
    void Destroy();

private:
    friend class World;
    friend class Transform;
    SceneObject(World& world, std::string name);
    void AttachComponent(std::unique_ptr<Component> component);

    World& world_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> componentView_;  // same order as components_
    Transform transform_{*this};
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the world places the object
};

}  // namespace plotwave::platform
