// Variants (one subtree chosen by a variable) and anchors (a marker on a named scene layer).
#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/VariantsNode.h"

#include "SceneTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

using VariantsNodeTest = SceneFixture;
using AnchorNodeTest = SceneFixture;

// Each case builds under its own id, "v-" plus the case name, so the lookup finds the node just
// built and not one from an earlier round. In the first three cases the container must still
// exist, only without children.
TEST_F(VariantsNodeTest, ShowsOnlyTheValueTheVariableNames) {
    struct Case {
        const char* what;
        NodeVariables variables;
        const char* shown;  // null: nothing
    } cases[] = {
        {"missing variable", {{"other", "a"}}, nullptr},
        {"empty value", {{"look", ""}}, nullptr},
        {"unknown value", {{"look", "c"}}, nullptr},
        {"a", {{"look", "a"}}, "A"},
        {"b", {{"look", "b"}}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto variants = Variants(std::string("v-") + c.what, "look", {{"a", Leaf("A")}, {"b", Leaf("B")}});
        Build(variants, c.variables);
        auto* node = Container(*variants->id);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->ChildCount(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_NE(node->FindChild(c.shown), nullptr);
        }
    }
}

// The parent stands at (7, 8) with scale 3 so that inherited numbers would show up: the node's own
// position and scale, and its layer's local position, must stay neutral.
TEST_F(VariantsNodeTest, SitsAtTheOriginWithScaleOne) {
    auto variants = Variants("v", "look", {{"a", Leaf("A")}});
    Build(Group("root", {variants}, 7, 8, 3), {{"look", "a"}});
    auto* node = Container("v");
    EXPECT_EQ(node->Position(), (Vector2{0, 0}));
    EXPECT_EQ(node->Scale(), 1);
    EXPECT_EQ(node->TryGetLayer("bg")->GetTransform().LocalPosition(), (Vector3{}));
}

// No variable is given here: the preparation has to reach both leaves, not just a chosen one. Both
// start with an empty name and must come out with ids that differ.
TEST_F(VariantsNodeTest, StoredChildrenAreEveryVariant) {
    auto a = Leaf("");
    auto b = Leaf("");
    auto variants = Variants("v", "look", {{"a", a}, {"b", b}});
    ASSERT_TRUE(Scene2D::PrepareDescription(*variants));
    EXPECT_TRUE(a->id && !a->id->empty());
    EXPECT_TRUE(b->id && !b->id->empty());
    EXPECT_NE(*a->id, *b->id);
}

TEST_F(AnchorNodeTest, OnAMissingLayerNothingIsMade) {
    Build(Group("root", {Leaf("a")}));
    auto* root = Container("root");
    // Counted after the root is built and before the anchor, so a stray object shows up even if it
    // never became a child of the root.
    const size_t objects = NodeObjects();
    Build(Anchor("anchor", "nowhere", 1, 2), {}, root);
    EXPECT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(Node("anchor"), nullptr);
    EXPECT_EQ(NodeObjects(), objects) << DumpHierarchy(*world);
}

TEST_F(AnchorNodeTest, PositionAndScaleIncludeTheParentsPlacement) {
    // The placements add up to x = 1 + 10 + 2 * 100 = 211 and y = 1 + 20 + 2 * 50 = 121, and the
    // scales multiply to 2 * 1.5 = 3.
    Build(Group("root", {Group("mid", {Anchor("anchor", "fg", 100, 50, 1.5f)}, 10, 20, 2)}, 1, 1));
    auto* anchor = dynamic_cast<AnchorNodeInstance*>(Node("anchor"));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->AnchorLayer(), "fg");
    const Vector2 p = anchor->AnchorPosition();
    EXPECT_FLOAT_EQ(p.x, 1 + 10 + 2 * 100);
    EXPECT_FLOAT_EQ(p.y, 1 + 20 + 2 * 50);
    // The position was copied out before this flip, so the flip bears only on the scale, which
    // must stay positive.
    Container("mid")->SetFlipX(true);
    EXPECT_FLOAT_EQ(anchor->AnchorScale(), 3) << "the absolute world scale";
    EXPECT_EQ(anchor->TryGetLayer("bg"), nullptr) << "only the anchor layer is made";
}

TEST_F(AnchorNodeTest, WithoutItsLayerObjectTheAnchorReadsNeutral) {
    AnchorNodeInstance anchor(std::string("loose"), nullptr, "bg");
    EXPECT_EQ(anchor.AnchorPosition(), (Vector2{0, 0}));
    EXPECT_EQ(anchor.AnchorScale(), 1);
}

}  // namespace
}  // namespace plotwave::scene2d::test
