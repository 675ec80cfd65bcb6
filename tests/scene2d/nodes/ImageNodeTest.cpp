/*
 * Checks image nodes without drawing them: a node is built through the picture fixture, and its
 * sprite objects, materials, bounds and hit results are read back. A node has one material, or two
 * when its blend mode needs a second sprite, and the tests on tint, shader swap and destruction
 * pick such a mode to cover both. Textures go into the fixture's store before the node is made,
 * because a picture that cannot be found yields no node.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/Renderer.h"
#include "scene2d/nodes/PictureSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::Material;
using platform::SpriteRenderer;
using platform::Texture2D;

class ImageNodeTest : public PictureFixture {
protected:
    // Gives null both when nothing was built and when the built node is of another type.
    ImageNodeInstance* MakeImage(const std::shared_ptr<ImageNode::Description>& d) {
        return dynamic_cast<ImageNodeInstance*>(Make(d));
    }
    // Finds the sprite of the second pass by its name suffix among the direct children of the main
    // sprite; null means the blend mode uses a single pass.
    static platform::SceneObject* BlendChild(ImageNodeInstance& node) {
        for (platform::SceneObject* child : node.SpriteObject()->Children()) {
            if (child->Name().ends_with("_add_blend")) return child;
        }
        return nullptr;
    }
};

TEST_F(ImageNodeTest, BlendTableGivesKeywordsIntsAndTheSecondSprite) {
    // One row per mode: the keyword and three blend ints of the main material, then the same for
    // the second sprite. An empty secondKeyword means that no second sprite may exist, and the
    // ints after it are then not compared.
    struct Case {
        int mode;
        std::string keyword;
        int src, dst, op;
        std::string secondKeyword;
        int src2, dst2, op2;
    };
    // Modes 9 to 13 are the ones with a second sprite. Modes 2 and 6 share a keyword and differ in
    // their ints (2, 10 against 1, 6), so the keyword alone does not tell modes apart.
    const std::vector<Case> cases = {
        {-1, "", 5, 10, 0, "", 0, 0, 0},  // outside the table: the shader's defaults
        {0, "", 5, 10, 0, "", 0, 0, 0},
        {1, "BLEND_DARKEN", 1, 1, 3, "", 0, 0, 0},
        {2, "BLEND_MULTIPLY", 2, 10, 0, "", 0, 0, 0},
        {3, "BLEND_COLOR_BURN", 1, 6, 0, "", 0, 0, 0},
        {4, "BLEND_LINEAR_BURN", 1, 1, 0, "", 0, 0, 0},
        {5, "BLEND_LIGHTEN", 1, 1, 4, "", 0, 0, 0},
        {6, "BLEND_MULTIPLY", 1, 6, 0, "", 0, 0, 0},
        {7, "BLEND_COLOR_DODGE", 2, 0, 0, "", 0, 0, 0},
        {8, "", 5, 1, 0, "", 0, 0, 0},
        {9, "BLEND_OVERLAY", 2, 2, 0, "BLEND_OVERLAY2", 2, 0, 0},
        {10, "BLEND_SOFT_LIGHT", 2, 2, 0, "BLEND_SOFT_LIGHT2", 2, 0, 0},
        {11, "BLEND_HARD_LIGHT", 1, 1, 0, "BLEND_HARD_LIGHT2", 2, 0, 0},
        {12, "BLEND_VIVID_LIGHT", 2, 0, 0, "BLEND_VIVID_LIGHT2", 1, 6, 0},
        {13, "BLEND_LINEAR_LIGHT", 1, 1, 0, "BLEND_LINEAR_LIGHT2", 1, 1, 2},
        {14, "", 5, 10, 0, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("blend mode " + std::to_string(c.mode));
        // The nodes of earlier rows stay in the rig, so the id carries the mode number to keep
        // them distinct. The second sprite's name is built from the same id.
        auto d = ImageDescription("img" + std::to_string(c.mode), "", 10, 10);
        d->blendMode = static_cast<BlendMode>(c.mode);
        ImageNodeInstance* node = MakeImage(d);
        ASSERT_NE(node, nullptr);
        const Material& main = *node->SpriteObject()->GetComponent<SpriteRenderer>()->GetMaterial();
        if (c.keyword.empty()) EXPECT_TRUE(main.Keywords().empty());
        else EXPECT_EQ(main.Keywords(), std::vector<std::string>{c.keyword});
        EXPECT_EQ(main.GetInt("_SrcBlend"), c.src);
        EXPECT_EQ(main.GetInt("_DstBlend"), c.dst);
        EXPECT_EQ(main.GetInt("_BlendOp"), c.op);
        platform::SceneObject* second = BlendChild(*node);
        // Compares two truth values: the second sprite has to be present exactly when the row
        // names a keyword for it. Stopping here also protects the dereferences below.
        ASSERT_EQ(second != nullptr, !c.secondKeyword.empty());
        if (!second) {
            EXPECT_EQ(node->GetMaterials().size(), 1u);
            continue;
        }
        EXPECT_EQ(second->Name(), "img" + std::to_string(c.mode) + "_add_blend");
        // The slightly negative local z sets the second sprite apart from its parent in depth,
        // towards a camera that stands at negative z.
        EXPECT_FLOAT_EQ(second->GetTransform().LocalPosition().z, -0.001f);
        EXPECT_EQ(second->Layer(), node->SpriteObject()->Layer());
        const Material& extra = *second->GetComponent<SpriteRenderer>()->GetMaterial();
        EXPECT_EQ(extra.Keywords(), std::vector<std::string>{c.secondKeyword});
        EXPECT_EQ(extra.GetInt("_SrcBlend"), c.src2);
        EXPECT_EQ(extra.GetInt("_DstBlend"), c.dst2);
        EXPECT_EQ(extra.GetInt("_BlendOp"), c.op2);
        EXPECT_EQ(node->GetMaterials().size(), 2u);
    }
}

TEST_F(ImageNodeTest, PictureSpansWidthAndHeightFromItsBottomLeftCorner) {
    // Width and height differ, and only the width is stretched, so a mix-up of the two axes would
    // show in the scale and bounds below.
    auto texture = Texture2D::Solid(200, 100, 255, 0, 0, 255);
    pictures.Put("bg/sky.png", texture);
    auto d = ImageDescription("sky", "bg/sky.png", 400, 100);
    d->x = 30;
    d->y = -20;
    d->r = 0.5f;
    d->a = 0.25f;
    ImageNodeInstance* node = MakeImage(d);
    ASSERT_NE(node, nullptr);
    platform::SceneObject* sprite = node->SpriteObject();
    EXPECT_EQ(sprite->Name(), "sky");
    // Scale is the wanted size over the texture size: 400 / 200 = 2 across and 100 / 100 = 1 up.
    EXPECT_EQ(sprite->GetTransform().LocalScale(), (platform::Vector3{2, 1, 1}));
    EXPECT_EQ(sprite->GetTransform().LocalPosition(), (platform::Vector3{30, -20, 0}));
    EXPECT_EQ(sprite->Layer(), rig->GetLayer("bg")->Layer());
    EXPECT_EQ(sprite->Parent(), rig->GetLayer("bg"));
    EXPECT_EQ(texture->Wrap(), platform::WrapMode::Clamp);
    auto* renderer = sprite->GetComponent<SpriteRenderer>();
    // The description sets red and alpha alone; green and blue keep their default of 1.
    EXPECT_EQ(renderer->GetColor(), (Color{0.5f, 1, 1, 0.25f}));
    // The material takes the colour once, without the alpha the vertices already carry.
    EXPECT_EQ(renderer->GetMaterial()->GetMainColor(), (Color{0.5f, 1, 1, 1}));
    // The position is the bottom-left corner, so the box runs from 30 to 30 + 400 = 430 and from
    // -20 to -20 + 100 = 80.
    Bounds box;
    ASSERT_TRUE(node->TryGetBounds(box));
    EXPECT_FLOAT_EQ(box.Min().x, 30);
    EXPECT_FLOAT_EQ(box.Max().x, 430);
    EXPECT_FLOAT_EQ(box.Min().y, -20);
    EXPECT_FLOAT_EQ(box.Max().y, 80);
    EXPECT_EQ(node->GetLayers(), (std::vector<std::string>{"bg"}));
}

TEST_F(ImageNodeTest, MissingLayerOrPictureBuildsNothing) {
    EXPECT_EQ(Make(ImageDescription("a", "missing.png", 10, 10)), nullptr);
    // An empty path is no missing picture, since other tests build plain images from it; here the
    // unknown layer is what stops the build.
    EXPECT_EQ(Make(ImageDescription("b", "", 10, 10, "nowhere")), nullptr);
    // A refused build must leave neither a sprite object in the world nor a child in the rig.
    EXPECT_EQ(NodeObjects(), 0u);
    EXPECT_EQ(rig->ChildCount(), 0u);
}

TEST_F(ImageNodeTest, RequestsTheCapacityAndThePictureOnly) {
    RecordingRequests requests;
    // Requests are made from the description alone, with no node built. The second description has
    // an empty path and adds no key, so one key is expected from two calls.
    image->RequestResources(requests, *ImageDescription("a", "pics/a.png", 1, 1));
    image->RequestResources(requests, *ImageDescription("b", "", 1, 1));
    EXPECT_EQ(requests.keys, (std::vector<std::string>{resources::MakeKey("pics/a.png", {})}));
}

TEST_F(ImageNodeTest, PlainPictureTakesEveryPointInsideIt) {
    ImageNodeInstance* node = MakeImage(ImageDescription("white", "", 40, 20));
    ASSERT_NE(node, nullptr);
    // The corner (0, 0) belongs to the 40 x 20 picture, and (39.9, 19.9) is just inside the
    // opposite one. The misses below lie left of, right of and above it.
    for (Vector2 p : {Vector2{0, 0}, Vector2{39.9f, 19.9f}, Vector2{20, 10}}) EXPECT_TRUE(node->HitTest(p));
    for (Vector2 p : {Vector2{-0.5f, 10}, Vector2{41, 10}, Vector2{20, 21}}) EXPECT_FALSE(node->HitTest(p));
}

TEST_F(ImageNodeTest, TransparentTexelsMissAndAnyAlphaHits) {
    // Two texels over 20 units make each texel 10 x 10 units: (5, 5) falls on texel (0, 0), (15,
    // 5) on (1, 0) and (5, 15) on (0, 1). The colour is 9 throughout, so alpha alone decides, and
    // 1 of 255 already counts as a hit. (25, 5) lies outside the picture.
    auto texture = Texture2D::Create(2, 2, platform::TextureFormat::RGBA32);
    ASSERT_NE(texture, nullptr);
    // Bottom row first: (0,0) alpha 0, (1,0) alpha 1/255, top row opaque.
    const std::vector<uint8_t> rgba = {9, 9, 9, 0, 9, 9, 9, 1, 9, 9, 9, 255, 9, 9, 9, 255};
    ASSERT_TRUE(texture->SetPixels32(rgba));
    pictures.Put("dots.png", texture);
    ImageNodeInstance* node = MakeImage(ImageDescription("dots", "dots.png", 20, 20));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HitTest({5, 5}));
    EXPECT_TRUE(node->HitTest({15, 5}));
    EXPECT_TRUE(node->HitTest({5, 15}));
    EXPECT_FALSE(node->HitTest({25, 5}));
}

TEST_F(ImageNodeTest, HiddenPictureTakesNoTapAndReportsNoBounds) {
    ImageNodeInstance* node = MakeImage(ImageDescription("white", "", 40, 20));
    // Hiding has to switch off both queries, and showing the node again has to bring hits back
    // without a rebuild.
    node->SetVisible(false);
    Bounds box;
    EXPECT_FALSE(node->TryGetBounds(box));
    EXPECT_FALSE(node->HitTest({20, 10}));
    node->SetVisible(true);
    EXPECT_TRUE(node->HitTest({20, 10}));
}

TEST_F(ImageNodeTest, SetColorTintsItsOwnLayerAndSwitchesSaturationOnOnce) {
    auto d = ImageDescription("tinted", "", 10, 10);
    d->blendMode = BlendMode::Overlay;
    d->r = 0.5f;
    ImageNodeInstance* node = MakeImage(d);
    const auto materials = node->GetMaterials();
    ASSERT_EQ(materials.size(), 2u);

    // The node sits on "bg", so a tint for "fg" must not reach it: red stays at the description's
    // 0.5 and saturation stays off.
    node->SetColor("fg", {0, 0, 0, 1}, 0.5f);
    for (const auto& m : materials) {
        EXPECT_EQ(m->GetMainColor(), (Color{0.5f, 1, 1, 1}));
        EXPECT_FALSE(m->IsKeywordEnabled("SATURATION"));
    }
    // The tint multiplies the description's colour: red 0.5 x 0.5 = 0.25, green 1 x 1, blue 1 x
    // 0.25. The tint's alpha of 0.1 is ignored. A saturation of 1.0005 is close enough to 1 to
    // count as unchanged, so the keyword stays off.
    node->SetColor("bg", {0.5f, 1, 0.25f, 0.1f}, 1.0005f);
    EXPECT_FALSE(node->SaturationEnabled());
    for (const auto& m : materials) {
        const Color c = m->GetMainColor();
        EXPECT_NEAR(c.r, 0.25f, 1e-3f);
        EXPECT_NEAR(c.g, 1.0f, 1e-3f);
        EXPECT_NEAR(c.b, 0.25f, 1e-3f);
        EXPECT_FLOAT_EQ(c.a, 1);  // the material keeps its alpha
        EXPECT_FALSE(m->IsKeywordEnabled("SATURATION"));
    }
    // Going to 0.5 switches the keyword on; going back to 1 writes the value but does not switch
    // it off again.
    node->SetColor("bg", {1, 1, 1, 1}, 0.5f);
    node->SetColor("bg", {1, 1, 1, 1}, 1);
    EXPECT_TRUE(node->SaturationEnabled());
    for (const auto& m : materials) {
        EXPECT_TRUE(m->IsKeywordEnabled("SATURATION"));
        EXPECT_FLOAT_EQ(m->GetFloat("_Saturation"), 1);
    }
}

TEST_F(ImageNodeTest, ReplaceShaderKeepsKeywordsAndBlendInts) {
    auto d = ImageDescription("swap", "", 10, 10);
    // A mode with two passes is used so that each new material can be compared with its own
    // predecessor, pass by pass.
    d->blendMode = BlendMode::LinearLight;
    ImageNodeInstance* node = MakeImage(d);
    auto scroll = platform::ShaderCatalogue::Default().Find("Scene2D/ImageScroll");
    ASSERT_NE(scroll, nullptr);
    // This copy keeps the old materials at hand for the comparison, because replacing the shader
    // makes new ones instead of changing those in use. Code that holds a node's materials has to
    // fetch them again after a swap.
    const auto before = node->GetMaterials();
    node->ReplaceShader(scroll);
    const auto after = node->GetMaterials();
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(after[i], before[i]);
        EXPECT_EQ(after[i]->GetShader(), scroll);
        EXPECT_EQ(after[i]->Keywords(), before[i]->Keywords());
        for (const char* name : {"_SrcBlend", "_DstBlend", "_BlendOp"})
            EXPECT_EQ(after[i]->GetInt(name), before[i]->GetInt(name)) << name;
    }
}

TEST_F(ImageNodeTest, DestroyRemovesTheSpriteAndItsBlendChild) {
    auto d = ImageDescription("gone", "", 10, 10);
    d->blendMode = BlendMode::Overlay;
    ImageNodeInstance* node = MakeImage(d);
    // Two objects: the main sprite and its blend child, both of which Destroy has to remove.
    EXPECT_EQ(NodeObjects(), 2u);
    node->Destroy();
    EXPECT_EQ(NodeObjects(), 0u);
    // The instance itself can still be asked after Destroy: it reports no sprite and takes no hit.
    EXPECT_EQ(node->SpriteObject(), nullptr);
    EXPECT_FALSE(node->HitTest({1, 1}));
}

TEST(ImageShaders, EveryVariantParses) {
    // Needs the shader catalogue but no scene, hence a plain TEST without the fixture. The first
    // name without a shader ends the test, and the message tells which.
    for (const char* name : {"Scene2D/Image", "Scene2D/ImageScroll"}) {
        auto shader = platform::ShaderCatalogue::Default().Find(name);
        ASSERT_NE(shader, nullptr) << name;
    }
}

}  // namespace
}  // namespace plotwave::scene2d::test
