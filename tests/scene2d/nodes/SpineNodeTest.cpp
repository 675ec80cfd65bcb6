/*
 * Tests skeleton nodes from their text files through to the draws that reach a recording device.
 * The fixture serves a small skeleton, its atlas and one page from memory, and its loading helper
 * collects, loads and builds a description in one call. Tests then act on the built hero directly,
 * or through skin and animation nodes that find it by id, and read the result from its animation
 * state, bones, materials or draws. Advancing the world's loop moves the animations, so the
 * expected track times add up the steps taken.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/Log.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/Renderer.h"
#include "platform/skeleton/spine/SkeletonAnimation.h"
#include "platform/skeleton/spine/TinySkeleton.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceProvider.h"
#include "scene2d/SceneTestSupport.h"
#include "scene2d/nodes/MemoryProvider.h"
#include "scene2d/nodes/AnimationNode.h"
#include "scene2d/nodes/SpineNode.h"
#include "scene2d/nodes/SpineSkinNode.h"

namespace plotwave::scene2d::test {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::spine::TrackEntry;
using platform::spine::TrackEntryHandle;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty array and no
// error here, so the failure would first show in a test that expects the page to be 8 pixels wide.
resources::ByteArray FixturePng() {
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern-8x8.png", std::ios::binary);
    return resources::ByteArray(std::istreambuf_iterator<char>(in), {});
}

// The two paths must match the names the fixture puts into the provider. Without a skin or
// animation argument the hero starts with no skin set and track 0 empty, which the tests of late
// skin and animation nodes depend on.
std::shared_ptr<SpineNode::Description> SpineDescription(std::string id, std::string skin = {},
                                                         std::string animation = {}) {
    auto d = std::make_shared<SpineNode::Description>();
    d->id = std::move(id);
    d->path = "chars/hero.json";
    d->atlasPath = "chars/hero.atlas";
    d->layer = "bg";
    d->skin = std::move(skin);
    d->animation = std::move(animation);
    return d;
}

// The target is given by id and not by pointer, so this description can stand before its target in
// a tree.
std::shared_ptr<SpineSkinNode::Description> SkinDescription(std::string id, std::string target, std::string skin) {
    auto d = std::make_shared<SpineSkinNode::Description>();
    d->id = std::move(id);
    d->spineID = std::move(target);
    d->skin = std::move(skin);
    return d;
}

// Looping is the default, and the rebuild test needs it: a looping track keeps its time when
// played again, while a one-shot starts over.
std::shared_ptr<AnimationNode::Description> TrackDescription(std::string id, std::string target, std::string name,
                                                             int track, bool loop = true) {
    auto d = std::make_shared<AnimationNode::Description>();
    d->id = std::move(id);
    d->targetID = std::move(target);
    d->animation = std::move(name);
    d->track = track;
    d->loop = loop;
    return d;
}

class SpineNodeTest : public SceneFixture {
protected:
    // The three files together make a complete hero. A test that wants a broken or larger one
    // changes the provider before it calls Load, since the files are read at that point.
    SpineNodeTest() {
        SceneObject* handlers = world->FindObject("handlers");
        spine = handlers->AddComponent<SpineNode>();
        spine->_shader = platform::spine::test::TestShader();
        handlers->AddComponent<SpineSkinNode>();
        handlers->AddComponent<AnimationNode>();
        provider->Put("chars/hero.json", platform::spine::test::kTinySkeleton);
        provider->Put("chars/hero.atlas", platform::spine::test::kTinyAtlas);
        provider->files["chars/body.png"] = FixturePng();
    }
    ~SpineNodeTest() override {
        rig.reset();  // before the cache, as a state ends
        cache.Unload();
    }

    // Collects, loads and builds `description` under the rig, as a state does.
    void Load(const std::shared_ptr<NodeDescription>& description) {
        // The provider answers within the call unless pictures are deferred, so done is already
        // set at the assertion. A failed ASSERT leaves this helper but not the test that called
        // it, which is why tests check Hero() again before using it.
        Scene2D::CollectResources(&cache, nullptr, description, {});
        bool done = false;
        cache.Load([&] { done = true; });
        ASSERT_TRUE(done);
        Scene2D::BuildNode(cache, description, *rig, {});
    }
    // Null when the node is absent or of another kind. State, Current and ArmX dereference the
    // result unchecked, so they need a hero that was built.
    SpineNodeInstance* Hero() { return dynamic_cast<SpineNodeInstance*>(Node("hero")); }
    platform::spine::AnimationState& State() { return Hero()->Skeleton()->State(); }
    // Null when the track is empty, which is how the tests check that nothing plays there.
    TrackEntry* Current(size_t track) { return State().Get(State().GetCurrent(track)); }
    float ArmX() { return Hero()->Skeleton()->GetSkeleton().Bones()[1].x; }
    std::vector<platform::DrawItem> Draws() {
        std::vector<platform::DrawItem> draws;
        platform::CollectDraws(world.Get(), draws);
        return draws;
    }

    // This frame's draws as the recording device receives them.
    std::vector<platform::RecordedDraw> Recorded() {
        platform::RenderPass pass;
        pass.camera = "scene";
        pass.draws = Draws();
        // The device keeps earlier renders too, so the last one is the pass just made.
        device.Render(pass);
        return device.Renders().back().draws;
    }

    platform::RecordingDevice device;
    // Declared before the scope that takes it, because members are initialised in declaration
    // order. Destruction runs in reverse, so the cache goes first, then the scope, then the
    // provider.
    std::shared_ptr<MemoryProvider> provider = std::make_shared<MemoryProvider>();
    resources::ResourceProvider::Scoped scopedProvider{provider};
    resources::ResourceCache cache;
    SpineNode* spine = nullptr;
};

TEST(SpineSkeletonLoaderPages, OnlyLinesEndingExactlyInPngArePages) {
    struct Case {
        const char* atlasPath;
        const char* text;
        std::vector<std::string> pages;
    } cases[] = {
        {"chars/hero.atlas", "\nbody.png\nsize: 4,4\n", {"chars/body.png"}},
        {"chars/hero.atlas", "\nface.PNG\nsize: 4,4\n", {}},
        {"chars/hero.atlas", "\nx.png \n", {}},
        {"chars/hero.atlas", "\nskin.jpg\n", {}},
        {"chars/hero.atlas", "\r\nbody.png\r\n\r\n  arm.png\r\n", {"chars/body.png", "chars/arm.png"}},
        {"hero.atlas", "body.png", {"body.png"}},
        {"a/b/hero.atlas", "p.png\n", {"a/b/p.png"}},
    };
    // The atlas's directory is put before each page name: a/b/hero.atlas with p.png gives
    // a/b/p.png, while hero.atlas has no directory and leaves body.png as it is. Leading spaces
    // and a carriage return are dropped, but a trailing space or an upper-case PNG keeps a line
    // from counting as a page.
    for (const Case& c : cases) {
        EXPECT_EQ(SpineSkeletonLoader::PagePaths(c.atlasPath, c.text), c.pages) << c.atlasPath << " " << c.text;
    }
}

TEST_F(SpineNodeTest, BuildsUnderItsLayerAndDrawsItsPage) {
    Load(SpineDescription("hero"));
    ASSERT_TRUE(Hero());
    SceneObject& object = Hero()->Skeleton()->Owner();
    EXPECT_EQ(object.Parent(), rig->GetLayer("bg"));
    EXPECT_EQ(object.Layer(), rig->GetLayer("bg")->Layer());
    EXPECT_EQ(Hero()->Materials().size(), 1u);
    EXPECT_EQ(Hero()->GetLayers(), (std::vector<std::string>{"bg"}));
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The texture is named after the page file without directory or extension.
    EXPECT_EQ(draws[0].material->MainTexture()->Name(), "body");
    EXPECT_EQ(draws[0].material->MainTexture()->Width(), 8);
    // Nine indices are three triangles, drawn in one call because they share the single page's
    // material.
    EXPECT_EQ(draws[0].indexCount, 9u);
    // One request for each text and one for the page, made together.
    EXPECT_EQ(provider->requested, (std::vector<std::string>{"chars/hero.json", "chars/hero.atlas", "chars/body.png"}));
}

TEST_F(SpineNodeTest, AMissingPageDrawsWithThePlaceholder) {
    provider->files.erase("chars/body.png");
    Load(SpineDescription("hero"));
    ASSERT_TRUE(Hero());
    auto draws = Recorded();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].shader, "Test/Skeleton");
    auto texture = std::dynamic_pointer_cast<platform::Texture2D>(draws[0].TextureOf("_MainTex"));
    ASSERT_TRUE(texture);
    // The fixture page is 8 by 8, so a width of 2 can tell the placeholder from the real picture.
    // It still carries the page's name.
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Format(), platform::TextureFormat::ARGB32);
    EXPECT_EQ(texture->Name(), "body");
}

TEST_F(SpineNodeTest, MissingOrBrokenTextsLeaveTheNodeOut) {
    struct Case {
        const char* file;
        const char* text;  // null: removed
    } cases[] = {
        {"chars/hero.json", nullptr},
        {"chars/hero.json", ""},
        {"chars/hero.atlas", nullptr},
        {"chars/hero.atlas", ""},
        {"chars/hero.json", "{\"bones\": 3}"},
    };
    for (const Case& c : cases) {
        // A copy, taken before the file is changed and put back at the end of the turn, so that
        // each case breaks one file and leaves the other intact.
        const resources::ByteArray kept = provider->files[c.file];
        if (c.text) provider->Put(c.file, c.text);
        else provider->files.erase(c.file);
        LogCapture log;
        Load(SpineDescription("hero"));
        EXPECT_EQ(Hero(), nullptr) << c.file << " " << (c.text ? c.text : "(none)");
        EXPECT_EQ(NodeObjects(), 0u);
        // Emptied before the next case, so that its Load starts again from the provider's files.
        cache.Unload();
        provider->files[c.file] = kept;
    }
    auto loader = std::make_shared<SpineSkeletonLoader>();
    bool done = false;
    // The loader takes the skeleton and atlas paths as two keys. Given one, it still reports
    // completion, so a caller waiting on it is not left hanging, but it has no value.
    loader->Load({"chars/hero.json"}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(loader->value, nullptr) << "one key is not enough";
}

TEST_F(SpineNodeTest, LoaderRequestsEveryPageAtOnceAndHonoursAnUnloadMeanwhile) {
    // Adds a second page whose picture is not in the provider, so one load covers both a found and
    // a missing page.
    provider->Put("chars/hero.atlas", std::string(platform::spine::test::kTinyAtlas) +
                                          "\nface.png\nsize: 8,8\nface\n  xy: 0, 0\n  size: 8, 8\n");
    provider->deferPictures = true;
    for (bool unloadMeanwhile : {false, true}) {
        provider->requested.clear();
        auto loader = std::make_shared<SpineSkeletonLoader>();
        int done = 0;
        loader->Load({"chars/hero.json", "chars/hero.atlas"}, [&] { ++done; });
        // No picture has been delivered yet, so the second page's request cannot have waited for
        // the first page's answer.
        EXPECT_EQ(provider->requested, (std::vector<std::string>{"chars/hero.json", "chars/hero.atlas",
                                                                 "chars/body.png", "chars/face.png"}));
        EXPECT_EQ(done, 0);
        if (unloadMeanwhile) loader->Unload();
        // Runs the held callbacks even after the unload. The loader must then still report
        // completion once, but must not fill in a value that was already given up.
        provider->Deliver();
        EXPECT_EQ(done, 1) << "completion is reported either way";
        if (unloadMeanwhile) {
            EXPECT_EQ(loader->value, nullptr);
            continue;
        }
        ASSERT_TRUE(loader->value);
        const auto& pages = loader->value->atlas->Pages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].texture->Width(), 8) << "body.png matched by its stem";
        EXPECT_EQ(pages[1].texture->Width(), 2) << "face.png is missing: the placeholder";
        EXPECT_EQ(pages[1].texture->Name(), "face");
    }
}

TEST_F(SpineNodeTest, CreationSetsSkinAndStartsItsAnimationLooping) {
    Load(SpineDescription("hero", "red", "idle"));
    ASSERT_TRUE(Hero());
    EXPECT_EQ(Hero()->Skeleton()->GetSkeleton().GetSkin()->name, "red");
    ASSERT_TRUE(Current(0));
    EXPECT_EQ(Current(0)->animation->name, "idle");
    EXPECT_TRUE(Current(0)->loop);
    world->Loop().Step(0.25);
    // The tolerance is smaller than the 1 ms that PlayTrack adds when it applies a track, so
    // creation has to start the animation at exactly zero.
    EXPECT_NEAR(Current(0)->trackTime, 0.25f, 1e-4f) << "the skeleton advances itself in the frame loop";
    Hero()->SetVisible(false);
    world->Loop().Step(0.25);
    EXPECT_NEAR(Current(0)->trackTime, 0.25f, 1e-4f) << "hidden skeletons do not advance";
}

TEST_F(SpineNodeTest, AnimatePosesOneEntryThenLoopsThenClears) {
    Load(SpineDescription("hero"));
    SpineNodeInstance* hero = Hero();
    hero->Animate("wave", 0.5f);
    const TrackEntryHandle posing = hero->CurrentEntry();
    ASSERT_TRUE(State().Get(posing));
    // The position is a fraction of the animation's length: 0.5 gives time 1.0 and 0.75 gives 1.5,
    // so wave lasts 2 seconds.
    EXPECT_FLOAT_EQ(State().Get(posing)->trackTime, 1.0f);
    // Read with no frame step in between, so Animate itself has to apply the pose to the bones.
    // The arm moves 5 further between times 1.0 and 1.5, from 20 to 25.
    EXPECT_NEAR(ArmX(), 20, 1e-3f);
    world->Loop().Step(0.5);
    EXPECT_FLOAT_EQ(State().Get(posing)->trackTime, 1.0f) << "a pose does not advance";
    hero->Animate("wave", 0.75f);
    EXPECT_EQ(hero->CurrentEntry(), posing) << "the same entry moves";
    EXPECT_FLOAT_EQ(State().Get(posing)->trackTime, 1.5f);
    EXPECT_NEAR(ArmX(), 25, 1e-3f);
    hero->Animate("run", 0.2f);
    EXPECT_EQ(hero->CurrentEntry(), posing) << "an unknown name is ignored";
    // A negative position asks for looping playback in place of a pose, and that takes a new
    // entry.
    hero->Animate("wave", -1);
    ASSERT_TRUE(Current(0));
    EXPECT_TRUE(Current(0)->loop);
    EXPECT_NE(hero->CurrentEntry(), posing);
    // Fills a second track, so that the clearing below has something to remove beyond the track
    // Animate uses.
    hero->PlayTrack("idle", 1, 1, 1, 0, true);
    ASSERT_TRUE(Current(1));
    hero->Animate("", 0);
    EXPECT_FALSE(Current(0));
    EXPECT_FALSE(Current(1)) << "clearing takes the tracks of PlayTrack too";
    EXPECT_FALSE(hero->CurrentEntry());
}

TEST_F(SpineNodeTest, PosingAfterPlayTrackOnTrackZeroSetsANewEntry) {
    Load(SpineDescription("hero"));
    SpineNodeInstance* hero = Hero();
    hero->Animate("wave", 0.5f);
    const TrackEntryHandle posing = hero->CurrentEntry();
    hero->PlayTrack("wave", 0, 1, 1, 0, false);  // replaces the posing entry on track 0
    // Same animation name as before, but the entry remembered from the first pose no longer plays.
    // Animate has to compare it with the track's current entry; moving the old one would leave the
    // arm unchanged.
    hero->Animate("wave", 0.75f);
    EXPECT_NE(hero->CurrentEntry(), posing);
    EXPECT_EQ(hero->CurrentEntry(), State().GetCurrent(0)) << "the pose lands on the entry that plays";
    EXPECT_FLOAT_EQ(Current(0)->trackTime, 1.5f);
    // A time scale of zero is what holds a pose still while the frame loop runs.
    EXPECT_FLOAT_EQ(Current(0)->timeScale, 0);
    EXPECT_NEAR(ArmX(), 25, 1e-3f);
}

TEST_F(SpineNodeTest, PlayTrackLoopingKeepsItsTimeAndOneShotsRestart) {
    Load(SpineDescription("hero"));
    SpineNodeInstance* hero = Hero();
    hero->PlayTrack("idle", 0, 1, 1, 0, true);
    const TrackEntryHandle looping = State().GetCurrent(0);
    world->Loop().Step(0.25);
    // The same looping animation on the same track updates the running entry: the fourth argument
    // becomes its time scale and the fifth its mix duration.
    hero->PlayTrack("idle", 0, 0.3f, 2, 0.4f, true);
    EXPECT_EQ(State().GetCurrent(0), looping);
    // 1 ms of the first ForceApply, the frame, then 1 ms at speed 2: not restarted.
    EXPECT_NEAR(Current(0)->trackTime, 0.253f, 1e-4f);
    EXPECT_FLOAT_EQ(Current(0)->timeScale, 2);
    EXPECT_FLOAT_EQ(Current(0)->mixDuration, 0.4f);

    hero->PlayTrack("wave", 1, 1, 1, 0, false);
    const TrackEntryHandle once = State().GetCurrent(1);
    world->Loop().Step(0.25);
    hero->PlayTrack("wave", 1, 1, 1, 0, false);
    EXPECT_NE(State().GetCurrent(1), once);
    // Just the 1 ms of the new entry's first application. Had the old entry been kept, the time
    // would be about 0.252.
    EXPECT_NEAR(Current(1)->trackTime, 0.001f, 1e-4f) << "restarted";
    hero->PlayTrack("run", 1, 1, 1, 0, false);
    EXPECT_EQ(Current(1)->animation->name, "wave") << "an unknown name is ignored";
    LogCapture log;
    // A track number that cannot be used ends in a log line, and the call returns normally.
    hero->PlayTrack("wave", 99, 1, 1, 0, false);
    EXPECT_TRUE(log.Contains("Unable to set spine animation: Track 99"));
}

TEST_F(SpineNodeTest, SetColorTintsItsLayerAndTurnsSaturationOnOnce) {
    Load(SpineDescription("hero"));
    SpineNodeInstance* hero = Hero();
    const auto& material = hero->Materials()[0];
    // Half alpha is set beforehand because SetColor is then given 0.1 and later 1; finding 0.5
    // after each call shows that it changes the colour channels and leaves alpha alone.
    material->SetMainColor({1, 1, 1, 0.5f});
    struct Step {
        const char* layer;
        float saturation;
        bool enabled;
        float r;
    } steps[] = {
        {"fg", 0.2f, false, 1},     // another layer: nothing
        {"bg", 1.0005f, false, 0.25f},
        {"bg", 0.5f, true, 0.25f},
        {"bg", 1.0f, true, 0.25f},  // stays on
    };
    // The steps share one material and their order matters. A saturation of 1.0005 is close enough
    // to 1 to leave the keyword off, 0.5 turns it on, and the final 1.0 does not turn it off
    // again.
    for (const Step& s : steps) {
        hero->SetColor(s.layer, {0.25f, 0.5f, 0.75f, 0.1f}, s.saturation);
        const std::string context = std::string(s.layer) + " " + std::to_string(s.saturation);
        EXPECT_EQ(material->IsKeywordEnabled("SATURATION"), s.enabled) << context;
        EXPECT_EQ(hero->SaturationEnabled(), s.enabled) << context;
        EXPECT_FLOAT_EQ(material->GetMainColor().r, s.r) << context;
        EXPECT_FLOAT_EQ(material->GetMainColor().a, 0.5f) << context << ": the material keeps its alpha";
    }
    // With the keyword still on, going back to full saturation depends on the value 1 being
    // written to the material.
    EXPECT_FLOAT_EQ(material->GetFloat("_Saturation"), 1.0f);
    hero->SetColor("bg", {1, 0.5f, 0.25f, 1}, 0.5f);
    auto draws = Recorded();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].HasKeyword("SATURATION"));
    EXPECT_FLOAT_EQ(draws[0].Float("_Saturation"), 0.5f);
    EXPECT_FLOAT_EQ(draws[0].Vector("_Color").y, 0.5f);
    // Alpha is the material's 0.5, not the 1 passed in the last call.
    EXPECT_FLOAT_EQ(draws[0].Vector("_Color").w, 0.5f);
}

TEST_F(SpineNodeTest, SkinNodeBeforeItsTargetWaitsForItsNextShowing) {
    // Children are built in list order, so the skin node is shown before there is a hero to find.
    auto tree = Group("object", {SkinDescription("outfit", "hero", "red"), SpineDescription("hero")});
    Load(tree);
    ASSERT_TRUE(Hero());
    EXPECT_EQ(Hero()->Skeleton()->GetSkeleton().GetSkin(), nullptr) << "no target when the skin node was built";
    Node("outfit")->SetVisible(false);
    // Showing is what applies the skin, and the target is looked up again at that moment. The hide
    // before it is needed to make this a new showing.
    Node("outfit")->SetVisible(true);
    ASSERT_TRUE(Hero()->Skeleton()->GetSkeleton().GetSkin());
    EXPECT_EQ(Hero()->Skeleton()->GetSkeleton().GetSkin()->name, "red");
    Node("outfit")->SetVisible(false);
    EXPECT_EQ(Hero()->Skeleton()->GetSkeleton().GetSkin()->name, "red") << "hiding undoes nothing";

    LogCapture log;
    // An unknown skin is logged once at info level and the skin already set stays on.
    Hero()->SetSkin("blue");
    EXPECT_EQ(log.Count(LogLevel::Info, "Unable to set spine skin blue Skin not found: blue"), 1u);
    EXPECT_EQ(Hero()->Skeleton()->GetSkeleton().GetSkin()->name, "red");
}

TEST_F(SpineNodeTest, AnimationNodesLayerTracksAndARebuildKeepsALoop) {
    auto tree = Group("object", {SpineDescription("hero"), TrackDescription("base", "hero", "idle", 0),
                                 TrackDescription("gesture", "hero", "wave", 1), TrackDescription("odd", "prop", "idle", 0),
                                 Leaf("prop")});
    LogCapture log;
    Load(tree);
    ASSERT_TRUE(Hero());
    ASSERT_TRUE(Current(0));
    ASSERT_TRUE(Current(1));
    EXPECT_EQ(Current(0)->animation->name, "idle");
    EXPECT_EQ(Current(1)->animation->name, "wave");
    EXPECT_TRUE(log.Entries().empty()) << "a target of another kind does nothing and says nothing";
    world->Loop().Step(0.5);
    // Idle turns the arm, wave moves it: both layered.
    const platform::spine::Bone& arm = Hero()->Skeleton()->GetSkeleton().Bones()[1];
    // Each check depends on a different track: idle on track 0 changes the rotation and wave on
    // track 1 changes the position. If one track replaced the other, one of the two would fail.
    EXPECT_GT(arm.rotation, 90.0f);
    EXPECT_GT(arm.x, 10.0f);
    const TrackEntryHandle idle = State().GetCurrent(0);
    const float time = Current(0)->trackTime;
    Scene2D::BuildNode(cache, tree, *rig, {});  // hides and shows every child again
    EXPECT_EQ(State().GetCurrent(0), idle) << "a looping track is not restarted by a rebuild";
    // The tolerance leaves room for the small step a replay adds. A restarted track would be near
    // 0, while this one has run for about half a second.
    EXPECT_NEAR(Current(0)->trackTime, time, 0.01f);
}

TEST_F(SpineNodeTest, AnimationNodeBeforeItsTargetPlaysAtItsNextShowing) {
    auto tree = Group("object", {TrackDescription("base", "hero", "idle", 0), SpineDescription("hero")});
    Load(tree);
    // The animation node came first and found no hero, and building the hero afterwards does not
    // start it. Track 0 stays empty until the node is hidden and shown again.
    EXPECT_FALSE(Current(0));
    Node("base")->SetVisible(false);
    Node("base")->SetVisible(true);
    ASSERT_TRUE(Current(0));
    EXPECT_EQ(Current(0)->animation->name, "idle");
}

TEST_F(SpineNodeTest, BoundsAndHitTestFollowTheRendererBox) {
    Load(SpineDescription("hero"));
    Bounds box;
    ASSERT_TRUE(Hero()->TryGetBounds(box));
    EXPECT_NEAR(box.Min().x, -16, 1e-3f);
    EXPECT_NEAR(box.Max().y, 25, 1e-3f);
    EXPECT_TRUE(Hero()->HitTest({0, 0}));
    EXPECT_FALSE(Hero()->HitTest({40, 0}));
    Hero()->SetVisible(false);
    EXPECT_FALSE(Hero()->TryGetBounds(box));
    // A hidden node reports no bounds and also resets the caller's box, so the values from the
    // earlier call do not linger in it.
    EXPECT_EQ(box, Bounds{});
    EXPECT_FALSE(Hero()->HitTest({0, 0}));
}

TEST_F(SpineNodeTest, UnloadingKeepsWhatANodeStillDraws) {
    Load(SpineDescription("hero"));
    // A weak pointer, so that the test does not itself keep the material alive.
    std::weak_ptr<platform::Material> material = Hero()->Materials()[0];
    cache.Unload();
    ASSERT_FALSE(material.expired());
    EXPECT_EQ(Draws().size(), 1u);
    rig->Destroy();
    // A step of zero time lets the loop finish removing the destroyed objects without advancing
    // anything.
    world->Loop().Step(0);
    EXPECT_EQ(NodeObjects(), 0u);
    // The material expires once the rig is released too; neither unloading the cache nor the node
    // drawing on afterwards may free it sooner.
    rig.reset();
    EXPECT_TRUE(material.expired()) << "freed with the last skeleton drawing it";
}

}  // namespace
}  // namespace plotwave::scene2d::test
