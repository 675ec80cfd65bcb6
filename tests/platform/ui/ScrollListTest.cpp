/*
 * Drives a recycling list inside a scroll view by calls, scrollbar, wheel and drag, and checks
 * which lines its few items show. ListStage builds the scene and hands the list two callbacks: one
 * creates an item, the other writes a line number into it, and each counts its calls. The tests
 * move the content by one of those routes, then read the active items back through Shown() and
 * compare the content's anchored position with the offset worked out by hand.
 */
#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"

namespace plotwave::platform::ui {
namespace {

// A 400 × 400 screen with a 200-unit-high scroll view of a 1,000-line list of 40-unit lines.
struct ListStage {
    // The world and the input must be declared before canvas, since members are built in this
    // order and canvas's initializer already creates an object in the current world.
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    SceneObject* canvas = World::Current().CreateObject("UI");
    ScrollRect* scroll = nullptr;
    RecyclingList* list = nullptr;
    Scrollbar* bar = nullptr;
    int made = 0;
    int binds = 0;

    ListStage() {
        Input::Current().SetScreenSize(400, 400);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();
        SceneObject* view = World::Current().CreateObject("View", canvas);
        RectOf(*view).SetSizeDelta({300, 200});
        view->AddComponent<Image>();
        SceneObject* content = World::Current().CreateObject("Content", view);
        RectTransform& c = RectOf(*content);
        // Stretched along the view's top edge with the pivot at its own top, so an anchored y of 0
        // is the start of the list and a growing y moves the content up, showing later lines.
        c.SetAnchors({0, 1}, {1, 1});
        c.SetPivot({0.5f, 1});
        c.SetSizeDelta({0, 0});
        SceneObject* barObject = World::Current().CreateObject("Bar", canvas);
        bar = barObject->AddComponent<Scrollbar>();
        bar->handleRect = &RectOf(*World::Current().CreateObject("Handle", barObject));

        scroll = view->AddComponent<ScrollRect>();
        scroll->content = &c;
        scroll->verticalScrollbar = bar;
        list = view->AddComponent<RecyclingList>();
        list->itemHeight = 40;
        // Both callbacks capture this, so a ListStage has to stay where it was built.
        list->makeItem = [this](SceneObject& parent) {
            ++made;
            SceneObject* item = World::Current().CreateObject("Line", &parent);
            item->AddComponent<Text>();
            return item;
        };
        list->bind = [this](SceneObject& item, size_t index) {
            ++binds;
            item.GetComponent<Text>()->SetText("line " + std::to_string(index));
        };
        // Set after the height and both callbacks are in place. 1,000 lines of 40 units make the
        // content 40,000 units high.
        list->SetCount(1000);
    }
    // Walks the items in child order, not in line order, so a recycled item keeps its place in the
    // result. substr(5) drops "line ", and would throw for an active item that was never bound.
    std::string Shown() const {
        std::string out;
        for (SceneObject* line : scroll->content->Owner().Children())
            if (line->ActiveSelf()) out += (out.empty() ? "" : ",") + line->GetComponent<Text>()->GetText().substr(5);
        return out;
    }
};

TEST(RecyclingListTest, AThousandLinesKeepOnlyTheVisibleItems) {
    ListStage stage;
    UiTestDriver ui;
    ui.Frame();
    EXPECT_EQ(stage.made, 6) << "200 / 40 lines in view, and one more while scrolling";
    EXPECT_EQ(stage.Shown(), "0,1,2,3,4,5");
    EXPECT_FLOAT_EQ(stage.scroll->content->GetRect().height, 40000);

    // Clears the count left by the first fill, so that the check below sees the binds of this
    // scroll alone.
    stage.binds = 0;
    stage.scroll->ScrollBy({0, 100});  // two and a half lines down
    EXPECT_EQ(stage.Shown(), "6,7,2,3,4,5") << "the two lines that left the view show the two that came in";
    EXPECT_EQ(stage.binds, 2) << "only the lines that came into view are bound";

    stage.scroll->SetVerticalNormalizedPosition(0);  // the bottom
    ui.Frame();
    EXPECT_EQ(stage.made, 6);
    EXPECT_NE(stage.Shown().find("999"), std::string::npos) << stage.Shown();
    EXPECT_FLOAT_EQ(stage.bar->Value(), 0);
    EXPECT_FLOAT_EQ(stage.bar->Size(), 200.0f / 40000);

    // The wheel, away from the player, scrolls back up; the scrollbar moves the list too.
    ui.Frame({InputEvent::Move(200, 200), InputEvent::WheelSteps(0, 1)});
    // The bottom is at 40000 - 200 = 39800, and one wheel step takes 20 units off it.
    EXPECT_FLOAT_EQ(stage.scroll->content->AnchoredPosition().y, 40000 - 200 - 20);
    stage.bar->SetValue(1);
    EXPECT_EQ(stage.Shown().substr(0, 1), "0");
    EXPECT_FLOAT_EQ(stage.scroll->VerticalNormalizedPosition(), 1);

    // Fewer lines than the view holds: no scrolling, and the extra items hide.
    stage.list->SetCount(2);
    ui.Frame();
    EXPECT_EQ(stage.Shown(), "0,1");
    // Two lines are 80 units high in a 200-unit view, so there is no room to move and the offset
    // stays 0.
    stage.scroll->ScrollBy({0, 50});
    EXPECT_FLOAT_EQ(stage.scroll->content->AnchoredPosition().y, 0);
}

TEST(ScrollRectTest, ADragMovesTheContentClampedToItsEnds) {
    ListStage stage;
    UiTestDriver ui;
    ui.Frame();
    // Press inside the view at (200, 200) and drag upwards by 80 pixels: the content follows, 80 units down.
    ui.Frame({InputEvent::Move(200, 199), InputEvent::Press(200, 199)});
    ui.Frame({InputEvent::Move(200, 159)});
    ui.Frame({InputEvent::Move(200, 119)});
    ui.Frame({InputEvent::Release(200, 119)});
    EXPECT_FLOAT_EQ(stage.scroll->content->AnchoredPosition().y, 80);
    ui.Frame({InputEvent::Move(200, 100), InputEvent::Press(200, 100)});
    // 290 pixels down against an offset of 80 would give -210, which the clamp turns into 0.
    ui.Frame({InputEvent::Move(200, 390)});
    ui.Frame({InputEvent::Release(200, 390)});
    EXPECT_FLOAT_EQ(stage.scroll->content->AnchoredPosition().y, 0) << "clamped at the top";
}

}  // namespace
}  // namespace plotwave::platform::ui
