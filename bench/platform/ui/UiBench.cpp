// A 300-object menu read from a layout, with a 1,000-line recycling list scrolled every frame: one frame (input,
// updates, layout, draw-list build) against the 1 ms target, and the heap allocations of frames where nothing
// changed (the target is none).
#include <benchmark/benchmark.h>

#include <string>

#include "../../story/AllocationCounter.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

using namespace plotwave::platform;
using namespace plotwave::platform::ui;

namespace {

// 24 rows of (panel, icon, label, button, caption, toggle, check, value slider, fill, handle, badge, hint) = 288,
// plus the canvas, the list view and its parts: about 300 objects.
std::string MenuLayout() {
    // Component references such as Rows/Row3/Toggle/Check are paths below the root, so renaming a
    // row or one of its children means changing the paths that lead to it.
    std::string rows;
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        rows += std::string(i ? "," : "") + R"({"name": "Row)" + n + R"(", "components": [{"type": "Image"},
            {"type": "HorizontalLayoutGroup", "spacing": 4, "childControlWidth": true, "childControlHeight": true},
            {"type": "LayoutElement", "preferredHeight": 20}],
          "children": [
            {"name": "Icon", "components": [{"type": "Image"}, {"type": "LayoutElement", "preferredWidth": 20}]},
            {"name": "Label", "components": [{"type": "Text", "text": "Option <b>)" + n + R"(</b>", "fontSize": 14}]},
            {"name": "Btn", "components": [{"type": "Image"}, {"type": "Button"}],
             "children": [{"name": "Caption", "components": [{"type": "Text", "key": "menu.ok", "text": "OK", "raycastTarget": false}]}]},
            {"name": "Toggle", "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "Rows/Row)" + n + R"(/Toggle/Check"}],
             "children": [{"name": "Check", "components": [{"type": "Image"}]}]},
            {"name": "Slider", "components": [{"type": "Image"}, {"type": "Slider", "fillRect": "Rows/Row)" + n + R"(/Slider/Fill",
                                                                     "handleRect": "Rows/Row)" + n + R"(/Slider/Handle"}],
             "children": [{"name": "Fill", "components": [{"type": "Image"}]}, {"name": "Handle", "components": [{"type": "Image"}]}]},
            {"name": "Badge", "components": [{"type": "Image"}]},
            {"name": "Hint", "components": [{"type": "Text", "text": "hint"}]}
          ]})";
    }
    // The anchors give the rows the upper half of the screen and the list the lower half. At 720 x
    // 1280, the reference size, each half is 640 units high: 24 rows of 20 with 23 gaps of 2 need
    // 526, and the list shows about 20 lines of 32.
    return R"({"name": "Menu", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "CanvasScaler", "scaleWithScreenSize": true, "referenceResolution": [720, 1280]}],
      "children": [
        {"name": "Rows", "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "VerticalLayoutGroup", "spacing": 2, "childControlWidth": true, "childControlHeight": true,
                         "childForceExpandHeight": false}],
         "children": [)" + rows + R"(]},
        {"name": "List", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
         "components": [{"type": "Image"}, {"type": "ScrollRect", "content": "List/Content"},
                        {"type": "RecyclingList", "itemHeight": 32}],
         "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}}]}
      ]})";
}

// World and input are declared first, so they exist before the constructor body reaches them
// through Current(). The raw pointers refer to objects that live in the world and must not outlive
// this struct.
struct Menu {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    SceneObject* root = nullptr;
    ScrollRect* scroll = nullptr;
    Canvas* canvas = nullptr;

    Menu() {
        // Set before the layout is loaded and equal to the scaler's reference resolution, so the
        // canvas is laid out at a scale of 1.
        Input::Current().SetScreenSize(720, 1280);
        const LayoutLoadResult loaded = LoadLayout(MenuLayout(), "bench-menu.json", ".");
        // Everything after this needs the root, so a refused layout stops the program instead of
        // timing an empty menu.
        if (!loaded.root) std::abort();
        root = loaded.root;
        canvas = root->GetComponent<Canvas>();
        SceneObject* list = root->Find("List");
        scroll = list->GetComponent<ScrollRect>();
        auto* lines = list->GetComponent<RecyclingList>();
        // Sets up what is the same for all lines; whatever depends on the index belongs in bind.
        lines->makeItem = [](SceneObject& parent) {
            SceneObject* item = World::Current().CreateObject("Line", &parent);
            item->AddComponent<Text>()->fontSize = 16;
            return item;
        };
        // An item is handed a new index when the list recycles it, so bind has to overwrite
        // everything that depends on the old one.
        lines->bind = [](SceneObject& item, size_t index) {
            item.GetComponent<Text>()->SetText("Line " + std::to_string(index));
        };
        // Comes after both callbacks are set, because the list needs them to make and fill its
        // lines.
        lines->SetCount(1000);
        // Runs the first frames here, so that the initial layout and line creation stay out of the
        // timed loops.
        for (int i = 0; i < 3; ++i) Frame();
    }
    void Frame() {
        // Input opens its frame before the world steps, so the components updated in the step see
        // this frame's input.
        Input::Current().BeginFrame();
        world->Loop().Step(1.0 / 30);
    }
};

void BM_MenuFrameScrolling(benchmark::State& state) {
    // Must precede the Menu, whose constructor already runs frames that measure text.
    Text::SetMetrics(std::make_shared<FontMetrics>());
    Menu menu;
    float position = 1;
    for (auto _ : state) {
        // The content is 32,000 units high in a view of 640, so one step moves about 0.0007 x
        // 31,360 = 22 units, less than a line. New lines therefore enter in some frames and not in
        // others.
        position -= 0.0007f;
        // The wrap comes after about 1,430 frames and jumps the whole length of the list, so that
        // one frame has to refill the visible lines at once.
        if (position < 0) position = 1;
        menu.scroll->SetVerticalNormalizedPosition(position);
        menu.Frame();
    }
    // A plain figure from the canvas, not divided by the number of iterations, so compare it with
    // the iteration count.
    state.counters["draw_rebuilds"] = static_cast<double>(menu.canvas->RebuildCount());
    state.counters["vertices"] = static_cast<double>(menu.canvas->GetDrawList().Vertices().size());
    state.counters["objects"] = static_cast<double>(menu.world->ObjectCount());
}
BENCHMARK(BM_MenuFrameScrolling)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameUnchanged(benchmark::State& state) {
    Text::SetMetrics(std::make_shared<FontMetrics>());
    Menu menu;
    // Adds five frames to the constructor's three, to let the menu settle before allocations are
    // counted.
    for (int i = 0; i < 5; ++i) menu.Frame();
    uint64_t allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // The counter is read right around the frame, so allocations made by the benchmark loop
        // itself are left out.
        const uint64_t before = plotwave::bench::AllocationCount();
        menu.Frame();
        allocations += plotwave::bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_MenuFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
