/*
 * Turns layout JSON into scene objects, all or nothing. The entry points read and parse the text
 * and hand it to LoadValue, which runs a Loader in two phases: Build creates objects, components
 * and plain field values depth first and queues Path fields, then Resolve looks the queued paths
 * up, since a path may name an object built later. Both phases work below an inactive holder
 * object. Success moves the root out to its real parent; failure destroys the holder with whatever
 * was built, and the first error is returned. A template object stores its own JSON, which
 * InstantiateTemplate sends through the same steps again.
 */
#include "platform/ui/LayoutLoader.h"

#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/ui/LayoutFields.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {
namespace {

// The members of "rect", run through the same Apply as component fields. The setters return
// nothing, so FieldOf reports success for each of them, and a wrong value is refused by Read
// alone. localScale takes two numbers and fixes z at 1: [2, 3] becomes (2, 3, 1).
const std::vector<LayoutField>& RectFields() {
    static const std::vector<LayoutField> fields = {
        FieldOf<RectTransform>("anchorMin", FieldKind::Vector2, [](RectTransform& r, const FieldValue& v) { r.SetAnchorMin(v.vector); }),
        FieldOf<RectTransform>("anchorMax", FieldKind::Vector2, [](RectTransform& r, const FieldValue& v) { r.SetAnchorMax(v.vector); }),
        FieldOf<RectTransform>("anchoredPosition", FieldKind::Vector2,
                               [](RectTransform& r, const FieldValue& v) { r.SetAnchoredPosition(v.vector); }),
        FieldOf<RectTransform>("sizeDelta", FieldKind::Vector2, [](RectTransform& r, const FieldValue& v) { r.SetSizeDelta(v.vector); }),
        FieldOf<RectTransform>("pivot", FieldKind::Vector2, [](RectTransform& r, const FieldValue& v) { r.SetPivot(v.vector); }),
        FieldOf<RectTransform>("localScale", FieldKind::Vector2,
                               [](RectTransform& r, const FieldValue& v) { r.SetLocalScale({v.vector.x, v.vector.y, 1}); }),
    };
    return fields;
}

// --- reading --------------------------------------------------------------------------------------------------

struct Pending {
    // Both pointers must hold until Resolve: the component sits below the holder, and the field is
    // in a table that Loader::types keeps alive.
    Component* component;
    const LayoutField* field;
    // Copied text, because the parsed JSON of an included file is gone when Include returns,
    // before Resolve runs.
    std::string path;
    std::string where;
    // The file the field was read from. Loader::file is back at the outermost file when Resolve
    // runs, so a message about an included file needs this copy.
    std::string file;
    SceneObject* scope;  // the template the path is relative to; null: the layout's root
};

std::string ChoiceList(const LayoutField& field) {
    std::string list;
    for (std::string_view choice : field.choices) list += (list.empty() ? "" : ", ") + std::string(choice);
    return list;
}

// The state of one load. A failure does not put all of it back, so an instance serves one root and
// is then dropped.
struct Loader {
    std::filesystem::path folder;
    std::string file;
    std::set<std::string> including;
    std::vector<Pending> pending;
    std::string error;
    bool copyOfTemplate = false;  // the root's own "template" mark is dropped
    // Kept for the whole load: pending references point into its field tables.
    std::shared_ptr<LayoutTypes> types = ProcessWide<LayoutTypes>::Shared();

    bool Fail(const std::string& where, const std::string& what) { return FailIn(file, where, what); }
    // Returns false in every case, so callers can write return Fail(...). Only the first error is
    // kept. A message reads like "menu.json: Panel/Title: unknown field 'colour' of Text".
    bool FailIn(const std::string& inFile, const std::string& where, const std::string& what) {
        if (error.empty()) error = inFile + ": " + (where.empty() ? "(root)" : where) + ": " + what;
        return false;
    }

    // Fills only the member of `out` that belongs to the field's kind and converts nothing: the
    // text "1" is refused for a Number. A Path field gets just its text here; its `target` is set
    // in Resolve.
    bool Read(const JsonValue& json, const LayoutField& field, const std::string& where, FieldValue& out) {
        const auto bad = [&](const std::string& expected) {
            return Fail(where, "field '" + field.name + "' expects " + expected + ", found " +
                                   std::string(JsonKindName(json.GetKind())));
        };
        // The count must match exactly: [1, 2, 3] is refused for a Vector2 instead of losing the
        // 3. On failure `into` may be partly written, but the callers then return without reading
        // it.
        const auto numbers = [&](size_t count, float* into) {
            if (!json.IsArray() || json.AsArray().size() != count) return false;
            for (size_t i = 0; i < count; ++i) {
                if (!json.AsArray()[i].IsNumber()) return false;
                into[i] = static_cast<float>(json.AsArray()[i].AsNumber());
            }
            return true;
        };
        float n[4] = {};
        switch (field.kind) {
        case FieldKind::Bool:
            if (!json.IsBool()) return bad("a boolean");
            out.flag = json.AsBool();
            return true;
        case FieldKind::Number:
            if (!json.IsNumber()) return bad("a number");
            out.number = static_cast<float>(json.AsNumber());
            return true;
        case FieldKind::Text:
        case FieldKind::Path:
            if (!json.IsString()) return bad("text");
            out.text = json.AsString();
            return true;
        case FieldKind::Vector2:
            if (!numbers(2, n)) return bad("two numbers");
            out.vector = {n[0], n[1]};
            return true;
        case FieldKind::Color:
            if (!numbers(4, n)) return bad("four numbers");
            out.color = {n[0], n[1], n[2], n[3]};
            return true;
        case FieldKind::Rect:
            if (!numbers(4, n)) return bad("four numbers");
            out.rect = {n[0], n[1], n[2], n[3]};
            return true;
        case FieldKind::Texts:
            if (!json.IsArray()) return bad("an array of texts");
            for (const JsonValue& item : json.AsArray()) {
                if (!item.IsString()) return bad("an array of texts");
                out.texts.push_back(item.AsString());
            }
            return true;
        case FieldKind::Choice:
            if (!json.IsString()) return bad("one of " + ChoiceList(field));
            // The comparison is exact, case included, and the setter gets the position: with the
            // choices Left, Center, Right the text "Center" gives 1.
            for (size_t i = 0; i < field.choices.size(); ++i) {
                if (field.choices[i] == json.AsString()) {
                    out.choice = i;
                    return true;
                }
            }
            return Fail(where, "field '" + field.name + "' expects one of " + ChoiceList(field) + ", found '" +
                                   json.AsString() + "'");
        case FieldKind::Picture: {
            if (!json.IsString()) return bad("a picture name");
            std::string why;
            out.picture = LayoutPictures::Current().Find(json.AsString(), why);
            if (!out.picture) return Fail(where, "field '" + field.name + "': picture '" + json.AsString() + "' " + why);
            return true;
        }
        }
        return false;
    }

    // Sets the members in the order the JSON lists them. `members` must be an object. `fields`
    // must outlive the load, because queued Path fields keep a pointer into it. `skip` names a
    // member the caller has handled itself, such as a component's "type".
    bool Apply(const JsonValue& members, Component& component, const std::vector<LayoutField>& fields,
               std::string_view typeName, const std::string& where, std::string_view skip, SceneObject* scope) {
        for (const JsonPair& member : members.AsObject()) {
            if (member.name == skip) continue;
            const LayoutField* field = nullptr;
            for (const LayoutField& f : fields)
                if (f.name == member.name) field = &f;
            if (!field) return Fail(where, "unknown field '" + member.name + "' of " + std::string(typeName));
            FieldValue value;
            if (!Read(member.value, *field, where, value)) return false;
            if (field->kind == FieldKind::Path) {
                pending.push_back({&component, field, value.text, where, file, scope});
            } else if (!field->set(component, value)) {
                return Fail(where, "field '" + field->name + "' of " + std::string(typeName) + " cannot take that value");
            }
        }
        return true;
    }

    // `path` is the parent's path, empty for the root; `scope` is the nearest enclosing template,
    // or null. `made` is set as soon as the object exists, so it can be non-null even when false
    // is returned. Nothing is undone here on failure: the partial tree hangs below the holder,
    // which LoadValue destroys.
    bool Build(const JsonValue& json, SceneObject* parent, const std::string& path, SceneObject*& made,
               SceneObject* scope) {
        if (!json.IsObject()) return Fail(path.empty() ? "(root)" : path, "an object is expected");
        // The included object takes this one's place, with the same parent, path and scope, so a
        // root may itself be an include. Members beside "include", such as another name, are
        // refused because nothing would apply them.
        if (const JsonValue* include = json.Find("include")) {
            if (!include->IsString()) return Fail(path, "field 'include' expects text");
            if (json.Size() != 1) return Fail(path, "an include has no other fields");
            return Include(include->AsString(), parent, path, made, scope);
        }
        const JsonValue* name = json.Find("name");
        // A '/' separates the names in a path, so a Path field could not address an object with
        // one in its name.
        if (!name || !name->IsString() || name->AsString().empty() || name->AsString().find('/') != std::string::npos)
            return Fail(path.empty() ? "(root)" : path, "an object needs a name without '/'");
        const std::string here = path.empty() ? name->AsString() : path + "/" + name->AsString();
        static const std::set<std::string_view> kObjectFields = {"name",       "active",   "template",
                                                                 "rect",       "components", "children"};
        // A misspelt member refuses the load instead of being ignored, and does so before the
        // object is created.
        for (const JsonPair& member : json.AsObject())
            if (!kObjectFields.contains(member.name)) return Fail(here, "unknown field '" + member.name + "'");
        SceneObject* object = World::Current().CreateObject(name->AsString(), parent);
        made = object;
        if (const JsonValue* active = json.Find("active")) {
            if (!active->IsBool()) return Fail(here, "field 'active' expects a boolean");
            if (!active->AsBool()) object->SetActive(false);
        }
        if (const JsonValue* mark = json.Find("template")) {
            if (!mark->IsBool()) return Fail(here, "field 'template' expects a boolean");
            // A template's stored JSON still carries its mark, so without this test each copy
            // would become an inactive template again. Only the copy's root drops the mark:
            // templates nested in it stay templates, and an "active" of false on the root still
            // holds for the copy.
            const bool isRoot = path.empty() && scope == nullptr;
            if (mark->AsBool() && !(copyOfTemplate && isRoot)) {
                object->SetActive(false);
                auto* source = object->AddComponent<LayoutTemplateSource>();
                // Copied because the parsed document goes away after the load, while the template
                // may be instantiated much later. `file` is the included file if the template came
                // from one.
                source->data = std::make_shared<const JsonValue>(json);
                source->file = file;
                source->folder = folder;
                // From here down, paths start at the template instead of the layout's root. In a
                // copy the template is the root, so the same text finds the matching object in
                // both: "Row/Label" inside a template Item means the Label in that Item's own Row.
                scope = object;
            }
        }
        RectTransform& rect = RectOf(*object);
        if (const JsonValue* r = json.Find("rect")) {
            if (!r->IsObject()) return Fail(here, "field 'rect' expects an object");
            if (!Apply(*r, rect, RectFields(), "rect", here, {}, scope)) return false;
        }
        if (const JsonValue* components = json.Find("components")) {
            if (!components->IsArray()) return Fail(here, "field 'components' expects an array");
            for (const JsonValue& c : components->AsArray()) {
                // Stays null for an entry that is not an object, so the next check covers that
                // case too.
                const JsonValue* type = c.IsObject() ? c.Find("type") : nullptr;
                if (!type || !type->IsString()) return Fail(here, "a component needs a type");
                const ComponentType* known = types->Find(type->AsString());
                if (!known) return Fail(here, "unknown component type '" + type->AsString() + "'");
                Component* component = known->add(*object);
                if (!component) return Fail(here, "the component '" + known->name + "' cannot be added");
                if (!Apply(c, *component, known->fields, known->name, here, "type", scope)) return false;
            }
        }
        if (const JsonValue* children = json.Find("children")) {
            if (!children->IsArray()) return Fail(here, "field 'children' expects an array");
            for (const JsonValue& child : children->AsArray()) {
                SceneObject* ignored = nullptr;
                if (!Build(child, object, here, ignored, scope)) return false;
            }
        }
        return true;
    }

    bool Include(const std::string& name, SceneObject* parent, const std::string& path, SceneObject*& made,
                 SceneObject* scope) {
        // Normalised so that "./a.json" and "a.json" count as one file in the check for cycles.
        const std::filesystem::path target = std::filesystem::path(name).lexically_normal();
        // Any ".." in the name is refused, even one that normalising would cancel, as in
        // "a/../b.json".
        if (target.is_absolute() || name.find("..") != std::string::npos)
            return Fail(path, "include '" + name + "' must name a file in the layout folder");
        // The set holds the chain of files now being built. If a includes b and b includes a, the
        // second insert of a fails and ends the recursion. The erase below takes the file off the
        // chain again, so two siblings may include the same file.
        if (!including.insert(target.string()).second) return Fail(path, "include '" + name + "' includes itself");
        const auto text = Files::ReadText(folder / target);
        if (!text) return Fail(path, "include '" + name + "' cannot be read");
        const JsonParsed parsed = ParseJson(*text);
        if (!parsed.ok) return Fail(path, "include '" + name + "': " + parsed.error);
        const std::string outer = file;
        file = target.string();
        const bool ok = Build(parsed.value, parent, path, made, scope);
        if (ok) file = outer;
        including.erase(target.string());
        return ok;
    }

    // Sets the reference fields once every object exists.
    bool Resolve(SceneObject* root) {
        for (const Pending& p : pending) {
            SceneObject* base = p.scope ? p.scope : root;
            // An empty path means the base itself: the enclosing template, or the root outside any
            // template.
            SceneObject* target = base ? (p.path.empty() ? base : base->Find(p.path)) : nullptr;
            const std::string field = "field '" + p.field->name + "' refers to '" + p.path + "', which ";
            // Must come before the setter, since ReferenceTo uses value.target without a null
            // check.
            if (!target) return FailIn(p.file, p.where, field + "does not exist");
            FieldValue value;
            value.target = target;
            if (!p.field->set(*p.component, value)) return FailIn(p.file, p.where, field + "lacks the component it needs");
        }
        return true;
    }
};

// Logs first, because `error` is moved into the result afterwards.
LayoutLoadResult Refused(std::string error) {
    Log::Error("UI: " + error);
    LayoutLoadResult result;
    result.error = std::move(error);
    return result;
}

LayoutLoadResult LoadValue(const JsonValue& json, std::string_view file, const std::filesystem::path& folder,
                           SceneObject* parent, bool copyOfTemplate) {
    // The include chain starts with the file itself, so a layout that includes itself is caught at
    // the first step.
    Loader loader{folder, std::string(file), {std::string(file)}, {}, {}, copyOfTemplate};
    // Built under an inactive holder so nothing wakes before every component exists; a root, so that the
    // parent's children never show it.
    SceneObject* holder = World::Current().CreateObject("(loading)");
    holder->SetActive(false);
    SceneObject* root = nullptr;
    // If Build fails, Resolve is skipped: the root may be null and the queue incomplete.
    if (!loader.Build(json, holder, "", root, nullptr) || !loader.Resolve(root)) {
        holder->Destroy();
        return Refused(loader.error);
    }
    // The root has to leave the holder before the holder is destroyed, or it would go with it.
    // Below an inactive parent, as LoadSceneFile passes, it still does not wake.
    root->SetParent(parent);
    holder->Destroy();
    LayoutLoadResult result;
    result.root = root;
    return result;
}

}  // namespace

// `file` is never opened here; it names the layout in messages and in the check for cycles.
// Includes are read from `folder`.
LayoutLoadResult LoadLayout(std::string_view json, std::string_view file, const std::filesystem::path& folder,
                            SceneObject* parent) {
    const JsonParsed parsed = ParseJson(json);
    if (!parsed.ok) return Refused(std::string(file) + ": " + parsed.error);
    return LoadValue(parsed.value, file, folder, parent, false);
}

// Includes are looked up beside the file: "ui/menu.json" gives the folder "ui" and the name
// "menu.json" in messages.
LayoutLoadResult LoadLayoutFile(const std::filesystem::path& path, SceneObject* parent) {
    const auto text = Files::ReadText(path);
    if (!text) return Refused(path.filename().string() + ": cannot be read");
    return LoadLayout(*text, path.filename().string(), path.parent_path(), parent);
}

// Builds from the stored JSON instead of cloning the object, so changes made to the template
// object since it was loaded do not reach the copy. Files included inside the template are read
// again for each copy.
LayoutLoadResult InstantiateTemplate(const SceneObject& source, SceneObject* parent) {
    const auto* data = source.GetComponent<LayoutTemplateSource>();
    if (!data || !data->data) return Refused(source.Name() + ": is no layout template");
    return LoadValue(*data->data, data->file, data->folder, parent, true);
}

// Each entry of "objects" gets a Loader of its own, so a Path field reaches only objects below the
// same root, not those of another root in the scene.
SceneLoadResult LoadSceneFile(const std::filesystem::path& path, const std::filesystem::path& layoutFolder) {
    SceneLoadResult result;
    const std::string file = path.filename().string();
    // For errors found in this function. It returns a copy of the result whose scene name and
    // roots are still empty.
    const auto refuse = [&](const std::string& why) {
        result.error = file + ": " + why;
        Log::Error("UI: " + result.error);
        return result;
    };
    const auto text = Files::ReadText(path);
    if (!text) return refuse("cannot be read");
    const JsonParsed parsed = ParseJson(*text);
    if (!parsed.ok) return refuse(parsed.error);
    const JsonValue& scene = parsed.value;
    // Both pointers stay null when the document is not an object, so the two checks below cover
    // that case and AsObject is reached only for an object.
    const JsonValue* name = scene.IsObject() ? scene.Find("scene") : nullptr;
    const JsonValue* objects = scene.IsObject() ? scene.Find("objects") : nullptr;
    if (!name || !name->IsString() || name->AsString().empty()) return refuse("a scene needs a name ('scene')");
    if (!objects || !objects->IsArray()) return refuse("field 'objects' expects an array");
    for (const JsonPair& member : scene.AsObject())
        if (member.name != "scene" && member.name != "objects") return refuse("unknown field '" + member.name + "'");
    // Without a layout folder, the folder above the scene's own is used: "assets/scenes/main.json"
    // gives "assets".
    const std::filesystem::path folder = layoutFolder.empty() ? path.parent_path().parent_path() : layoutFolder;
    // Every root is built under one inactive holder; they leave it (and wake) only once all exist.
    SceneObject* holder = World::Current().CreateObject("(loading scene)");
    holder->SetActive(false);
    std::vector<SceneObject*> roots;
    for (const JsonValue& object : objects->AsArray()) {
        LayoutLoadResult built = LoadValue(object, file, folder, holder, false);
        if (!built.root) {
            holder->Destroy();
            result.error = built.error;  // logged by the layout loader
            return result;
        }
        roots.push_back(built.root);
    }
    for (SceneObject* root : roots) root->SetParent(nullptr);
    holder->Destroy();
    result.scene = name->AsString();
    result.roots = std::move(roots);
    return result;
}

}  // namespace plotwave::platform::ui
