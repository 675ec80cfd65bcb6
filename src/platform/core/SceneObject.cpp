#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"

#include <algorithm>

namespace plotwave::platform {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetParent(SceneObject* parent) { world_.Reparent(*this, parent); }

size_t SceneObject::SiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : world_.roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<size_t>(it - siblings.begin());
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto& siblings = parent_ ? parent_->children_ : world_.roots_;
    auto from = std::find(siblings.begin(), siblings.end(), this);
    if (from == siblings.end()) return;
    auto to = siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size() - 1));
    if (to > from) {
        std::rotate(from, from + 1, to + 1);
    } else if (to < from) {
        std::rotate(to, from, from + 1);
    }
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (current && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty()) continue;
        current = current->FindChild(segment);
    }
    return const_cast<SceneObject*>(current);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.RefreshActivation(*this);
}

bool SceneObject::RemoveComponent(Component* component) {
    if (!component || component->owner_ != this) return false;
    world_.Destroy(component);
    return true;
}

void SceneObject::Destroy() { world_.Destroy(this); }

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    world_.Attach(*this, std::move(component));
}

}  // namespace plotwave::platform
