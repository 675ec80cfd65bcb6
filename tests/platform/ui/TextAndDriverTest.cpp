/*
 * Checks text from its markup to its drawn vertices, and the test driver that taps and types on
 * real widgets. Fixed monospace metrics make each width and line height computable by hand, and
 * Stage puts them together with a world, an input and a raycasting canvas. The layout tests
 * compare the measured lines with the vertices the canvas produces after Refresh(). The driver
 * tests send input through the event system, so a covered or missing target is reported just as a
 * working one is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

// Texts measured by the monospace metrics (half an em per character, a whole em for wide ones, lines 1.2 em).
struct MonospaceText {
    // SetMetrics hands back the metrics it replaces. They are kept here and put back by the
    // destructor, so the change does not leak into later tests.
    std::shared_ptr<const TextMetrics> previous = Text::SetMetrics(std::make_shared<MonospaceMetrics>());
    ~MonospaceText() { Text::SetMetrics(previous); }
};

// Writes each run as [text|size/style/alpha], starting from size 10, normal style and opaque
// white. Of the colour only the alpha is written. In the style number bold is 1, italic 2 and both
// together 3.
std::string Runs(std::string_view rich) {
    std::string out;
    for (const TextRun& run : ParseRichText(rich, 10, FontStyle::Normal, {1, 1, 1, 1})) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g/%d/%.2g", static_cast<double>(run.size), static_cast<int>(run.style),
                      static_cast<double>(run.color.a));
        out += "[" + EncodeUtf8(run.text) + "|" + buffer + "]";
    }
    return out;
}

TEST(RichTextTest, TagsCountOnlyWhenClosedInOrder) {
    struct Case {
        const char* rich;
        const char* runs;
    };
    // In the crossed case </b> arrives while <i> is the innermost open tag, so it stays text. </i>
    // then closes <i>, which makes "x</b>" italic, and the <b> that never found its partner is
    // text as well.
    const Case cases[] = {
        {"a<b>b</b>c", "[a|10/0/1][b|10/1/1][c|10/0/1]"},
        {"<b><i>x</i></b>", "[x|10/3/1]"},
        {"<size=20>big</size>", "[big|20/0/1]"},
        {"<color=#FF000000>hidden</color>!", "[hidden|10/0/0][!|10/0/1]"},  // alpha 0 keeps its run
        {"<color=#zzz>same</color>", "[same|10/0/1]"},                       // a bad colour keeps the current one
        {"<b>open", "[<b>open|10/0/1]"},                                     // unbalanced: text
        {"close</b>", "[close</b>|10/0/1]"},
        {"<u>x</u>", "[<u>x</u>|10/0/1]"},                                   // unknown: text
        {"<b><i>x</b></i>", "[<b>|10/0/1][x</b>|10/2/1]"},  // crossed: only the pair closed in order counts
        {"1 < 2", "[1 < 2|10/0/1]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Runs(c.rich), c.runs) << c.rich;
}

// The world comes first because canvas's initializer creates its object in the current world.
struct Stage {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    MonospaceText metrics;
    SceneObject* canvas = World::Current().CreateObject("UI");
    Stage() {
        Input::Current().SetScreenSize(400, 400);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();
    }
    // Puts an object of the given size under the canvas, or under parent if one is passed, and
    // returns the new component. Later calls add later siblings, which lie on top of earlier ones.
    template <class T>
    T* Add(const char* name, Vector2 size, SceneObject* parent = nullptr) {
        SceneObject* object = World::Current().CreateObject(name, parent ? parent : canvas);
        RectOf(*object).SetSizeDelta(size);
        return object->AddComponent<T>();
    }
};

TEST(TextTest, WrappingPreferredSizesAndBestFitWithMonospaceMetrics) {
    Stage stage;
    Text* text = stage.Add<Text>("t", {100, 24});
    text->fontSize = 10;  // 5 units a character
    struct Case {
        const char* text;
        size_t lines;
        float preferredWidth;
    };
    // The preferred width ignores wrapping: 23 characters give 115 even though the box is 100
    // wide, and the eleven wide characters give 11 × 10 = 110. With a line break the widest line
    // counts, and tags add nothing.
    const Case cases[] = {
        {"hello world", 1, 55},
        {"hello world hello world", 2, 115},        // wraps at the space
        {"hello\u00A0world\u00A0hello\u00A0world", 2, 115},  // no break at a no-break space: cut at the width
        {"\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E\u65E5\u672C", 2, 110},  // CJK breaks anywhere
        {"a\nb", 2, 5},
        {"<b>bold</b>", 1, 20},
    };
    for (const Case& c : cases) {
        text->SetText(c.text);
        EXPECT_EQ(text->LineWidths(10, 100), c.lines) << c.text;
        EXPECT_FLOAT_EQ(text->PreferredWidth(), c.preferredWidth) << c.text;
    }
    EXPECT_FLOAT_EQ(Text::GlyphAdvance(U'\u3042', 20), 20);
    // Bold does not widen a glyph under these metrics: half of 20, as in normal style.
    EXPECT_FLOAT_EQ(Text::GlyphAdvance(U'a', 20, FontStyle::Bold), 10);

    // Best fit: 20 characters in 100 × 24: size 10 needs two lines of 12 = 24 units.
    text->SetText("aaaaaaaaaa aaaaaaaaa");
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 4;
    text->resizeTextMaxSize = 40;
    // Nothing above 10 fits: at size 11 the text is 20 × 5.5 = 110 wide, so it takes two lines of
    // 13.2, and 26.4 is more than 24.
    EXPECT_FLOAT_EQ(text->EffectiveSize(), 10);
    text->SetText("a");
    EXPECT_FLOAT_EQ(text->EffectiveSize(), 20) << "one line limited by the height: 1.2 × 20 = 24";
    // The size follows the rectangle as well as the text, with no frame in between.
    RectOf(text->Owner()).SetSizeDelta({0, 0});
    EXPECT_FLOAT_EQ(text->EffectiveSize(), 4) << "nothing fits: the minimum";
}

TEST(TextTest, AlphaZeroRunsKeepTheLayout) {
    Stage stage;
    Text* text = stage.Add<Text>("t", {400, 24});
    text->fontSize = 10;
    text->SetText("<color=#00000000>hidden</color>shown");
    // Refresh() fills the draw list that the next lines read.
    Canvas::All()[0]->Refresh();
    const auto& vertices = Canvas::All()[0]->GetDrawList().Vertices();
    // Four vertices for each of the 6 + 5 characters: the hidden ones are drawn too, with alpha 0,
    // and the tags are not.
    ASSERT_EQ(vertices.size(), 11u * 4);
    EXPECT_FLOAT_EQ(vertices[6 * 4].position.x - vertices[0].position.x, 30) << "'s' sits after six hidden characters";
    EXPECT_FLOAT_EQ(vertices[0].color.a, 0);
}

TEST(TextTest, DrawnLinesBreakWhereTheMeasuredOnesDo) {
    Stage stage;
    Text* text = stage.Add<Text>("t", {40, 48});  // eight 5-unit characters a line at size 10
    text->fontSize = 10;
    text->SetText("aaa bbbbb cc");
    std::vector<float> widths;
    // LineWidths returns the number of lines and, if given a vector, fills in their widths. "aaa
    // bbbbb" would need 9 × 5 = 45 units, so the break falls before "bbbbb", and "bbbbb cc" fills
    // the 40 exactly.
    ASSERT_EQ(text->LineWidths(10, 40, &widths), 2u);
    EXPECT_FLOAT_EQ(widths[0], 20) << "\"aaa \": the word that moves down is not counted on the line it leaves";
    EXPECT_FLOAT_EQ(widths[1], 40);
    Canvas::All()[0]->Refresh();
    const auto& vertices = Canvas::All()[0]->GetDrawList().Vertices();
    // Spaces get no vertices, so 3 + 5 + 2 letters are drawn. The first b is therefore quad 3 and
    // the first c quad 8.
    ASSERT_EQ(vertices.size(), 10u * 4);
    const float left = vertices[0].position.x, firstTop = vertices[0].position.y;
    EXPECT_FLOAT_EQ(vertices[3 * 4].position.x, left) << "the whole word \"bbbbb\" starts the second line";
    // Vertex y grows upwards, so the second line lies one line height, 1.2 × 10, below the first.
    EXPECT_FLOAT_EQ(firstTop - vertices[3 * 4].position.y, 12);
    // Six characters of 5 units, the five b's and the undrawn space, come before "cc".
    EXPECT_FLOAT_EQ(vertices[8 * 4].position.x - left, 30) << "\"cc\" follows on the same line";
}

TEST(UiTestDriverTest, AWorldSpaceCanvasIsDrawnAndTappedThroughItsCamera) {
    Stage stage;
    RecordingDevice device;
    SceneObject* eye = World::Current().CreateObject("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->view.targetTexture = RenderTexture::Create(100, 50);
    camera->view.orthographicSize = 5;  // 20 x 10 world units over 100 x 50 pixels
    eye->GetTransform().SetPosition({3, 0, -10});
    auto* canvas = stage.canvas->GetComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::WorldSpace);
    canvas->worldCamera = camera;
    RectOf(*stage.canvas).SetSizeDelta({4, 2});  // centred on the world origin
    auto* button = stage.Add<Button>("Ok", {2, 1});
    button->Owner().AddComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    canvas->Refresh();
    canvas->Draw(device);
    ASSERT_EQ(device.Renders().size(), 1u);
    EXPECT_EQ(device.Renders()[0].targetTexture, camera->view.targetTexture.get());
    const Vector4 origin = device.Renders()[0].viewProjection * Vector4{0, 0, 0, 1};
    // The view is 20 units wide, so its half width is 10 and the origin lands at (0 - 3) / 10 =
    // -0.3.
    EXPECT_NEAR(origin.x, -0.3f, 1e-5f) << "the world origin lies 3 units left of the camera's centre";

    UiTestDriver ui;
    ASSERT_TRUE(ui.Click("UI/Ok")) << ui.LastError();
    EXPECT_EQ(clicks, 1);
    ui.TapAt({85, 25});  // the camera's centre: world x = 3, outside the canvas
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(EventSystem::Current()->TopHit({85, 25}));
    EXPECT_TRUE(EventSystem::Current()->TopHit({35, 25})) << "world x = -1: on the button";

    // Switching the camera's object off is enough; worldCamera still points to it.
    camera->Owner().SetActive(false);
    EXPECT_EQ(canvas->DrawingCamera(), nullptr) << "without its camera the canvas draws like an overlay";
}

TEST(UiTestDriverTest, ClicksTypesAndDumpsThroughTheRealRaycaster) {
    Stage stage;
    auto* button = stage.Add<Button>("Ok", {100, 40});
    // An Image is what makes the widget something a tap can land on. The cover further down has
    // nothing else and still takes the tap.
    button->Owner().AddComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    auto* field = stage.Add<InputField>("Name", {200, 30});
    field->Owner().AddComponent<Image>();
    // Moved clear of the button: the button reaches from -20 to 20 and the field from 85 to 115,
    // so neither blocks the other.
    RectOf(field->Owner()).SetAnchoredPosition({0, 100});
    field->characterLimit = 5;
    field->onValidateInput = [](std::u32string_view, size_t, char32_t c) -> char32_t {
        // Returning 0 drops the character.
        return c >= U'0' && c <= U'9' ? 0 : c;  // no digits
    };
    std::string submitted;
    field->onSubmit.AddListener([&](const std::string& t) { submitted = t; });

    UiTestDriver ui;
    ASSERT_TRUE(ui.Click("UI/Ok")) << ui.LastError();
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(ui.TypeText("UI/Name", "a1\u3042bcdefg")) << ui.LastError();
    // The digit is refused and does not use up the limit. The limit counts characters, not bytes:
    // the wide letter takes three bytes in UTF-8 but is one of the five.
    EXPECT_EQ(field->GetText(), "a\u3042bcd");
    // Relies on TypeText leaving the field focused.
    ui.Frame({InputEvent::KeyPress(Key::Return)});
    ui.Frame({InputEvent::KeyRelease(Key::Return)});
    EXPECT_EQ(submitted, "a\u3042bcd") << "Return submits the focused field";
    EXPECT_FALSE(field->IsFocused());

    // A cover over the button takes the tap.
    auto* cover = stage.Add<Image>("Cover", {400, 400});
    (void)cover;
    // Click returns false when the tap reaches another object, and LastError names that object.
    EXPECT_FALSE(ui.Click("UI/Ok"));
    EXPECT_EQ(ui.LastError(), "the tap on 'UI/Ok' landed on 'Cover'");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui.Click("UI/Missing"));

    ui.PressBack();
    // One line per object in sibling order, indented by depth, with its size and widgets, and an
    // input field's text in quotes.
    EXPECT_EQ(ui.Dump("UI"), "UI [400x400]\n"
                             "  Ok [100x40] Button Image\n"
                             "  Name [200x30] InputField \"a\u3042bcd\" Image\n"
                             "  Cover [400x400] Image\n");
}

}  // namespace
}  // namespace plotwave::platform::ui
