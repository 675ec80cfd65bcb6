#include "platform/text/TextMeshBuilder.h"
#include "platform/text/TextMetrics.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

TEST(TextMeshBuilderTest, OneEmIsATenthOfTheFontSizeTimesCharacterSize) {
    FontMetrics metrics;
    TextMeshSettings s;
    s.text = "Sign";
    s.fontSize = 32;
    s.characterSize = 1;
    TextMeshResult r = BuildTextMesh(s);
    float width = metrics.Width("Sign", 32) * 0.1f;
    float height = metrics.LineHeight(32) * 0.1f;
    EXPECT_NEAR(r.bounds.Size().x, width, 1e-3);
    EXPECT_NEAR(r.bounds.Size().y, height, 1e-3);
    EXPECT_EQ(r.mesh->Indices().size(), 4u * 6u);
    EXPECT_EQ(r.atlas->Format(), TextureFormat::Alpha8);
    s.characterSize = 2;
    EXPECT_NEAR(BuildTextMesh(s).bounds.Size().x, 2 * width, 1e-3);
}

TEST(TextMeshBuilderTest, AnchorsPlaceTheBlockAndAlignmentPlacesTheLines) {
    FontMetrics metrics;
    TextMeshSettings s;
    s.text = "Wide line\nab";
    s.fontSize = 20;
    s.characterSize = 10;  // one local unit per atlas pixel
    float w = metrics.Width("Wide line", 20), h = 2 * metrics.LineHeight(20);
    struct Case {
        TextAnchor anchor;
        Vector3 min;
    } cases[] = {
        {TextAnchor::UpperLeft, {0, -h, 0}},          {TextAnchor::MiddleLeft, {0, -h / 2, 0}},
        {TextAnchor::MiddleCenter, {-w / 2, -h / 2, 0}}, {TextAnchor::MiddleRight, {-w, -h / 2, 0}},
        {TextAnchor::LowerRight, {-w, 0, 0}},
    };
    for (const auto& c : cases) {
        s.anchor = c.anchor;
        Bounds b = BuildTextMesh(s).bounds;
        EXPECT_NEAR(b.Min().x, c.min.x, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(b.Min().y, c.min.y, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(b.Size().x, w, 1e-3);
    }
    // Right alignment pushes the short second line to the block's right edge.
    s.anchor = TextAnchor::UpperLeft;
    s.alignment = TextAlignment::Right;
    TextMeshResult r = BuildTextMesh(s);
    EXPECT_EQ(r.lines, 2);
    float rightmost = 0;
    const auto& v = r.mesh->Vertices();
    for (size_t i = v.size() - 8; i < v.size(); ++i) rightmost = std::max(rightmost, v[i].x);  // "ab"'s quads
    EXPECT_GT(rightmost, w - metrics.Advance(U'b', 20));
    EXPECT_LE(rightmost, w + 2);
}

TEST(TextMeshBuilderTest, EmptyTextAndSpacesGiveNoQuadsButKeepTheirBox) {
    TextMeshSettings s;
    s.text = "";
    TextMeshResult empty = BuildTextMesh(s);
    EXPECT_TRUE(empty.mesh->Indices().empty());
    EXPECT_EQ(empty.bounds.Size().x, 0.0f);
    EXPECT_GT(empty.bounds.Size().y, 0.0f);  // one empty line
    s.text = "   ";
    TextMeshResult spaces = BuildTextMesh(s);
    EXPECT_TRUE(spaces.mesh->Indices().empty());
    EXPECT_GT(spaces.bounds.Size().x, 0.0f);
    s.text = "A";
    s.color = {1, 0, 0, 0.5f};
    TextMeshResult a = BuildTextMesh(s);
    ASSERT_EQ(a.mesh->Colors().size(), 4u);
    EXPECT_EQ(a.mesh->Colors()[2], (Color{1, 0, 0, 0.5f}));
}
