/*
 * Checks UI behaviour through whole frames: activation hooks, layout loading, a dropdown, a
 * particle effect and layout templates. Each test first builds a Stage, which sets up a current
 * world, an input object and a canvas root named "UI", then adds its objects below that root.
 * Nearly all tests then let a UiTestDriver run frames or click objects by path, and the results
 * are read back from the components. Probe reports its hooks through gLog, which points at the
 * living Stage's log, so a Stage has to exist before hooks can be recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"
#include "platform/ui/UiParticleEffect.h"
#include "platform/ui/UiTestDriver.h"

namespace plotwave::platform::ui {
namespace {

// Points into the current Stage and is null whenever no Stage exists; it owns nothing. Only one
// Stage may live at a time, since a second would redirect the log and clear it on destruction.
std::vector<std::string>* gLog = nullptr;

// Logs its hooks with its object's name.
class Probe : public Component {
protected:
    void OnCreated() override { Log("created"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override {
        if (!updated_) Log("first update");
        updated_ = true;
    }
    void OnDisable() override { Log("disable"); }

private:
    void Log(const char* hook) {
        if (gLog) gLog->push_back(Owner().Name() + " " + hook);  // not while the stage is torn down
    }
    // Limits update logging to one entry, so the expected log doesn't depend on how many frames a
    // test runs.
    bool updated_ = false;
};

// Member order matters: the world must exist before the canvas initialiser calls World::Current().
// Members are destroyed in reverse, so the log dies before the world does.
struct Stage {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    std::vector<std::string> log;
    SceneObject* canvas = World::Current().CreateObject("UI");
    Stage() {
        gLog = &log;
        Input::Current().SetScreenSize(400, 400);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();
    }
    // Runs before any member is destroyed, so a Probe disabled during the world's teardown finds
    // null instead of a dead vector.
    ~Stage() { gLog = nullptr; }
};

TEST(UiLifecycleTest, StartOnceOnFirstActivationAndEnableOnEveryChange) {
    Stage stage;
    SceneObject* panel = World::Current().CreateObject("panel", stage.canvas);
    panel->SetActive(false);
    SceneObject* button = World::Current().CreateObject("button", panel);
    button->AddComponent<Probe>();
    UiTestDriver ui;
    ui.Frame();
    EXPECT_TRUE(stage.log.empty()) << "nothing wakes below an inactive parent";

    panel->SetActive(true);
    ui.Frame();
    // Off and on again with no frame between still yields one disable and one enable, so the hooks
    // follow each change rather than the state at the next frame. "created" and "start" don't
    // recur.
    panel->SetActive(false);
    panel->SetActive(true);
    button->SetActive(false);
    ui.Frame();
    button->SetActive(true);
    ui.Frame();
    EXPECT_EQ(stage.log, (std::vector<std::string>{"button created", "button enable", "button start",
                                                   "button first update", "button disable", "button enable",
                                                   "button disable", "button enable"}));
}

TEST(UiLifecycleTest, EveryComponentOfALayoutExistsBeforeAnyStarts) {
    Stage stage;
    // The scroll view's start wires its scrollbar, which comes later in the file.
    const char* layout = R"({"name": "List", "components": [{"type": "ScrollRect", "content": "Content",
                                                             "verticalScrollbar": "Bar"}],
        "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                 "sizeDelta": [0, 1000]}},
                     {"name": "Bar", "components": [{"type": "Scrollbar"}]}]})";
    const LayoutLoadResult loaded = LoadLayout(layout, "list.json", ".", stage.canvas);
    ASSERT_TRUE(loaded.root) << loaded.error;
    UiTestDriver ui;
    // Start hooks run in this frame; without it the scroll view would not yet be listening to its
    // scrollbar.
    ui.Frame();
    auto* bar = loaded.root->Find("Bar")->GetComponent<Scrollbar>();
    // Moving the bar rather than the scroll view proves the link: the position can only follow if
    // the "Bar" reference was resolved.
    bar->SetValue(0);
    EXPECT_FLOAT_EQ(loaded.root->GetComponent<ScrollRect>()->VerticalNormalizedPosition(), 0);
}

TEST(DropdownTest, OpensChoosesAndClosesThroughClicks) {
    Stage stage;
    SceneObject* object = World::Current().CreateObject("Language", stage.canvas);
    RectOf(*object).SetSizeDelta({100, 30});
    object->AddComponent<Image>();
    auto* dropdown = object->AddComponent<Dropdown>();
    dropdown->options = {"English", "日本語", "Deutsch"};
    dropdown->captionText = World::Current().CreateObject("Caption", object)->AddComponent<Text>();
    // Keeps the caption out of hit testing, so a click on the control lands on the dropdown's own
    // Image.
    dropdown->captionText->raycastTarget = false;
    // The names given here and in makeItem form the path used by the clicks below, such as
    // UI/Language/List/Item1.
    dropdown->makeList = [](Dropdown& d) { return World::Current().CreateObject("List", &d.Owner()); };
    dropdown->makeItem = [](SceneObject& list, int index, const std::string& option) {
        SceneObject* item = World::Current().CreateObject("Item" + std::to_string(index), &list);
        RectTransform& rect = RectOf(*item);
        rect.SetSizeDelta({100, 30});
        // Items are 30 high and step down by 30, so they don't overlap: Item0 sits at -30 and
        // Item1 at -60. A click on Item1 therefore can't hit a neighbour.
        rect.SetAnchoredPosition({0, -30.0f * static_cast<float>(index + 1)});
        item->AddComponent<Image>();
        item->AddComponent<Text>()->SetText(option);
        return item;
    };
    std::vector<int> chosen;
    dropdown->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });

    UiTestDriver ui;
    ui.Frame();
    EXPECT_EQ(dropdown->captionText->GetText(), "English");
    ASSERT_TRUE(ui.Click("UI/Language")) << ui.LastError();
    EXPECT_TRUE(dropdown->IsExpanded());
    ASSERT_TRUE(ui.Click("UI/Language/List/Item1")) << ui.LastError();
    EXPECT_FALSE(dropdown->IsExpanded());
    // Exactly one entry: opening the list notifies nobody, and choosing notifies once with the
    // item's index.
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(dropdown->captionText->GetText(), "日本語");
    EXPECT_EQ(ui.Find("UI/Language/List"), nullptr) << "the list is gone after the frame";
    // Only the caption's text remains; the three item texts went away with the list.
    EXPECT_EQ(FindTexts(*object).size(), 1u);

    dropdown->SetValue(7);
    // Three options make 2 the highest valid index, so 7 becomes 2.
    EXPECT_EQ(dropdown->Value(), 2) << "clamped to the options";
}

TEST(UiParticleEffectTest, PlaysStopsAndDestroysItselfAfterItsDuration) {
    Stage stage;
    SceneObject* object = World::Current().CreateObject("Sparkle", stage.canvas);
    auto* effect = object->AddComponent<UiParticleEffect>();
    effect->duration = 0.5f;
    // Each frame advances 0.1 s, so the effect's 0.5 s spans about five frames.
    UiTestDriver ui(0.1);
    ui.Frame();
    // Nothing has called Play yet, so the effect starts by itself.
    EXPECT_TRUE(effect->IsPlaying());
    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
    effect->Play();
    ui.Frames(3);
    EXPECT_NE(ui.Find("UI/Sparkle"), nullptr);
    // Three frames after Play is 0.3 s, inside the duration; four more make 0.7 s, well past it.
    // Staying clear of 0.5 s keeps float rounding from deciding the result.
    ui.Frames(4);
    EXPECT_EQ(ui.Find("UI/Sparkle"), nullptr);
}

TEST(LayoutTemplateTest, EachCopyHasTheTemplatesOwnLocalLayout) {
    Stage stage;
    const LayoutTemplate line(R"({"name": "Line", "rect": {"anchoredPosition": [5, 6], "sizeDelta": [50, 20]},
                                  "components": [{"type": "Text", "text": "x"}]})",
                              "line.json");
    const LayoutLoadResult first = line.Instantiate(stage.canvas);
    ASSERT_TRUE(first.root) << first.error;
    // Changes the first copy before the second is made, so a template sharing state with its
    // copies would hand out size 1 × 1 instead of 50 × 20.
    RectOf(*first.root).SetSizeDelta({1, 1});
    const LayoutLoadResult second = line.Instantiate(stage.canvas);
    ASSERT_TRUE(second.root);
    EXPECT_EQ(RectOf(*second.root).SizeDelta(), (Vector2{50, 20}));
    EXPECT_EQ(RectOf(*second.root).AnchoredPosition(), (Vector2{5, 6}));
    EXPECT_EQ(FindTexts(*stage.canvas).size(), 2u);
}

}  // namespace
}  // namespace plotwave::platform::ui
