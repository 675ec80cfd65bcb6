#pragma once
// UI layouts as data: a JSON file of objects, their rectangles, components and children, built into the tree.
//
//   { "name": "Menu", "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "sizeDelta": [0,0]},
//     "components": [ {"type": "Canvas", "sortingOrder": 5}, {"type": "GraphicRaycaster"} ],
//     "children": [ {"name": "Ok", "components": [{"type": "Image"}, {"type": "Button"}]},
//                   {"include": "dialog.json"} ] }
//
// Each component type declares its fields once (a table of name, kind and setter); a reference field holds a path
// relative to the layout's root ("Panel/Ok"). The loader refuses, with a message naming the file and the object
// path, an unknown type or field, a value of the wrong kind, a dangling reference, an include that cannot be read
// or that includes itself. A refused layout builds nothing. The tree is built inactive, references are resolved,
// then the root is activated: every component of a layout exists before any of them starts.

#include <filesystem>
#include <string>
#include <string_view>

namespace plotwave::platform {
class SceneObject;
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

}  // namespace plotwave::platform::ui
