// The scene module: planning and rebuilding the object set, the scheduling table, the scene data statics, the
// frame step, rendering into a texture, the depth, snapshots and the module copy.
#include <cmath>
#include <limits>

#include "SceneModuleSupport.h"
#include "platform/core/Log.h"
#include "platform/render/RenderTexture.h"
#include "resources/ResourceProvider.h"
#include "scene2d/EmptyNodeDescription.h"
#include "story/EngineTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::LogCapture;

// A character whose face depends on the variable "mood": "happy" or "sad".
std::shared_ptr<NodeDescription> Character(std::string id) {
    // With "mood" unset neither face is chosen and the body is the one leaf built. The leaf count
    // in the restore test depends on this.
    return Group(id, {Leaf(id + "-body"),
                      Variants(id + "-face", "mood", {{"happy", Leaf(id + "-happy")}, {"sad", Leaf(id + "-sad")}})});
}

class Scene2DModuleTest : public SceneModuleFixture {
protected:
    // Each test starts with two layers of weight 1 and three descriptions. A test that needs
    // others replaces them through StartChapter or the Scene2D setters.
    void SetUp() override { StartChapter({{"bg", 1}, {"fg", 1}}, {Character("anna"), Character("ben"), Group("room")}); }
    // Looks up without adding, so asking about an unused id gives -1 and leaves the table as it
    // was.
    int Index(std::string_view id) { return Scene2D::GetIdIndex(id, false); }
    // Builds the object's description as its AddObject will, for these variables.
    void Show(const std::string& id, const NodeVariables& variables = {}) {
        scene2d::SceneObject* object = module->FindObject(id);
        // A fatal assertion leaves just this helper; the calling test goes on.
        ASSERT_NE(object, nullptr) << id;
        // The object's id serves as the description's id as well, so an object such as carl, which
        // shows "room", cannot be passed to Show.
        Scene2D::BuildNode(resources, module->Descriptions()->at(id), object->Root(), variables);
        object->SetVisible(true);
    }
};

TEST_F(Scene2DModuleTest, PlansKeepTheLaterAddAndWidenWithLaterVariableChanges) {
    RecordingRequests requests;
    // Commands are taken in order. The first mood change finds no plan for anna; her first
    // AddObject plans ben's description and the next replaces it with her own. The last change
    // then sets mood to happy, which adds that face's ids to the plan.
    auto plans = module->PrepareObjects({Vars("anna", "mood", "sad"),  // before its AddObject: ignored
                                         Add("anna", "ben"), Add("anna", "anna"), Vars("anna", "mood", "happy"),
                                         Add("ghost", "no-such-description"), Add("", "anna"),
                                         Vars("nobody", "mood", "sad")},
                                        &requests);
    ASSERT_TRUE(plans);
    // The two plans are anna and ghost. A variable change without an AddObject, as for "nobody",
    // makes no plan.
    ASSERT_EQ(plans->size(), 2u) << "an empty object id is skipped";
    const Scene2D::ObjectPlan& anna = *plans->Find("anna");
    EXPECT_EQ(anna.description, module->Descriptions()->at("anna")) << "the later AddObject wins";
    EXPECT_EQ(anna.variables, (NodeVariables{{"mood", "happy"}}));
    // The change is merged into the variables above and also kept as a command.
    EXPECT_EQ(anna.pendingVariableCommands.size(), 1u);
    EXPECT_TRUE(anna.usedIds.contains(Index("anna-happy"))) << "widened to the variant the change selects";
    EXPECT_FALSE(anna.usedIds.contains(Index("anna-sad"))) << "the change before the AddObject does not count";
    EXPECT_TRUE(anna.usedIds.contains(Index("anna-body")));

    const Scene2D::ObjectPlan& ghost = *plans->Find("ghost");
    // An unknown description gets a placeholder that carries the requested id but uses no node
    // ids, so the object is still planned.
    auto* empty = dynamic_cast<EmptyNodeDescription*>(ghost.description.get());
    ASSERT_NE(empty, nullptr) << "a description the scene data lacks";
    EXPECT_EQ(empty->id, "no-such-description");
    EXPECT_TRUE(ghost.usedIds.empty());
    EXPECT_FALSE(requests.keys.empty()) << "the leaves' resources are requested";

    // Absent descriptions are not the same as an empty set: the result is no plans at all, rather
    // than a map with nothing in it.
    Scene2D::SetDescriptions(std::nullopt);
    EXPECT_FALSE(module->PrepareObjects({Add("anna", "anna")}, nullptr)) << "no descriptions: no plans";
}

TEST_F(Scene2DModuleTest, RestoreDestroysObjectsTheStateDropsAndPrunesTheOthers) {
    EnterState({Add("anna", "anna"), Add("ben", "ben"), Add("room", "room")});
    EXPECT_EQ(ObjectIds(), (std::vector<std::string>{"anna", "ben", "room"}));
    for (const std::string& id : ObjectIds()) EXPECT_FALSE(module->FindObject(id)->Visible()) << id << " waits hidden";
    Show("anna", {{"mood", "sad"}});
    Show("ben");
    NodeInstance* annaBody = module->FindObject("anna")->Root().FindNode("anna-body");
    ASSERT_NE(annaBody, nullptr);
    ASSERT_NE(module->FindObject("anna")->Root().FindNode("anna-sad"), nullptr);
    // Three leaves are alive: anna's body and sad face, and ben's body. One is left after the next
    // state.
    const int leavesBefore = fake->counts.live;

    // This state sets no mood, so anna's sad face is no longer in use although anna herself stays.
    EnterState({Add("anna", "anna"), Add("room", "room"), Add("carl", "room")});
    EXPECT_EQ(ObjectIds(), (std::vector<std::string>{"anna", "room", "carl"}))
        << "map order is insertion order, kept when an object is removed";
    EXPECT_EQ(module->FindObject("ben"), nullptr) << "not added again: destroyed";
    scene2d::SceneObject& anna = *module->FindObject("anna");
    EXPECT_FALSE(anna.Visible()) << "kept, hidden until its AddObject runs";
    EXPECT_EQ(anna.Root().FindNode("anna-body"), annaBody) << "nodes still used are kept";
    EXPECT_EQ(anna.Root().FindNode("anna-sad"), nullptr) << "pruned: this state does not select it";
    EXPECT_EQ(fake->counts.live, leavesBefore - 2) << "ben's body and anna's sad face are gone";
    EXPECT_FALSE(module->FindObject("carl")->Visible());

    std::vector<int> keys;
    for (const std::string& id : ObjectIds()) keys.push_back(module->FindObject(id)->orderKey);
    // Before renumbering anna has 0, room has 2 and the new carl has 0. A stable sort by key gives
    // anna, carl, room, numbered 0, 1, 2; read back in map order that is 0, 2, 1.
    EXPECT_EQ(keys, (std::vector<int>{0, 2, 1})) << "renumbered by key, ties (anna and the new carl at 0) in map order";
    // Each layer takes a depth of 3 objects times spacing 1, so layer 0 lies at 2 * 3 = 6 and
    // layer 1 at 1 * 3 = 3. Inside a layer the depth falls with the order key: room has key 2 and
    // sits at -2.
    EXPECT_FLOAT_EQ(Layer(0).Root()->GetTransform().LocalPosition().z, 6) << "spacing 1, 3 objects, 2 layers";
    EXPECT_FLOAT_EQ(Layer(1).Root()->GetTransform().LocalPosition().z, 3);
    EXPECT_FLOAT_EQ(module->FindObject("room")->Root().Depth(), -2);
}

TEST_F(Scene2DModuleTest, RestoreDoesNothingWithoutSceneDataAndPutsTheCameraAtRest) {
    // Moves the camera away from rest first, since the reset could not be seen otherwise.
    module->SetCamera(10, 10, 3);
    EnterState({Add("anna", "anna")});
    EXPECT_NEAR(module->Rig()->Scale(), 1, 1e-5f);
    EXPECT_NEAR(module->Rig()->Position().x, 0, 1e-4f);

    Scene2D::SetLayers(std::nullopt);
    EXPECT_TRUE(ObjectIds().empty()) << "new layers remove every object";
    EnterState({Add("anna", "anna")});
    EXPECT_TRUE(ObjectIds().empty()) << "no layer descriptions: Restore does nothing";
    story::Timeline t;
    EXPECT_FALSE(module->Apply(t, Add("anna", "anna"), resources)) << "and Apply takes nothing";
}

// One row per command: what Apply puts on a fresh timeline.
TEST_F(Scene2DModuleTest, ApplySchedulesEveryCommandByItsTable) {
    // The command is passed as a shared pointer, so the time is set on the command itself and the
    // same pointer is handed back for use inside a table row.
    auto withTime = [](auto command, float time) {
        command->time = time;
        return command;
    };
    auto transition = [&](story::commands::scene::ObjectTransitionType type, float time, bool out) {
        auto c = withTime(At<cmd::ObjectTransition>(1, "tr"), time);
        c->type = type;
        c->outTransition = out;
        return c;
    };
    using Type = story::commands::scene::ObjectTransitionType;
    // Here entries is how much the timeline grows. The limits differ at the edge: a move of
    // exactly 0.001 s is instant, while a transition of exactly 0.001 s is animated. An animated
    // transition has 2 entries and a third when it closes: Flip coming in stays at 2, while Fade
    // coming in and PopLeft going out reach 3.
    struct Row {
        std::shared_ptr<story::Command> command;
        int entries;
        const char* what;
    } rows[] = {
        {At<cmd::AddObject>(1, "c"), 1, "AddObject: conditional event"},
        {At<cmd::SetObjectVars>(1, "c"), 1, "SetObjectVars"},
        {At<cmd::RemoveObject>(1, "c"), 1, "RemoveObject"},
        {At<cmd::FlipObject>(1, "c"), 1, "FlipObject"},
        {At<cmd::PushObjectFront>(1, "c"), 1, "PushObjectFront"},
        {At<cmd::SetObjectClickable>(1, "c"), 1, "SetObjectClickable"},
        {withTime(At<cmd::MoveObjectXY>(1, "c"), 0.001f), 1, "a move of 0.001 s is instant"},
        {withTime(At<cmd::MoveObjectID>(1, "c"), 0.5f), 2, "an animated move: lerp and closing event"},
        {withTime(At<cmd::FollowObject>(1, "c"), 0.5f), 1, "FollowObject: lerp"},
        {withTime(At<cmd::AnimateObject>(1, "c"), 0), 1, "AnimateObject instant"},
        {withTime(At<cmd::AnimateObject>(1, "c"), 0.5f), 1, "AnimateObject animated: lerp only"},
        {withTime(At<cmd::SetObjectColor>(1, "c"), 0.5f), 2, "SetObjectColor animated"},
        {transition(Type::Fade, 0.0005f, false), 1, "a transition under 0.001 s is instant"},
        {transition(Type::Fade, 0.001f, false), 3, "a transition of 0.001 s is animated; shader kinds close"},
        {transition(Type::Flip, 0.5f, false), 2, "a movement kind coming in has no closing event"},
        {transition(Type::PopLeft, 0.5f, true), 3, "a movement kind going out closes"},
        {withTime(At<cmd::MoveCameraXY>(1, "c"), 0.001f), 1, "a camera move of 0.001 s is instant"},
        {withTime(At<cmd::MoveCameraIDS>(1, "c"), 0.5f), 2, "MoveCameraIDS animated"},
        {withTime(At<cmd::CameraFollow>(1, "c"), 0.5f), 1, "CameraFollow"},
        {withTime(At<cmd::ShakeCamera>(1, "c"), 0.5f), 1, "ShakeCamera"},
        {withTime(At<cmd::CameraColor>(1, "c"), 0), 1, "CameraColor instant"},
        {withTime(At<cmd::CameraColor>(1, "c"), 0.5f), 2, "CameraColor animated"},
        {At<cmd::Particles>(1, "c"), 1, "Particles"},
        {At<cmd::Video>(1, "c"), 1, "Video"},
    };
    for (const Row& row : rows) {
        story::Timeline t;
        const int before = t.EntryCount(0);
        EXPECT_TRUE(module->Apply(t, row.command, resources)) << row.what;
        EXPECT_EQ(t.EntryCount(0) - before, row.entries) << row.what;
        EXPECT_TRUE(t.HasEvent(*row.command->id)) << row.what << ": the command's id is on the timeline";
        // Apply also makes the resources it was given the module's current ones.
        EXPECT_EQ(module->CurrentResources(), &resources);
    }
    // A refused command must leave the timeline untouched, so a fresh one is used and has to stay
    // empty.
    story::Timeline t;
    EXPECT_FALSE(module->Apply(t, At<story::commands::Jump>(0, "j"), resources)) << "not a scene command";
    EXPECT_EQ(t.EntryCount(0), 0);
}

TEST_F(Scene2DModuleTest, TheEngineRebuildsTheObjectSetForEveryState) {
    resources::ResourceProvider::Scoped provider;
    story::Engine& running = story::Engine::Instance();
    running.SetChapter(story::test::MakeChapter(
        "c", {story::test::State("S1", {Add("anna", "anna"), Add("room", "room")}),
              story::test::State("S2", {Add("room", "room"), Add("ben", "ben")})}));
    bool ready = false;
    // No state is named, and the chapter starts with its first, S1.
    running.LoadAt(std::nullopt, [&] { ready = true; });
    ASSERT_TRUE(ready);
    running.Step(1.0f / 30);
    EXPECT_EQ(ObjectIds(), (std::vector<std::string>{"anna", "room"}));
    ASSERT_NE(running.Cache(), nullptr);
    EXPECT_EQ(module->CurrentResources(), running.Cache()) << "the state's cache is the current resources";

    running.Jump(std::string("S2"));
    // Several frames are run because the jump is not assumed to be complete after a single step.
    for (int frame = 0; frame < 3; ++frame) running.Step(1.0f / 30);
    // Room appears in both states and anna in the first alone, so the rebuild drops anna and adds
    // ben after room.
    EXPECT_EQ(ObjectIds(), (std::vector<std::string>{"room", "ben"}));
}

TEST_F(Scene2DModuleTest, NewDescriptionsWithoutObjectsRestartTheIdTable) {
    // Puts an entry into the table, so that the zero count below proves it was emptied.
    Scene2D::GetIdIndex("interned earlier", true);
    bool done = false;
    // The list holds a null entry and two descriptions with the id "anna". The null is skipped,
    // which leaves one map entry.
    Scene2D::SetDescriptions(std::vector<std::shared_ptr<NodeDescription>>{Character("anna"), nullptr, Group("anna")},
                             [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(Scene2D::IdCount(), 0u);
    EXPECT_EQ(Scene2D::GetIdIndex("first", true), 0);
    ASSERT_EQ(module->Descriptions()->size(), 1u);
    EXPECT_EQ(&module->Descriptions()->at("anna")->Type(), &TransformNode::Description::StaticType());
    // A Group made without children has no child list at all, unlike Character, and that tells
    // which of the two was kept.
    EXPECT_FALSE(dynamic_cast<TransformNode::Description&>(*module->Descriptions()->at("anna")).children)
        << "the later description of an id replaces the earlier one";
}

TEST_F(Scene2DModuleTest, DescriptionsNestedTooDeepAreDropped) {
    auto deep = Group("deep");
    // The raw pointer just walks down the chain; each level is owned by its parent's child list,
    // and the whole chain by deep.
    auto* last = deep.get();
    // The top plus kMaxNodeDepth + 2 children makes a chain three levels over the limit.
    for (int i = 0; i < kMaxNodeDepth + 2; ++i) {
        auto child = Group("level" + std::to_string(i));
        auto* next = child.get();
        last->AddChild(child);
        last = next;
    }
    LogCapture log;
    Scene2D::SetDescriptions(std::vector<std::shared_ptr<NodeDescription>>{deep, Group("room")});
    // Refusal is per description: the shallow "room" from the same list still gets in.
    EXPECT_EQ(module->Descriptions()->size(), 1u);
    EXPECT_TRUE(module->Descriptions()->count("room"));
}

TEST_F(Scene2DModuleTest, AnObjectWhoseStepFailsIsLoggedOnceAndTheOthersStillStep) {
    EnterState({Add("anna", "anna"), Add("ben", "ben")});
    Show("anna");
    Show("ben");
    auto* annaBody = dynamic_cast<FakeLeaf*>(module->FindObject("anna")->Root().FindNode("anna-body"));
    auto* benBody = dynamic_cast<FakeLeaf*>(module->FindObject("ben")->Root().FindNode("ben-body"));
    ASSERT_TRUE(annaBody && benBody);
    // The exception leaves anna's own step. Ben comes after her, so he is reached only if the
    // module catches errors for each object rather than around the whole loop.
    annaBody->onUpdate = [] { throw std::runtime_error("broken"); };
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) module->UpdateModule(*timeline, 0.1f);
    EXPECT_NEAR(benBody->time, 0.3f, 1e-5f) << "the object after the failing one is stepped every frame";
    // Anna fails in all three frames, yet one message is expected, so a broken object does not
    // fill the log.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Scene2D: object 'anna' failed its step: broken"), 1u);
}

TEST_F(Scene2DModuleTest, RenderToFitsForAnotherSizeOnlyAndFitsBackAfter) {
    module->UpdateModule(*timeline, 0);  // notes the screen size
    platform::Transform& bg = Layer(0).Root()->GetTransform();
    // A scale of 7 serves as a marker. If it is still there after a call, no fit has run; a fit
    // puts the layer back to 0.01.
    auto spoil = [&] { bg.SetLocalScale({7, 7, 1}); };
    auto fitted = [&] { return std::abs(bg.LocalScale().x - 0.01f) < 1e-6f; };

    // The same size as the screen in this fixture, so the layers already fit the target.
    auto same = platform::RenderTexture::Create(1080, 1920);
    spoil();
    module->RenderTo(same.get());
    EXPECT_FALSE(fitted()) << "a target of the screen's size re-fits nothing";
    EXPECT_EQ(device.RenderCount(renderCamera->view.name), 1u);
    ASSERT_NE(device.ContentOf(*same), nullptr) << "rendered into the target";
    EXPECT_EQ(renderCamera->view.targetTexture, nullptr) << "the target is not kept";

    bg.SetLocalScale({0.01f, 0.01f, 1});
    auto other = platform::RenderTexture::Create(512, 512);
    spoil();
    // This call fits twice, first for 512 x 512 and then for the screen, so the scale seen
    // afterwards is the screen's 0.01.
    module->RenderTo(other.get());
    EXPECT_TRUE(fitted()) << "another size fits (and fits back to the screen)";
    spoil();
    // If the target's size were still the stored one, this frame would take the screen for a new
    // size, fit again and remove the marker.
    module->UpdateModule(*timeline, 0);
    EXPECT_FALSE(fitted()) << "the screen's size is stored again: the next frame sees no change";
    // A null target draws nothing: the count stays at the 2 renders made above.
    module->RenderTo(nullptr);
    EXPECT_EQ(device.RenderCount(renderCamera->view.name), 2u);
}

TEST_F(Scene2DModuleTest, GetDepthConvertsEveryCameraDepthWithoutOverflow) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // Fractions are cut towards zero, so -1.5 gives -1 and 2.9 gives 2. Finite values beyond int's
    // range stop at its limits, while NaN and both infinities give the minimum. C++ leaves a plain
    // cast of such values undefined, so each needs a defined answer.
    struct Case {
        float depth;
        int expected;
    } cases[] = {
        {-1.5f, -1},
        {2.9f, 2},
        {std::numeric_limits<float>::infinity(), kMin},
        {-std::numeric_limits<float>::infinity(), kMin},
        {std::numeric_limits<float>::quiet_NaN(), kMin},
        {3e9f, kMax},
        {-3e9f, kMin},
    };
    for (const Case& c : cases) {
        mainCamera->view.depth = c.depth;
        EXPECT_EQ(module->GetDepth(), c.expected) << "depth " << c.depth;
    }
}

TEST_F(Scene2DModuleTest, SnapshotsCarryTheDescriptionMap) {
    // Taken while the map holds the three descriptions from SetUp, which is the size expected
    // after the restore.
    auto snapshot = module->CaptureState();
    Scene2D::SetDescriptions(std::vector<std::shared_ptr<NodeDescription>>{Group("other")});
    // A snapshot type the module does not know. RestoreState has to look at the type before it
    // reads any data.
    struct Other : story::ModuleSnapshot {};
    module->RestoreState(Other{});
    EXPECT_TRUE(module->Descriptions()->count("other")) << "another module's snapshot changes nothing";
    module->RestoreState(*snapshot);
    // The snapshot's map replaces the current one instead of merging with it: "other" would have
    // made the size 4.
    EXPECT_EQ(module->Descriptions()->size(), 3u);
    EXPECT_TRUE(module->Descriptions()->count("anna"));
}

TEST_F(Scene2DModuleTest, NewLayersTwiceDestroyLayersAndRigHarmlessly) {
    EnterState({Add("anna", "anna")});
    Show("anna");
    // Scene data is replaced while anna is still shown, so her nodes, the layers and the rig have
    // to go together.
    StartChapter({{"bg", 1}}, {Character("anna")});
    // A frame ends after each swap, so that pending destruction has been carried out before the
    // counts below are taken.
    EndFrame();
    StartChapter({{"bg", 0.5f}, {"fg", 1}}, {Character("anna")});
    EndFrame();
    EXPECT_TRUE(ObjectIds().empty());
    EXPECT_EQ(sceneRoot->ChildCount(), 2u) << "only the new layers remain under the root";
    EXPECT_EQ(fake->counts.live, 0);
    EXPECT_EQ(Layer(0).Root()->ChildCount(), 1u) << "the new rig's layer object for the weighted layer";
}

TEST_F(Scene2DModuleTest, TheFirstComponentIsTheInstanceAndACopyIsIndependent) {
    EXPECT_EQ(Scene2D::Current().get(), module);
    std::vector<story::IEngineModule*> modules = story::Engine::Instance().Modules();
    // The count is compared with 1 rather than tested for presence, so a double registration would
    // fail too.
    EXPECT_EQ(std::count(modules.begin(), modules.end(), static_cast<story::IEngineModule*>(module)), 1)
        << "registered while enabled";

    platform::SceneObject* holder = world->CreateObject("transition");
    // The module makes a second component under the given transform, as a separate copy beside the
    // running one.
    std::shared_ptr<story::IEngineModule> made = module->Create(&holder->GetTransform());
    auto* copy = dynamic_cast<Scene2D*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Scene2D::Current().get(), module) << "a later component does not replace the instance";
    // The copy takes over the layer set but builds the layers under a root of its own and starts
    // without objects. The checks below make sure that none of its layers end up under the
    // source's root.
    EXPECT_EQ(copy->Layers().size(), 2u);
    ASSERT_NE(copy->_root.Get(), nullptr);
    EXPECT_NE(copy->_root.Get(), sceneRoot);
    EXPECT_EQ(copy->_root->Name(), "root");
    EXPECT_EQ(copy->Layers()[0]->Root()->Parent(), copy->_root.Get());
    EXPECT_EQ(sceneRoot->ChildCount(), 2u) << "the source's layers are not duplicated";
    EXPECT_EQ(copy->Objects(), nullptr);
}

}  // namespace
}  // namespace plotwave::scene2d::test
