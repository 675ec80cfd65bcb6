// The container node: layer objects made on demand up the tree, placement and visibility carried by them,
// searches, pruning, forwarding and destroy.
#include "scene2d/nodes/TransformNode.h"

#include "SceneTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

using TransformNodeTest = SceneFixture;

// A container under the rig, made directly.
TransformNodeInstance* MakeGroup(TransformNodeInstance& parent, std::string id) {
    // The parent owns the new node; the pointer returned is only borrowed and ends with the node's
    // removal.
    return parent.NewChild<TransformNodeInstance>(std::move(id));
}

// Both layer objects exist before the flip, so it has to reach each of them. Mirroring negates
// only the x scale of the objects, while `Scale` keeps reporting 2; deriving it from the objects
// would give -2.
TEST_F(TransformNodeTest, MirroringAScaleOfTwoAndBack) {
    Build(Group("g", {}, 0, 0, 2));
    auto* g = Container("g");
    SceneObject* bg = g->GetLayer("bg");
    SceneObject* fg = g->GetLayer("fg");
    g->SetFlipX(true);
    for (SceneObject* o : {bg, fg}) EXPECT_EQ(o->GetTransform().LocalScale(), (Vector3{-2, 2, 1})) << o->Name();
    EXPECT_EQ(g->Scale(), 2);
    EXPECT_TRUE(g->FlipX());
    g->SetFlipX(false);
    for (SceneObject* o : {bg, fg}) EXPECT_EQ(o->GetTransform().LocalScale(), (Vector3{2, 2, 1})) << o->Name();
    EXPECT_EQ(g->Scale(), 2);
}

// The node itself stores placement and visibility, since no object exists yet to hold them. The
// first `GetLayer` must copy all of it: a scale of 0.5 with the flip gives (-0.5, 0.5, 1), and the
// depth becomes z.
TEST_F(TransformNodeTest, PlacementAndVisibilitySetEarlierReachTheFirstLayerObject) {
    auto* g = MakeGroup(*rig, "g");
    g->SetPosition(3, 4);
    g->SetDepth(-1);
    g->SetRotation(30);
    g->SetScale(0.5f);
    g->SetFlipX(true);
    g->SetVisible(false);
    EXPECT_EQ(NodeObjects(), 0u) << "nothing is made before a layer is asked for";
    SceneObject* bg = g->GetLayer("bg");
    ASSERT_NE(bg, nullptr);
    const platform::Transform& t = bg->GetTransform();
    EXPECT_EQ(t.LocalPosition(), (Vector3{3, 4, -1}));
    EXPECT_EQ(t.LocalEulerAngles(), (Vector3{0, 0, 30}));
    EXPECT_EQ(t.LocalScale(), (Vector3{-0.5f, 0.5f, 1}));
    EXPECT_FALSE(bg->ActiveSelf()) << "a layer made while hidden starts inactive";
    EXPECT_EQ(bg->Layer(), 8) << "it takes the scene layer's render layer";
    g->SetVisible(true);
    EXPECT_TRUE(bg->ActiveSelf());
}

// The group is nested on purpose. The request climbs through the parent before it fails, and must
// not leave an object behind at any level on the way.
TEST_F(TransformNodeTest, EmptyAndUnknownLayerNamesMakeNothing) {
    auto* g = MakeGroup(*MakeGroup(*rig, "parent"), "child");
    EXPECT_EQ(g->GetLayer(""), nullptr);
    EXPECT_EQ(g->GetLayer("nowhere"), nullptr);
    EXPECT_EQ(g->TryGetLayer("nowhere"), nullptr);
    EXPECT_EQ(NodeObjects(), 0u) << DumpHierarchy(*world);
}

// Asking for a layer makes the same layer in every ancestor first, so the objects nest as the
// nodes do. The child's world x is 1 + 10 = 11 with a scale of 2, which the leaf inherits. Nothing
// asked for "bg", so no object was made there.
TEST_F(TransformNodeTest, AGrandchildsLayerMakesOneObjectPerLevel) {
    Build(Group("root", {Group("child", {Leaf("leaf", "fg")}, 10, 0, 2)}, 1, 2));
    auto* child = Container("child");
    EXPECT_EQ(child->GetLayer("fg"), child->GetLayer("fg")) << "the same name gives the same object";
    // `TryGetLayer` only looks; had it created the layer, the dump below would hold more lines.
    EXPECT_EQ(child->TryGetLayer("bg"), nullptr);
    EXPECT_EQ(DumpHierarchy(*world),
              "handlers on L0 pos(0,0,0) rot(0) scale(1,1,1) world[1 0 0 | 0 1 0]\n"
              "scene:bg on L8 pos(0,0,0) rot(0) scale(1,1,1) world[1 0 0 | 0 1 0]\n"
              "scene:fg on L9 pos(0,0,0) rot(0) scale(1,1,1) world[1 0 0 | 0 1 0]\n"
              "  fg on L9 pos(1,2,0) rot(0) scale(1,1,1) world[1 0 1 | 0 1 2]\n"
              "    fg on L9 pos(10,0,0) rot(0) scale(2,2,1) world[2 0 11 | 0 2 2]\n"
              "      leaf:leaf on L0 pos(0,0,0) rot(0) scale(1,1,1) world[2 0 11 | 0 2 2]\n");
}

// `FindChild` looks at direct children only, while `FindNode` starts with the node itself and goes
// all the way down. The sequence in the tree has no id, so the empty search at the end also shows
// that a node without an id is not matched by "".
TEST_F(TransformNodeTest, FindNodeFindsItselfFindChildNeverDoes) {
    Build(Group("root", {Group("mid", {Leaf("deep")}),
                         std::make_shared<SequenceNode::Description>()}));
    auto* root = Container("root");
    EXPECT_EQ(root->FindNode("root"), root);
    EXPECT_EQ(root->FindChild("root"), nullptr);
    EXPECT_EQ(root->FindChild("deep"), nullptr);
    EXPECT_EQ(root->FindNode("deep"), LeafNode("deep"));
    EXPECT_EQ(root->FindNode("never-interned"), nullptr);
    EXPECT_EQ(Scene2D::GetIdIndex("never-interned", false), -1) << "searching interns nothing";
    EXPECT_EQ(root->FindNode(""), nullptr);
}

TEST_F(TransformNodeTest, FindNodeLooksInsideSequenceAndAnchorNodes) {
    auto sequence = std::make_shared<SequenceNode::Description>();
    sequence->id = "seq";
    sequence->AddFrame(Leaf("frame"), 0.1f);
    auto anchor = std::make_shared<AnchorNode::Description>();
    anchor->id = "anchor";
    anchor->layer = "bg";
    Build(Group("root", {sequence, anchor}));
    auto* anchorNode = Container("anchor");
    ASSERT_NE(anchorNode, nullptr);
    // An anchor's description lists no children here, so one is added by hand to give the search
    // something beneath it.
    MakeGroup(*anchorNode, "under-anchor");
    EXPECT_NE(Node("frame"), nullptr);
    EXPECT_NE(Node("under-anchor"), nullptr);
}

// A node survives only if its own id and those of all its ancestors up to the rig are kept.
// Dropping "box" takes "a" and "b" with it although both are in the set, and dropping "root"
// leaves nothing.
TEST_F(TransformNodeTest, PruneKeepSets) {
    auto tree = Group("root", {Group("box", {Leaf("a"), Leaf("b")}), Leaf("c")});
    auto ids = [](std::initializer_list<const char*> names) {
        IdSet set;
        // Interns each name, so the set holds a valid index even for an id that has not been built
        // yet.
        for (const char* n : names) set.insert(Scene2D::GetIdIndex(n, true));
        return set;
    };
    struct Case {
        const char* what;
        IdSet keep;
        std::vector<const char*> kept, gone;
    };
    std::vector<Case> cases = {
        {"everything", ids({"root", "box", "a", "b", "c"}), {"root", "box", "a", "b", "c"}, {}},
        {"the container but not its children", ids({"root", "box", "c"}), {"root", "box", "c"}, {"a", "b"}},
        {"not the container", ids({"root", "a", "b", "c"}), {"root", "c"}, {"box", "a", "b"}},
        {"not the root", ids({"box", "a", "b", "c"}), {}, {"root", "box", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(tree);
        rig->Prune(c.keep);
        for (const char* id : c.kept) EXPECT_NE(Node(id), nullptr) << id;
        for (const char* id : c.gone) EXPECT_EQ(Node(id), nullptr) << id;
        // Leaves have one-letter ids and containers longer ones, so counting the short ids gives
        // the number of live leaves: root, box and c kept means one. New leaves in this tree must
        // follow the same naming.
        EXPECT_EQ(fake->counts.live, static_cast<int>(std::count_if(c.kept.begin(), c.kept.end(), [](const char* id) {
                      return std::string(id).size() == 1;
                  })));
        // Clears the rig so that the next row starts from a full build and not from what this one
        // left.
        rig->Prune({});
    }
    EXPECT_EQ(NodeObjects(), 0u) << DumpHierarchy(*world);
}

// The step taken while hidden is lost, not saved up: the leaf's time is 0.1 + 0.2 = 0.3, not 0.4.
TEST_F(TransformNodeTest, AHiddenNodeDoesNotStepItsChildren) {
    Build(Group("root", {Leaf("a")}));
    auto* root = Container("root");
    rig->Update(0.1f);
    root->SetVisible(false);
    rig->Update(0.1f);
    EXPECT_EQ(fake->counts.updates, 1);
    root->SetVisible(true);
    rig->Update(0.2f);
    EXPECT_FLOAT_EQ(LeafNode("a")->time, 0.3f) << "it resumes where it was";
}

// Both leaves would report a hit, so a single recorded test proves that the second was not asked.
TEST_F(TransformNodeTest, HitTestStopsAtTheFirstHit) {
    auto first = Leaf("first");
    first->hit = true;
    auto second = Leaf("second");
    second->hit = true;
    Build(Group("root", {first, second}));
    EXPECT_TRUE(Container("root")->HitTest({0, 0}));
    EXPECT_EQ(fake->counts.hitTests, 1);
    EXPECT_FALSE(MakeGroup(*rig, "empty")->HitTest({0, 0}));
}

// Bounds are given as centre and extents: "a" spans -1 to 1 in x and "b" spans 4 to 6, so the
// union runs from -1 to 6. A child without bounds is left out of it.
TEST_F(TransformNodeTest, BoundsAreTheUnionOfTheChildrensOrNone) {
    auto a = Leaf("a");
    a->bounds = Bounds{{0, 0, 0}, {1, 1, 0}};
    auto b = Leaf("b");
    b->bounds = Bounds{{5, 2, 1}, {1, 2, 1}};
    Build(Group("root", {Leaf("none"), a, b}));
    Bounds bounds;
    ASSERT_TRUE(Container("root")->TryGetBounds(bounds));
    EXPECT_EQ(bounds.Min(), (Vector3{-1, -1, 0}));
    EXPECT_EQ(bounds.Max(), (Vector3{6, 4, 2}));

    Build(Group("plain", {Leaf("n1"), Leaf("n2")}));
    // Filled with other values first, so the check below shows that a failed call clears the
    // result rather than leaving it alone.
    bounds = Bounds{{1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(Container("plain")->TryGetBounds(bounds));
    EXPECT_EQ(bounds, Bounds{});
}

// Names come in the order they are first met, depth first, so "fg" is ahead of "bg". A node
// without children gives no value at all rather than an empty list.
TEST_F(TransformNodeTest, LayersAreTheChildrensWithoutRepeats) {
    Build(Group("root", {Leaf("a", "fg"), Group("g", {Leaf("b", "bg"), Leaf("c", "fg")})}));
    EXPECT_EQ(Container("root")->GetLayers(), (std::vector<std::string>{"fg", "bg"}));
    EXPECT_FALSE(MakeGroup(*rig, "empty")->GetLayers().has_value());
}

// Six objects are two layers for "root", two for "g" and one for each leaf. `Destroy` frees the
// children and the layer objects but leaves the container itself in the rig, which is why `root`
// can still be used afterwards.
TEST_F(TransformNodeTest, DestroyReleasesEverythingAndTheNodeCanBeRebuilt) {
    auto tree = Group("root", {Group("g", {Leaf("a"), Leaf("b", "fg")})});
    Build(tree);
    auto* root = Container("root");
    EXPECT_EQ(NodeObjects(), 6u) << DumpHierarchy(*world);
    root->Destroy();
    root->Destroy();  // harmless again
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_EQ(root->TryGetLayer("bg"), nullptr);
    EXPECT_EQ(NodeObjects(), 0u) << DumpHierarchy(*world);
    EXPECT_EQ(fake->counts.live, 0);
    // One turn of the loop is run before the world's own count is compared with the one from the
    // set-up.
    world->Loop().Step(0.1);
    EXPECT_EQ(world->ObjectCount(), baseObjects);

    Build(tree);
    // Holds because the rig kept the node under its id, so pointers to it stay valid across a
    // destroy and a rebuild.
    EXPECT_EQ(Container("root"), root) << "the destroyed container is reused";
    EXPECT_EQ(NodeObjects(), 6u) << DumpHierarchy(*world);
    EXPECT_TRUE(root->TryGetLayer("bg")->ActiveSelf()) << "shown again by the rebuild";
}

// The rig has no parent, so the climb stops one level below it, at `object`. The rig asked for its
// own root has nowhere to go and returns itself.
TEST_F(TransformNodeTest, RootIsTheHighestAncestorThatStillHasAParent) {
    auto* object = MakeGroup(*rig, "object");
    auto* inner = MakeGroup(*MakeGroup(*object, "a"), "b");
    EXPECT_EQ(inner->Root(), object);
    EXPECT_EQ(object->Root(), object);
    EXPECT_EQ(rig->Root(), rig.get());
}

// Position, rotation, scale and flip go back to their defaults, and the existing layer object
// follows at once. The z of 2 stays, so a reset does not change which node is in front.
TEST_F(TransformNodeTest, ResetRestoresThePlacementButNotTheDepth) {
    auto* g = MakeGroup(*rig, "g");
    SceneObject* bg = g->GetLayer("bg");
    g->SetPosition(5, 6);
    g->SetDepth(2);
    g->SetRotation(45);
    g->SetScale(3);
    g->SetFlipX(true);
    g->Reset();
    EXPECT_EQ(bg->GetTransform().LocalPosition(), (Vector3{0, 0, 2}));
    EXPECT_EQ(bg->GetTransform().LocalEulerAngles(), (Vector3{}));
    EXPECT_EQ(bg->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_FALSE(g->FlipX());
}

// Children may be removed or added by a callback while the parent is walking over them. Removed
// ones must not be called any more, yet cannot be freed at once, since "a" is still running its
// own callback when it prunes itself.
TEST_F(TransformNodeTest, ChildrenChangedWhileAnOperationIsForwarded) {
    Build(Group("root", {Leaf("a"), Leaf("b"), Leaf("c")}));
    auto* root = Container("root");
    // "a" prunes every sibling, itself included, while the root forwards Update to it.
    LeafNode("a")->onUpdate = [root] { root->Prune({}); };
    LeafNode("b")->onUpdate = [] { ADD_FAILURE() << "b was pruned before its turn"; };
    root->Update(0.1f);
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_EQ(fake->counts.live, 0) << "freed once the walk returned";

    Build(Group("root", {Leaf("x")}));
    auto* x = LeafNode("x");
    // Adding grows the list of children during the walk, so the walk must not depend on iterators
    // or references that such growth makes invalid.
    x->onUpdate = [root] { root->NewChild<TransformNodeInstance>(std::string("added")); };
    root->Update(0.1f);
    EXPECT_EQ(root->ChildCount(), 2u);
}

// Ownership passes to the caller, so `g` stays valid for as long as `removed` lives. A second
// removal finds no such child and returns null.
TEST_F(TransformNodeTest, RemoveChildHandsTheNodeBack) {
    auto* g = MakeGroup(*rig, "g");
    std::unique_ptr<NodeInstance> removed = rig->RemoveChild(g);
    EXPECT_EQ(removed.get(), g);
    EXPECT_EQ(rig->ChildCount(), 0u);
    EXPECT_EQ(rig->RemoveChild(g), nullptr);
}

}  // namespace
}  // namespace plotwave::scene2d::test
