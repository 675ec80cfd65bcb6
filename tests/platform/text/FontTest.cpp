/*
 * Checks the text stack from font files to glyph pixels. FontLibrary picks a face for a character
 * and style, FontMetrics and the fixed-width MonospaceMetrics measure with advances, and
 * GlyphAtlas stores rendered glyphs in a texture that grows. Most tests use the real default
 * fonts, so they compare ratios, limits or a fresh rendering instead of exact font measurements.
 */
#include "platform/core/Log.h"
#include "platform/text/Font.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextMetrics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace plotwave::platform;

TEST(FontLibraryTest, LoadsTheBundledLatinAndJapaneseFonts) {
    const FontLibrary& fonts = FontLibrary::Default();
    ASSERT_EQ(fonts.Count(), 5u);
    EXPECT_EQ(fonts.Families(), (std::vector<std::string>{"DejaVu Sans", "IPAGothic"}));
    EXPECT_EQ(fonts.FaceFor(U'A', FontStyle::Normal)->Family(), "DejaVu Sans");
    EXPECT_EQ(fonts.FaceFor(U'あ', FontStyle::Normal)->Family(), "IPAGothic");
    EXPECT_EQ(fonts.FaceFor(U'あ', FontStyle::Bold)->Family(), "IPAGothic");  // any style before the missing box
    // Faces are compared by address: bold Latin must come from a face of its own.
    EXPECT_NE(fonts.FaceFor(U'A', FontStyle::Bold), fonts.FaceFor(U'A', FontStyle::Normal));
    // A character no font has is drawn as the first font's missing box, which still advances.
    const FontFace* missing = fonts.FaceFor(U'\U0010FFFD', FontStyle::Normal);
    EXPECT_EQ(missing, fonts.Primary(FontStyle::Normal));
    EXPECT_GT(missing->Advance(U'\U0010FFFD', 20), 0);
}

TEST(FontLibraryTest, BadListLinesAndMissingFilesAreSkipped) {
    namespace fs = std::filesystem;
    plotwave::testing::TempDir temp("fonts");
    fs::path list = temp / "fonts.list";
    // The stream is a temporary, destroyed at the end of this statement, so the list is flushed
    // and closed before Load reads it.
    std::ofstream(list) << "# comment\n"
                        << "Broken line without bars\n"
                        << "Nope | Normal | /no/such/font.ttf\n"
                        << "DejaVu Sans | Heavy | /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
                        << "DejaVu Sans | Normal | /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";
    LogCapture log;
    auto fonts = FontLibrary::Load(list);
    EXPECT_EQ(fonts->Count(), 1u);
    // One error each for the line without bars, the font that cannot be opened and the style
    // Heavy. The comment line logs none. The Heavy line names the same font file as the good one,
    // so only its style can be the cause.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains("could not open font '/no/such/font.ttf'"));
    auto none = FontLibrary::Load(list.string() + ".missing");
    // A missing list gives an empty library and not a null pointer, and measuring with it gives 0.
    EXPECT_TRUE(none->Empty());
    EXPECT_EQ(none->FaceFor(U'A', FontStyle::Normal), nullptr);
    EXPECT_EQ(FontMetrics(*none).Advance(U'A', 16), 0.0f);
}

TEST(TextMetricsTest, AdvancesScaleWithSizeAndAddUp) {
    FontMetrics metrics;
    float t16 = metrics.Advance(U'T', 16), t32 = metrics.Advance(U'T', 32);
    EXPECT_GT(t16, 5);
    EXPECT_NEAR(t32, 2 * t16, 1e-3);
    // The line break adds no width.
    EXPECT_NEAR(metrics.Width("TT\n", 16), 2 * t16, 1e-3);
    EXPECT_NEAR(metrics.Advance(U'あ', 16), 16, 0.5);  // a full-width kana is one em
    EXPECT_GT(metrics.Advance(U'm', 16, FontStyle::Bold), metrics.Advance(U'm', 16));
    EXPECT_GT(metrics.LineHeight(16), 16);
}

TEST(TextMetricsTest, MonospaceFakeGivesHalfAndFullEms) {
    // At size 16 a Latin letter takes 8 and a kana or full-width letter 16, so "aあ" is 8 + 16 =
    // 24. Line height is 1.2 times the size.
    MonospaceMetrics metrics;
    struct Case {
        const char* text;
        float width;
    } cases[] = {{"", 0}, {"abc", 24}, {"あい", 32}, {"aあ", 24}, {"ＡＢ", 32}};
    for (const auto& c : cases) EXPECT_EQ(metrics.Width(c.text, 16), c.width) << c.text;
    EXPECT_FLOAT_EQ(metrics.LineHeight(10), 12);
}

TEST(GlyphAtlasTest, GrowsAndKeepsEveryGlyphWhereItsRectSays) {
    GlyphAtlas atlas(96);
    const FontFace& face = *FontLibrary::Default().Primary(FontStyle::Normal);
    const AtlasGlyph* first = atlas.Glyph(face, U'A');
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(atlas.Glyph(face, U'A'), first);  // rasterised once
    for (char32_t c = U'B'; c <= U'z'; ++c) ASSERT_NE(atlas.Glyph(face, c), nullptr);
    EXPECT_GT(atlas.Texture()->Width(), 256);  // 58 glyphs of 96 px do not fit in 256 x 256
    GlyphBitmap bitmap;
    ASSERT_TRUE(face.Render(U'A', 96, bitmap));
    // Looked up again because the atlas has grown since the first call; the rect read here has to
    // match the texture as it is now.
    const AtlasGlyph* a = atlas.Glyph(face, U'A');
    int x = static_cast<int>(a->pixels.x), y = static_cast<int>(a->pixels.y);
    ASSERT_EQ(static_cast<int>(a->pixels.width), bitmap.width);
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            // Coverage is a byte per pixel, stored row by row, and is compared with alpha from 0
            // to 1. The tolerance is far below 1/255, so a difference of a single step fails.
            ASSERT_NEAR(atlas.Texture()->GetPixel(x + col, y + row)->a,
                        bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col] / 255.0f, 1e-4);
        }
}
