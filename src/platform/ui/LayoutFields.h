#pragma once
// The component types a layout may name, each with its table of fields, declared once.
//
//   Types() of LayoutTypes::Current()   the toolkit's own (Canvas, Image, Text, Button, ...) and those a higher
//                                        folder registered with Add
//   LayoutPictures::Current()           where picture fields ("sprite", "texture") find their PNG files
//
// A higher folder makes its own components nameable in layouts by registering them before it loads one:
//
//   LayoutTypes::Current().Add({"GameTextUI", Adder<GameTextUI>(), {
//       ReferenceTo<GameTextUI, Text>("_text", [](GameTextUI& box, Text& t) { box._text = &t; }),
//       FieldOf<GameTextUI>("autoDelay", FieldKind::Number, [](GameTextUI& box, const FieldValue& v) {
//           box.autoDelay = v.number; })}});
//
// A field's setter runs while the layout is still inactive; a reference field's setter runs after the whole
// layout exists and answers false when the named object lacks the component it needs (the load is refused).

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"

namespace plotwave::platform::ui {

// What a field's JSON value must be.
enum class FieldKind : uint8_t {
    Bool,
    Number,
    Text,
    Vector2,  // [x, y]
    Color,    // [r, g, b, a], 0..1
    Rect,     // [x, y, width, height]
    Path,     // text: an object of the layout, relative to its root ("" is the root itself)
    Texts,    // an array of texts
    Choice,   // one of the field's `choices`, as text; the setter gets its index
    Picture,  // text: a PNG file by its name in the pictures folder ("jackpot/glow0.png")
};

struct FieldValue {
    bool flag = false;
    float number = 0;
    std::string text;
    std::vector<std::string> texts;
    Vector2 vector;
    Color color;
    platform::Rect rect;
    size_t choice = 0;
    std::shared_ptr<Texture2D> picture;
    SceneObject* target = nullptr;  // Path fields, resolved
};

struct LayoutField {
    std::string name;
    FieldKind kind;
    std::function<bool(Component&, const FieldValue&)> set;  // false: a reference to an object without the component
    std::vector<std::string_view> choices = {};               // Choice fields (literals: they are not copied)
};

struct ComponentType {
    std::string name;
    std::function<Component*(SceneObject&)> add;
    std::vector<LayoutField> fields;
};

// A field of component T; `apply(T&, const FieldValue&)` may return void or bool.
template <class T, class F>
LayoutField FieldOf(std::string name, FieldKind kind, F apply, std::vector<std::string_view> choices = {}) {
    return {std::move(name), kind,
            [apply](Component& c, const FieldValue& v) {
                if constexpr (std::is_same_v<decltype(apply(static_cast<T&>(c), v)), bool>) {
                    return apply(static_cast<T&>(c), v);
                } else {
                    apply(static_cast<T&>(c), v);
                    return true;
                }
            },
            std::move(choices)};
}

// A field of T naming an object of the layout that must carry component U; `assign(T&, U&)`.
template <class T, class U, class F>
LayoutField ReferenceTo(std::string name, F assign) {
    return FieldOf<T>(std::move(name), FieldKind::Path, [assign](T& owner, const FieldValue& v) {
        U* target = v.target->GetComponent<U>();
        if (!target) return false;
        assign(owner, *target);
        return true;
    });
}

template <class T>
std::function<Component*(SceneObject&)> Adder() {
    return [](SceneObject& o) -> Component* { return o.AddComponent<T>(); };
}

class LayoutTypes {
public:
    // The toolkit's own types.
    LayoutTypes();

    static LayoutTypes& Current() { return ProcessWide<LayoutTypes>::Get(); }
    static std::shared_ptr<LayoutTypes> Replace(std::shared_ptr<LayoutTypes> next) {
        return ProcessWide<LayoutTypes>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<LayoutTypes>;

    // Registers a type; false (logged, nothing changes) when its name is taken, empty, or it has no adder, or
    // two of its fields share a name.
    bool Add(ComponentType type);
    // The type named so, or null.
    const ComponentType* Find(std::string_view name) const;
    const std::deque<ComponentType>& Types() const { return types_; }

private:
    friend class ProcessWide<LayoutTypes>;
    static std::shared_ptr<LayoutTypes> MakeCurrent() { return std::make_shared<LayoutTypes>(); }
    std::deque<ComponentType> types_;  // a deque: a load in progress keeps pointers to fields
};

// The pictures layouts name: PNG files under one folder (the app's assets folder unless replaced), each read
// once and kept for the next layout. Names are relative and stay inside the folder.
class LayoutPictures {
public:
    explicit LayoutPictures(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static LayoutPictures& Current() { return ProcessWide<LayoutPictures>::Get(); }
    static std::shared_ptr<LayoutPictures> Replace(std::shared_ptr<LayoutPictures> next) {
        return ProcessWide<LayoutPictures>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<LayoutPictures>;

    // The picture, or null with `error` set ("cannot be read: ...", "must name a file in the pictures folder").
    std::shared_ptr<Texture2D> Find(std::string_view name, std::string& error);
    const std::filesystem::path& Folder() const { return folder_; }

private:
    friend class ProcessWide<LayoutPictures>;
    static std::shared_ptr<LayoutPictures> MakeCurrent();
    std::filesystem::path folder_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> loaded_;
};

}  // namespace plotwave::platform::ui
