// The node framework: handler registry, id table, BuildNode, CollectResources, PrepareDescription and AdjustColor.
#include "scene2d/Scene2D.h"

#include <cmath>

#include "platform/core/Log.h"
#include "scene2d/EmptyNodeDescription.h"
#include "SceneTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// The registry test needs just the addresses of two distinct handlers, so these methods do
// nothing.
struct OtherHandler : INodeTypeHandler {
    std::optional<NodeList> ExpandChildren(const NodeDescription&, const NodeVariables&) override { return {}; }
    void RequestResources(resources::IResourceRequests&, const NodeDescription&) override {}
    NodeInstance* Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>&,
                         TransformNodeInstance&) override {
        return nullptr;
    }
};

TEST(HandlerRegistry, FirstRegistrationWinsAndOnlyTheRegisteredHandlerUnregisters) {
    OtherHandler first, second;
    using D = TransformNode::Description;
    // The registry is shared by the whole process. A handler left alive by another test would hold
    // the slot and spoil each step below.
    ASSERT_EQ(Scene2D::FindNodeHandler(D::StaticType()), nullptr) << "no handler component is alive";
    // The steps run in order on the same slot, and expected is what the slot holds after each. The
    // last one empties it, which leaves nothing registered for later tests.
    struct Step {
        const char* what;
        bool add;
        INodeTypeHandler* handler;
        INodeTypeHandler* expected;
    } steps[] = {
        {"register first", true, &first, &first},
        {"register second: the first stays", true, &second, &first},
        {"unregister second: not the registered one", false, &second, &first},
        {"unregister first", false, &first, nullptr},
        {"register second now", true, &second, &second},
        {"unregister second", false, &second, nullptr},
    };
    for (const Step& step : steps) {
        if (step.add) {
            Scene2D::RegisterNodeHandler<D>(*step.handler);
        } else {
            Scene2D::UnregisterNodeHandler<D>(*step.handler);
        }
        EXPECT_EQ(Scene2D::FindNodeHandler(D::StaticType()), step.expected) << step.what;
    }
}

TEST(HandlerRegistry, HandlerComponentsServeWhileEnabled) {
    platform::ScopedWorld world;
    auto* handler = world->CreateObject("h")->AddComponent<TransformNode>();
    const auto& type = TransformNode::Description::StaticType();
    // Adding the component is enough to register it; no call by hand is needed.
    EXPECT_EQ(Scene2D::FindNodeHandler(type), handler);
    handler->SetEnabled(false);
    EXPECT_EQ(Scene2D::FindNodeHandler(type), nullptr);
    handler->SetEnabled(true);
    EXPECT_EQ(Scene2D::FindNodeHandler(type), handler);
    // Deactivating the owning object takes the handler out as well, though the component itself is
    // still enabled.
    handler->Owner().SetActive(false);
    EXPECT_EQ(Scene2D::FindNodeHandler(type), nullptr);
}

TEST(IdTable, InternsDenselyInOrderOfFirstUse) {
    // The table is static and outlives a test, so it is cleared at both ends.
    Scene2D::ClearIdTable();
    // Each row builds on the ones before it. Absent and empty ids give -1 even when adding is
    // asked for, and so does an unknown id looked up without adding. New ids take the next number:
    // a, b and c become 0, 1 and 2, and a repeated "a" is still 0 with the count at 3.
    struct Case {
        storage::Text id;
        bool add;
        int expected;
        size_t countAfter;
    } cases[] = {
        {std::nullopt, true, -1, 0}, {std::string(""), true, -1, 0}, {std::string("a"), false, -1, 0},
        {std::string("a"), true, 0, 1}, {std::string("b"), true, 1, 2},  {std::string("c"), true, 2, 3},
        {std::string("a"), true, 0, 3}, {std::string("b"), false, 1, 3}, {std::string("d"), false, -1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scene2D::GetIdIndex(IdText(c.id), c.add), c.expected) << c.id.value_or("(absent)") << " add " << c.add;
        EXPECT_EQ(Scene2D::IdCount(), c.countAfter) << c.id.value_or("(absent)");
    }
    Scene2D::ClearIdTable();
    EXPECT_EQ(Scene2D::GetIdIndex("c", true), 0) << "indices restart after the table is emptied";
    Scene2D::ClearIdTable();
}

TEST(AdjustColor, SaturationByLuminance) {
    // The result is grey + (colour - grey) * saturation, where grey is the luminance with an alpha
    // of 1. For (0.2, 0.4, 0.6), 0.0598 + 0.2348 + 0.0684 gives 0.363. Nothing is clamped: at
    // saturation 2 pure green has red 0.587 - 2 * 0.587 = -0.587, and an alpha of 0.5 becomes 1 -
    // 2 * 0.5 = 0.
    struct Case {
        Color in;
        float saturation;
        Color expected;
    } cases[] = {
        {{1, 0, 0, 1}, 0, {0.299f, 0.299f, 0.299f, 1}},
        {{1, 0, 0, 1}, 1, {1, 0, 0, 1}},
        {{0.2f, 0.4f, 0.6f, 0.5f}, 0, {0.363f, 0.363f, 0.363f, 1}},
        {{0.2f, 0.4f, 0.6f, 0.5f}, 1, {0.2f, 0.4f, 0.6f, 0.5f}},
        {{0, 1, 0, 0.5f}, 2, {-0.587f, 1.413f, -0.587f, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, 3, {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        Color out = Scene2D::AdjustColor(c.in, c.saturation);
        SCOPED_TRACE(::testing::Message() << "(" << c.in.r << "," << c.in.g << "," << c.in.b << "," << c.in.a
                                          << ") saturation " << c.saturation);
        EXPECT_NEAR(out.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(out.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(out.b, c.expected.b, 1e-5f);
        EXPECT_NEAR(out.a, c.expected.a, 1e-5f);
    }
}

TEST(NodeInstanceBase, ReportsNoBoundsNoHitAndNoLayers) {
    Scene2D::ClearIdTable();
    // Overrides nothing, so the answers below are those of the base class.
    struct Plain : NodeInstance {
        using NodeInstance::NodeInstance;
    } node(std::string("x"));
    // Filled with values first, to show that a failed query resets the output rather than leaving
    // it alone.
    Bounds bounds{{1, 2, 3}, {4, 5, 6}};
    EXPECT_FALSE(node.TryGetBounds(bounds));
    EXPECT_EQ(bounds, Bounds{});
    EXPECT_FALSE(node.HitTest({0, 0}));
    EXPECT_FALSE(node.GetLayers().has_value());
    // Constructing the node interned its id, and the table was empty before, hence index 0.
    EXPECT_EQ(node.IdIndex(), 0);
    Scene2D::ClearIdTable();
}

using BuildNode = SceneFixture;

TEST_F(BuildNode, BuildingTwiceMakesOneNodeAndShowsItAgain) {
    auto group = Group("g", {Leaf("a")});
    Build(group);
    auto* node = Container("g");
    ASSERT_NE(node, nullptr);
    node->SetVisible(false);
    // Placement changed after the first build; the second build must show the node again without
    // resetting this.
    node->SetX(5);
    Build(group);
    EXPECT_EQ(rig->ChildCount(), 1u);
    EXPECT_EQ(Container("g"), node);
    EXPECT_TRUE(node->Visible());
    EXPECT_EQ(node->X(), 5) << "a reused node keeps its placement";
    // Two builds but one create: the second finds the node by its id.
    EXPECT_EQ(fake->counts.creates, 1);
    EXPECT_EQ(fake->counts.expands, 0) << "a leaf kind is not expanded";
    EXPECT_TRUE(LeafNode("a")->visible_);
}

TEST_F(BuildNode, SwitchingVariantsHidesTheOldOnePruningDestroysIt) {
    auto variants = Variants("v", "outfit", {{"a", Group("A", {Leaf("a1")})}, {"b", Group("B", {Leaf("b1")})}});
    auto root = Group("root", {variants});
    Build(root, {{"outfit", "a"}});
    NodeInstance* a = Node("A");
    ASSERT_NE(a, nullptr);

    Build(root, {{"outfit", "b"}});
    ASSERT_NE(Node("B"), nullptr);
    EXPECT_EQ(Node("A"), a) << "A is kept, hidden";
    EXPECT_FALSE(Container("A")->Visible());
    EXPECT_TRUE(Container("B")->Visible());
    // Both a1 and b1 are alive, because switching hides a variant without freeing it.
    EXPECT_EQ(fake->counts.live, 2);

    // Collect gives the ids used when outfit is "b". Prune destroys nodes outside that set, which
    // is how the hidden A finally goes.
    rig->Prune(Collect(root, {{"outfit", "b"}}));
    EXPECT_EQ(Node("A"), nullptr);
    EXPECT_EQ(LeafNode("a1"), nullptr);
    EXPECT_NE(Node("B"), nullptr);
    EXPECT_EQ(fake->counts.live, 1) << "A's leaf is freed";
    // Looks in the world as well, since a leaf could be gone from the node tree while its scene
    // object stayed behind.
    EXPECT_EQ(DumpHierarchy(*world).find("leaf:a1"), std::string::npos) << DumpHierarchy(*world);
}

TEST_F(BuildNode, SwitchingBackReusesTheEarlierVariant) {
    auto root = Group("root", {Variants("v", "face", {{"a", Leaf("A")}, {"b", Leaf("B")}})});
    Build(root, {{"face", "a"}});
    FakeLeaf* a = LeafNode("A");
    // Marks this instance, so that reuse can be told from a fresh leaf.
    a->time = 1.5f;
    Build(root, {{"face", "b"}});
    EXPECT_FALSE(a->visible_);
    Build(root, {{"face", "a"}});
    EXPECT_EQ(LeafNode("A"), a);
    EXPECT_TRUE(a->visible_);
    EXPECT_FALSE(LeafNode("B")->visible_);
    EXPECT_EQ(a->time, 1.5f) << "its state survives";
    // Three builds make two leaves; the last one creates nothing.
    EXPECT_EQ(fake->counts.creates, 2);
}

TEST_F(BuildNode, AFailingCreateDoesNotStopItsSiblings) {
    for (FakeNode::Mode mode : {FakeNode::Mode::ReturnsNothing, FakeNode::Mode::Throws}) {
        SCOPED_TRACE(mode == FakeNode::Mode::Throws ? "throws" : "returns nothing");
        auto bad = Leaf("bad");
        bad->mode = mode;
        // The failing leaf stands between two good ones, so y shows that the loop went on. The
        // group's id differs per mode because an equal id would reuse the first pass's group along
        // with its children.
        auto group = Group(mode == FakeNode::Mode::Throws ? "g-throws" : "g-nothing", {Leaf("x"), bad, Leaf("y")});
        Build(group);
        auto* node = Container(*group->id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ChildCount(), 2u);
        EXPECT_EQ(node->FindChild("bad"), nullptr);
        EXPECT_NE(node->FindChild("y"), nullptr);
    }
}

TEST_F(BuildNode, AbsentDescriptionsAndKindsWithoutAHandlerBuildNothing) {
    Build(nullptr);
    Build(std::make_shared<EmptyNodeDescription>(std::string("object")));
    auto group = Group("g", {nullptr, std::make_shared<EmptyNodeDescription>(std::string("e")), Leaf("a")});
    Build(group);
    // The null and the kind without a handler left nothing under the rig, so g is its one child.
    EXPECT_EQ(rig->ChildCount(), 1u);
    EXPECT_EQ(Container("g")->ChildCount(), 1u);
}

// A node is found by its id, so the second child meets the node made for the first and reuses it.
TEST_F(BuildNode, TwoChildrenWithOneIdBuildOneNode) {
    Build(Group("g", {Leaf("same"), Leaf("same")}));
    EXPECT_EQ(Container("g")->ChildCount(), 1u);
    EXPECT_EQ(fake->counts.creates, 1);
}

TEST_F(BuildNode, AnEmptyIdGetsOneGuidSoRebuildsLeaveOneNode) {
    auto root = Group("root", {Leaf("")});
    auto& leaf = *(*root->children)[0];
    // Makes the id absent instead of empty; PrepareDescription fills it in all the same.
    leaf.id.reset();
    ASSERT_TRUE(Scene2D::PrepareDescription(*root));
    ASSERT_TRUE(leaf.id.has_value());
    // The text form of a GUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(leaf.id->size(), 36u);
    const std::string given = *leaf.id;
    // The id is stored in the description, so each rebuild looks for the same one and finds the
    // existing leaf.
    for (int i = 0; i < 3; ++i) Build(root);
    EXPECT_EQ(Container("root")->ChildCount(), 1u);
    ASSERT_TRUE(Scene2D::PrepareDescription(*root));
    EXPECT_EQ(*leaf.id, given) << "a stored id is never replaced";
    // The keep set comes from an unrelated group, so root and its leaf are both pruned.
    rig->Prune(Collect(Group("other")));
    EXPECT_EQ(fake->counts.live, 0);
}

TEST_F(BuildNode, WithoutPrepareAnEmptyIdNeverEntersTheKeepSet) {
    auto root = Group("root", {Leaf(""), Leaf("named")});
    IdSet used = Collect(root);
    // The two entries are root and "named". The empty id has index -1, which in a keep set would
    // stand for no particular node.
    EXPECT_EQ(used.size(), 2u);
    EXPECT_FALSE(used.contains(-1));
}

TEST_F(BuildNode, CollectResourcesRequestsAlongTheExpansionAndLetsErrorsThrough) {
    auto root = Group("root", {Leaf("x"), Variants("v", "k", {{"1", Leaf("one")}, {"2", Leaf("two")}})});
    RecordingRequests requests;
    IdSet used;
    Scene2D::CollectResources(&requests, &used, root, {{"k", "2"}});
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"x", "two"}));
    IdSet expected;
    // Looked up without adding: an id the walk missed would give -1 and make the sets differ,
    // rather than being interned here.
    for (const char* id : {"root", "x", "v", "two"}) expected.insert(Scene2D::GetIdIndex(id, false));
    EXPECT_EQ(used, expected);
    EXPECT_EQ(Scene2D::GetIdIndex("one", false), -1) << "the unchosen variant is not interned";

    auto bad = Leaf("bad");
    bad->mode = FakeNode::Mode::Throws;
    // BuildNode gets past a failing child, but collecting hands the error to its caller.
    EXPECT_THROW(Scene2D::CollectResources(&requests, nullptr, Group("g", {bad}), {}), std::runtime_error);
}

TEST_F(BuildNode, ADescriptionTreeTooDeepIsRefusedOnceAndNoWalkGoesDeeper) {
    auto make = [](int levels) {
        auto top = Group("level0");
        auto* current = top.get();
        for (int i = 1; i < levels; ++i) {
            auto next = Group("level" + std::to_string(i));
            auto* raw = next.get();
            current->AddChild(next);
            current = raw;
        }
        return top;
    };
    // Levels count from 0, so the tree that fits ends at level255, and the one a level larger ends
    // at level256.
    auto fits = make(kMaxNodeDepth);
    auto deep = make(kMaxNodeDepth + 1);
    LogCapture log;
    EXPECT_TRUE(Scene2D::PrepareDescription(*fits));
    EXPECT_FALSE(Scene2D::PrepareDescription(*deep));
    EXPECT_EQ(log.Count(LogLevel::Error, "nested deeper than 256"), 1u);

    // Collecting and building are run on the refused tree on purpose. Each keeps the limit by
    // itself and stops after 256 levels, without relying on PrepareDescription having been asked.
    IdSet used = Collect(deep);
    EXPECT_EQ(used.size(), static_cast<size_t>(kMaxNodeDepth));
    Build(deep);
    EXPECT_NE(Node("level255"), nullptr);
    EXPECT_EQ(Node("level256"), nullptr);
    rig->Destroy();
}

}  // namespace
}  // namespace plotwave::scene2d::test
