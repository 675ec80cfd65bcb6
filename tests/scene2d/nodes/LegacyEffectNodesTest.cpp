// The legacy effect nodes: tags on a DragonBones node's slots, breathing images and camera-alpha fades.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Random.h"
#include "scene2d/nodes/BreathNode.h"
#include "scene2d/nodes/CameraAlphaNode.h"
#include "scene2d/nodes/DragonbonesSupport.h"
#include "scene2d/nodes/DragonbonesTagsNode.h"
#include "scene2d/nodes/PictureSupport.h"

namespace plotwave::scene2d::test {
namespace {

// An armature whose slots are a_1 (displays a_x, a_y), b (b_1) and hair_long (h_long, h_short).
constexpr const char* kTagsSkeleton = R"({"version": "5.5", "armature": [{"name": "tags",
    "bone": [{"name": "root"}],
    "slot": [{"name": "a_1", "parent": "root"}, {"name": "b", "parent": "root"}, {"name": "hair_long", "parent": "root"}],
    "skin": [{"slot": [{"name": "a_1", "display": [{"name": "a_x"}, {"name": "a_y"}]},
                       {"name": "b", "display": [{"name": "b_1"}]},
                       {"name": "hair_long", "display": [{"name": "h_long"}, {"name": "h_short"}]}]}]}]})";

TEST(DragonbonesTagsParsing, TagTextGivesKeysInOrderOfFirstAppearance) {
    using Tags = DragonbonesTagsNode::TagMap;
    // A comma ends an item, and "key:" opens a key that following items without a colon join.
    // Items before the first key go to "tag". An item with an empty key is dropped, and so is an
    // empty item. In "a:1,,b:2,a:3" the second "a" adds 3 to the first entry, which keeps its
    // place ahead of "b". Spaces are not trimmed, so " a" is a key of its own.
    struct Case {
        const char* text;
        Tags tags;
    } cases[] = {
        {"hair:long,short,eye:blue", {{"hair", {"long", "short"}}, {"eye", {"blue"}}}},
        {"a:x,y", {{"a", {"x", "y"}}}},
        {"hair:", {{"hair", {}}}},
        {":x", {}},
        {"x,a:y", {{"tag", {"x"}}, {"a", {"y"}}}},
        {"a:1,,b:2,a:3", {{"a", {"1", "3"}}, {"b", {"2"}}}},
        {" a:x", {{" a", {"x"}}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DragonbonesTagsNode::ParseTags(c.text), c.tags) << c.text;
}

class DragonbonesTagsTest : public DragonbonesNodeTest {
protected:
    DragonbonesTagsTest() {
        world->FindObject("handlers")->AddComponent<DragonbonesTagsNode>();
        provider->Put("chars/tags_ske.json", kTagsSkeleton);
        // The hero's atlas text serves the tags skeleton as well, since these tests look at
        // display indices and not at pictures.
        provider->Put("chars/tags_tex.json", FixtureText("hero_tex.json"));
        provider->files["chars/hero_tex.png"] = PngFixture();
    }
    // The tags armature "t" then a tags node with `text` (and `dragonbonesID` unless empty) in one object.
    DragonbonesNodeInstance* Tagged(const std::string& text, std::vector<std::string> ignore = {}, std::string id = "t") {
        auto armature = HeroDescription("t");
        armature->path = "chars/tags_ske.json";
        auto tags = std::make_shared<DragonbonesTagsNode::Description>();
        tags->id = "tags";
        tags->tags = text;
        // Left unset for an empty id, which makes the node search for its target instead.
        if (!id.empty()) tags->dragonbonesID = id;
        for (std::string& s : ignore) tags->ignoreSlots.push_back(std::move(s));
        // The armature comes first, so it exists when the tags node is built, and it sits one
        // container deeper, so a search has to go into nested containers to find it.
        Load(Group("obj", {Group("inner", {armature}), tags}));
        auto* t = dynamic_cast<DragonbonesNodeInstance*>(Node("t"));
        // An update of zero length runs a frame's work before the indices are read, without moving
        // time on.
        if (t) t->Update(0);
        return t;
    }
    // Gives the index of the display the slot shows, with -1 for a hidden slot. The slot name has
    // to exist, as the result is dereferenced.
    int Shown(DragonbonesNodeInstance* t, const char* slot) { return t->GetArmature()->GetSlot(slot)->DisplayIndex(); }
};

TEST_F(DragonbonesTagsTest, TagsChooseDisplaysBySlotPrefixAndDisplaySubstring) {
    struct Case {
        const char* text;
        std::vector<std::string> ignore;
        // Expected display indices of a_1, b and hair_long. For "hair:short" the slot hair_long
        // begins with "hair", and h_short is its second display, hence 1; untouched slots stay at
        // 0.
        int a, b, hair;
    } cases[] = {
        {"a:x,y", {}, 0, 0, 0},           // a_1 → a_x (the first display containing x or y); b unchanged
        {"a:y", {}, 1, 0, 0},
        {"hair:", {}, 0, 0, -1},          // every slot beginning with hair is hidden
        {"hair:short", {}, 0, 0, 1},
        {"hair:none", {}, 0, 0, -1},      // no display contains it: hidden
        {"a:y,a_1:x", {}, 0, 0, 0},       // a later matching key overrides
        {":x,y", {}, 0, 0, 0},            // ":x" skipped; y belongs to "tag", which no slot begins with
        {"b:zzz,a:y", {"b"}, 1, 0, 0},    // ignoreSlots keeps b
    };
    for (const Case& c : cases) {
        DragonbonesNodeInstance* t = Tagged(c.text, c.ignore);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(Shown(t, "a_1"), c.a) << c.text;
        EXPECT_EQ(Shown(t, "b"), c.b) << c.text;
        EXPECT_EQ(Shown(t, "hair_long"), c.hair) << c.text;
        // The next case builds the same ids, so the rig is emptied first and the cache after it,
        // the order the fixture's destructor keeps too.
        rig->Destroy();
        cache.Unload();
    }
}

TEST_F(DragonbonesTagsTest, WithoutAnIdTheFirstDragonbonesNodeOfTheObjectIsTheTarget) {
    DragonbonesNodeInstance* t = Tagged("a:y", {}, "");
    ASSERT_TRUE(t);
    EXPECT_EQ(Shown(t, "a_1"), 1) << "found inside the nested container";
    rig->Destroy();
    cache.Unload();
    // An id that matches nothing does not fall back to the search: the armature is there, yet its
    // slot keeps display 0.
    DragonbonesNodeInstance* missing = Tagged("a:y", {}, "nobody");
    ASSERT_TRUE(missing);
    EXPECT_EQ(Shown(missing, "a_1"), 0) << "a missing target: nothing";
}

class LegacyPictureTest : public PictureFixture {
protected:
    LegacyPictureTest() {
        platform::SceneObject* handlers = world->CreateObject("legacy handlers");
        breath = handlers->AddComponent<BreathNode>();
        breath->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Breath");
        handlers->AddComponent<CameraAlphaNode>();
        pictures.Put("pic.png", platform::Texture2D::Solid(4, 4, 255, 255, 255, 255));
        // The height map has its initializer further down in the class, and members are set before
        // this body runs. Tests compare the material's texture with this same reference.
        pictures.Put("height.png", heightMap);
        // Taken after the handlers were added, so that they do not count as objects made by nodes.
        baseObjects = LiveObjects(*world);
    }
    // By default alpha falls from 1 at scale 1 to 0 at scale 2.
    std::shared_ptr<CameraAlphaNode::Description> Fade(std::vector<std::string> targets, float from = 1, float alphaFrom = 1,
                                                       float to = 2, float alphaTo = 0) {
        auto d = std::make_shared<CameraAlphaNode::Description>();
        d->id = "fade";
        for (std::string& t : targets) d->targets.push_back(std::move(t));
        d->scaleFrom = from;
        d->scaleAlphaFrom = alphaFrom;
        d->scaleTo = to;
        d->scaleAlphaTo = alphaTo;
        return d;
    }
    std::shared_ptr<BreathNode::Description> Breath(std::string id, std::string target) {
        auto d = std::make_shared<BreathNode::Description>();
        d->id = std::move(id);
        d->target = std::move(target);
        d->heightmap = "height.png";
        // The weights all differ, so a weight that lands in the wrong component gives a wrong
        // number. The speeds and weights not set here keep their defaults.
        d->weightRX = 1;
        d->weightRY = 2;
        d->weightGX = 3;
        d->weightGY = 4;
        d->weightBX = 5;
        d->speedR = 0.5f;
        return d;
    }
    // Builds with the pictures as the state's cache would.
    void Place(const std::shared_ptr<NodeDescription>& description, TransformNodeInstance* parent = nullptr) {
        // Without a parent the node goes directly under the rig, with no container in between.
        Scene2D::BuildNode(pictures, description, parent ? *parent : *rig, {});
    }
    // A missing node, or one that is no image, gives -1, which no expected alpha equals. The value
    // comes from the first material.
    float Alpha(std::string_view id) {
        auto* picture = dynamic_cast<ImageNodeInstance*>(Node(id));
        return picture ? picture->GetMaterials().front()->GetMainColor().a : -1;
    }
    BreathNode* breath = nullptr;
    resources::TextureRef heightMap = platform::Texture2D::Solid(4, 4, 255, 0, 0, 255);
};

TEST(CameraAlphaRatio, AlphaFollowsTheRigScale) {
    CameraAlphaNode::Description d;
    d.scaleFrom = 1;
    d.scaleAlphaFrom = 1;
    d.scaleTo = 2;
    d.scaleAlphaTo = 0;
    struct Case {
        // Scale 1.5 is halfway from 1 to 2 and gives 0.5. Outside the range the alpha stays at the
        // nearer end: 0.5 gives 1, and 3 gives 0.
        float scale, alpha;
    } cases[] = {{1.5f, 0.5f}, {3, 0}, {0.5f, 1}, {1, 1}, {2, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CameraAlphaNode::AlphaAt(d, c.scale), c.alpha) << c.scale;
    // Plain interpolation would divide by scaleTo - scaleFrom = 0 here. Instead 0.99 still has the
    // starting alpha, 1 already has the final one, and no scale may give NaN.
    d.scaleTo = 1;  // equal scales: a step at scaleFrom
    EXPECT_FLOAT_EQ(CameraAlphaNode::AlphaAt(d, 0.99f), 1);
    EXPECT_FLOAT_EQ(CameraAlphaNode::AlphaAt(d, 1), 0);
    EXPECT_FALSE(std::isnan(CameraAlphaNode::AlphaAt(d, 5)));
}

TEST_F(LegacyPictureTest, CameraAlphaFadesImagesAndTheDirectImagesOfContainers) {
    // "solo" is faded directly and "inBox" through its container "box"; "missing" names no node
    // and must not disturb the other two.
    Place(Group("obj", {ImageDescription("solo", "pic.png", 4, 4),
                        Group("box", {ImageDescription("inBox", "pic.png", 4, 4),
                                      Group("deeper", {ImageDescription("deep", "pic.png", 4, 4)})}),
                        Fade({"solo", "box", "missing"})}));
    rig->SetScale(1.5f);
    Node("obj")->Update(0);
    EXPECT_FLOAT_EQ(Alpha("solo"), 0.5f);
    EXPECT_FLOAT_EQ(Alpha("inBox"), 0.5f);
    EXPECT_FLOAT_EQ(Alpha("deep"), 1) << "nested containers are not faded";
    rig->SetScale(3);
    Node("obj")->Update(0.033f);
    EXPECT_FLOAT_EQ(Alpha("solo"), 0) << "every frame";
    // The image rebuilt under the same id is found again instead of touching the old one.
    auto* obj = Container("obj");
    // Prune is given the ids to keep. "solo" is not among them and is removed, while the fade node
    // stays and so has to look its target up again.
    obj->Prune({Scene2D::GetIdIndex("box", false), Scene2D::GetIdIndex("inBox", false),
                Scene2D::GetIdIndex("deeper", false), Scene2D::GetIdIndex("deep", false),
                Scene2D::GetIdIndex("fade", false)});
    Place(ImageDescription("solo", "pic.png", 4, 4), obj);
    // A scale below scaleFrom gives the starting alpha of 1, and this time for the new image.
    rig->SetScale(0.5f);
    obj->Update(0);
    EXPECT_FLOAT_EQ(Alpha("solo"), 1);
}

TEST_F(LegacyPictureTest, CameraAlphaWithoutARigDoesNothing) {
    Place(ImageDescription("solo", "pic.png", 4, 4));
    // With a container above it, this fade would bring the image to 0.25 at scale 3; the expected
    // alpha of 1 shows that it did nothing.
    Place(Fade({"solo"}, 1, 1, 2, 0.25f));  // directly under the top: no container above its root
    rig->SetScale(3);
    rig->Update(0);
    EXPECT_FLOAT_EQ(Alpha("solo"), 1);
}

TEST_F(LegacyPictureTest, BreathPutsTheImageOnItsShaderAndFeedsTheWaves) {
    Place(Group("obj", {ImageDescription("pic", "pic.png", 4, 4)}));
    // A fixed seed makes the random phases repeatable, so that the test can work out the same ones
    // below.
    platform::Random seeded(7);
    auto* picture = dynamic_cast<ImageNodeInstance*>(Node("pic"));
    auto d = Breath("breath", "pic");
    // The node is made by hand in the picture's container instead of through a description, as
    // this is how the seeded generator gets in.
    auto* node = Container("obj")->NewChild<BreathNodeInstance>(d->id, *d, heightMap, breath->_shader, seeded);
    // Showing the node is the moment it takes over the image's materials, so this has to come
    // before they are read. The swap makes new materials, which is why `material` is fetched after
    // it.
    node->SetVisible(true);
    ASSERT_EQ(node->Materials().size(), 1u);
    const auto& material = picture->GetMaterials().front();
    EXPECT_EQ(material->ShaderName(), "Scene2D/Breath");
    EXPECT_EQ(material->GetTexture("_HeightTex"), heightMap);
    // A second generator with the same seed gives the same numbers, provided they are drawn in the
    // same order: four phases from 0 to 10 for the waves R, G, B and A.
    platform::Random same(7);
    float phase[4];
    for (float& p : phase) p = same.Range(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(node->Phases().x, phase[0]);
    node->Update(0.25f);
    node->Update(0.25f);
    // Two updates of 0.25 make 0.5 seconds. speedR = 0.5 gives the factor 1, and the speeds left
    // at their default give 2.
    const float sR = std::sin(phase[0] + 0.5f * 1.0f), sG = std::sin(phase[1] + 0.5f * 2);
    const float sB = std::sin(phase[2] + 0.5f * 2), sA = std::sin(phase[3] + 0.5f * 2);
    const platform::Vector4 rg = material->GetVector("_OffsetRG"), ba = material->GetVector("_OffsetBA");
    // The components of _OffsetRG each follow a wave of their own, R, G, B and A with weights 1 to
    // 4. _OffsetBA starts again with wave R, now with weight 5.
    EXPECT_NEAR(rg.x, sR * 1, 1e-5f);
    EXPECT_NEAR(rg.y, sG * 2, 1e-5f);
    EXPECT_NEAR(rg.z, sB * 3, 1e-5f);
    EXPECT_NEAR(rg.w, sA * 4, 1e-5f);
    EXPECT_NEAR(ba.x, sR * 5, 1e-5f);
    EXPECT_FLOAT_EQ(ba.w, 0);
    // Shown again: nothing changes (the materials are still the image's).
    node->SetVisible(false);
    node->SetVisible(true);
    EXPECT_EQ(picture->GetMaterials().front(), material);
}

TEST_F(LegacyPictureTest, TheLastBreathNodeShownWinsAndOthersTargetsAreLeftAlone) {
    // The breath nodes stand after the picture and are shown in this order. "second" puts the
    // shader on the image again, which replaces the materials "first" was feeding, so "first" ends
    // up with none and the two do not write to the same waves.
    Place(Group("obj", {ImageDescription("pic", "pic.png", 4, 4), Breath("first", "pic"), Breath("second", "pic"),
                        Breath("wrong", "obj"), Breath("nothing", "missing")}));
    auto* picture = dynamic_cast<ImageNodeInstance*>(Node("pic"));
    auto* first = dynamic_cast<BreathNodeInstance*>(Node("first"));
    auto* second = dynamic_cast<BreathNodeInstance*>(Node("second"));
    auto* wrong = dynamic_cast<BreathNodeInstance*>(Node("wrong"));
    ASSERT_TRUE(first && second && wrong);
    EXPECT_TRUE(first->Materials().empty()) << "the second replaced the shader again";
    ASSERT_EQ(second->Materials().size(), 1u);
    EXPECT_EQ(second->Materials().front(), picture->GetMaterials().front());
    EXPECT_TRUE(wrong->Materials().empty()) << "a target that is not an image: nothing";
    // A node that took over no material must get through an update as well.
    wrong->Update(1);
    auto* nothing = dynamic_cast<BreathNodeInstance*>(Node("nothing"));
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->Materials().empty()) << "a missing target: nothing";
    EXPECT_EQ(heightMap->Wrap(), platform::WrapMode::Clamp);
}

}  // namespace
}  // namespace plotwave::scene2d::test
