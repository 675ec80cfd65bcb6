/*
 * Tests pictures that scroll: a scroll node holds an image node of its own, draws it with the
 * scrolling shader, and feeds that shader offset, perspective and repeat values through the
 * material. The fixture adds a scroll handler and links it to the image handler of the picture
 * fixture, which is where the inner picture comes from. Results are read from the materials after
 * the node is built or updated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene2d/nodes/ImageScrollNode.h"
#include "scene2d/nodes/PictureSupport.h"

namespace plotwave::scene2d::test {
namespace {

class ImageScrollNodeTest : public PictureFixture {
protected:
    ImageScrollNodeTest() {
        platform::SceneObject* handlers = world->CreateObject("scroll handler");
        scroll = handlers->AddComponent<ImageScrollNode>();
        scroll->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/ImageScroll");
        scroll->_imageNode = image;
        // Counted again after the handler object was added, so that NodeObjects reports what the
        // nodes create and not the handler. Objects added to the fixture later need to go above
        // this line.
        baseObjects = LiveObjects(*world);
    }
    static std::shared_ptr<ImageScrollNode::Description> ScrollDescription(std::string id) {
        auto d = std::make_shared<ImageScrollNode::Description>();
        d->id = std::move(id);
        d->layer = "bg";
        d->w = 100;
        d->h = 50;
        return d;
    }
    ImageScrollNodeInstance* MakeScroll(const std::shared_ptr<ImageScrollNode::Description>& d) {
        return dynamic_cast<ImageScrollNodeInstance*>(Make(d));
    }
    // Looks at the first material; at() throws if the node has none.
    static platform::Vector4 Vector(const ImageScrollNodeInstance& node, std::string_view name) {
        return node.Materials().at(0)->GetVector(name);
    }

    ImageScrollNode* scroll = nullptr;
};

TEST_F(ImageScrollNodeTest, OwnsItsPictureAndDrawsItWithTheScrollingShader) {
    auto d = ScrollDescription("clouds");
    d->blendMode = BlendMode::Overlay;
    ImageScrollNodeInstance* node = MakeScroll(d);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(rig->ChildCount(), 1u);  // the picture is not a child of the parent
    EXPECT_EQ(rig->Child(0), node);
    ASSERT_EQ(node->Materials().size(), 2u);
    for (const auto& m : node->Materials()) EXPECT_EQ(m->GetShader(), scroll->_shader);
    EXPECT_TRUE(node->Materials()[0]->IsKeywordEnabled("BLEND_OVERLAY"));
    EXPECT_EQ(node->GetLayers(), (std::vector<std::string>{"bg"}));
    // The middle of the 100 x 50 picture. Hits and visibility pass through to the inner picture,
    // and Destroy below has to take its sprite and blend child along.
    EXPECT_TRUE(node->HitTest({50, 25}));
    node->SetVisible(false);
    EXPECT_FALSE(node->HitTest({50, 25}));
    node->Destroy();
    EXPECT_EQ(NodeObjects(), 0u);
}

TEST_F(ImageScrollNodeTest, OffsetIsTheFractionOfTimeTimesSpeed) {
    struct Case {
        float speedx, speedy, seconds, x, y;
    };
    // 0.25 x 5 = 1.25 leaves 0.25, while -1.25 leaves 0.75, since the fraction is taken upwards
    // from the next lower whole number. Three hours give 1080 and 3240 whole turns, so hardly any
    // error may build up over 648000 frames.
    for (const Case& c : {Case{0.25f, -0.25f, 5, 0.25f, 0.75f}, Case{0, 1.5f, 1, 0, 0.5f},
                          Case{0.1f, 0.3f, 3 * 3600, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.speedx) + " " + std::to_string(c.speedy) + " " + std::to_string(c.seconds));
        auto d = ScrollDescription("s");
        d->speedx = c.speedx;
        d->speedy = c.speedy;
        ImageScrollNodeInstance* node = MakeScroll(d);
        ASSERT_NE(node, nullptr);
        // Frames at 60 Hz; an offset just below 1 is as good as 0.
        const int steps = static_cast<int>(c.seconds * 60);
        for (int i = 0; i < steps; ++i) node->Update(1.0f / 60);
        const platform::Vector4 offset = Vector(*node, "_Offset");
        // Measures the distance around the wrap: 0.999 against an expected 0 differs by 0.999,
        // which is above 0.998 and passes.
        auto wrapped = [](float v, float expected) { return std::fabs(v - expected) < 2e-3f || std::fabs(v - expected) > 1 - 2e-3f; };
        EXPECT_TRUE(wrapped(offset.x, c.x)) << offset.x;
        EXPECT_TRUE(wrapped(offset.y, c.y)) << offset.y;
        node->Destroy();
        // The next case uses the id "s" again, so the destroyed node is also taken out of the
        // rig's children.
        rig->RemoveChild(node);
    }
}

TEST_F(ImageScrollNodeTest, PerspectiveAndRepeatFactors) {
    auto d = ScrollDescription("p");
    d->perspx = 0.2f;
    d->perspy = -0.3f;
    d->scalex = 0;
    d->scaley = -0.0001f;
    ImageScrollNodeInstance* node = MakeScroll(d);
    ASSERT_NE(node, nullptr);
    const platform::Vector4 p = Vector(*node, "_Perspective");
    // 0.7 is 1 - 0.3, from perspy, and 0.8 is 1 - 0.2, from perspx; the other two components stay
    // at 1.
    EXPECT_FLOAT_EQ(p.x, 0.7f);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 1);
    EXPECT_FLOAT_EQ(p.w, 0.8f);
    const platform::Vector4 s = Vector(*node, "_Scale");
    // Repeat factors are kept at least 0.001 away from zero with their sign: 0 becomes 0.001,
    // -0.0001 becomes -0.001, and 2 passes unchanged.
    EXPECT_FLOAT_EQ(s.x, 0.001f);
    EXPECT_FLOAT_EQ(s.y, -0.001f);
    EXPECT_FLOAT_EQ(ImageScrollNode::RepeatFactor(2), 2);
}

TEST_F(ImageScrollNodeTest, LayerTintLeavesItUnchanged) {
    ImageScrollNodeInstance* node = MakeScroll(ScrollDescription("t"));
    const Color before = node->Materials()[0]->GetMainColor();
    // Tints the very layer the node is on. A plain image node would take this colour and
    // saturation, a scroll node must not.
    rig->SetColor("bg", {0.2f, 0.3f, 0.4f, 1}, 0.5f);
    EXPECT_EQ(node->Materials()[0]->GetMainColor(), before);
    EXPECT_FALSE(node->Materials()[0]->IsKeywordEnabled("SATURATION"));
}

TEST_F(ImageScrollNodeTest, NoPictureBuildsNothing) {
    auto d = ScrollDescription("missing");
    // With no picture found, the scroll node is given up as a whole, leaving no child and no
    // object behind.
    d->path = "nowhere.png";
    EXPECT_EQ(Make(d), nullptr);
    EXPECT_EQ(rig->ChildCount(), 0u);
    EXPECT_EQ(NodeObjects(), 0u);
}

}  // namespace
}  // namespace plotwave::scene2d::test
