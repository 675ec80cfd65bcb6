#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/skeleton/dragonbones/Factory.h"
#include "platform/skeleton/dragonbones/HeroFixture.h"

namespace plotwave::platform::dragonbones::test {
namespace {

constexpr float kPi = 3.14159265358979323846f;

class DragonBonesRuntimeTest : public ::testing::Test {
protected:
    DragonBonesRuntimeTest() {
        heroMaterial->name = "hero";
        outfitMaterial->name = "outfit";
        EXPECT_TRUE(factory->ParseDragonBonesData(FixtureMap("hero_ske.json"), "hero"));
        EXPECT_TRUE(factory->ParseTextureAtlasData(FixtureMap("hero_tex.json"), heroMaterial, "hero"));
        component = factory->BuildArmatureComponent(*world, "hero", "hero");
    }

    Armature& Hero() { return *component->GetArmature(); }
    const GlobalTransform& Hair() { return Hero().GetBone("hair")->Global(); }
    Slot& Face() { return *Hero().GetSlot("face"); }

    ScopedWorld world{std::make_shared<World>()};
    Factory::Scoped factory{std::make_shared<Factory>()};
    std::shared_ptr<Material> heroMaterial = std::make_shared<Material>(nullptr);
    std::shared_ptr<Material> outfitMaterial = std::make_shared<Material>(nullptr);
    ArmatureComponent* component = nullptr;
};

TEST_F(DragonBonesRuntimeTest, ReadsBonesSlotsAndTheDefaultSkin) {
    auto data = factory->GetDragonBonesData("hero");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->armatureNames, (std::vector<std::string>{"hero"}));
    const ArmatureData& a = data->armatures[0];
    ASSERT_EQ(a.bones.size(), 2u);
    EXPECT_EQ(a.bones[1].parent, 0);
    ASSERT_TRUE(a.DefaultSkin());
    const std::vector<DisplayData>* face = a.DefaultSkin()->Displays("face");
    ASSERT_TRUE(face);
    ASSERT_EQ(face->size(), 3u);
    EXPECT_EQ((*face)[2].name, "c");
    const AnimationData* idle = a.FindAnimation("idle");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->duration, 1.0f);
    EXPECT_EQ(idle->playTimes, 0);
    EXPECT_EQ(a.FindAnimation("nod")->playTimes, 1);
    // The object tree: the armature object with one child per slot, in drawing order.
    SceneObject& object = component->Owner();
    EXPECT_EQ(object.Name(), "hero");
    ASSERT_EQ(object.ChildCount(), 2u);
    EXPECT_EQ(object.Child(0)->Name(), "face");
    EXPECT_TRUE(object.Child(0)->GetComponent<SlotRenderer>());
}

// The convention every caller relies on: globals in the armature's space with y up, angles counter-clockwise.
TEST_F(DragonBonesRuntimeTest, BoneGlobalsAreReportedWithYUp) {
    EXPECT_FLOAT_EQ(Hair().x, 10);
    EXPECT_FLOAT_EQ(Hair().y, 20) << "the file's y = -20 points up";
    EXPECT_NEAR(Hair().rotation, -kPi / 2, 1e-5f) << "90 degrees clockwise in the file";
    // Face shows a (16 x 16, centred on root): the quad's corners and the atlas's top-left texels.
    const SlotMesh& mesh = Face().Mesh();
    ASSERT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.positions[0], (Vector3{-8, -8, 0}));
    EXPECT_EQ(mesh.positions[2], (Vector3{8, 8, 0}));
    EXPECT_EQ(mesh.uvs[0], (Vector2{0, 0.75f}));
    EXPECT_EQ(mesh.uvs[2], (Vector2{0.25f, 1}));
    EXPECT_EQ(mesh.material, heroMaterial);
}

TEST_F(DragonBonesRuntimeTest, AdditiveOffsetsAddToThePoseInTheFilesSpace) {
    Bone& hair = *Hero().GetBone("hair");
    hair.offset = {5, 5, kPi / 2};
    Hero().AdvanceTime(0);
    EXPECT_FLOAT_EQ(Hair().x, 10) << "no offset outside the additive mode";
    hair.offsetMode = OffsetMode::Additive;
    hair.UpdateGlobalTransform();
    EXPECT_FLOAT_EQ(Hair().x, 15);
    EXPECT_FLOAT_EQ(Hair().y, 15) << "y + 5 in the file is 5 lower";
    EXPECT_NEAR(std::fabs(Hair().rotation), kPi, 1e-5f);
}

TEST_F(DragonBonesRuntimeTest, EndlessAndFinitePlays) {
    AnimationState* idle = Hero().Animation().Play("idle");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->PlayTimes(), 0);
    Hero().AdvanceTime(0.5f);
    EXPECT_NEAR(Hair().x, 15, 1e-4f);
    Hero().AdvanceTime(1.0f);
    EXPECT_NEAR(idle->CurrentTime(), 0.5f, 1e-5f) << "it loops";
    EXPECT_NEAR(Hair().x, 15, 1e-4f);

    AnimationState* nod = Hero().Animation().Play("nod", -1);
    ASSERT_EQ(nod, idle) << "one state, reused";
    EXPECT_EQ(nod->Name(), "nod");
    EXPECT_EQ(nod->PlayTimes(), 1) << "-1 takes the data's count";
    Hero().AdvanceTime(0.5f);
    EXPECT_NEAR(Hair().rotation, -3 * kPi / 4, 1e-4f);
    EXPECT_NEAR(Face().color.a, 0.5f, 1e-4f);
    Hero().AdvanceTime(0.1f);
    EXPECT_EQ(Face().DisplayIndex(), 2) << "the display key at 0.5 s";
    Hero().AdvanceTime(2);
    EXPECT_TRUE(nod->IsCompleted());
    EXPECT_FLOAT_EQ(nod->CurrentTime(), 1) << "a finite play holds its last pose";
    EXPECT_NEAR(Hero().GetBone("hair")->GlobalMatrix().a, -1, 1e-5f);

    nod->SetCurrentTime(0.25f);
    Hero().AdvanceTime(0);
    EXPECT_NEAR(Hair().rotation, -kPi / 2 - kPi / 8, 1e-4f);
    EXPECT_EQ(Face().DisplayIndex(), 0) << "a jump applies the display key again";

    Hero().Animation().Stop();
    Hero().AdvanceTime(0.5f);
    EXPECT_FLOAT_EQ(nod->CurrentTime(), 0.25f) << "stopped: the state stays and keeps its time";
    EXPECT_EQ(Hero().Animation().Play("missing"), nullptr);
    EXPECT_EQ(Hero().Animation().State(), nod);
}

TEST_F(DragonBonesRuntimeTest, DisplayIndexMinusOneHidesTheSlot) {
    Face().SetDisplayIndex(-1);
    Hero().AdvanceTime(0);
    EXPECT_TRUE(Face().Mesh().indices.empty());
    Face().SetDisplayIndex(7);
    Hero().AdvanceTime(0);
    EXPECT_TRUE(Face().Mesh().indices.empty()) << "past the list: nothing";
    Face().SetDisplayIndex(1);
    Hero().AdvanceTime(0);
    EXPECT_EQ(Face().Mesh().uvs[0], (Vector2{0.25f, 0.75f})) << "b, the second region";
}

TEST_F(DragonBonesRuntimeTest, ReplaceSkinShowsTheOtherDataSetsDisplaysAndKeepsThemAlive) {
    ASSERT_TRUE(factory->ParseDragonBonesData(FixtureMap("outfit_ske.json"), "outfit"));
    ASSERT_TRUE(factory->ParseTextureAtlasData(FixtureMap("outfit_tex.json"), outfitMaterial, "outfit"));
    const SkinData* skin = factory->GetDragonBonesData("outfit")->armatures[0].DefaultSkin();
    ASSERT_TRUE(skin);
    SkinData foreign;
    EXPECT_FALSE(factory->ReplaceSkin(Hero(), foreign, "outfit")) << "a skin the data set does not hold";
    ASSERT_TRUE(factory->ReplaceSkin(Hero(), *skin, "outfit"));
    factory->RemoveDragonBonesData("outfit");
    factory->RemoveTextureAtlasData("outfit");
    Hero().AdvanceTime(0);
    EXPECT_EQ(Face().DisplayCount(), 1u);
    EXPECT_EQ(Face().CurrentDisplay()->name, "mask");
    EXPECT_EQ(Face().Mesh().material, outfitMaterial);
    EXPECT_EQ(Face().Mesh().positions[2], (Vector3{16, 16, 0}));
    EXPECT_EQ(Hero().GetSlot("strand")->CurrentDisplay()->name, "strand") << "slots the skin omits keep theirs";
}

TEST_F(DragonBonesRuntimeTest, BuiltArmaturesOutliveTheirRegistrationsAndDisposeThroughTheClock) {
    factory->RemoveDragonBonesData("hero");
    factory->RemoveTextureAtlasData("hero");
    EXPECT_EQ(factory->DataCount(), 0u);
    Hero().Animation().Play("idle");
    Hero().AdvanceTime(0.5f);
    EXPECT_EQ(Face().Mesh().material, heroMaterial);
    {
        LogCapture log;
        EXPECT_EQ(factory->BuildArmatureComponent(*world, "hero", "hero"), nullptr);
        EXPECT_TRUE(log.Contains("DragonBones: no data named 'hero'"));
    }
    component->Dispose();
    EXPECT_EQ(component->GetArmature(), nullptr);
    EXPECT_EQ(factory->Clock().PendingReleases(), 1u);
    factory->Clock().AdvanceTime(0);
    EXPECT_EQ(factory->Clock().PendingReleases(), 0u);
}

TEST_F(DragonBonesRuntimeTest, WeightedMeshesFollowTheirBones) {
    // One triangle weighted fully on hair; its setup pose ("bonePose") is hair's setup matrix.
    const char* text = R"({"version": "5.5", "armature": [{"name": "w",
        "bone": [{"name": "root"}, {"name": "hair", "parent": "root", "transform": {"x": 10}}],
        "slot": [{"name": "s", "parent": "root"}],
        "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "name": "m",
            "vertices": [10, 0, 20, 0, 10, 10], "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
            "weights": [1, 1, 1, 1, 1, 1, 1, 1, 1], "slotPose": [1, 0, 0, 1, 0, 0],
            "bonePose": [1, 1, 0, 0, 1, 10, 0]}]}]}]}]})";
    ASSERT_TRUE(factory->ParseDragonBonesData(ParseJson(text).value, "w"));
    ASSERT_TRUE(factory->ParseTextureAtlasData(ParseJson(R"({"imagePath": "w.png", "width": 4, "height": 4,
        "SubTexture": [{"name": "m", "width": 4, "height": 4}]})").value, heroMaterial, "w"));
    ArmatureComponent* w = factory->BuildArmatureComponent(*world, "w", "w");
    ASSERT_TRUE(w);
    const SlotMesh& mesh = w->GetArmature()->Slots()[0].Mesh();
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_EQ(mesh.positions[1], (Vector3{20, 0, 0}));
    EXPECT_EQ(mesh.positions[2], (Vector3{10, -10, 0}));
    Bone& hair = *w->GetArmature()->GetBone("hair");
    hair.offsetMode = OffsetMode::Additive;
    hair.offset.x = 5;
    w->GetArmature()->AdvanceTime(0);
    EXPECT_EQ(mesh.positions[1], (Vector3{25, 0, 0}));
}

// Hostile skeleton maps: each is refused as a whole with one warning naming the reason.
TEST(DragonBonesReader, HostileSkeletonsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"([1, 2])", "the data is not an object"},
        {R"({"version": "4.5", "armature": []})", "version '4.5' is not supported (5.x only)"},
        {R"({"armature": []})", "version '' is not supported"},
        {R"({"version": "5.5", "armature": [{"name": "a", "frameRate": 0}]})", "bad frame rate"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b", "parent": "c"}]}]})",
         "bone 'b' names an unknown or later parent"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}, {"name": "b"}]}]})",
         "a bone has no name or a repeated one"},
        {R"({"version": "5.5", "armature": [{"name": "a", "slot": [{"name": "s", "parent": "x"}]}]})",
         "slot 's' names an unknown bone"},
        {R"({"version": "5.5", "armature": [{"name": "a"}, {"name": "a"}]})", "armature 'a' is given twice"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0, 1, 0, 0, 1],
            "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3]}]}]}]}]})",
         "has a triangle index outside its vertices"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0, 1, 0],
            "uvs": [0, 0], "triangles": []}]}]}]}]})",
         "has as many uvs as vertices"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0], "uvs": [0, 0],
            "triangles": [], "weights": [1, 4, 1]}]}]}]}]})",
         "a weight names an unknown bone"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0], "uvs": [0, 0],
            "triangles": [], "weights": [3, 0, 1]}]}]}]}]})",
         "bad weight count"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "name": "m", "vertices": [0, 0], "uvs": [0, 0],
            "triangles": []}]}]}],
            "animation": [{"name": "x", "ffd": [{"name": "m", "slot": "s", "frame": [{"offset": 1, "vertices": [1, 2]}]}]}]}]})",
         "a deform frame runs past its mesh"},
        {R"({"version": "5.5", "armature": [{"name": "a", "animation": [{"name": "x", "bone": [{"name": "q"}]}]}]})",
         "animation 'x' names an unknown bone"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
            "animation": [{"name": "x", "zOrder": {"frame": [{"zOrder": [0, 5]}]}}]}]})",
         "a draw-order frame moves a slot out of the list"},
        {R"({"version": "5.5", "armature": [{"name": "a", "animation": [{"name": "x", "duration": -1}]}]})",
         "animation 'x' has a bad duration"},
        {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"}],
            "animation": [{"name": "x", "bone": [{"name": "r", "translateFrame": [{"duration": -3}]}]}]}]})",
         "a frame's duration is out of range"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        JsonParsed parsed = ParseJson(c.text);
        ASSERT_TRUE(parsed.ok) << c.text;
        EXPECT_EQ(DragonBonesData::Read(parsed.value), nullptr) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Warning, "DragonBones: skeleton data refused: "), 1u) << c.text;
        EXPECT_TRUE(log.Contains(c.reason)) << c.text << " should say: " << c.reason;
    }
}

TEST(DragonBonesReader, HostileAtlasesAreRefusedAndTheFactoryKeepsWhatItHad) {
    Factory factory;
    auto material = std::make_shared<Material>(nullptr);
    ASSERT_TRUE(factory.ParseTextureAtlasData(ParseJson(R"({"imagePath": "a.png", "SubTexture": [{"name": "x"}]})").value,
                                              material, "a"));
    const char* bad[] = {R"([])", R"({"SubTexture": [3]})", R"({"SubTexture": [{"name": "x", "width": -4}]})"};
    for (const char* text : bad) {
        LogCapture log;
        EXPECT_EQ(factory.ParseTextureAtlasData(ParseJson(text).value, material, "a"), nullptr) << text;
        EXPECT_EQ(log.Count(LogLevel::Warning, "DragonBones: texture atlas refused: "), 1u) << text;
    }
    ASSERT_TRUE(factory.GetTextureAtlasData("a"));
    EXPECT_EQ(factory.GetTextureAtlasData("a")->size(), 1u) << "the good atlas stays registered";
    LogCapture log;
    EXPECT_EQ(factory.ParseDragonBonesData(ParseJson(R"({"version": "6.0"})").value, "a"), nullptr);
    EXPECT_EQ(factory.GetDragonBonesData("a"), nullptr);
}

}  // namespace
}  // namespace plotwave::platform::dragonbones::test
