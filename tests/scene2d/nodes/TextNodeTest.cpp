/*
 * Creates text nodes through the handler that Scene2D finds by description type and checks the
 * platform text mesh they end up with: font size, anchor, scale, colour, text and hit box. The
 * fixture registers the handler on a world object, puts a root container below a rig whose layer
 * is scaled by 2, and builds nodes under that root. Variables go in at the root and reach the
 * nodes below it, while tints and visibility are set on the node itself. Tests hold plain pointers
 * into this tree, and the fixture's destructor takes it down from the rig.
 */
#include <gtest/gtest.h>

#include "scene2d/SceneTestSupport.h"
#include "scene2d/nodes/TextNode.h"

namespace plotwave::scene2d::test {
namespace {

using platform::SceneObject;

// The layers as a scene builds them: a scene layer object fitted at scale 2 holding the camera rig's layer
// object; a scene object's root container below the rig makes its own layer object under the rig's.
class FittedRig : public TransformNodeInstance {
public:
    explicit FittedRig(platform::World& world) : TransformNodeInstance(std::string("rig"), nullptr) {
        sceneLayer = world.CreateObject("scene:bg");
        sceneLayer->SetLayer(8);
        sceneLayer->GetTransform().SetLocalScale({2, 2, 1});
        rigLayer = world.CreateObject("rig:bg", sceneLayer);
        rigLayer->SetLayer(8);
    }
    SceneObject* GetLayer(std::string_view name) override { return name == "bg" ? rigLayer : nullptr; }

    SceneObject* sceneLayer = nullptr;
    SceneObject* rigLayer = nullptr;
};

class TextNodeTest : public SceneFixture {
protected:
    // The base fixture is constructed first, so the world exists when the rig is built from it.
    // The handler has to be in place before the first Make, which looks it up by the description's
    // type.
    TextNodeTest() : fitted(*world) {
        world->CreateObject("text handler")->AddComponent<TextNode>();
        root = fitted.NewChild<TransformNodeInstance>(std::string("object"));
    }
    ~TextNodeTest() override { fitted.Destroy(); }

    static std::shared_ptr<TextNode::Description> TextDescription(std::string id, std::string text = "Hello") {
        auto d = std::make_shared<TextNode::Description>();
        d->id = std::move(id);
        d->text = std::move(text);
        d->layer = "bg";
        return d;
    }
    // Gives null when the handler refuses the description or returns another node type. A null
    // parent stands for the fixture's root, the usual two levels below the scene layer.
    TextNodeInstance* Make(const std::shared_ptr<TextNode::Description>& d, TransformNodeInstance* parent = nullptr) {
        return dynamic_cast<TextNodeInstance*>(
            Scene2D::FindNodeHandler(d->Type())->Create(resources, d, parent ? *parent : *root));
    }

    FittedRig fitted;
    TransformNodeInstance* root = nullptr;
};

TEST_F(TextNodeTest, FontSizeIsDoubledAndNoneBelowOne) {
    for (int size : {0, -1}) {
        auto d = TextDescription("none");
        d->fontSize = size;
        EXPECT_EQ(Make(d), nullptr) << size;
    }
    // A refused description must not leave an empty child behind on the parent.
    EXPECT_EQ(root->ChildCount(), 0u);
    TextNodeInstance* node = Make(TextDescription("sign"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Mesh()->FontSize(), 32);
    EXPECT_EQ(node->Mesh()->Text(), "Hello");
    EXPECT_EQ(node->Mesh()->GetColor(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(node->Mesh()->Anchor(), platform::TextAnchor::MiddleCenter);
    EXPECT_EQ(node->Mesh()->Owner().Name(), "sign");
    EXPECT_EQ(node->GetLayers(), std::nullopt);
}

TEST_F(TextNodeTest, AlignmentPicksTheAnchor) {
    // The value 7 matches none of the three alignments, so the mesh keeps the anchor that default
    // settings give it.
    const std::vector<std::pair<int, platform::TextAnchor>> cases = {
        {0, platform::TextAnchor::MiddleLeft}, {1, platform::TextAnchor::MiddleCenter},
        {2, platform::TextAnchor::MiddleRight}, {7, platform::TextMeshSettings{}.anchor}};
    for (const auto& [alignment, anchor] : cases) {
        auto d = TextDescription("a" + std::to_string(alignment));
        d->alignment = static_cast<TextAlignment>(alignment);
        EXPECT_EQ(Make(d)->Mesh()->Anchor(), anchor) << alignment;
    }
}

TEST_F(TextNodeTest, KeepsItsSizeWhateverTheLayerFit) {
    TextNodeInstance* node = Make(TextDescription("fit"));
    // The layer's 2 times this local 0.0625 gives 0.125 overall; the node's scale makes up for the
    // fit above it.
    EXPECT_EQ(node->Mesh()->Owner().GetTransform().LocalScale(), (platform::Vector3{0.0625f, 0.0625f, 1}));
    EXPECT_EQ(node->Mesh()->Owner().Layer(), 8);

    fitted.sceneLayer->GetTransform().SetLocalScale({0, 2, 1});  // a layer fitted at 0: no division by it
    // Only x is 0 here, yet y comes out as 1 too: one zero axis drops the whole correction.
    EXPECT_EQ(Make(TextDescription("zero"))->Mesh()->Owner().GetTransform().LocalScale(),
              (platform::Vector3{1, 1, 1}));
    // Straight under the rig there is no scene layer object two levels up.
    EXPECT_EQ(Make(TextDescription("top"), &fitted)->Mesh()->Owner().GetTransform().LocalScale(),
              (platform::Vector3{1, 1, 1}));
}

TEST_F(TextNodeTest, VariableReplacesTheTextWhole) {
    auto d = TextDescription("door", "CLOSED");
    d->variable = "state";
    TextNodeInstance* door = Make(d);
    TextNodeInstance* fixed = Make(TextDescription("plate", "Inn"));
    EXPECT_EQ(door->Mesh()->Text(), "CLOSED");
    root->SetVariables({{"state", "OPEN"}});
    EXPECT_EQ(door->Mesh()->Text(), "OPEN");
    EXPECT_EQ(fixed->Mesh()->Text(), "Inn");
    root->SetVariables({{"other", "x"}});
    // Variables that lack the node's own name empty the text; the description's "CLOSED" does not
    // come back.
    EXPECT_EQ(door->Mesh()->Text(), "");
    EXPECT_EQ(fixed->Mesh()->Text(), "Inn");
}

TEST_F(TextNodeTest, TintKeepsTheTextAlphaAsAFactor) {
    auto d = TextDescription("tint");
    d->r = 0.5f;
    d->g = 1;
    d->a = 0.5f;
    TextNodeInstance* node = Make(d);
    node->SetColor("fg", {1, 0, 0, 1}, 1);
    EXPECT_EQ(node->Mesh()->GetColor(), (Color{0.5f, 1, 0, 0.5f}));
    node->SetColor("bg", {1, 1, 1, 1}, 1);
    // A tint for "fg" passes this node by, and white on its own layer leaves the description's
    // colour as it was.
    EXPECT_EQ(node->Mesh()->GetColor(), (Color{0.5f, 1, 0, 0.5f}));
    node->SetColor("bg", {0.5f, 0.5f, 1, 0.5f}, 1);
    // Each channel is description times tint: 0.5 * 0.5 = 0.25, 1 * 0.5 = 0.5, 0 * 1 = 0, and
    // alpha 0.5 * 0.5 = 0.25.
    EXPECT_EQ(node->Mesh()->GetColor(), (Color{0.25f, 0.5f, 0, 0.25f}));
}

TEST_F(TextNodeTest, BoxTakesTapsWhileShown) {
    TextNodeInstance* node = Make(TextDescription("box", "WWWW"));
    Bounds box;
    ASSERT_TRUE(node->TryGetBounds(box));
    ASSERT_GT(box.extents.x, 0);
    EXPECT_TRUE(node->HitTest({box.center.x, box.center.y}));
    // Extents are half sizes, so this point lies 2.5 percent of the width inside the left edge.
    EXPECT_TRUE(node->HitTest({box.Min().x + box.extents.x * 0.05f, box.center.y}));
    EXPECT_FALSE(node->HitTest({box.Max().x + 1, box.center.y}));
    node->SetVisible(false);
    EXPECT_FALSE(node->HitTest({box.center.x, box.center.y}));
    node->Destroy();
    EXPECT_EQ(node->Mesh(), nullptr);
}

}  // namespace
}  // namespace plotwave::scene2d::test
