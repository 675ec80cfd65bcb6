// The description records in a stored scene file: written and read back by their stored names.
#include "scene2d/SceneRecords.h"

#include "storage/BinarySerializer.h"
#include "story/StoryFileLoader.h"
#include "SceneTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

// Nests the four container kinds, writes the tree to bytes in memory and checks what the story
// loader reads back. The values differ from the defaults where a default could hide a lost field,
// such as loop = false.
TEST(SceneRecords, ADescriptionTreeSurvivesASceneFile) {
    // The list holds base-class pointers, so the reader needs the registered names to make the
    // right derived records.
    RegisterSceneRecords();
    auto sequence = std::make_shared<SequenceNode::Description>();
    sequence->id = "seq";
    sequence->loop = false;
    auto frame = std::make_shared<TransformNode::Description>();
    frame->id = "frame";
    // 0.25 and the 1.5 below are exact in binary, so they can be compared with EXPECT_EQ after the
    // round trip.
    sequence->AddFrame(frame, 0.25f);
    auto anchor = std::make_shared<AnchorNode::Description>();
    anchor->id = "anchor";
    anchor->layer = "fg";
    anchor->x = 4;
    anchor->scale = 2;
    auto variants = std::make_shared<VariantsNode::Description>();
    variants->id = "v";
    variants->name = "look";
    variants->values.Insert("a", anchor);
    auto root = std::make_shared<TransformNode::Description>();
    root->id = "root";
    root->x = 1.5f;
    root->AddChild(variants);
    root->AddChild(sequence);

    story::Scene2DData scene;
    // The list is optional and starts out absent, so it has to be created before anything is
    // added.
    scene.descriptions.emplace();
    scene.descriptions->push_back(root);
    auto bytes = storage::BinarySerializer::Serialize(scene);
    ASSERT_TRUE(bytes);
    auto read = story::StoryFileLoader::ReadScene2DData(*bytes);
    ASSERT_TRUE(read && read->descriptions && read->descriptions->size() == 1u);

    auto* r = dynamic_cast<TransformNode::Description*>((*read->descriptions)[0].get());
    ASSERT_NE(r, nullptr);
    // This name is stored in the data and is independent of the C++ namespace, so changing it
    // would break the reading of existing files.
    EXPECT_EQ(r->Type().FullName(), "Plotwave.Player.Scene2D.TransformNode+Description");
    EXPECT_EQ(r->x, 1.5f);
    ASSERT_TRUE(r->children && r->children->size() == 2u);
    // Children keep the order in which they were added: variants first, then the sequence.
    auto* v = dynamic_cast<VariantsNode::Description*>((*r->children)[0].get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name, "look");
    auto* a = v->values.Find("a") ? dynamic_cast<AnchorNode::Description*>(v->values.Find("a")->get()) : nullptr;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer, "fg");
    EXPECT_EQ(a->x, 4);
    EXPECT_EQ(a->scale, 2);
    auto* s = dynamic_cast<SequenceNode::Description*>((*r->children)[1].get());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->loop);
    ASSERT_EQ(s->frames.size(), 1u);
    EXPECT_EQ(s->frames[0]->delay, 0.25f);
    EXPECT_EQ(s->frames[0]->node->id, "frame");
}

TEST(SceneRecords, NewRecordsCarryTheirDefaults) {
    EXPECT_EQ(TransformNode::Description{}.scale, 1);
    // A new record has no child list at all, which is different from having an empty one.
    EXPECT_FALSE(TransformNode::Description{}.children.has_value());
    EXPECT_EQ(AnchorNode::Description{}.scale, 1);
    EXPECT_TRUE(SequenceNode::Description{}.loop);
    EXPECT_TRUE(VariantsNode::Description{}.values.empty());
    // 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(TransformNode::Description{}.id->size(), 36u) << "a fresh GUID";
}

}  // namespace
}  // namespace plotwave::scene2d::test
