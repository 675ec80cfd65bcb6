// Scene objects at work: the object commands on a real timeline, draw order and leaf depths, tint, the variable
// hook, taps and dragging.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "../story/EngineTestSupport.h"
#include "../story/StoryUIFakes.h"
#include "SceneModuleSupport.h"
#include "resources/LocalFileProvider.h"
#include "resources/ResourceProvider.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "story/Content.h"
#include "support/TempDir.h"

namespace plotwave::scene2d::test {
namespace {

// This tolerance is for values the code computes directly. Results that pass through a camera
// mapping or depend on where a timeline step falls use a wider 1e-2 or more in the tests below.
constexpr float kTol = 1e-4f;

// A leaf that keeps the depth it was given.
class DepthProbe : public NodeInstance {
public:
    // The second parameter is there because NewChild passes the parent to a node's constructor;
    // the probe has no use for it.
    DepthProbe(const storage::Text& id, TransformNodeInstance*) : NodeInstance(id) {}
    void SetDepth(float z) override { depth = z; }
    // 99 lies outside the depths the test expects. The first leaf should get 0, so a default of 0
    // would hide a leaf that was skipped.
    float depth = 99;
};

// A leaf whose hit test fails with an error.
class ThrowingHit : public NodeInstance {
public:
    ThrowingHit(const storage::Text& id, TransformNodeInstance*) : NodeInstance(id) {}
    bool HitTest(Vector2) override { throw std::runtime_error("no hit test here"); }
};

// FakeLeaf answers its hit test from this flag and ignores the point. Which object takes a tap in
// these tests therefore depends on order and state, not on geometry.
std::shared_ptr<FakeNode::Description> HitLeaf(std::string id) {
    auto d = Leaf(std::move(id));
    d->hit = true;
    return d;
}

// Works for command types with an objectID member. The command id keeps its default because At
// sets it for a non-empty id alone.
template <class T>
std::shared_ptr<T> On(std::string object, float start = 0) {
    auto c = At<T>(start);
    c->objectID = std::move(object);
    return c;
}

// With the default start and time of 0 the move is complete as soon as Play has fired time 0, so
// tests can use it to put an object in place.
std::shared_ptr<cmd::MoveObjectXY> MoveTo(std::string object, float x, float y, float scale, float start = 0,
                                          float time = 0) {
    auto c = On<cmd::MoveObjectXY>(std::move(object), start);
    c->x = x;
    c->y = y;
    c->scale = scale;
    c->time = time;
    return c;
}

// The next id ends up as the object's clickTarget, which the tap tests read to see whether a tap
// was used.
std::shared_ptr<cmd::SetObjectClickable> Clickable(std::string object, std::string next) {
    auto c = On<cmd::SetObjectClickable>(std::move(object));
    c->nextID = std::move(next);
    return c;
}

class SceneObjectTest : public SceneModuleFixture {
protected:
    // Runs before each test body, once the fixture constructor has made the module. The
    // descriptions must be in place before Play, since Add refers to them by id. hero carries an
    // anchor at (40, 60) with scale 2 for the move test, rock draws on fg while the others draw on
    // bg, and face-v picks its leaf by the variable "expression".
    void SetUp() override {
        auto anchor = Anchor("face", "bg", 40, 60, 2);
        StartChapter({{"bg", 1}, {"fg", 1}},
                     {Group("hero", {anchor, Leaf("hero-body")}), Group("prop", {Leaf("prop-body")}),
                      Group("rock", {Leaf("rock-body", "fg")}), Group("hit-a", {HitLeaf("a-body")}),
                      Group("hit-b", {HitLeaf("b-body")}),
                      Group("face-v", {Variants("mood", "expression",
                                                {{"happy", Leaf("happy")}, {"sad", Leaf("sad")}})})});
    }
    // Enters a state of these commands and fires what lies at time 0.
    void Play(const story::CommandList& commands) {
        // EnterState makes a new timeline, so start times count from zero again on each Play. The
        // module is the same one, and its objects can carry over: the re-adding test below calls
        // Play twice and keeps using the same root.
        EnterState(commands);
        timeline->Advance(0);
    }
    scene2d::SceneObject& Object(std::string_view id) {
        scene2d::SceneObject* object = module->FindObject(id);
        EXPECT_NE(object, nullptr) << id;
        return *object;
    }
    // The local transform of the object's layer object on `layer`.
    const platform::Transform& LayerTransform(std::string_view id, std::string_view layer) {
        platform::SceneObject* o = Object(id).Root().TryGetLayer(layer);
        EXPECT_NE(o, nullptr) << id << " on " << layer;
        return o->GetTransform();
    }
    // Gives null when the id has no node in the tree or the node is not a FakeLeaf. Tests use that
    // null to show that a variant has not been built yet.
    FakeLeaf* LeafOf(std::string_view object, std::string_view id) {
        return dynamic_cast<FakeLeaf*>(Object(object).Root().FindNode(id));
    }
};

// A is added first and so starts behind B. Pushing it to the front renumbers both without gaps: B
// goes to 0 and A to 1. The root depth is the negated key, since a smaller z is nearer the camera.
TEST_F(SceneObjectTest, AddingAndPushingToTheFrontRenumbersTheDrawOrder) {
    Play({Add("A", "prop"), Add("B", "prop"), On<cmd::PushObjectFront>("A")});
    EXPECT_EQ(Object("B").orderKey, 0);
    EXPECT_EQ(Object("A").orderKey, 1);
    EXPECT_EQ(Object("B").Root().Depth(), 0);
    EXPECT_EQ(Object("A").Root().Depth(), -1) << "the higher key is nearer the camera";
    EXPECT_EQ(LayerTransform("A", "bg").LocalPosition().z, -1) << "the depth reaches the engine objects";
    // FakeNode names its engine object "leaf:" plus the description id, so finding this name shows
    // that the description's leaf was really created in the world.
    const std::string dump = DumpHierarchy(world.Get());
    EXPECT_NE(dump.find("leaf:prop-body"), std::string::npos) << dump;
}

// With three objects and a spacing of 1 each layer gets a slab three units deep. Objects are
// numbered across layers, so C gets -2 although it is alone on fg. Objects on bg lie at z 6, 5 and
// 4 and those on fg at 3, 2 and 1, which keeps whatever is on fg in front of whatever is on bg.
TEST_F(SceneObjectTest, LayersAndObjectsGetTheirDepthsBySpacing) {
    Play({Add("A", "prop"), Add("B", "prop"), Add("C", "rock")});
    EXPECT_EQ(Layer(0).Root()->GetTransform().LocalPosition().z, 6) << "spacing · objects · (layers − 0)";
    EXPECT_EQ(Layer(1).Root()->GetTransform().LocalPosition().z, 3);
    EXPECT_EQ(Object("A").Root().Depth(), 0);
    EXPECT_EQ(Object("B").Root().Depth(), -1);
    EXPECT_EQ(Object("C").Root().Depth(), -2);
}

// The spacing of 1 is divided by the four leaves, so leaf number i lies at -i/4. The last one, at
// -0.75, stops short of -1, where the next object would begin; leaves of neighbouring objects
// therefore do not interleave. l3 follows l2 because the group is walked to its end before its
// next sibling.
TEST_F(SceneObjectTest, LeavesShareOneSpacingStepDepthFirst) {
    TransformNodeInstance root(std::string("root"), nullptr);
    auto* first = root.NewChild<DepthProbe>(std::string("l0"));
    auto* group = root.NewChild<TransformNodeInstance>(std::string("g"));
    auto* second = group->NewChild<DepthProbe>(std::string("l1"));
    auto* third = group->NewChild<DepthProbe>(std::string("l2"));
    auto* fourth = root.NewChild<DepthProbe>(std::string("l3"));
    Scene2D::UpdateZORder(root, 1);
    EXPECT_EQ(first->depth, 0);
    EXPECT_EQ(second->depth, -0.25f);
    EXPECT_EQ(third->depth, -0.5f);
    EXPECT_EQ(fourth->depth, -0.75f);
    EXPECT_EQ(group->Depth(), 0) << "containers are descended into, not numbered";

    TransformNodeInstance empty(std::string("empty"), nullptr);
    Scene2D::UpdateZORder(empty, 1);  // no leaves: nothing to do, nothing divided by zero
}

// A flip toggles the current orientation instead of setting one, and it shows as a negative x
// scale on the layer object.
TEST_F(SceneObjectTest, FlippingTwiceRestoresTheOrientation) {
    Play({Add("A", "prop"), On<cmd::FlipObject>("A")});
    EXPECT_TRUE(Object("A").Root().FlipX());
    EXPECT_LT(LayerTransform("A", "bg").LocalScale().x, 0);
    // The second flip is applied to the timeline that is already running. Its start of 1 still
    // lies ahead, so the Advance below fires it.
    auto again = On<cmd::FlipObject>("A", 1);
    module->Apply(*timeline, again, resources);
    timeline->Advance(1);
    EXPECT_FALSE(Object("A").Root().FlipX());
    EXPECT_GT(LayerTransform("A", "bg").LocalScale().x, 0);
}

TEST_F(SceneObjectTest, ReAddingAfterAFlipOutShowsTheObjectAtFullWidth) {
    Play({Add("A", "prop"), MoveTo("A", 10, 20, 2)});
    // This reference is used again after the second Play, which works because adding an id that
    // exists reuses the object and its root.
    SceneObjectRoot& root = Object("A").Root();
    // The stretch multiplies the placement's scale and the offset adds to its position: x scale 2
    // · 0 = 0 and x position 10 + 5 = 15.
    root.SetStretch(0, 1);  // what a flip-out transition leaves behind
    root.SetOffset(5, 7);
    EXPECT_EQ(LayerTransform("A", "bg").LocalScale().x, 0);
    EXPECT_EQ(LayerTransform("A", "bg").LocalPosition().x, 15);
    EXPECT_EQ(root.GetLayer("fg")->GetTransform().LocalScale().x, 0) << "a layer object made later is stretched too";

    // No move follows this Add, so the old place, the stretch and the offset must all be cleared
    // by the Add itself. Otherwise an object that left with a flip would come back with zero
    // width.
    Play({Add("A", "prop")});
    EXPECT_EQ(root.Stretch(), (Vector2{1, 1}));
    EXPECT_EQ(LayerTransform("A", "bg").LocalScale().x, 1);
    EXPECT_EQ(LayerTransform("A", "bg").LocalPosition().x, 0);
    // The fg layer object was made while the stretch was 0, so it has to be reset along with the
    // older one on bg.
    EXPECT_EQ(LayerTransform("A", "fg").LocalScale().x, 1);
    EXPECT_EQ(Object("A").lastPlacement.scale, 1);
}

// Two timed moves run in sequence. The first heads for T over seconds 0 to 1, the second for (0,
// 0) over seconds 2 to 3.
TEST_F(SceneObjectTest, AnEasedMoveTowardAMovingTargetEndsOnItsFinalPlace) {
    auto toward = On<cmd::MoveObjectID>("A", 0);
    toward->targetID = "T";
    toward->time = 1;
    toward->easing = static_cast<int32_t>(story::EaseType::InOutQuad);
    Play({Add("A", "prop"), Add("T", "prop"), MoveTo("T", 100, 100, 1), toward, MoveTo("A", 0, 0, 1, 2, 1)});
    timeline->Advance(0.5f);
    // T is moved directly, halfway through A's move. A destination fixed at the start would leave
    // A at (100, 100); the expected (300, -200) needs the target to be resolved again as the move
    // runs.
    Object("T").Root().SetPosition(300, -200);
    // Advance takes a step, not an absolute time. This one leads to 1.1, just past the end of the
    // move, so its closing action has run.
    timeline->Advance(0.6f);
    EXPECT_NEAR(Object("A").Root().Position().x, 300, 1e-2f);
    EXPECT_NEAR(Object("A").Root().Position().y, -200, 1e-2f);
    EXPECT_NEAR(Object("A").lastPlacement.x, 300, 1e-2f) << "the close commits the resolved place";

    // The steps add up to 2.5, the middle of the second move. Going from x 300 to 0 gives 150,
    // which also proves that it starts from the committed place and not from where A was first
    // put.
    timeline->Advance(1.4f);  // halfway through the next, linear move: it starts from there
    EXPECT_NEAR(Object("A").Root().Position().x, 150, 0.5f);  // within a timeline step
}

TEST_F(SceneObjectTest, MovesResolveTheirTargetRootOrAnchor) {
    Play({Add("hero", "hero"), Add("A", "prop"), MoveTo("hero", 100, 200, 1.5f)});
    // These commands go straight to ResolveMove and are never put on a timeline, so A stays where
    // it is and the cases do not influence each other.
    auto move = [](std::string target, std::string anchor) {
        auto c = On<cmd::MoveObjectID>("A");
        c->targetID = std::move(target);
        c->anchor = std::move(anchor);
        return c;
    };
    struct Case {
        std::shared_ptr<story::Command> command;
        ObjectPlacement expected;
        const char* what;
    } cases[] = {
        {MoveTo("A", 1, 2, 3), {1, 2, 3}, "a MoveObjectXY is its own place"},
        {move("nobody", ""), {0, 0, 1}, "a missing target"},
        {move("hero", ""), {100, 200, 1.5f}, "the target's root"},
        {move("hero", "hero-body"), {100, 200, 1.5f}, "a node that is no anchor: the root"},
        {move("hero", "face"), {160, 290, 3}, "the anchor in the rig layer's space; root scale × anchor scale"},
        {On<cmd::FlipObject>("A"), {0, 0, 1}, "another command"},
    };
    // For the anchor case the hero's scale applies to the anchor's offset as well: x = 100 + 40 ·
    // 1.5 = 160, y = 200 + 60 · 1.5 = 290, and scale = 1.5 · 2 = 3. A missing target and a command
    // that is no move both give the neutral place (0, 0) with scale 1.
    for (const Case& c : cases) {
        const ObjectPlacement p = module->ResolveMove(*c.command);
        EXPECT_NEAR(p.x, c.expected.x, 1e-2f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-2f) << c.what;
        EXPECT_NEAR(p.scale, c.expected.scale, kTol) << c.what;
    }
}

// The colour runs from white to blue and the saturation from 1 to 0 between seconds 0.5 and 1.5.
// The animated value is kept apart from the start value, which changes once the animation closes.
TEST_F(SceneObjectTest, AnimatedColourCombinesWithTheLayerTintAndCommits) {
    auto color = On<cmd::SetObjectColor>("A", 0.5f);
    color->r = 0;
    color->g = 0;
    color->b = 1;
    color->saturation = 0;
    color->time = 1;
    EnterState({Add("A", "prop"), color});
    // Stops at 0.25, after the object has been added and before the colour starts to change, so
    // that the probe sees the animation from its beginning.
    timeline->Advance(0.25f);
    auto* probe = Object("A").Root().NewChild<TintProbe>(std::string("probe"));
    // The layer's tint is set directly on its fields. It reaches the probe with the next tint that
    // the running animation sends.
    Layer(0).color = {0.5f, 1, 1, 1};
    Layer(0).saturation = 0.5f;
    // The time is now 1.0, so the object's red is 0.5 and its saturation 0.5. Multiplied by the bg
    // layer's 0.5 each gives 0.25, while fg still has its default tint and passes the object's 0.5
    // on.
    timeline->Advance(0.75f);  // halfway
    EXPECT_NEAR(Object("A").color.r, 0.5f, 1e-2f);
    EXPECT_NEAR(probe->last["bg"].color.r, 0.25f, 1e-2f) << "layer colour × object colour";
    EXPECT_NEAR(probe->last["bg"].color.b, 1, kTol);
    EXPECT_NEAR(probe->last["bg"].saturation, 0.25f, 1e-2f) << "layer saturation × object saturation";
    EXPECT_NEAR(probe->last["fg"].color.r, 0.5f, 1e-2f) << "the other layer's own tint";
    EXPECT_EQ(Object("A").startColor, (Color{1, 1, 1, 1})) << "the start holds until the end";
    // At 2.0 the animation is over, and its end values have become the start values for a later
    // one.
    timeline->Advance(1);
    EXPECT_EQ(Object("A").startColor, (Color{0, 0, 1, 1}));
    EXPECT_EQ(Object("A").startSaturation, 0);
    EXPECT_NEAR(probe->last["bg"].color.r, 0, 1e-2f);
}

// A variant's leaf is built when its value is first chosen. Switching away hides it and keeps it,
// so that switching back needs no new node.
TEST_F(SceneObjectTest, VariablesSwitchVariantsAndReuseTheirNodes) {
    Play({Add("A", "face-v"), Vars("A", "expression", "happy")});
    ASSERT_NE(LeafOf("A", "happy"), nullptr);
    EXPECT_TRUE(LeafOf("A", "happy")->visible_);
    EXPECT_EQ(LeafOf("A", "sad"), nullptr);
    auto sad = Vars("A", "expression", "sad");
    sad->startTime = 1;
    // Applied to the running timeline, so the change happens during play and not through a new
    // Restore.
    module->Apply(*timeline, sad, resources);
    timeline->Advance(1);
    EXPECT_FALSE(LeafOf("A", "happy")->visible_) << "no longer chosen: hidden until the next restore";
    EXPECT_TRUE(LeafOf("A", "sad")->visible_);
    // Both leaves exist by now, so a further rise in this count would mean that one was built
    // twice.
    const int creates = fake->counts.creates;

    auto* probe = Object("A").Root().NewChild<TintProbe>(std::string("probe"));
    // Written without a tint call. The probe can learn of this colour through the rebuild that the
    // variable change causes.
    Object("A").color = {0, 1, 0, 1};
    EXPECT_TRUE(Scene2D::SetObjectVariable("A", "expression", "happy"));
    EXPECT_EQ(fake->counts.creates, creates) << "the happy leaf is reused";
    EXPECT_TRUE(LeafOf("A", "happy")->visible_);
    EXPECT_FALSE(LeafOf("A", "sad")->visible_);
    EXPECT_EQ(Object("A").variables.at("expression"), "happy");
    EXPECT_EQ(probe->last["bg"].color, (Color{0, 1, 0, 1})) << "rebuilt and tinted";

    EXPECT_FALSE(Scene2D::SetObjectVariable("nobody", "expression", "sad"));
    EXPECT_EQ(module->FindObject("nobody"), nullptr) << "nothing made for a missing object";
    EXPECT_EQ(Object("A").variables.at("expression"), "happy");
}

// Normalised positions are fractions of the 1080 × 1920 scene: 540 / 1080 = 0.5 and 480 / 1920 =
// 0.25. For a missing object found is the field to check, since scale still holds a usable 1.
TEST_F(SceneObjectTest, ObjectPositionsAreReportedPlainOrNormalised) {
    Play({Add("A", "prop"), MoveTo("A", 540, 480, 2)});
    const Scene2D::ObjectPosition plain = Scene2D::GetObjectPosition("A", false);
    EXPECT_TRUE(plain.found);
    EXPECT_EQ(plain.position, (Vector2{540, 480}));
    EXPECT_EQ(plain.scale, 2);
    EXPECT_EQ(Scene2D::GetObjectPosition("A", true).position, (Vector2{0.5f, 0.25f}));
    const Scene2D::ObjectPosition missing = Scene2D::GetObjectPosition("nobody", true);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.scale, 1);
}

// --- Taps ---

TEST_F(SceneObjectTest, TheEarlierOfTwoOverlappingClickablesTakesTheTap) {
    Play({Add("A", "hit-a"), Add("B", "hit-b"), On<cmd::PushObjectFront>("B"), Clickable("A", "stateA"),
          Clickable("B", "stateB")});
    ASSERT_GT(Object("B").orderKey, Object("A").orderKey) << "B draws in front";
    const int tests = fake->counts.hitTests;
    // Both leaves report a hit at any point, so the order of the search alone decides. A, with the
    // lower order key, is asked first and wins although B is drawn over it.
    EXPECT_TRUE(module->OnInput(540, 960, 1080, 1920));
    EXPECT_EQ(fake->counts.hitTests, tests + 1) << "the first hit ends the search";
    EXPECT_FALSE(Object("A").clickTarget) << "the tap used A's target";
    EXPECT_EQ(Object("B").clickTarget, storage::Text("stateB"));
    EXPECT_TRUE(module->OnInput(540, 960, 1080, 1920)) << "now B is the only candidate";
    // A tap clears the target of the object it hits, so after two taps neither object is a
    // candidate, even though both are still visible.
    EXPECT_FALSE(module->OnInput(540, 960, 1080, 1920)) << "no candidates left";
}

// Covers three kinds of miss in one tap. An error from one object must not escape OnInput, and a
// miss must leave the click targets in place for a later tap.
TEST_F(SceneObjectTest, HiddenObjectsAndFailingHitTestsAreMisses) {
    Play({Add("A", "hit-a"), Add("B", "hit-b"), Add("C", "prop"), Clickable("A", "stateA"), Clickable("B", "stateB"),
          Clickable("C", "stateC")});
    // A's tree answers with an error before its hitting leaf is asked.
    Object("A").Destroy();
    Object("A").Root().NewChild<ThrowingHit>(std::string("broken"));
    // Makes sure that A is missed because of its error and not because it is hidden.
    Object("A").SetVisible(true);
    Object("B").SetVisible(false);
    EXPECT_FALSE(module->OnInput(540, 960, 1080, 1920)) << "A throws, B is hidden, C is not hit";
    EXPECT_EQ(Object("A").clickTarget, storage::Text("stateA"));
    EXPECT_EQ(Object("B").clickTarget, storage::Text("stateB"));
}

TEST_F(SceneObjectTest, ATapWhileTheEngineIsBusyKeepsTheClickTarget) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("plotwave-sceneobj-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    resources::ResourceProvider::Replace(std::make_shared<resources::LocalFileProvider>(folder.string()));
    using story::test::CountingLoader;
    CountingLoader::ResetCounts();
    // Holds loads open until CompleteDeferred is called, which keeps the engine busy for as long
    // as the test needs.
    CountingLoader::Deferred = true;
    story::test::RecordingModule recorder;
    story::Engine& storyEngine = story::Engine::Instance();
    storyEngine.RegisterModule(&recorder);
    // "next" is a real state of this chapter, so the refusal below cannot come from an unknown
    // target.
    storyEngine.SetChapter(story::test::MakeChapter(
        "ch", {story::test::State("loading", {story::test::SfxAt("s", 0, "slow")}), story::test::State("next", {})}));
    storyEngine.LoadAt(std::nullopt);
    ASSERT_TRUE(storyEngine.IsBusy());
    // Play drives the scene module on the fixture's own timeline. The engine's pending load is not
    // touched and it stays busy.
    Play({Add("A", "hit-a"), Clickable("A", "next")});

    EXPECT_FALSE(module->OnInput(540, 960, 1080, 1920)) << "the engine would drop the jump";
    EXPECT_EQ(Object("A").clickTarget, storage::Text("next")) << "the object stays tappable";

    CountingLoader::CompleteDeferred();
    ASSERT_FALSE(storyEngine.IsBusy());
    // The recorder is a local object and the engine is a fixture member that outlives it, so it
    // has to be taken out before the test returns.
    storyEngine.UnregisterModule(&recorder);
    // The loader's counts are static and would otherwise carry over into later tests.
    CountingLoader::ResetCounts();
    std::filesystem::remove_all(folder);
}

// --- Dragging ---

TEST_F(SceneObjectTest, APressMoveAndReleaseDragsTheObjectUnderThePointer) {
    // The fixture has no input of its own, so this test installs one for its duration.
    platform::Input::Scoped input;
    Play({Add("A", "hit-a"), MoveTo("A", 100, 100, 1)});
    // Each inner list is one frame's events; a call of frame() below uses up one of them.
    auto script = std::make_shared<platform::ScriptedInput>(platform::ScriptedInput::Script{
        {platform::InputEvent::Move(540, 960)},
        {platform::InputEvent::Press(540, 960)},
        {platform::InputEvent::Move(640, 910)},  // 100 right, 50 up (source rows count downwards)
        {platform::InputEvent::Release(640, 910)},
        {platform::InputEvent::Move(700, 700)},
    });
    platform::Input& in = platform::Input::Current();
    in.SetScreenSize(1080, 1920);
    in.SetSource(script);
    std::vector<std::pair<std::string, Vector2>> moved;
    auto frame = [&] {
        // The input has to take in the frame's events before the module reads the pointer, so this
        // order matters.
        in.BeginFrame();
        module->UpdateModule(*timeline, 0);
    };
    frame();
    frame();
    EXPECT_TRUE(moved.empty()) << "dragging is off until turned on";
    EXPECT_EQ(Object("A").Root().Position(), (Vector2{100, 100}));

    module->SetDragMode(true, [&](const std::string& id, Vector2 p) { moved.emplace_back(id, p); });
    // Add appends behind the three frames of the first script that have not been played, which is
    // why the loop below runs them off before the real drag starts.
    script->Add({platform::InputEvent::Press(540, 960)});
    script->Add({platform::InputEvent::Move(640, 910)});
    script->Add({platform::InputEvent::Release(640, 910)});
    script->Add({platform::InputEvent::Move(700, 700)});
    for (int i = 0; i < 3; ++i) frame();  // the old script's leftovers
    // The leftovers can include a move with the button still held. Clearing the list and putting A
    // back makes the result independent of what they did.
    moved.clear();
    Object("A").Root().SetPosition(100, 100);
    frame();  // press: A is picked up
    EXPECT_TRUE(moved.empty());
    frame();  // move
    // ASSERT and not EXPECT, because the next lines read moved[0].
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].first, "A");
    // One screen pixel equals one scene unit here, so the pointer's step of (100, 50) is added to
    // A's place: (100 + 100, 100 + 50) = (200, 150). The callback reports the object's new place
    // and not the pointer's.
    EXPECT_NEAR(moved[0].second.x, 200, 1e-2f);
    EXPECT_NEAR(moved[0].second.y, 150, 1e-2f);
    EXPECT_NEAR(Object("A").Root().Position().x, 200, 1e-2f);
    frame();  // release
    // The pointer goes to (700, 700) with no object held, so neither the callback nor the position
    // changes.
    frame();  // a later move drags nothing
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_NEAR(Object("A").Root().Position().x, 200, 1e-2f);
}

// Screen and scene are both 1080 × 1920, so the centre maps to itself. With an orthographic size
// of 0 the mapping has no inverse, and the point comes back unchanged.
TEST_F(SceneObjectTest, ScreenToSceneInvertsTheLayerFitAndSurvivesAZeroView) {
    const Vector2 p = module->ScreenToScene({540, 960});
    EXPECT_NEAR(p.x, 540, 1e-2f);
    EXPECT_NEAR(p.y, 960, 1e-2f);
    mainCamera->view.orthographicSize = 0;
    EXPECT_EQ(module->ScreenToScene({12, 34}), (Vector2{12, 34})) << "no division by a zero view";
}

// --- The content module's emotions ---

// A character chat played by the engine: the emotion the app reports becomes the object's "expression" and
// rebuilds it; once the scene module is disabled the hook is gone and the content module drops emotions.
TEST_F(SceneObjectTest, AChatsEmotionRebuildsItsSceneObject) {
    testing::TempDir folder("scene-hook");
    resources::ResourceProvider::Scoped provider{std::make_shared<resources::LocalFileProvider>(folder.Path().string())};
    auto view = std::make_shared<story::test::RecordingStoryUI>();
    auto app = std::make_shared<story::test::RecordingAppCallbacks>();
    // View and callbacks are static in Content, so they outlast this test's objects unless they
    // are cleared; the last two lines do that.
    story::Content::SetView(view);
    story::Content::SetCallbacks(app);
    world->CreateObject("Content")->AddComponent<story::Content>();

    auto chat = story::test::With<story::commands::ui::AIChat>("chat", 0);
    chat->objectID = "A";
    auto add = Add("A", "face-v");
    story::Engine& storyEngine = story::Engine::Instance();
    storyEngine.SetChapter(story::test::MakeChapter(
        "ch", {story::test::State("S", {add, Vars("A", "expression", "sad"), chat})}));
    storyEngine.LoadAt(std::nullopt);
    // A few frames let the engine enter the state and run its commands, the chat among them,
    // before the recorded callbacks are read.
    for (int i = 0; i < 3; ++i) storyEngine.Step(1.0f / 30);
    ASSERT_EQ(app->chats.size(), 1u);
    // Looks the leaf up afresh on each call, because an emotion can add nodes to the tree.
    auto leaf = [&](std::string_view id) { return LeafOf("A", id); };
    ASSERT_NE(leaf("sad"), nullptr);

    // Plays the app's part: the content module passes the emotion to the scene module's hook,
    // which sets the variable on the object named by the chat and rebuilds it.
    app->chats[0].onEmotion("happy");
    EXPECT_EQ(module->FindObject("A")->variables.at("expression"), "happy");
    ASSERT_NE(leaf("happy"), nullptr) << "rebuilt under the new expression";
    EXPECT_TRUE(leaf("happy")->visible_);
    EXPECT_FALSE(leaf("sad")->visible_);

    // Deactivating the owner disables the component without destroying it, so its objects can
    // still be inspected afterwards.
    module->Owner().SetActive(false);
    app->chats[0].onEmotion("sad");
    EXPECT_EQ(module->FindObject("A")->variables.at("expression"), "happy") << "no hook once disabled";
    story::Content::SetView(nullptr);
    story::Content::SetCallbacks(nullptr);
}

}  // namespace
}  // namespace plotwave::scene2d::test
