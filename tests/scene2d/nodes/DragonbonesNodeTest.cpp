/*
 * Builds the hero DragonBones node from files held in memory and follows it from the file names to
 * its release. A load asks the provider for the skeleton, the atlas and the picture in turn, and
 * the parsed JSON stays in two static caches that outlive the node. The factory holds the parsed
 * armature data only during a build or a skin change, so its count must be back at 0 afterwards.
 * On the finished node a slot change waits for the next Update or hit test, while Animate poses
 * the bones at once. Tests that change a file therefore clear the matching cache or switch the
 * provider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/render/GlDevice.h"
#include "resources/ResourceCache.h"
#include "scene2d/nodes/DragonbonesSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::LogCapture;

TEST(DragonbonesLoaderPaths, DerivedAtlasAndPictureNames) {
    // The last "_ske.json" in the path becomes "_tex.json". A path without one has no derived
    // atlas.
    EXPECT_EQ(DragonbonesLoader::DerivedAtlasPath("chars/hero_ske.json"), "chars/hero_tex.json");
    EXPECT_EQ(DragonbonesLoader::DerivedAtlasPath("a_ske.json/b_ske.json"), "a_ske.json/b_tex.json") << "the last";
    EXPECT_EQ(DragonbonesLoader::DerivedAtlasPath("chars/hero.json"), std::nullopt);
    // The picture is looked for in the folder of the atlas, and its extension becomes .png
    // whatever the atlas says. Everything up to and including a "/Resources/" folder is cut first:
    // "game/Resources/chars/hero_tex.json" leaves "chars/", which gives "chars/hero_tex.png". The
    // name needs a separator on both sides, so "MyResources" and a leading "Resources/" are kept.
    struct Case {
        const char* atlas;
        const char* imagePath;
        const char* picture;
    } cases[] = {
        {"chars/hero_tex.json", "hero_tex.png", "chars/hero_tex.png"},
        {"chars/hero_tex.json", "hero_tex.webp", "chars/hero_tex.png"},
        {"chars/hero_tex.json", "hero_tex", "chars/hero_tex.png"},
        {"hero_tex.json", "hero_tex.png", "hero_tex.png"},
        {"game/Resources/chars/hero_tex.json", "hero_tex.png", "chars/hero_tex.png"},
        {"game/Resources/hero_tex.json", "hero_tex.png", "hero_tex.png"},
        {"game/MyResources/hero_tex.json", "h.png", "game/MyResources/h.png"},
        {"game/Resources", "h.png", "game/h.png"},  // no separator after it: kept, and no crash
        {"Resources/x/hero_tex.json", "h.png", "Resources/x/h.png"},
        {"/hero_tex.json", "h.jpg", "h.png"},  // a "/" at position 0 is no folder
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragonbonesLoader::ImageName(c.atlas, c.imagePath), c.picture) << c.atlas << " + " << c.imagePath;
    }
}

TEST_F(DragonbonesNodeTest, BuildsFromDerivedPathsUnderItsLayer) {
    Load(HeroDescription());
    ASSERT_TRUE(Hero());
    // The order matters too: the atlas path is derived from the skeleton's, and the picture's name
    // is read from the atlas.
    EXPECT_EQ(provider->requested,
              (std::vector<std::string>{"chars/hero_ske.json", "chars/hero_tex.json", "chars/hero_tex.png"}));
    platform::SceneObject& object = Hero()->Component()->Owner();
    EXPECT_EQ(object.Name(), "hero");
    EXPECT_EQ(object.Parent(), rig->GetLayer("bg"));
    EXPECT_EQ(object.Child(0)->Layer(), rig->GetLayer("bg")->Layer()) << "the slots too";
    ASSERT_EQ(Hero()->Materials().size(), 1u);
    EXPECT_EQ(Hero()->Materials()[0]->name, "chars/hero_tex.png_UI_Mat");
    // The slot uses the very material in the node's list, not a copy, so a change to the listed
    // one shows on the slot.
    EXPECT_EQ(Face().Mesh().material, Hero()->Materials()[0]);
    EXPECT_EQ(Hero()->GetLayers(), (std::vector<std::string>{"bg"}));
    EXPECT_EQ(factory->DataCount(), 0u) << "nothing stays under _tmpID";
    EXPECT_EQ(Hero()->GetBonePosition("hair"), (Vector2{10, 20}));
    // The hero has no bone "tail", and an unknown bone reads as the origin.
    EXPECT_EQ(Hero()->GetBonePosition("tail"), (Vector2{0, 0}));
    Bounds box;
    ASSERT_TRUE(Hero()->TryGetBounds(box));
    // One box around both the face and the strand, so it also takes in empty space between them.
    // The hit test below relies on that.
    EXPECT_EQ(box.Min(), (Vector3{-8, -8, 0}));
    EXPECT_EQ(box.Max(), (Vector3{26, 20, 0}));
}

TEST_F(DragonbonesNodeTest, ExplicitAtlasPathsUseImagePathAsTheFullName) {
    // SubTexture is empty, so the atlas has no region for any display, and the node must be built
    // all the same.
    provider->Put("pics/hero.json", R"({"imagePath": "pics/hero.png", "width": 64, "height": 64, "SubTexture": []})");
    provider->files["pics/hero.png"] = PngFixture();
    Load(HeroDescription("hero", {"pics/hero.json"}));
    ASSERT_TRUE(Hero());
    EXPECT_EQ(provider->requested, (std::vector<std::string>{"chars/hero_ske.json", "pics/hero.json", "pics/hero.png"}));
}

TEST_F(DragonbonesNodeTest, BadFilesRefuseTheNodeAndLeaveNoTemporaryData) {
    struct Case {
        // Each row spoils one file: it is removed, cut short, an array at the top, of an old
        // version, without armatures, or has a bone whose parent was not listed before it.
        const char* file;
        const char* text;  // null: removed
        // An empty text means that no message is checked for this row.
        const char* log;
    } cases[] = {
        {"chars/hero_ske.json", nullptr, ""},
        {"chars/hero_ske.json", "{\"version\": ", "JSON parse exception "},
        {"chars/hero_ske.json", "[1]", ""},
        {"chars/hero_ske.json", R"({"version": "4.5", "armature": [{"name": "hero"}]})", "version '4.5' is not supported"},
        {"chars/hero_ske.json", R"({"version": "5.5", "armature": []})", ""},
        {"chars/hero_ske.json", R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b", "parent": "z"}]}]})",
         "names an unknown or later parent"},
    };
    for (const Case& c : cases) {
        // A copy of the good bytes, put back at the end of the round so that the next case starts
        // with one bad file only.
        const resources::ByteArray kept = provider->files[c.file];
        if (c.text) provider->Put(c.file, c.text);
        else provider->files.erase(c.file);
        // The skeleton cache is static. An entry left in it would be used in place of the spoiled
        // file, and the load would succeed.
        DragonbonesLoader::SkeletonFiles().Clear();
        LogCapture log;
        Load(HeroDescription());
        EXPECT_EQ(Hero(), nullptr) << (c.text ? c.text : "(none)");
        EXPECT_EQ(NodeObjects(), 0u) << (c.text ? c.text : "(none)");
        // A refused build has to take back its temporary entry as well, or the next build would
        // meet it.
        EXPECT_EQ(factory->DataCount(), 0u) << "no _tmpID left by " << (c.text ? c.text : "(none)");
        if (*c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.log;
        }
        cache.Unload();
        provider->files[c.file] = kept;
    }
    // A skeleton path without "_ske.json" and no atlas: nothing is loaded.
    auto d = HeroDescription();
    // No atlas path can be derived from this name, so the load stops before it asks for anything,
    // even the skeleton. The list of requests is cleared to make that visible.
    d->path = "chars/hero.json";
    provider->requested.clear();
    Load(d);
    EXPECT_EQ(Hero(), nullptr);
    EXPECT_TRUE(provider->requested.empty());
}

TEST_F(DragonbonesNodeTest, MissingAtlasesAreLeftOutAndMissingPicturesBecomePlaceholders) {
    provider->files.erase("chars/hero_tex.png");
    // The loader is run directly, since its value shows the atlas and texture pairs before a node
    // is made of them.
    auto loader = std::make_shared<DragonbonesLoader>();
    loader->Load({"chars/hero_ske.json"}, [] {});
    ASSERT_TRUE(loader->value);
    ASSERT_EQ(loader->value->atlases.size(), 1u);
    const resources::TextureRef& texture = loader->value->atlases[0].second;
    // The placeholder is recognised by its width of 2 and its format. The atlas keeps its entry
    // although the picture is missing.
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Format(), platform::TextureFormat::ARGB32);
    provider->Put("chars/hero_tex.json", R"({"name": "no picture"})");
    // The first load put the good atlas in the cache. Without clearing it the new text would never
    // be read. The skeleton may stay, as it has not changed.
    DragonbonesLoader::AtlasFiles().Clear();
    loader->Load({"chars/hero_ske.json"}, [] {});
    ASSERT_TRUE(loader->value);
    EXPECT_TRUE(loader->value->atlases.empty()) << "an atlas without imagePath is left out";
    EXPECT_EQ(DragonbonesLoader::AtlasFiles().Count(), 0u) << "and not cached";
}

TEST_F(DragonbonesNodeTest, ParsedFilesAreCachedPerProvider) {
    Load(HeroDescription());
    EXPECT_EQ(DragonbonesLoader::SkeletonFiles().Count(), 1u);
    EXPECT_EQ(DragonbonesLoader::AtlasFiles().Count(), 1u);
    cache.Unload();
    provider->requested.clear();
    // The parsed skeleton and atlas come from the static caches, while the picture was dropped
    // with the unloaded resource cache and has to be requested again.
    Load(HeroDescription("hero2"));
    EXPECT_EQ(provider->requested, (std::vector<std::string>{"chars/hero_tex.png"})) << "only the picture again";
    cache.Unload();

    auto other = std::make_shared<MemoryProvider>();
    other->files = provider->files;
    // The path is the same but the armature is called "other", so a stale cache entry would show
    // in the name read below.
    other->Put("chars/hero_ske.json", R"({"version": "5.5", "armature": [{"name": "other"}]})");
    resources::ResourceProvider::Scoped changed(other);
    auto loader = std::make_shared<DragonbonesLoader>();
    loader->Load({"chars/hero_ske.json"}, [] {});
    ASSERT_TRUE(loader->value);
    EXPECT_EQ(other->requested.front(), "chars/hero_ske.json") << "a new provider empties both caches";
    EXPECT_EQ(loader->value->armature->Find("armature")->AsArray()[0].Find("name")->AsString(), "other");
    // One entry and not two: the skeleton of the old provider is gone.
    EXPECT_EQ(DragonbonesLoader::SkeletonFiles().Count(), 1u);
}

TEST_F(DragonbonesNodeTest, SlotVariantsShowFromTheNextUpdate) {
    Load(HeroDescription());
    ASSERT_TRUE(Hero());
    struct Case {
        std::optional<std::string> display;
        // The place in the order a, b, c, counted from 0. Minus 1 means hidden, for no display as
        // well as for a name the slot does not have.
        int index;
    } cases[] = {{"b", 1}, {std::nullopt, -1}, {"unknown", -1}, {"c", 2}};
    for (const Case& c : cases) {
        // Read in each round, because each case starts from the display that the one before it
        // left.
        const int before = Face().DisplayIndex();
        Hero()->SetSlotVariant("face", c.display);
        // An unknown slot is ignored and does not disturb the change waiting for "face".
        Hero()->SetSlotVariant("no such slot", "b");
        EXPECT_EQ(Face().DisplayIndex(), before) << "not before the next frame";
        Hero()->Update(0.033f);
        EXPECT_EQ(Face().DisplayIndex(), c.index) << c.display.value_or("(none)");
    }
    EXPECT_TRUE(Face().Mesh().positions.size() == 4u);
    // The displays per slot come from the original default skin, also after a skin replacement.
    Hero()->ApplySkinData(Outfit());
    const auto* displays = Hero()->GetSlotDisplays();
    ASSERT_TRUE(displays);
    ASSERT_EQ(displays->size(), 2u);
    EXPECT_EQ((*displays)[0].first, "face");
    EXPECT_EQ((*displays)[0].second, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DragonbonesNodeTest, AnimateMovesOneStateForwardAndBack) {
    Load(HeroDescription());
    Hero()->Animate("nod", 0.5f);
    auto* state = Hero()->CurrentState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->PlayTimes(), 1);
    EXPECT_NEAR(state->CurrentTime(), 0.5f, 1e-5f);
    // The hair rests at -pi/2, and "nod" turns it further at an even rate: pi/4 more at 0.5, and
    // pi/8 more at 0.25.
    EXPECT_NEAR(HairRotation(), -3 * kPi / 4, 1e-4f);
    Hero()->Animate("nod", 0.75f);
    // The same state object is moved along. A replay would make a new one or start its time again.
    EXPECT_EQ(Hero()->CurrentState(), state);
    EXPECT_NEAR(state->CurrentTime(), 0.75f, 1e-5f) << "advanced, not replayed";
    Hero()->Animate("nod", 0.25f);
    EXPECT_NEAR(state->CurrentTime(), 0.25f, 1e-5f) << "set back";
    // The pose is checked as well as the time, since going back has to pose the bones again and
    // not just set a number.
    EXPECT_NEAR(HairRotation(), -kPi / 2 - kPi / 8, 1e-4f);
    Hero()->Animate("missing", 0.5f);
    EXPECT_NEAR(state->CurrentTime(), 0.25f, 1e-5f) << "an unknown name is ignored";
    Hero()->Animate("", 0);
    EXPECT_FALSE(state->IsPlaying());
    EXPECT_EQ(Hero()->CurrentState(), state) << "stopping keeps the current state";
}

TEST_F(DragonbonesNodeTest, OnlyEndlessStatesAdvanceFromFrameToFrame) {
    auto d = HeroDescription();
    // Set in the description, so "nod" starts with the build. It plays a finite number of times,
    // and only Animate moves such a state.
    d->animation = "nod";
    Load(d);
    ASSERT_TRUE(Hero()->CurrentState());
    for (int i = 0; i < 3; ++i) Hero()->Update(0.1f);
    EXPECT_FLOAT_EQ(Hero()->CurrentState()->CurrentTime(), 0) << "played once: it holds its pose";
    // The -1 makes the state endless, so Update now carries it on: three frames of 0.1 give 0.3,
    // and the hair moves from x 10 to 13.
    Hero()->Animate("idle", -1);
    for (int i = 0; i < 3; ++i) Hero()->Update(0.1f);
    EXPECT_NEAR(Hero()->CurrentState()->CurrentTime(), 0.3f, 1e-5f);
    EXPECT_NEAR(Armature().GetBone("hair")->Global().x, 13, 1e-4f);
}

TEST_F(DragonbonesNodeTest, ASkinShownAgainKeepsOneMaterialSet) {
    Load(HeroDescription());
    DragonBonesDataRef outfit = Outfit();
    ASSERT_TRUE(outfit);
    Hero()->ApplySkinData(outfit);
    EXPECT_EQ(Face().CurrentDisplay()->name, "mask");
    ASSERT_EQ(Hero()->Materials().size(), 2u);
    // Index 0 is the hero's own material and index 1 the outfit's, which the face uses once it
    // shows "mask".
    EXPECT_EQ(Face().Mesh().material, Hero()->Materials()[1]);
    // Applied three times in all. Each time the set made for this outfit has to be found again, or
    // the list would grow with every showing.
    Hero()->ApplySkinData(outfit);
    Hero()->ApplySkinData(outfit);
    EXPECT_EQ(Hero()->Materials().size(), 2u);
    EXPECT_EQ(Face().Mesh().material, Hero()->Materials()[1]);
    EXPECT_EQ(factory->DataCount(), 0u) << "nothing stays under _tmpSkinID";
    Hero()->SetColor("bg", {1, 0, 0, 1}, 0.5f);
    // A saturation other than 1 needs the shader keyword besides the value, and the tint has to
    // reach materials added after the build.
    EXPECT_TRUE(Hero()->Materials()[1]->IsKeywordEnabled("SATURATION")) << "skin materials are tinted too";
    EXPECT_FLOAT_EQ(Hero()->Materials()[1]->GetFloat("_Saturation"), 0.5f);
    // A null skin must be accepted; the check is that the call returns.
    Hero()->ApplySkinData(nullptr);
}

TEST_F(DragonbonesNodeTest, DestroyReleasesTheObjectArmatureAndMaterials) {
    Load(HeroDescription());
    // A weak pointer, so the test itself does not keep the material alive and can see when its
    // last owner lets go.
    std::weak_ptr<platform::Material> material = Hero()->Materials()[0];
    Hero()->Destroy();
    EXPECT_EQ(Hero()->GetArmature(), nullptr);
    EXPECT_TRUE(Hero()->Materials().empty());
    // The armature must not be left waiting in the factory's clock for a later release.
    EXPECT_EQ(factory->Clock().PendingReleases(), 0u);
    // One step of the loop has to pass before the scene objects and the material are expected to
    // be gone.
    world->Loop().Step(0.033f);
    EXPECT_EQ(NodeObjects(), 0u);
    EXPECT_TRUE(material.expired());
}

// Pixel hit tests through the off-screen OpenGL ES device; skipped, saying why, where EGL has no context.
TEST_F(DragonbonesNodeTest, HitTestReadsThePixelUnderThePoint) {
    std::string why;
    std::unique_ptr<platform::GlDevice> device = platform::GlDevice::CreateOffscreen({64, 64}, &why);
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    platform::ScopedDevice scoped(*device);
    platform::SceneObject* cameraObject = world->CreateObject("hit camera");
    cameraObject->SetLayer(30);
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    // The camera draws layer 30 only, so the hit test has to move the hero there to see it and
    // move it back afterwards, which is checked below.
    camera->view.cullingMask = 1u << 30;
    // Half the height of the view, so it spans 64 units, until the hit test sets a size of its
    // own. That change must be undone too.
    camera->view.orthographicSize = 32;
    // With an alpha of 0 in the background, a pixel that nothing was drawn on can be told from one
    // on the hero.
    camera->view.backgroundColor = {0, 0, 0, 0};
    DragonbonesNode::HitTestCamera() = camera;
    // Set before the load, since the materials are made while the node is built.
    handler->_shader = platform::ShaderCatalogue::Default().Find("Spine/Skeleton");
    Load(HeroDescription());
    ASSERT_TRUE(Hero());
    EXPECT_TRUE(Hero()->HitTest({0, 0})) << "on face";
    EXPECT_TRUE(Hero()->HitTest({20, 16})) << "on the strand";
    // The box runs from (-8, -8) to (26, 20), so this point passes the bounds check and only the
    // pixel can refuse it. The next one, at x 40, already fails the bounds.
    EXPECT_FALSE(Hero()->HitTest({20, 0})) << "inside the box, over nothing drawn";
    EXPECT_FALSE(Hero()->HitTest({40, 0})) << "outside the box";
    EXPECT_EQ(Hero()->Component()->Owner().Layer(), rig->GetLayer("bg")->Layer()) << "its layer comes back";
    EXPECT_EQ(camera->view.targetTexture, nullptr);
    EXPECT_FLOAT_EQ(camera->view.orthographicSize, 32);
    Hero()->SetSlotVariant("face", std::nullopt);
    // No Update comes between: the hit test has to apply the waiting change itself, or the face
    // would still be drawn.
    EXPECT_FALSE(Hero()->HitTest({0, 0})) << "a pending variant shows first";
    // The camera pointer is shared by all nodes, and this camera belongs to the world of this
    // test. Left in place, it would dangle for the tests that follow.
    DragonbonesNode::HitTestCamera() = nullptr;
}

}  // namespace
}  // namespace plotwave::scene2d::test
