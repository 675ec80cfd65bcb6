#include "platform/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

struct LoaderFixture : ::testing::Test {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    LogCapture log;
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("plotwave-ui-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Write(const char* name, const std::string& text) { std::ofstream(folder / name) << text; }
};

TEST_F(LoaderFixture, BuildsObjectsComponentsReferencesAndIncludes) {
    Write("row.json", R"({"name": "Row", "components": [{"type": "Image", "color": [1, 0, 0, 0.5]}]})");
    const char* menu = R"({
        "name": "Menu", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Canvas", "sortingOrder": 3}, {"type": "GraphicRaycaster"}, {"type": "ToggleGroup"}],
        "children": [
            {"name": "Sound", "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "group": "",
                                              "graphic": "Sound/Check"}],
             "children": [{"name": "Check", "components": [{"type": "Image", "raycastTarget": false}]}]},
            {"include": "row.json"},
            {"name": "Hidden", "active": false},
            {"name": "Title", "components": [{"type": "Text", "key": "menu.title", "fontSize": 32, "bestFit": true}]}
        ]})";
    const LayoutLoadResult result = LoadLayout(menu, "menu.json", folder);
    ASSERT_TRUE(result.root) << result.error;
    EXPECT_EQ(result.root->GetComponent<Canvas>()->SortingOrder(), 3);
    auto* toggle = result.root->Find("Sound")->GetComponent<Toggle>();
    EXPECT_EQ(toggle->Group(), result.root->GetComponent<ToggleGroup>());
    EXPECT_EQ(toggle->graphic.Get(), result.root->Find("Sound/Check")->GetComponent<Graphic>());
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FLOAT_EQ(result.root->Find("Row")->GetComponent<Image>()->GetColor().a, 0.5f);
    EXPECT_FALSE(result.root->Find("Hidden")->ActiveSelf());
    EXPECT_EQ(result.root->Find("Title")->GetComponent<Text>()->localizationKey, "menu.title");
    EXPECT_TRUE(result.root->ActiveInHierarchy());
    World::Current().Loop().Step(0.0);
    EXPECT_EQ(World::Current().FindObject("(loading)"), nullptr) << "the loading holder is gone";
}

TEST_F(LoaderFixture, RefusedLayoutsNameFileAndPathAndBuildNothing) {
    Write("self.json", R"({"include": "self.json"})");
    Write("broken.json", R"({"name": )");
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "A", "colour": 1})", "menu.json: A: unknown field 'colour'"},
        {R"({"name": "A", "components": [{"type": "Image", "colour": [1,1,1,1]}]})",
         "menu.json: A: unknown field 'colour' of Image"},
        {R"({"name": "A", "components": [{"type": "Sprocket"}]})", "menu.json: A: unknown component type 'Sprocket'"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Canvas", "sortingOrder": "top"}]}]})",
         "menu.json: A/B: field 'sortingOrder' expects a number, found text"},
        {R"({"name": "A", "rect": {"pivot": [0.5]}})", "menu.json: A: field 'pivot' expects two numbers, found an array"},
        {R"({"name": "A", "components": [{"type": "Toggle", "group": "Nowhere"}]})",
         "menu.json: A: field 'group' refers to 'Nowhere', which does not exist"},
        {R"({"name": "A", "children": [{"include": "self.json"}]})", "self.json: A: include 'self.json' includes itself"},
        {R"({"name": "A", "children": [{"include": "broken.json"}]})", "menu.json: A: include 'broken.json': syntax error"},
        {R"({"name": "A", "children": [{"include": "../etc/passwd"}]})",
         "menu.json: A: include '../etc/passwd' must name a file in the layout folder"},
        {R"({"name": "A", "components": [{"type": "Toggle", "group": ""}]})",
         "menu.json: A: field 'group' refers to '', which lacks the component it needs"},
        {R"({"name": "A/B"})", "menu.json: (root): an object needs a name without '/'"},
        {R"([1])", "menu.json: (root): an object is expected"},
    };
    for (const Case& c : cases) {
        const size_t before = World::Current().ObjectCount();
        const LayoutLoadResult result = LoadLayout(c.json, "menu.json", folder);
        EXPECT_EQ(result.root, nullptr) << c.json;
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.json << "\n  gave: " << result.error;
        World::Current().Loop().Step(0.0);
        EXPECT_EQ(World::Current().ObjectCount(), before) << "nothing stays built: " << c.json;
    }
}

TEST_F(LoaderFixture, TheBundledLayoutsLoad) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui")) {
        if (entry.path().extension() != ".json") continue;
        const LayoutLoadResult result = LoadLayoutFile(entry.path());
        EXPECT_TRUE(result.root) << result.error;
    }
}

}  // namespace
}  // namespace plotwave::platform::ui
