#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

// A 400 × 400 screen fed by a script, an event system, and canvases made on demand.
struct Stage {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    EventSystem* events = World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();

    Stage() {
        Input::Current().SetScreenSize(400, 400);
        Input::Current().SetSource(script);
    }
    SceneObject* AddCanvas(const char* name, int order) {
        SceneObject* root = World::Current().CreateObject(name);
        root->AddComponent<Canvas>()->SetSortingOrder(order);
        root->AddComponent<GraphicRaycaster>();
        return root;
    }
    // A graphic covering a box given in screen pixels (x, y of the bottom-left corner).
    template <class T = Image>
    T* Box(SceneObject* parent, const char* name, float x, float y, float w, float h) {
        SceneObject* object = World::Current().CreateObject(name, parent);
        RectTransform& rect = RectOf(*object);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition({x, y});
        rect.SetSizeDelta({w, h});
        if constexpr (std::is_same_v<T, Image>) {
            return object->AddComponent<Image>();
        } else {
            object->AddComponent<Image>();
            return object->AddComponent<T>();
        }
    }
    // One frame; positions in top-left screen pixels as the window reports them.
    void Frame(ScriptedInput::Frame frameEvents = {}) {
        script->Add(std::move(frameEvents));
        Input::Current().BeginFrame();
        World::Current().Loop().Step(1.0 / 30);
    }
    void Click(float x, float y) {
        Frame({InputEvent::Move(x, 399 - y), InputEvent::Press(x, 399 - y)});
        Frame({InputEvent::Release(x, 399 - y)});
    }
    std::string Top(float x, float y) {
        Graphic* hit = events->TopHit({x, y});
        return hit ? hit->Owner().Name() : "none";
    }
};

TEST(RaycastTest, TopmostTargetsAcrossCanvasesBySortOrder) {
    Stage stage;
    SceneObject* story = stage.AddCanvas("story", 0);
    SceneObject* dialogs = stage.AddCanvas("dialogs", 10);
    stage.Box(story, "button", 0, 0, 100, 100);
    stage.Box(story, "caption", 0, 0, 100, 100)->raycastTarget = false;  // drawn over the button, lets taps through
    stage.Box(story, "overlap", 50, 50, 100, 100);                        // a later sibling lies on top
    stage.Box(dialogs, "backdrop", 200, 0, 200, 400);                     // a modal dialog's backdrop
    stage.Box(story, "under-dialog", 250, 250, 50, 50);
    stage.Box(story, "hidden", 0, 300, 50, 50);
    stage.Box(story, "inactive", 0, 300, 50, 50)->Owner().SetActive(false);
    stage.Box(story, "gone", 100, 300, 50, 50)->Owner().Destroy();  // pending until the end of the frame

    struct Case {
        Vector2 point;
        const char* top;
    };
    const Case cases[] = {
        {{10, 10}, "button"},  {{60, 60}, "overlap"},  {{260, 260}, "backdrop"}, {{399, 399}, "backdrop"},
        {{10, 310}, "hidden"}, {{110, 310}, "none"},   {{180, 10}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(stage.Top(c.point.x, c.point.y), c.top) << c.point.x << "," << c.point.y;

    dialogs->GetComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(stage.Top(260, 260), "under-dialog") << "a lower sort order is hit after";
}

TEST(RaycastTest, PointerOverUiCountsThePointerAndTouchesBegunThisFrame) {
    Stage stage;
    SceneObject* canvas = stage.AddCanvas("ui", 0);
    stage.Box(canvas, "button", 0, 0, 100, 100);
    stage.Box(canvas, "label", 200, 200, 100, 100)->raycastTarget = false;

    stage.Frame({InputEvent::Move(10, 389)});
    EXPECT_TRUE(EventSystem::PointerOverUi());
    stage.Frame({InputEvent::Move(250, 149)});
    EXPECT_FALSE(EventSystem::PointerOverUi()) << "a non-target text lets the tap reach the story";
    stage.Frame({InputEvent::Finger(InputEvent::Kind::TouchBegan, 1, 10, 389)});
    EXPECT_TRUE(EventSystem::PointerOverUi());
    stage.Frame();
    EXPECT_FALSE(EventSystem::PointerOverUi()) << "only touches that began in this frame count";

    stage.events->Owner().Destroy();
    stage.Frame({InputEvent::Move(10, 389)});
    EXPECT_FALSE(EventSystem::PointerOverUi()) << "no event system, nothing is over the UI";
}

TEST(ButtonTest, AHandlerMayDestroyItsOwnButtonAndLaterClicksAreIgnored) {
    Stage stage;
    SceneObject* canvas = stage.AddCanvas("ui", 0);
    auto* button = stage.Box<Button>(canvas, "ok", 0, 0, 100, 100);
    int clicks = 0;
    double clickTime = -1;
    button->onClick.AddListener([&] {
        ++clicks;
        clickTime = button->LastClickTime();
        button->Owner().Destroy();
        button->onClick.RemoveAllListeners();  // the list is walked on a copy
    });
    button->onClick.AddListener([&] { ++clicks; });
    stage.Click(10, 10);
    EXPECT_EQ(clicks, 2);
    EXPECT_GT(clickTime, 0);
    stage.Click(10, 10);
    EXPECT_EQ(clicks, 2);

    // A press that lands on a button pending destruction is ignored too.
    auto* other = stage.Box<Button>(canvas, "other", 0, 0, 100, 100);
    other->onClick.AddListener([&] { ++clicks; });
    stage.Frame({InputEvent::Press(10, 389)});
    other->Owner().Destroy();
    stage.Frame({InputEvent::Release(10, 389)});
    EXPECT_EQ(clicks, 2);
}

TEST(ToggleTest, AGroupSwitchesTheOldToggleOffBeforeTheNewOneOn) {
    Stage stage;
    SceneObject* canvas = stage.AddCanvas("ui", 0);
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<std::string> log;
    Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        toggles[i] = stage.Box<Toggle>(canvas, "t", static_cast<float>(i) * 100, 0, 100, 100);
        toggles[i]->SetIsOnWithoutNotify(i == 0);
        toggles[i]->SetGroup(group);
        toggles[i]->onValueChanged.AddListener(
            [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? " on" : " off")); });
    }
    stage.Click(150, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"0 off", "1 on"}));
    log.clear();
    stage.Click(150, 50);
    EXPECT_TRUE(toggles[1]->IsOn()) << "the group keeps one on";
    EXPECT_TRUE(log.empty());
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(log, (std::vector<std::string>{"1 off", "2 on"}));
    log.clear();
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(group->FirstActiveToggle(), toggles[0]);
    EXPECT_FALSE(toggles[2]->IsOn());
}

TEST(SliderTest, RangeWholeNumbersAndRebindingListeners) {
    Stage stage;
    SceneObject* canvas = stage.AddCanvas("ui", 0);
    auto* slider = stage.Box<Slider>(canvas, "volume", 0, 0, 200, 20);
    std::vector<float> seen;
    const uint32_t first = slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetValue(0.5f);
    slider->SetValueWithoutNotify(0.25f);
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    slider->SetValue(7.6f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0, 8})) << "whole numbers round the value and say so";

    // Rebinding: the old listener goes, the new one sees the value set right after.
    slider->onValueChanged.RemoveListener(first);
    float rebound = -1;
    slider->onValueChanged.AddListener([&](float v) { rebound = v; });
    slider->SetValueWithoutNotify(2);
    stage.Click(150, 10);  // three quarters along
    EXPECT_FLOAT_EQ(rebound, 8);
    EXPECT_EQ(seen.size(), 3u);
    slider->SetRange(0, 5);
    EXPECT_FLOAT_EQ(slider->Value(), 5);
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->Value(), 5);
}

}  // namespace
}  // namespace plotwave::platform::ui
