#pragma once
// The parts of a widget built from a layout file, found by their paths under its object. A part that is missing,
// or lacks the component asked for, is logged as a warning naming the screen group, the owner and the path,
// and the widget goes on without it.

#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {

class LayoutParts {
public:
    // `group` starts every warning ("Menu", "Dialogs").
    explicit constexpr LayoutParts(std::string_view group) : group_(group) {}

    platform::SceneObject* Find(platform::SceneObject& owner, std::string_view path) const {
        platform::SceneObject* part = owner.Find(path);
        if (!part)
            platform::Log::Warning(std::string(group_) + ": '" + owner.Name() + "' has no '" + std::string(path) + "'");
        return part;
    }

    // The `T` of the part at `path`; an empty path is the owner itself.
    template <class T>
    T* Of(platform::SceneObject& owner, std::string_view path) const {
        platform::SceneObject* part = path.empty() ? &owner : Find(owner, path);
        T* component = part ? part->GetComponent<T>() : nullptr;
        if (part && !component)
            platform::Log::Warning(std::string(group_) + ": '" + owner.Name() + "/" + std::string(path) +
                                   "' lacks its component");
        return component;
    }

    // The button at `path` calls `handler` on `target` while the target exists.
    template <class W>
    platform::ui::Button* Wire(platform::SceneObject& owner, std::string_view path, W* target,
                               void (W::*handler)()) const {
        auto* button = Of<platform::ui::Button>(owner, path);
        if (button) {
            button->onClick.AddListener([self = platform::Ref<W>(target), handler] {
                if (W* w = self.Get()) (w->*handler)();
            });
        }
        return button;
    }

    // The toggle at `path` calls `handler` with its new state on `target` while the target exists.
    template <class W>
    platform::ui::Toggle* WireToggle(platform::SceneObject& owner, std::string_view path, W* target,
                                     void (W::*handler)(bool)) const {
        auto* toggle = Of<platform::ui::Toggle>(owner, path);
        if (toggle) {
            toggle->onValueChanged.AddListener([self = platform::Ref<W>(target), handler](bool on) {
                if (W* w = self.Get()) (w->*handler)(on);
            });
        }
        return toggle;
    }

private:
    std::string_view group_;
};

}  // namespace plotwave::ui
