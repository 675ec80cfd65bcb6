#include "platform/ui/LayoutLoader.h"

#include <functional>
#include <type_traits>
#include <set>
#include <vector>

#include "platform/codec/Json.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

// --- field tables ---------------------------------------------------------------------------------------------

enum class Kind : uint8_t { Bool, Number, Text, Vector2, Color, Path };

struct Value {
    bool flag = false;
    float number = 0;
    std::string text;
    platform::Vector2 vector;
    platform::Color color;
    SceneObject* target = nullptr;  // Path fields, resolved
};

struct Field {
    std::string_view name;
    Kind kind;
    std::function<bool(Component&, const Value&)> set;  // false: a reference to an object without the component
};

struct ComponentType {
    std::string_view name;
    std::function<Component*(SceneObject&)> add;
    std::vector<Field> fields;
};

template <class T, class F>
Field FieldOf(std::string_view name, Kind kind, F apply) {
    return {name, kind, [apply](Component& c, const Value& v) {
                if constexpr (std::is_same_v<decltype(apply(static_cast<T&>(c), v)), bool>) {
                    return apply(static_cast<T&>(c), v);
                } else {
                    apply(static_cast<T&>(c), v);
                    return true;
                }
            }};
}

// A reference field that needs component U on the object it names.
template <class T, class U, class F>
Field ReferenceTo(std::string_view name, F assign) {
    return FieldOf<T>(name, Kind::Path, [assign](T& owner, const Value& v) {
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

template <class T>
std::vector<Field> GraphicFields() {
    return {FieldOf<T>("color", Kind::Color, [](T& g, const Value& v) { g.SetColor(v.color); }),
            FieldOf<T>("raycastTarget", Kind::Bool, [](T& g, const Value& v) { g.raycastTarget = v.flag; })};
}

template <class T>
std::vector<Field> GroupFields() {
    return {FieldOf<T>("spacing", Kind::Number, [](T& g, const Value& v) { g.spacing = v.number; }),
            FieldOf<T>("childControlWidth", Kind::Bool, [](T& g, const Value& v) { g.childControlWidth = v.flag; }),
            FieldOf<T>("childControlHeight", Kind::Bool, [](T& g, const Value& v) { g.childControlHeight = v.flag; }),
            FieldOf<T>("childForceExpandWidth", Kind::Bool,
                       [](T& g, const Value& v) { g.childForceExpandWidth = v.flag; }),
            FieldOf<T>("childForceExpandHeight", Kind::Bool,
                       [](T& g, const Value& v) { g.childForceExpandHeight = v.flag; })};
}

const std::vector<ComponentType>& Types() {
    static const std::vector<ComponentType> types = [] {
        std::vector<ComponentType> t;
        t.push_back({"Canvas", Adder<Canvas>(),
                     {FieldOf<Canvas>("sortingOrder", Kind::Number,
                                      [](Canvas& c, const Value& v) { c.SetSortingOrder(static_cast<int>(v.number)); }),
                      FieldOf<Canvas>("worldSpace", Kind::Bool, [](Canvas& c, const Value& v) {
                          c.SetRenderMode(v.flag ? RenderMode::WorldSpace : RenderMode::ScreenSpaceOverlay);
                      })}});
        t.push_back({"CanvasScaler", Adder<CanvasScaler>(),
                     {FieldOf<CanvasScaler>("scaleWithScreenSize", Kind::Bool,
                                            [](CanvasScaler& s, const Value& v) {
                                                if (v.flag) s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
                                            }),
                      FieldOf<CanvasScaler>("referenceResolution", Kind::Vector2,
                                            [](CanvasScaler& s, const Value& v) { s.referenceResolution = v.vector; }),
                      FieldOf<CanvasScaler>("matchWidthOrHeight", Kind::Number,
                                            [](CanvasScaler& s, const Value& v) { s.matchWidthOrHeight = v.number; })}});
        t.push_back({"GraphicRaycaster", Adder<GraphicRaycaster>(), {}});
        t.push_back({"EventSystem", Adder<EventSystem>(), {}});
        t.push_back({"Image", Adder<Image>(), GraphicFields<Image>()});
        t.push_back({"RawImage", Adder<RawImage>(), GraphicFields<RawImage>()});
        t.push_back({"Button", Adder<Button>(),
                     {FieldOf<Button>("interactable", Kind::Bool, [](Button& b, const Value& v) { b.interactable = v.flag; })}});
        t.push_back({"ToggleGroup", Adder<ToggleGroup>(),
                     {FieldOf<ToggleGroup>("allowSwitchOff", Kind::Bool,
                                           [](ToggleGroup& g, const Value& v) { g.allowSwitchOff = v.flag; })}});
        t.push_back({"Toggle", Adder<Toggle>(),
                     {FieldOf<Toggle>("isOn", Kind::Bool, [](Toggle& g, const Value& v) { g.SetIsOnWithoutNotify(v.flag); }),
                      ReferenceTo<Toggle, ToggleGroup>("group", [](Toggle& toggle, ToggleGroup& g) { toggle.SetGroup(&g); }),
                      ReferenceTo<Toggle, Graphic>("graphic", [](Toggle& toggle, Graphic& g) { toggle.graphic = &g; })}});
        t.push_back({"Slider", Adder<Slider>(),
                     {FieldOf<Slider>("minValue", Kind::Number,
                                      [](Slider& s, const Value& v) { s.SetRange(v.number, s.MaxValue()); }),
                      FieldOf<Slider>("maxValue", Kind::Number,
                                      [](Slider& s, const Value& v) { s.SetRange(s.MinValue(), v.number); }),
                      FieldOf<Slider>("wholeNumbers", Kind::Bool, [](Slider& s, const Value& v) { s.SetWholeNumbers(v.flag); }),
                      FieldOf<Slider>("value", Kind::Number, [](Slider& s, const Value& v) { s.SetValueWithoutNotify(v.number); }),
                      ReferenceTo<Slider, RectTransform>("fillRect", [](Slider& s, RectTransform& r) { s.fillRect = &r; }),
                      ReferenceTo<Slider, RectTransform>("handleRect",
                                                         [](Slider& s, RectTransform& r) { s.handleRect = &r; })}});
        t.push_back({"Text", Adder<Text>(),
                     {FieldOf<Text>("text", Kind::Text, [](Text& x, const Value& v) { x.SetText(v.text); }),
                      FieldOf<Text>("key", Kind::Text, [](Text& x, const Value& v) { x.localizationKey = v.text; }),
                      FieldOf<Text>("color", Kind::Color, [](Text& x, const Value& v) { x.SetColor(v.color); }),
                      FieldOf<Text>("raycastTarget", Kind::Bool, [](Text& x, const Value& v) { x.raycastTarget = v.flag; }),
                      FieldOf<Text>("fontSize", Kind::Number, [](Text& x, const Value& v) { x.fontSize = v.number; }),
                      FieldOf<Text>("richText", Kind::Bool, [](Text& x, const Value& v) { x.richText = v.flag; }),
                      FieldOf<Text>("bestFit", Kind::Bool, [](Text& x, const Value& v) { x.resizeTextForBestFit = v.flag; }),
                      FieldOf<Text>("minSize", Kind::Number, [](Text& x, const Value& v) { x.resizeTextMinSize = v.number; }),
                      FieldOf<Text>("maxSize", Kind::Number, [](Text& x, const Value& v) { x.resizeTextMaxSize = v.number; })}});
        t.push_back({"InputField", Adder<InputField>(),
                     {ReferenceTo<InputField, Text>("textComponent", [](InputField& f, Text& x) { f.textComponent = &x; }),
                      ReferenceTo<InputField, Graphic>("placeholder", [](InputField& f, Graphic& g) { f.placeholder = &g; }),
                      FieldOf<InputField>("characterLimit", Kind::Number, [](InputField& f, const Value& v) {
                          f.characterLimit = v.number > 0 ? static_cast<size_t>(v.number) : 0;
                      })}});
        t.push_back({"ScrollRect", Adder<ScrollRect>(),
                     {ReferenceTo<ScrollRect, RectTransform>("content", [](ScrollRect& s, RectTransform& r) { s.content = &r; }),
                      ReferenceTo<ScrollRect, RectTransform>("viewport", [](ScrollRect& s, RectTransform& r) { s.viewport = &r; }),
                      ReferenceTo<ScrollRect, Scrollbar>("verticalScrollbar",
                                                         [](ScrollRect& s, Scrollbar& b) { s.verticalScrollbar = &b; }),
                      FieldOf<ScrollRect>("horizontal", Kind::Bool, [](ScrollRect& s, const Value& v) { s.horizontal = v.flag; }),
                      FieldOf<ScrollRect>("vertical", Kind::Bool, [](ScrollRect& s, const Value& v) { s.vertical = v.flag; })}});
        t.push_back({"Scrollbar", Adder<Scrollbar>(),
                     {ReferenceTo<Scrollbar, RectTransform>("handleRect",
                                                            [](Scrollbar& b, RectTransform& r) { b.handleRect = &r; })}});
        t.push_back({"RecyclingList", Adder<RecyclingList>(),
                     {FieldOf<RecyclingList>("itemHeight", Kind::Number, [](RecyclingList& l, const Value& v) { l.itemHeight = v.number; }),
                      FieldOf<RecyclingList>("spacing", Kind::Number, [](RecyclingList& l, const Value& v) { l.spacing = v.number; })}});
        t.push_back({"HorizontalLayoutGroup", Adder<HorizontalLayoutGroup>(), GroupFields<HorizontalLayoutGroup>()});
        t.push_back({"VerticalLayoutGroup", Adder<VerticalLayoutGroup>(), GroupFields<VerticalLayoutGroup>()});
        t.push_back({"ContentSizeFitter", Adder<ContentSizeFitter>(),
                     {FieldOf<ContentSizeFitter>("fitWidth", Kind::Bool, [](ContentSizeFitter& f, const Value& v) {
                          f.horizontalFit = v.flag ? ContentSizeFitter::FitMode::PreferredSize : ContentSizeFitter::FitMode::Unconstrained;
                      }),
                      FieldOf<ContentSizeFitter>("fitHeight", Kind::Bool, [](ContentSizeFitter& f, const Value& v) {
                          f.verticalFit = v.flag ? ContentSizeFitter::FitMode::PreferredSize : ContentSizeFitter::FitMode::Unconstrained;
                      })}});
        t.push_back({"LayoutElement", Adder<LayoutElement>(),
                     {FieldOf<LayoutElement>("preferredWidth", Kind::Number,
                                             [](LayoutElement& e, const Value& v) { e.preferredWidth = v.number; }),
                      FieldOf<LayoutElement>("preferredHeight", Kind::Number,
                                             [](LayoutElement& e, const Value& v) { e.preferredHeight = v.number; }),
                      FieldOf<LayoutElement>("flexibleWidth", Kind::Number,
                                             [](LayoutElement& e, const Value& v) { e.flexibleWidth = v.number; }),
                      FieldOf<LayoutElement>("flexibleHeight", Kind::Number,
                                             [](LayoutElement& e, const Value& v) { e.flexibleHeight = v.number; }),
                      FieldOf<LayoutElement>("ignoreLayout", Kind::Bool,
                                             [](LayoutElement& e, const Value& v) { e.ignoreLayout = v.flag; })}});
        return t;
    }();
    return types;
}

const std::vector<Field>& RectFields() {
    static const std::vector<Field> fields = {
        FieldOf<RectTransform>("anchorMin", Kind::Vector2, [](RectTransform& r, const Value& v) { r.SetAnchorMin(v.vector); }),
        FieldOf<RectTransform>("anchorMax", Kind::Vector2, [](RectTransform& r, const Value& v) { r.SetAnchorMax(v.vector); }),
        FieldOf<RectTransform>("anchoredPosition", Kind::Vector2,
                               [](RectTransform& r, const Value& v) { r.SetAnchoredPosition(v.vector); }),
        FieldOf<RectTransform>("sizeDelta", Kind::Vector2, [](RectTransform& r, const Value& v) { r.SetSizeDelta(v.vector); }),
        FieldOf<RectTransform>("pivot", Kind::Vector2, [](RectTransform& r, const Value& v) { r.SetPivot(v.vector); }),
    };
    return fields;
}

// --- reading --------------------------------------------------------------------------------------------------

struct Pending {
    Component* component;
    const Field* field;
    std::string path;
    std::string where;
};

struct Loader {
    std::filesystem::path folder;
    std::string file;
    std::set<std::string> including;
    std::vector<Pending> pending;
    std::string error;

    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = file + ": " + where + ": " + what;
        return false;
    }

    bool Read(const JsonValue& json, const Field& field, const std::string& where, Value& out) {
        const auto bad = [&](const char* expected) {
            return Fail(where, "field '" + std::string(field.name) + "' expects " + expected + ", found " +
                                   std::string(JsonKindName(json.GetKind())));
        };
        switch (field.kind) {
        case Kind::Bool:
            if (!json.IsBool()) return bad("a boolean");
            out.flag = json.AsBool();
            return true;
        case Kind::Number:
            if (!json.IsNumber()) return bad("a number");
            out.number = static_cast<float>(json.AsNumber());
            return true;
        case Kind::Text:
        case Kind::Path:
            if (!json.IsString()) return bad("text");
            out.text = json.AsString();
            return true;
        case Kind::Vector2: {
            const auto& a = json.AsArray();
            if (!json.IsArray() || a.size() != 2 || !a[0].IsNumber() || !a[1].IsNumber()) return bad("two numbers");
            out.vector = {static_cast<float>(a[0].AsNumber()), static_cast<float>(a[1].AsNumber())};
            return true;
        }
        case Kind::Color: {
            const auto& a = json.AsArray();
            if (!json.IsArray() || a.size() != 4) return bad("four numbers");
            float c[4];
            for (size_t i = 0; i < 4; ++i) {
                if (!a[i].IsNumber()) return bad("four numbers");
                c[i] = static_cast<float>(a[i].AsNumber());
            }
            out.color = {c[0], c[1], c[2], c[3]};
            return true;
        }
        }
        return false;
    }

    bool Apply(const JsonValue& members, Component& component, const std::vector<Field>& fields,
               std::string_view typeName, const std::string& where, std::string_view skip) {
        for (const JsonPair& member : members.AsObject()) {
            if (member.name == skip) continue;
            const Field* field = nullptr;
            for (const Field& f : fields)
                if (f.name == member.name) field = &f;
            if (!field) return Fail(where, "unknown field '" + member.name + "' of " + std::string(typeName));
            Value value;
            if (!Read(member.value, *field, where, value)) return false;
            if (field->kind == Kind::Path) {
                pending.push_back({&component, field, value.text, where});
            } else {
                field->set(component, value);
            }
        }
        return true;
    }

    bool Build(const JsonValue& json, SceneObject* parent, const std::string& path, SceneObject*& made) {
        if (!json.IsObject()) return Fail(path.empty() ? "(root)" : path, "an object is expected");
        if (const JsonValue* include = json.Find("include")) {
            if (!include->IsString()) return Fail(path, "field 'include' expects text");
            return Include(include->AsString(), parent, path, made);
        }
        const JsonValue* name = json.Find("name");
        if (!name || !name->IsString() || name->AsString().empty() || name->AsString().find('/') != std::string::npos)
            return Fail(path.empty() ? "(root)" : path, "an object needs a name without '/'");
        const std::string here = path.empty() ? name->AsString() : path + "/" + name->AsString();
        static const std::set<std::string_view> kObjectFields = {"name", "active", "rect", "components", "children"};
        for (const JsonPair& member : json.AsObject())
            if (!kObjectFields.contains(member.name)) return Fail(here, "unknown field '" + member.name + "'");
        SceneObject* object = World::Current().CreateObject(name->AsString(), parent);
        made = object;
        if (const JsonValue* active = json.Find("active")) {
            if (!active->IsBool()) return Fail(here, "field 'active' expects a boolean");
            if (!active->AsBool()) object->SetActive(false);
        }
        RectTransform& rect = RectOf(*object);
        if (const JsonValue* r = json.Find("rect")) {
            if (!r->IsObject()) return Fail(here, "field 'rect' expects an object");
            if (!Apply(*r, rect, RectFields(), "rect", here, {})) return false;
        }
        if (const JsonValue* components = json.Find("components")) {
            if (!components->IsArray()) return Fail(here, "field 'components' expects an array");
            for (const JsonValue& c : components->AsArray()) {
                const JsonValue* type = c.IsObject() ? c.Find("type") : nullptr;
                if (!type || !type->IsString()) return Fail(here, "a component needs a type");
                const ComponentType* known = nullptr;
                for (const ComponentType& t : Types())
                    if (t.name == type->AsString()) known = &t;
                if (!known) return Fail(here, "unknown component type '" + type->AsString() + "'");
                Component* component = known->add(*object);
                if (!Apply(c, *component, known->fields, known->name, here, "type")) return false;
            }
        }
        if (const JsonValue* children = json.Find("children")) {
            if (!children->IsArray()) return Fail(here, "field 'children' expects an array");
            for (const JsonValue& child : children->AsArray()) {
                SceneObject* ignored = nullptr;
                if (!Build(child, object, here, ignored)) return false;
            }
        }
        return true;
    }

    bool Include(const std::string& name, SceneObject* parent, const std::string& path, SceneObject*& made) {
        const std::filesystem::path target = std::filesystem::path(name).lexically_normal();
        if (target.is_absolute() || name.find("..") != std::string::npos)
            return Fail(path, "include '" + name + "' must name a file in the layout folder");
        if (!including.insert(target.string()).second) return Fail(path, "include '" + name + "' includes itself");
        const auto text = Files::ReadText(folder / target);
        if (!text) return Fail(path, "include '" + name + "' cannot be read");
        const JsonParsed parsed = ParseJson(*text);
        if (!parsed.ok) return Fail(path, "include '" + name + "': " + parsed.error);
        const std::string outer = file;
        file = target.string();
        const bool ok = Build(parsed.value, parent, path, made);
        if (ok) file = outer;
        including.erase(target.string());
        return ok;
    }
};

}  // namespace

LayoutLoadResult LoadLayout(std::string_view json, std::string_view file, const std::filesystem::path& folder,
                            SceneObject* parent) {
    LayoutLoadResult result;
    const JsonParsed parsed = ParseJson(json);
    if (!parsed.ok) {
        result.error = std::string(file) + ": " + parsed.error;
        Log::Error("UI: " + result.error);
        return result;
    }
    Loader loader{folder, std::string(file), {std::string(file)}, {}, {}};
    // Built under an inactive holder so nothing wakes before every component exists.
    SceneObject* holder = World::Current().CreateObject("(loading)", parent);
    holder->SetActive(false);
    SceneObject* root = nullptr;
    bool ok = loader.Build(parsed.value, holder, "", root);
    for (size_t i = 0; ok && i < loader.pending.size(); ++i) {
        const Pending& p = loader.pending[i];
        SceneObject* target = root ? (p.path.empty() ? root : root->Find(p.path)) : nullptr;
        if (!target) {
            ok = loader.Fail(p.where, "field '" + std::string(p.field->name) + "' refers to '" + p.path +
                                          "', which does not exist");
            break;
        }
        Value value;
        value.target = target;
        if (!p.field->set(*p.component, value)) {
            ok = loader.Fail(p.where, "field '" + std::string(p.field->name) + "' refers to '" + p.path +
                                          "', which lacks the component it needs");
            break;
        }
    }
    if (!ok) {
        holder->Destroy();
        result.error = loader.error;
        Log::Error("UI: " + result.error);
        return result;
    }
    root->SetParent(parent);
    holder->Destroy();
    result.root = root;
    return result;
}

LayoutLoadResult LoadLayoutFile(const std::filesystem::path& path, SceneObject* parent) {
    const auto text = Files::ReadText(path);
    if (!text) {
        LayoutLoadResult result;
        result.error = path.filename().string() + ": cannot be read";
        Log::Error("UI: " + result.error);
        return result;
    }
    return LoadLayout(*text, path.filename().string(), path.parent_path(), parent);
}

}  // namespace plotwave::platform::ui
