// Reads arbitrary bytes as a UI layout. A refused layout must say why and leave nothing built once the frame
// ends; an accepted one must live through a frame, and each of its templates must give a copy.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/LayoutFields.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Tree.h"

using namespace plotwave::platform;
using namespace plotwave::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    // Neither includes nor pictures can be read: the loader refuses them like any missing file.
    LayoutPictures::Scoped pictures{std::make_shared<LayoutPictures>("/nonexistent-plotwave-fuzz")};
    const LayoutLoadResult result = LoadLayout(text, "fuzz.json", "/nonexistent-plotwave-fuzz");
    if (!result.root) {
        if (result.error.empty()) std::abort();
        World::Current().Loop().Step(1.0 / 30);
        if (World::Current().ObjectCount() != 0) std::abort();
        return 0;
    }
    if (!result.error.empty()) std::abort();
    std::vector<SceneObject*> templates;
    WalkSubtree(*result.root, [&](SceneObject& object) {
        if (object.GetComponent<LayoutTemplateSource>()) templates.push_back(&object);
    });
    for (SceneObject* source : templates) {
        if (!InstantiateTemplate(*source, result.root).root) std::abort();
    }
    World::Current().Loop().Step(1.0 / 30);
    return 0;
}
