#pragma once
// UI layouts as data: a JSON file of objects, their rectangles, components and children, built into the tree.
//
//   { "name": "Menu", "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "sizeDelta": [0,0]},
//     "components": [ {"type": "Canvas", "sortingOrder": 5}, {"type": "GraphicRaycaster"} ],
//     "children": [ {"name": "Ok", "components": [{"type": "Image", "sprite": "ui/ok.png"}, {"type": "Button"}]},
//                   {"name": "Row", "template": true, "children": [...]},
//                   {"include": "dialog.json"} ] }
//
// Component types and their fields: LayoutFields.h (each type declares its fields once; higher folders register
// their own). A reference field holds a path relative to the layout's root ("Panel/Ok"); inside a template,
// relative to the template. The loader refuses, with a message naming the file and the object path, an unknown
// type or field, a value of the wrong kind, a dangling reference, a picture that cannot be read, an include that
// cannot be read or that includes itself. A refused layout builds nothing. The tree is built inactive,
// references are resolved, then the root is activated: every component of a layout exists before any starts.
//
// Templates: an object marked "template" is built inactive, like any object, and keeps its layout data
// (LayoutTemplateSource); InstantiateTemplate builds a fresh, active copy from that data, with the template's own
// local layout whatever the template went through since. Components that code added later are not copied.
//
// Scenes: a scene file lists the root objects of one scene of the build, each an object or an include:
//
//   { "scene": "Scenes/Boot", "objects": [ {"include": "EventSystem.json"}, {"name": "Title", ...} ] }
//
// Its includes name layouts of the layout folder (assets/ui); scene files themselves live in assets/ui/scenes/.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/Json.h"
#include "platform/core/Component.h"

namespace plotwave::platform {
class SceneObject;
class World;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {

struct LayoutLoadResult {
    SceneObject* root = nullptr;  // null when refused
    std::string error;            // "ui/menu.json: Menu/Ok: unknown field 'colour' of Image"
};

// Builds the layout text `json` (named `file` in messages) under `parent` (null: a root); includes are read
// from `folder`.
LayoutLoadResult LoadLayout(std::string_view json, std::string_view file, const std::filesystem::path& folder,
                            SceneObject* parent = nullptr);
// Reads and builds a layout file.
LayoutLoadResult LoadLayoutFile(const std::filesystem::path& path, SceneObject* parent = nullptr);

// The layout data of a template object (added by the loader; code reads it through InstantiateTemplate).
class LayoutTemplateSource : public Component {
public:
    std::shared_ptr<const JsonValue> data;
    std::string file;
    std::filesystem::path folder;
};

// A fresh copy of the template object `source` under `parent`, active unless its data says "active": false;
// refused (logged) when `source` is no template.
LayoutLoadResult InstantiateTemplate(const SceneObject& source, SceneObject* parent);

struct SceneLoadResult {
    std::string scene;                // the scene's name from the file
    std::vector<SceneObject*> roots;  // empty when refused
    std::string error;
};

// Builds a scene file's objects as roots of the current world; includes are read from `layoutFolder` (empty:
// the folder above the scene file's own). All objects of the scene exist before any component starts.
SceneLoadResult LoadSceneFile(const std::filesystem::path& path, const std::filesystem::path& layoutFolder = {});

}  // namespace plotwave::platform::ui
