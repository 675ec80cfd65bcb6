// Live update of scene descriptions with a playing engine: moves in place without a pause or a load, rebuilds
// after a load with the story paused (and a pause of the player's own kept), untouched objects, variants and
// anchors, and a new state prepared while the load is pending.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../story/EngineTestSupport.h"
#include "SceneModuleSupport.h"
#include "platform/render/Renderer.h"
#include "resources/ResourceProvider.h"
#include "scene2d/nodes/ImageNode.h"

namespace plotwave::scene2d::test {
namespace {

// Pictures by name, each delivered when the test says so.
class DeferredProvider : public resources::ResourceProvider {
public:
    // The fixture file is read once into memory and serves as the answer to each request, whatever
    // its name. Pictures in these tests therefore differ by name and never by content.
    DeferredProvider() {
        std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern-8x8.png", std::ios::binary);
        picture.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Parks the callback instead of calling it, so a load stays open until Deliver runs. requested
    // is a log that only grows and is compared by size or last name, while pending shrinks with
    // each delivery.
    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override {
        requested.push_back(name);
        pending.push_back(std::move(onLoaded));
    }
    // Delivers every pending read (and any a delivery starts).
    void Deliver() {
        while (!pending.empty()) {
            // The callback is moved out and erased before it runs, because it may start another
            // read, and that push_back into pending could invalidate a reference to the front
            // element. The loop then picks up the new read as well.
            auto next = std::move(pending.front());
            pending.erase(pending.begin());
            next(picture);
        }
    }
    resources::ByteArray picture;
    std::vector<std::string> requested;
    std::vector<resources::OnBytes> pending;
};

// Layer and size are fixed, so two descriptions from this helper differ just in the id and path a
// test passes.
std::shared_ptr<ImageNode::Description> Image(std::string id, std::string path) {
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->layer = std::string("bg");
    d->w = 10;
    d->h = 10;
    return d;
}

class LiveUpdateTest : public SceneModuleFixture {
protected:
    LiveUpdateTest() {
        world->CreateObject("image handler")->AddComponent<ImageNode>()->_shader = platform::Shader::Find("Scene2D/Image");
    }
    // The engine is a singleton shared with other tests, so the module is taken out of it here,
    // before the base fixture and its members are destroyed.
    ~LiveUpdateTest() override { story::Engine::Instance().UnregisterModule(module); }

    // Starts a chapter of `states` playing its first one; the scene data are `descriptions`.
    void Start(std::vector<std::shared_ptr<NodeDescription>> descriptions,
               std::vector<std::shared_ptr<story::Chapter::CommandState>> states) {
        // Layers and descriptions go in before the chapter, since entering its first state already
        // looks up descriptions by id to build the objects.
        StartChapter({{"bg", 1}, {"fg", 1}}, std::move(descriptions));
        engine().SetChapter(story::test::MakeChapter("ch", std::move(states)));
        engine().LoadAt(std::nullopt);
        Frames(2);
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(engine().IsPlaying());
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Delivery comes before the step, so each step sees the pictures asked for earlier.
            // Reads started by the last step stay pending.
            provider->Deliver();
            engine().Step(1.0f / 30);
        }
    }
    // New scene data; counts onDone calls.
    void Update(std::vector<std::shared_ptr<NodeDescription>> descriptions) {
        // The callback may run inside this call, when nothing has to be loaded, or later from
        // Deliver. Tests read done right after Update to tell the two apart.
        Scene2D::SetDescriptions(descriptions, [this] { ++done; });
    }
    static story::Engine& engine() { return story::Engine::Instance(); }
    // Dereferences the lookup result, so the object must exist. Where an object is expected to be
    // gone, the test calls module->FindObject and compares with null.
    scene2d::SceneObject& Object(std::string_view id) { return *module->FindObject(id); }
    NodeInstance* Node(std::string_view object, std::string_view id) { return Object(object).Root().FindNode(id); }
    // The picture object A's image node "img" draws.
    std::string Picture() {
        // The cast gives null both for a missing node and for a node of another type, so both read
        // "(none)". Object A itself must exist.
        auto* image = dynamic_cast<ImageNodeInstance*>(Node("A", "img"));
        if (!image || !image->SpriteObject()) return "(none)";
        const auto& texture = image->SpriteObject()->GetComponent<platform::SpriteRenderer>()->GetSprite().texture;
        return texture ? texture->Name() : "(no texture)";
    }

    // Has to stand before scopedProvider: members are initialised in declaration order and
    // destroyed in reverse, so the provider is there for the whole life of the scope that installs
    // it.
    std::shared_ptr<DeferredProvider> provider = std::make_shared<DeferredProvider>();
    resources::ResourceProvider::Scoped scopedProvider{provider};
    int done = 0;
};

std::shared_ptr<story::Chapter::CommandState> Shows(std::string state, std::string object, std::string description) {
    return story::test::State(std::move(state), {Add(std::move(object), std::move(description))});
}

TEST_F(LiveUpdateTest, AGroupMovedIsUpdatedInPlaceWithoutPauseOrLoad) {
    Start({Group("g", {Leaf("body")}, 0, 0, 1)}, {Shows("S", "A", "g")});
    // The counters are read after Start, so the comparisons below cover the update alone and not
    // the first build of the object.
    const int creates = fake->counts.creates;
    const uint64_t pauses = engine().PauseCalls();
    const size_t reads = provider->requested.size();
    auto* group = dynamic_cast<TransformNodeInstance*>(Node("A", "g"));
    ASSERT_NE(group, nullptr);

    // Ids, types and child count stay the same; just x goes from 0 to 50 and the scale from 1 to
    // 2. No frame is run afterwards, so the checks below show what SetDescriptions did before it
    // returned.
    Update({Group("g", {Leaf("body")}, 50, 0, 2)});
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(group->X(), 50);
    EXPECT_FLOAT_EQ(group->Scale(), 2);
    EXPECT_EQ(Node("A", "g"), group) << "the same node";
    EXPECT_EQ(fake->counts.creates, creates);
    EXPECT_EQ(engine().PauseCalls(), pauses) << "no pause";
    EXPECT_EQ(provider->requested.size(), reads) << "no load";
    // The object's stored description has to follow too, not just the running node.
    EXPECT_FLOAT_EQ(dynamic_cast<TransformNode::Description&>(*Object("A").description).x, 50);
}

TEST_F(LiveUpdateTest, AChangedPictureRebuildsAfterItsLoadWithTheStoryPausedMeanwhile) {
    // playingAfter is true only where the player asked for no pause. The other two rows differ in
    // whether that pause came before the load's own pause or on top of it.
    struct Case {
        const char* name;
        bool pausedBefore;
        bool pausedDuring;
        bool playingAfter;
    } cases[] = {{"playing", false, false, true},
                 {"paused by the player before", true, false, false},
                 {"paused by the player during the load", false, true, false}};
    int n = 0;
    for (const Case& c : cases) {
        done = 0;
        // Pictures of their own per case: the engine's cache keeps recent pictures across states.
        const std::string first = "a" + std::to_string(n) + ".png";
        // Raises n for the next case: the first uses a0.png and b0.png, the second a1.png and
        // b1.png. With a name used before, the cache could answer without a read, and the check
        // for a pending read below would fail.
        const std::string second = "b" + std::to_string(n++) + ".png";
        Start({Group("g", {Image("img", first)})}, {Shows("S", "A", "g")});
        ASSERT_EQ(Picture(), first) << c.name;
        if (c.pausedBefore) engine().SetPaused(true);

        Update({Group("g", {Image("img", second)})});
        EXPECT_EQ(done, 0) << c.name;
        EXPECT_TRUE(engine().IsPaused()) << c.name << ": paused while loading";
        ASSERT_FALSE(provider->pending.empty()) << c.name;
        EXPECT_EQ(provider->requested.back(), second) << c.name;
        EXPECT_EQ(Picture(), first) << c.name << ": the old picture until the new one is there";
        // The load already holds the engine paused here, so this call shows no effect yet. It
        // counts after the delivery, when the load's pause ends and this one must remain.
        if (c.pausedDuring) engine().SetPaused(true);
        // No step follows: the rebuild, the done callback and the end of the load's pause are all
        // expected from the delivery itself.
        provider->Deliver();
        EXPECT_EQ(done, 1) << c.name;
        EXPECT_EQ(Picture(), second) << c.name << ": rebuilt";
        EXPECT_EQ(engine().IsPaused(), !c.playingAfter) << c.name;
        // Start asserts that the engine is playing, so a pause kept from this case must be lifted
        // before the next one.
        engine().SetPaused(false);
    }
}

TEST_F(LiveUpdateTest, AnObjectWhoseDescriptionVanishedIsLeftAsItIs) {
    Start({Group("g", {Leaf("body")}), Group("h", {Leaf("other")})}, {Shows("S", "A", "g")});
    // Copied before the update, so the comparison below is with the description the object had
    // then.
    const auto description = Object("A").description;
    NodeInstance* body = Node("A", "body");
    // "g" is missing from the new data, and the changed "h" is shown by no object in this state.
    // The update has nothing to apply, yet it must still call back once.
    Update({Group("h", {Leaf("other")}, 5)});
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Object("A").description, description);
    EXPECT_EQ(Node("A", "body"), body);
    EXPECT_TRUE(engine().IsPlaying());
}

TEST_F(LiveUpdateTest, VariantsGainingAKeyAreRebuiltAndAnAnchorMovedInsideOneIsUpdatedInPlace) {
    // Builds the same tree each time, with one parameter per kind of change: anchorX alters a
    // value deep inside the "happy" variant, withAngry alters the set of keys.
    auto faces = [](float anchorX, bool withAngry) {
        std::vector<std::pair<std::string, std::shared_ptr<NodeDescription>>> values{
            {"happy", Group("happy-face", {Leaf("happy"), Anchor("mouth", "bg", anchorX, 0)})}, {"sad", Leaf("sad")}};
        if (withAngry) values.emplace_back("angry", Leaf("angry"));
        return Group("face", {Variants("mood", "expression", values)});
    };
    Start({faces(10, false)}, {story::test::State("S", {Add("A", "face"), Vars("A", "expression", "happy")})});
    auto* mouth = dynamic_cast<AnchorNodeInstance*>(Node("A", "mouth"));
    ASSERT_NE(mouth, nullptr);
    const int creates = fake->counts.creates;

    // The keys stay happy and sad while the anchor goes from 10 to 25, so the change must reach a
    // node nested inside the variants without replacing any of them.
    Update({faces(25, false)});
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Node("A", "mouth"), mouth) << "in place";
    EXPECT_FLOAT_EQ(mouth->X(), 25);
    EXPECT_EQ(fake->counts.creates, creates);

    // The anchor stays at 25 and the keys grow from two to three. The rebuild replaces the nodes,
    // so mouth is not used after this point and "happy" is looked up afresh.
    Update({faces(25, true)});
    EXPECT_EQ(done, 2);
    EXPECT_GT(fake->counts.creates, creates) << "rebuilt";
    ASSERT_NE(Node("A", "happy"), nullptr);
    // The new nodes must be given the value "happy" that the state's command set on the object
    // earlier; the update itself carries no variables.
    EXPECT_TRUE(dynamic_cast<FakeLeaf*>(Node("A", "happy"))->visible_) << "with the object's own variables";
}

TEST_F(LiveUpdateTest, ANewStatePreparedDuringTheLoadDropsTheRebuildAndStillEndsOnce) {
    Start({Group("g", {Image("img", "a.png")})}, {Shows("S", "A", "g"), story::test::State("T", {})});
    Update({Group("g", {Image("img", "b.png")})});
    ASSERT_FALSE(provider->pending.empty());
    // The update paused the engine for its load, so the story is set going again for the jump and
    // the steps that follow.
    engine().SetPaused(false);
    engine().Jump("T");  // the next state has no A: its Restore destroys the object
    // Frames would deliver the picture before each step, so the engine is stepped directly to keep
    // the load open.
    for (int i = 0; i < 3; ++i) engine().Step(1.0f / 30);  // nothing delivered meanwhile
    EXPECT_EQ(done, 1) << "ended when the next state was prepared";
    EXPECT_FALSE(provider->pending.empty()) << "the picture is still on its way";
    EXPECT_EQ(module->FindObject("A"), nullptr);
    // The picture now arrives for an object that no longer exists. Its completion must neither
    // bring A back nor count done a second time.
    provider->Deliver();
    Frames(1);
    EXPECT_EQ(done, 1);
}

TEST(DescriptionEqualityTest, EveryStoredFieldCounts) {
    auto a = Image("img", "a.png");
    auto same = Image("img", "a.png");
    auto tinted = Image("img", "a.png");
    tinted->g = 0.5f;
    EXPECT_TRUE(Scene2D::IsEqual(*a, *same));
    EXPECT_FALSE(Scene2D::IsEqual(*a, *tinted));
    EXPECT_FALSE(Scene2D::IsEqual(*Leaf("x"), *Leaf("x", "fg")));
    EXPECT_FALSE(Scene2D::IsEqual(*Group("x"), *Variants("x", "v", {}))) << "another type";
    // The first argument is null in these three calls, so the refusal must come from comparing the
    // descriptions, before any node is touched. The last pair has one child against none.
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, *a, nullptr));
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, *a, Image("other", "a.png"))) << "another id";
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, *Group("g", {Leaf("x")}), Group("g", {}))) << "another child count";
}

}  // namespace
}  // namespace plotwave::scene2d::test
