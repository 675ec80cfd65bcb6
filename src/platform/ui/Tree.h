#pragma once
// Walking UI trees: visiting a subtree, finding its texts, and layout templates instantiated again and again.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/LayoutLoader.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {

class Text;

// Depth first, the object before its children, in child order; inactive objects only when asked.
void WalkSubtree(SceneObject& root, const std::function<void(SceneObject&)>& visit, bool includeInactive = true);
// The texts of a subtree in walking order.
std::vector<Text*> FindTexts(SceneObject& root, bool includeInactive = true);

// A layout kept as data and built anew on each Instantiate: every copy has the template's own local layout
// (anchors, sizes, positions), whatever the copies before it went through.
class LayoutTemplate {
public:
    LayoutTemplate(std::string json, std::string file, std::filesystem::path folder = {})
        : json_(std::move(json)), file_(std::move(file)), folder_(std::move(folder)) {}
    LayoutLoadResult Instantiate(SceneObject* parent) const { return LoadLayout(json_, file_, folder_, parent); }

private:
    std::string json_;
    std::string file_;
    std::filesystem::path folder_;
};

}  // namespace plotwave::platform::ui
