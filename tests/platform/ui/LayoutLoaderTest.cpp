#include "platform/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/PngFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutFields.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiParticleEffect.h"
#include "platform/ui/UiTestDriver.h"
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
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << text;
    }
    // A picture of w x h pixels in the pictures folder.
    void Picture(const char* name, int w, int h) {
        std::filesystem::create_directories((folder / name).parent_path());
        RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200)};
        ASSERT_TRUE(WritePng(folder / name, image));
    }
    LayoutPictures::Scoped pictures{std::make_shared<LayoutPictures>(folder)};

    struct RefusedCase {
        const char* json;
        const char* error;  // how the message starts
    };
    // Each layout (as "menu.json") is refused with its message and leaves nothing built.
    void ExpectRefused(std::span<const RefusedCase> cases) {
        for (const RefusedCase& c : cases) {
            const size_t before = World::Current().ObjectCount();
            const LayoutLoadResult result = LoadLayout(c.json, "menu.json", folder);
            EXPECT_EQ(result.root, nullptr) << c.json;
            EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.json << "\n  gave: " << result.error;
            World::Current().Loop().Step(0.0);
            EXPECT_EQ(World::Current().ObjectCount(), before) << "nothing stays built: " << c.json;
        }
    }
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
    const RefusedCase cases[] = {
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
    ExpectRefused(cases);
}

TEST_F(LoaderFixture, FieldTablesSetWhatLayoutsExpress) {
    Picture("pics/badge.png", 64, 32);
    const char* layout = R"({
        "name": "Menu",
        "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ConstantPhysicalSize"},
                       {"type": "VerticalLayoutGroup", "padding": [1, 2, 3, 4], "childAlignment": "MiddleCenter"}],
        "children": [
            {"name": "Badge", "rect": {"localScale": [2, 3]},
             "components": [{"type": "Image", "spritePivot": [0, 1], "sprite": "pics/badge.png", "pixelsPerUnit": 32,
                             "preserveAspect": true}]},
            {"name": "Photo", "components": [{"type": "RawImage", "texture": "pics/badge.png", "uvRect": [0, 0.5, 1, 0.5]}]},
            {"name": "Title", "components": [{"type": "Text", "key": "menu.title", "fontSize": 30, "fontStyle": "BoldItalic",
                                              "lineSpacing": 1.5, "horizontalOverflow": "Overflow", "bestFit": true,
                                              "minSize": 12, "maxSize": 30, "richText": false}]},
            {"name": "Language", "components": [{"type": "Dropdown", "options": ["English", "Deutsch"], "value": 1,
                                                 "captionText": "Language/Caption", "interactable": false}],
             "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
            {"name": "Volume", "components": [{"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true,
                                               "value": 7, "direction": "BottomToTop"}]},
            {"name": "Name", "components": [{"type": "InputField", "text": "Alice", "characterLimit": 8}]},
            {"name": "Sparkle", "components": [{"type": "UiParticleEffect", "duration": 2, "destroyOnFinish": false,
                                                "playOnStart": false, "particleCount": 5, "speed": 40, "particleSize": 3,
                                                "raycastTarget": false}]}
        ]})";
    const LayoutLoadResult result = LoadLayout(layout, "menu.json", folder);
    ASSERT_TRUE(result.root) << result.error;
    SceneObject& menu = *result.root;
    EXPECT_EQ(menu.GetComponent<CanvasScaler>()->uiScaleMode, CanvasScaler::ScaleMode::ConstantPhysicalSize);
    auto* group = menu.GetComponent<VerticalLayoutGroup>();
    EXPECT_EQ(group->padding.bottom, 4);
    EXPECT_EQ(group->childAlignment, TextAnchor::MiddleCenter);

    const Sprite& sprite = menu.Find("Badge")->GetComponent<Image>()->GetSprite();
    ASSERT_TRUE(sprite.texture);
    EXPECT_EQ(sprite.texture->Width(), 64);
    EXPECT_EQ(sprite.rect.height, 32);
    EXPECT_EQ(sprite.pivot.y, 1) << "the pivot given before the picture stays";
    EXPECT_EQ(sprite.pixelsPerUnit, 32);
    EXPECT_TRUE(menu.Find("Badge")->GetComponent<Image>()->PreserveAspect());
    EXPECT_EQ(RectOf(*menu.Find("Badge")).LocalScale().y, 3);
    auto* photo = menu.Find("Photo")->GetComponent<RawImage>();
    EXPECT_EQ(photo->GetTexture(), sprite.texture) << "a picture is read once";
    EXPECT_EQ(photo->uvRect.y, 0.5f);

    auto* title = menu.Find("Title")->GetComponent<Text>();
    EXPECT_EQ(title->localizationKey, "menu.title");
    EXPECT_EQ(title->fontStyle, FontStyle::BoldItalic);
    EXPECT_EQ(title->lineSpacing, 1.5f);
    EXPECT_EQ(title->horizontalOverflow, Text::Overflow::Overflow);
    EXPECT_TRUE(title->resizeTextForBestFit);
    EXPECT_EQ(title->resizeTextMinSize, 12);
    EXPECT_FALSE(title->richText);

    World::Current().Loop().Step(0.0);  // starts: the dropdown shows its value
    auto* language = menu.Find("Language")->GetComponent<Dropdown>();
    EXPECT_EQ(language->options, (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(language->Value(), 1);
    EXPECT_EQ(menu.Find("Language/Caption")->GetComponent<Text>()->GetText(), "Deutsch");
    EXPECT_FALSE(language->interactable);
    auto* volume = menu.Find("Volume")->GetComponent<Slider>();
    EXPECT_EQ(volume->MaxValue(), 10);
    EXPECT_EQ(volume->Value(), 7);
    EXPECT_EQ(volume->direction, Slider::Direction::BottomToTop);
    auto* name = menu.Find("Name")->GetComponent<InputField>();
    EXPECT_EQ(name->GetText(), "Alice");
    EXPECT_EQ(name->characterLimit, 8u);
    auto* sparkle = menu.Find("Sparkle")->GetComponent<UiParticleEffect>();
    EXPECT_EQ(sparkle->duration, 2);
    EXPECT_FALSE(sparkle->destroyOnFinish);
    EXPECT_FALSE(sparkle->IsPlaying());
    EXPECT_EQ(sparkle->particleCount, 5);
    EXPECT_EQ(sparkle->particleSize, 3);
}

TEST_F(LoaderFixture, RefusedFieldValuesNameFileAndPath) {
    Picture("pics/ok.png", 2, 2);
    Write("pics/bad.png", "not a picture");
    const RefusedCase cases[] = {
        {R"({"name": "A", "components": [{"type": "Text", "fontStyle": "Heavy"}]})",
         "menu.json: A: field 'fontStyle' expects one of Normal, Bold, Italic, BoldItalic, found 'Heavy'"},
        {R"({"name": "A", "components": [{"type": "Text", "fontStyle": 1}]})",
         "menu.json: A: field 'fontStyle' expects one of Normal, Bold, Italic, BoldItalic, found a number"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Image", "sprite": "pics/none.png"}]}]})",
         "menu.json: A/B: field 'sprite': picture 'pics/none.png' cannot be read"},
        {R"({"name": "A", "components": [{"type": "Image", "sprite": "pics/bad.png"}]})",
         "menu.json: A: field 'sprite': picture 'pics/bad.png' cannot be read"},
        {R"({"name": "A", "components": [{"type": "RawImage", "texture": "../ok.png"}]})",
         "menu.json: A: field 'texture': picture '../ok.png' must name a file in the pictures folder"},
        {R"({"name": "A", "components": [{"type": "RawImage", "texture": "/etc/passwd"}]})",
         "menu.json: A: field 'texture': picture '/etc/passwd' must name a file in the pictures folder"},
        {R"({"name": "A", "components": [{"type": "Image", "sprite": "pics/ok.png", "pixelsPerUnit": 0}]})",
         "menu.json: A: field 'pixelsPerUnit' of Image cannot take that value"},
        {R"({"name": "A", "components": [{"type": "Dropdown", "options": ["a", 2]}]})",
         "menu.json: A: field 'options' expects an array of texts, found an array"},
        {R"({"name": "A", "components": [{"type": "RawImage", "uvRect": [0, 0, 1]}]})",
         "menu.json: A: field 'uvRect' expects four numbers, found an array"},
        {R"({"name": "A", "components": [{"type": "RecyclingList", "itemTemplate": "Line"}],
             "children": [{"name": "Line"}]})",
         "menu.json: A: field 'itemTemplate' refers to 'Line', which lacks the component it needs"},
        {R"({"name": "A", "template": 1})", "menu.json: A: field 'template' expects a boolean"},
        // Inside a template, paths start at the template.
        {R"({"name": "A", "children": [{"name": "Row", "template": true,
             "components": [{"type": "Toggle", "graphic": "Row/Check"}],
             "children": [{"name": "Check", "components": [{"type": "Image"}]}]}]})",
         "menu.json: A/Row: field 'graphic' refers to 'Row/Check', which does not exist"},
    };
    ExpectRefused(cases);
}

TEST_F(LoaderFixture, TemplatesAreBuiltInactiveAndClonedWithTheirOwnLocalLayout) {
    Write("row.json", R"({"name": "Row", "template": true, "rect": {"anchoredPosition": [5, 6], "sizeDelta": [50, 20]},
        "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "Check"}],
        "children": [{"name": "Check", "components": [{"type": "Image"}]}]})");
    const LayoutLoadResult result =
        LoadLayout(R"({"name": "List", "children": [{"include": "row.json"}, {"name": "Rows"}]})", "list.json", folder);
    ASSERT_TRUE(result.root) << result.error;
    SceneObject* row = result.root->Find("Row");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->ActiveSelf()) << "a template is built inactive";
    RectOf(*row).SetAnchoredPosition({99, 99});  // what the template goes through does not reach its copies
    SceneObject* rows = result.root->Find("Rows");
    const LayoutLoadResult first = InstantiateTemplate(*row, rows);
    const LayoutLoadResult second = InstantiateTemplate(*row, rows);
    ASSERT_TRUE(first.root && second.root) << first.error << second.error;
    for (SceneObject* copy : {first.root, second.root}) {
        EXPECT_EQ(copy->Parent(), rows);
        EXPECT_TRUE(copy->ActiveInHierarchy()) << "a copy is active";
        EXPECT_EQ(RectOf(*copy).AnchoredPosition().x, 5);
        EXPECT_EQ(RectOf(*copy).SizeDelta().y, 20);
        EXPECT_EQ(copy->GetComponent<Toggle>()->graphic.Get(), copy->Find("Check")->GetComponent<Graphic>())
            << "a copy's references point into the copy";
        EXPECT_EQ(copy->GetComponent<LayoutTemplateSource>(), nullptr) << "a copy is no template";
    }
    EXPECT_EQ(InstantiateTemplate(*rows, nullptr).error, "Rows: is no layout template");
}

TEST_F(LoaderFixture, ListsAndDropdownsCloneTheirTemplates) {
    UiTestDriver ui;
    Input::Current().SetScreenSize(400, 400);
    World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();
    const char* layout = R"({"name": "UI", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [
          {"name": "View", "rect": {"sizeDelta": [200, 100]},
           "components": [{"type": "ScrollRect", "content": "View/Content"},
                          {"type": "RecyclingList", "itemHeight": 20, "itemTemplate": "View/Line"}],
           "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1]}},
                        {"name": "Line", "template": true, "rect": {"sizeDelta": [200, 20]},
                         "components": [{"type": "Text"}]}]},
          {"name": "Language", "rect": {"anchoredPosition": [0, 150], "sizeDelta": [100, 30]},
           "components": [{"type": "Image"}, {"type": "Dropdown", "options": ["English", "Deutsch"],
                          "listTemplate": "Language/List", "itemTemplate": "Language/List/Item"}],
           "children": [{"name": "List", "template": true, "rect": {"sizeDelta": [100, 60]},
                         "components": [{"type": "VerticalLayoutGroup"}],
                         "children": [{"name": "Item", "template": true, "rect": {"sizeDelta": [100, 30]},
                                       "components": [{"type": "Image"}, {"type": "Text"}]}]}]}
        ]})";
    const LayoutLoadResult result = LoadLayout(layout, "ui.json", folder);
    ASSERT_TRUE(result.root) << result.error;
    auto* list = result.root->Find("View")->GetComponent<RecyclingList>();
    list->bind = [](SceneObject& item, size_t index) { item.GetComponent<Text>()->SetText(std::to_string(index)); };
    list->SetCount(1000);
    ui.Frame();
    EXPECT_LE(list->PoolSize(), 7u) << "only what is in view is cloned";
    EXPECT_GT(list->PoolSize(), 0u);
    SceneObject* content = result.root->Find("View/Content");
    ASSERT_FALSE(content->Children().empty());
    EXPECT_EQ(content->Children().front()->GetComponent<Text>()->GetText(), "0");

    auto* dropdown = result.root->Find("Language")->GetComponent<Dropdown>();
    dropdown->Show();
    ASSERT_TRUE(dropdown->IsExpanded());
    SceneObject* language = result.root->Find("Language");
    ASSERT_EQ(language->Children().size(), 2u) << "the list opens beside its template";
    SceneObject* open = language->Children().back();
    std::vector<std::string> shown;
    for (SceneObject* item : open->Children())
        if (item->ActiveSelf()) shown.push_back(item->GetComponent<Text>()->GetText());
    EXPECT_EQ(shown, (std::vector<std::string>{"English", "Deutsch"}));
}

// A component of a higher folder, named in layouts once registered.
class Badge : public Component {
public:
    std::string caption;
    Ref<Text> _label;
    bool labelExistedAtStart = false;

protected:
    void Start() override { labelExistedAtStart = static_cast<bool>(_label); }
};

ComponentType BadgeType() {
    return {"Badge", Adder<Badge>(),
            {FieldOf<Badge>("caption", FieldKind::Text, [](Badge& b, const FieldValue& v) { b.caption = v.text; }),
             ReferenceTo<Badge, Text>("_label", [](Badge& b, Text& t) { b._label = &t; })}};
}

TEST_F(LoaderFixture, HigherFoldersRegisterTheirOwnTypes) {
    LayoutTypes::Scoped types(std::make_shared<LayoutTypes>());
    const char* layout = R"({"name": "Shop", "components": [{"type": "Badge", "caption": "New", "_label": "Label"}],
                             "children": [{"name": "Label", "components": [{"type": "Text"}]}]})";
    EXPECT_EQ(LoadLayout(layout, "shop.json", folder).error, "shop.json: Shop: unknown component type 'Badge'");
    ASSERT_TRUE(LayoutTypes::Current().Add(BadgeType()));
    const LayoutLoadResult result = LoadLayout(layout, "shop.json", folder);
    ASSERT_TRUE(result.root) << result.error;
    World::Current().Loop().Step(0.0);
    auto* badge = result.root->GetComponent<Badge>();
    EXPECT_EQ(badge->caption, "New");
    EXPECT_TRUE(badge->labelExistedAtStart) << "references are set before anything starts";

    EXPECT_EQ(LoadLayout(R"({"name": "Shop", "components": [{"type": "Badge", "size": 3}]})", "shop.json", folder).error,
              "shop.json: Shop: unknown field 'size' of Badge");
    EXPECT_EQ(LoadLayout(R"({"name": "Shop", "components": [{"type": "Badge", "caption": 3}]})", "shop.json", folder).error,
              "shop.json: Shop: field 'caption' expects text, found a number");
    EXPECT_EQ(LoadLayout(R"({"name": "Shop", "components": [{"type": "Badge", "_label": ""}]})", "shop.json", folder).error,
              "shop.json: Shop: field '_label' refers to '', which lacks the component it needs");

    const size_t count = LayoutTypes::Current().Types().size();
    EXPECT_FALSE(LayoutTypes::Current().Add(BadgeType())) << "a name is taken once";
    EXPECT_FALSE(LayoutTypes::Current().Add({"Image", Adder<Badge>(), {}})) << "the toolkit's names are taken";
    ComponentType twice = BadgeType();
    twice.name = "Badge2";
    twice.fields.push_back(twice.fields.front());
    EXPECT_FALSE(LayoutTypes::Current().Add(std::move(twice)));
    EXPECT_FALSE(LayoutTypes::Current().Add({"NoChoices", Adder<Badge>(),
                                             {FieldOf<Badge>("c", FieldKind::Choice, [](Badge&, const FieldValue&) {})}}));
    EXPECT_EQ(LayoutTypes::Current().Types().size(), count);
}

TEST_F(LoaderFixture, TheRegistrationOfAScopeEndsWithIt) {
    {
        LayoutTypes::Scoped types(std::make_shared<LayoutTypes>());
        ASSERT_TRUE(LayoutTypes::Current().Add(BadgeType()));
    }
    EXPECT_EQ(LayoutTypes::Current().Find("Badge"), nullptr);
    EXPECT_NE(LayoutTypes::Current().Find("Image"), nullptr);
}

TEST_F(LoaderFixture, SceneFilesBuildTheirRootsBeforeAnyStarts) {
    LayoutTypes::Scoped types(std::make_shared<LayoutTypes>());
    ASSERT_TRUE(LayoutTypes::Current().Add(BadgeType()));
    Write("EventSystem.json", R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
    Write("scenes/Boot.json", R"({"scene": "Scenes/Boot", "objects": [
        {"include": "EventSystem.json"},
        {"name": "Title", "components": [{"type": "Canvas"}, {"type": "Badge", "_label": "Label"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "key": "title"}]}]}]})");
    const SceneLoadResult scene = LoadSceneFile(folder / "scenes/Boot.json");
    ASSERT_EQ(scene.roots.size(), 2u) << scene.error;
    EXPECT_EQ(scene.scene, "Scenes/Boot");
    EXPECT_EQ(scene.roots[0]->Name(), "EventSystem");
    EXPECT_EQ(scene.roots[1]->Parent(), nullptr);
    EXPECT_TRUE(scene.roots[1]->ActiveInHierarchy());
    World::Current().Loop().Step(0.0);
    EXPECT_TRUE(scene.roots[1]->GetComponent<Badge>()->labelExistedAtStart);

    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"objects": []})", "bad.json: a scene needs a name ('scene')"},
        {R"({"scene": "S", "objects": {}})", "bad.json: field 'objects' expects an array"},
        {R"({"scene": "S", "objects": [], "camera": 1})", "bad.json: unknown field 'camera'"},
        {R"({"scene": "S", "objects": [{"name": "Fine"}, {"name": "B", "components": [{"type": "Nope"}]}]})",
         "bad.json: B: unknown component type 'Nope'"},
        {R"({"scene": "S", "objects": [{"include": "missing.json"}]})", "bad.json: (root): include 'missing.json' cannot be read"},
        {R"({"scene": )", "bad.json: syntax error"},
    };
    for (const Case& c : cases) {
        Write("scenes/bad.json", c.json);
        const size_t before = World::Current().ObjectCount();
        const SceneLoadResult refused = LoadSceneFile(folder / "scenes/bad.json");
        EXPECT_TRUE(refused.roots.empty()) << c.json;
        EXPECT_EQ(refused.error.rfind(c.error, 0), 0u) << c.json << "\n  gave: " << refused.error;
        World::Current().Loop().Step(0.0);
        EXPECT_EQ(World::Current().ObjectCount(), before) << "nothing stays built: " << c.json;
    }
}

TEST_F(LoaderFixture, TheBundledLayoutsLoad) {
    const std::filesystem::path layouts = std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(layouts)) {
        if (entry.path().extension() != ".json" || entry.path().parent_path() == layouts / "scenes") continue;
        const LayoutLoadResult result = LoadLayoutFile(entry.path());
        EXPECT_TRUE(result.root) << result.error;
    }
    const std::filesystem::path scenes = layouts / "scenes";
    if (!std::filesystem::is_directory(scenes)) return;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        if (entry.path().extension() != ".json") continue;
        const SceneLoadResult result = LoadSceneFile(entry.path());
        EXPECT_EQ(result.error, "") << entry.path();
    }
}

}  // namespace
}  // namespace plotwave::platform::ui
