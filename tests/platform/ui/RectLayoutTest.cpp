/*
 * Checks the numbers behind UI placement: anchors, pivots and offsets, canvas scale factors, and
 * layout groups with fitters. Tests mostly build a Screen, add rects under its canvas root, set
 * their properties and compare the resulting rectangle, often as a string made by Text.
 * Coordinates start at the lower left with y pointing up. Layout groups and the canvas scaler take
 * effect only after an explicit rebuild or canvas update, so those calls come before the checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {
namespace {

// Formats as "x,y widthxheight". %g keeps six significant digits, so tiny float errors vanish and
// whole numbers print without decimals, which lets expectations be short strings.
std::string Text(platform::Rect r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g,%g %gx%g", static_cast<double>(r.x), static_cast<double>(r.y),
                  static_cast<double>(r.width), static_cast<double>(r.height));
    return buffer;
}

// A 1000 × 500 screen with an overlay canvas.
struct Screen {
    // Declared first because the initialisers of root and canvas below need a current world.
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    SceneObject* root = World::Current().CreateObject("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    Screen() { Input::Current().SetScreenSize(1000, 500); }
    // A null parent means the canvas root. The reference points to a component owned by the world,
    // so it must not outlive this Screen.
    RectTransform& Add(const char* name, SceneObject* parent = nullptr) {
        return RectOf(*World::Current().CreateObject(name, parent ? parent : root));
    }
};

TEST(RectTransformTest, PlacementByAnchorsPivotAndOffsets) {
    struct Case {
        Vector2 anchorMin, anchorMax, position, size, pivot;
        std::string world;
    };
    // Size is the anchor span plus the size delta: stretched across 1000 with -20 gives 980. The
    // pivot then sits at the anchor point plus the position: for top-left, y is 500 - 10 = 490 and
    // the 50 high rect starts at 440. A negative size is cut to 0 before the pivot is applied,
    // hence x 500 and not 550.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, "450,225 100x50"},   // centred
        {{0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0.5f, 0.5f}, "10,5 980x490"},               // stretched, inset
        {{0, 1}, {0, 1}, {10, -10}, {100, 50}, {0, 1}, "10,440 100x50"},                   // top-left
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-100, 50}, {0.5f, 0.5f}, "500,225 0x50"},   // negative: empty
        {{0, 0}, {1, 0}, {0, 0}, {0, 40}, {0.5f, 0}, "0,0 1000x40"},                       // bottom bar
    };
    for (const Case& c : cases) {
        Screen screen;
        RectTransform& rect = screen.Add("a");
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.position);
        rect.SetSizeDelta(c.size);
        EXPECT_EQ(Text(rect.WorldRect()), c.world) << "expected " << c.world;
        EXPECT_FALSE(std::isnan(rect.GetRect().width));
    }
}

TEST(RectTransformTest, OffsetsMoveOneCornerAndScaleNestsIntoChildren) {
    Screen screen;
    RectTransform& panel = screen.Add("panel");
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    // Moves only the lower-left corner; the next call moves only the upper-right one. The rect
    // then runs from 100 to 900 across and from 50 to 450 up.
    panel.SetOffsetMin({100, 50});
    panel.SetOffsetMax({-100, -50});
    EXPECT_EQ(Text(panel.WorldRect()), "100,50 800x400");
    EXPECT_EQ(panel.OffsetMin(), (Vector2{100, 50}));

    // Scaling works about the pivot, here the centre at 500,250. The child still fills the panel's
    // 800 × 400 local area, which appears in the world as 400 × 200 starting at 300,150.
    panel.SetLocalScale({0.5f, 0.5f, 1});
    RectTransform& child = screen.Add("child", &panel.Owner());
    child.SetAnchors({0, 0}, {1, 1});
    child.SetSizeDelta({0, 0});
    EXPECT_EQ(Text(child.WorldRect()), "300,150 400x200");
    auto corners = child.GetWorldCorners();
    // Index 2 is the upper-right corner: 300 + 400 and 150 + 200.
    EXPECT_EQ(corners[2], (Vector2{700, 350}));

    child.ResetChanged();
    child.SetSizeDelta({0, 0});
    EXPECT_FALSE(child.ChangedSinceReset()) << "an unchanged value leaves the flag alone";
    child.SetAnchoredPosition({1, 0});
    EXPECT_TRUE(child.ChangedSinceReset());
}

TEST(CanvasScalerTest, FactorsByMode) {
    using Mode = CanvasScaler::ScaleMode;
    using Match = CanvasScaler::ScreenMatchMode;
    struct Case {
        Mode mode;
        Match match;
        float weight;
        Vector2 screen;
        float factor;
    };
    // Against the 800 × 600 reference, a 1600 × 600 screen has ratios 2 and 1: weight 0 takes the
    // width's, weight 1 the height's, Expand the smaller and Shrink the larger. At 3200 × 600 the
    // ratios are 4 and 1, whose base-2 logs 2 and 0 average to 1, giving 2; a plain average would
    // give 2.5. A zero screen has no usable ratio and falls back to 1.
    const Case cases[] = {
        {Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, {1920, 1080}, 2},  // scaleFactor 2 below
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {1600, 600}, 2},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {1600, 600}, 1},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {3200, 600}, 2},  // blend of logs
        {Mode::ScaleWithScreenSize, Match::Expand, 0, {1600, 600}, 1},
        {Mode::ScaleWithScreenSize, Match::Shrink, 0, {1600, 600}, 2},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {0, 0}, 1},  // no screen yet
        {Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, {800, 600}, 2},  // 192 dpi below
    };
    for (const Case& c : cases) {
        CanvasScaler scaler;
        scaler.uiScaleMode = c.mode;
        // Set for every row, yet some ScaleWithScreenSize rows expect 1, so that mode must ignore
        // it.
        scaler.scaleFactor = 2;
        scaler.referenceResolution = {800, 600};
        scaler.screenMatchMode = c.match;
        scaler.matchWidthOrHeight = c.weight;
        scaler.physicalDpi = 192;
        EXPECT_FLOAT_EQ(scaler.FactorFor(c.screen), c.factor) << static_cast<int>(c.mode) << " " << c.screen.x;
    }
}

TEST(CanvasScalerTest, TheRootRectIsTheScreenInCanvasUnits) {
    Screen screen;
    auto* scaler = screen.root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {500, 250};
    // Applies the new factor now, without running a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(screen.canvas->ScaleFactor(), 2);
    // Both ratios are 2, so the root measures 500 × 250 units. Its local rect is relative to the
    // centred pivot, while the world rect stays in screen pixels.
    EXPECT_EQ(Text(screen.canvas->Rect().GetRect()), "-250,-125 500x250");
    EXPECT_EQ(Text(screen.canvas->Rect().WorldRect()), "0,0 1000x500");
}

TEST(LayoutTest, GroupsPlaceChildrenAndFittersSizeToContent) {
    struct Case {
        bool vertical, control, expand;
        TextAnchor alignment;
        std::string a, b;
    };
    // A 300 × 100 (horizontal) or 100 × 300 (vertical) group, padding 10, spacing 5, two children that prefer 40 and
    // 60 along the main axis (20 across).
    const Case cases[] = {
        {false, true, false, TextAnchor::UpperLeft, "10,70 40x20", "55,70 60x20"},
        {false, true, true, TextAnchor::UpperLeft, "10,10 127.5x80", "142.5,10 147.5x80"},
        {false, false, false, TextAnchor::MiddleCenter, "97.5,40 40x20", "142.5,40 60x20"},
        {true, true, false, TextAnchor::UpperLeft, "10,250 20x40", "10,185 20x60"},
        {true, true, false, TextAnchor::LowerRight, "70,75 20x40", "70,10 20x60"},
    };
    for (const Case& c : cases) {
        Screen screen;
        RectTransform& group = screen.Add("group");
        // Pins the group's lower-left corner to the screen's, so world rects read as positions
        // inside the group.
        group.SetPivot({0, 0});
        group.SetAnchors({0, 0}, {0, 0});
        group.SetSizeDelta(c.vertical ? Vector2{100, 300} : Vector2{300, 100});
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        LayoutGroup* layout = c.vertical ? static_cast<LayoutGroup*>(group.Owner().AddComponent<VerticalLayoutGroup>())
                                         : group.Owner().AddComponent<HorizontalLayoutGroup>();
        layout->padding = {10, 10, 10, 10};
        layout->spacing = 5;
        layout->childControlWidth = layout->childControlHeight = c.control;
        layout->childForceExpandWidth = layout->childForceExpandHeight = c.expand;
        layout->childAlignment = c.alignment;
        RectTransform* children[2];
        const float main[2] = {40, 60};
        for (int i = 0; i < 2; ++i) {
            children[i] = &screen.Add(i == 0 ? "a" : "b", &group.Owner());
            auto* element = children[i]->Owner().AddComponent<LayoutElement>();
            (c.vertical ? element->preferredHeight : element->preferredWidth) = main[i];
            (c.vertical ? element->preferredWidth : element->preferredHeight) = 20;
            // Repeats the preferred size as the child's own size, because a group that doesn't
            // control its children places them at the size they already have.
            children[i]->SetSizeDelta(c.vertical ? Vector2{20, main[i]} : Vector2{main[i], 20});
        }
        LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        EXPECT_EQ(Text(children[0]->WorldRect()), c.a) << "vertical " << c.vertical << " control " << c.control;
        EXPECT_EQ(Text(children[1]->WorldRect()), c.b) << "vertical " << c.vertical << " control " << c.control;
    }
}

TEST(LayoutTest, AFitterTakesThePreferredSizeAndAZeroParentMakesNoNaN) {
    Screen screen;
    RectTransform& list = screen.Add("list");
    auto* group = list.Owner().AddComponent<VerticalLayoutGroup>();
    group->childControlHeight = group->childControlWidth = true;
    group->childForceExpandHeight = false;
    group->spacing = 2;
    auto* fitter = list.Owner().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) screen.Add("line", &list.Owner()).Owner().AddComponent<LayoutElement>()->preferredHeight = 10;
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    // Three lines of 10 plus two gaps of 2.
    EXPECT_FLOAT_EQ(list.GetRect().height, 34);

    // With the fitter still there, a rebuild would set the height from the content again and the
    // zero size below would not last.
    list.Owner().RemoveComponent(fitter);
    World::Current().Loop().Step(0.0f);
    list.SetSizeDelta({0, 0});
    // Padding of 5 on each side exceeds the parent's zero size, so the inner space would come out
    // negative; child widths must still not drop below 0.
    group->padding = {5, 5, 5, 5};
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    for (SceneObject* line : list.Owner().Children()) {
        const platform::Rect r = RectOf(*line).WorldRect();
        EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.width));
        EXPECT_GE(r.width, 0);
    }
}

}  // namespace
}  // namespace plotwave::platform::ui
