// The anchor, skin and variants nodes acting on the hero DragonBones node of the same scene object.
#include <gtest/gtest.h>

#include "scene2d/nodes/DragonbonesAnchorNode.h"
#include "scene2d/nodes/DragonbonesSkinNode.h"
#include "scene2d/nodes/DragonbonesSupport.h"
#include "scene2d/nodes/DragonbonesVariantsNode.h"

namespace plotwave::scene2d::test {
namespace {

using Variants = DragonbonesVariantsNode;

// The values are moved out one by one from the by-value parameter, so callers can pass a braced
// list.
std::shared_ptr<Variants::Condition> Condition(bool negative, std::string name, std::vector<std::string> values) {
    auto c = std::make_shared<Variants::Condition>();
    c->negative = negative;
    c->name = std::move(name);
    for (std::string& v : values) c->values.push_back(std::move(v));
    return c;
}

// When({}) makes a list without conditions, which holds for any variables and serves as a
// fallback.
Variants::ConditionsRef When(std::vector<std::shared_ptr<Variants::Condition>> list) {
    auto c = std::make_shared<Variants::Conditions>();
    for (auto& one : list) c->conditions.push_back(std::move(one));
    return c;
}

// Adds the handlers of the three companion types to the base fixture's "handlers" object in the
// constructor, before a test loads its scene. The tests then differ only in which nodes stand
// before and after the hero.
class DragonbonesCompanionsTest : public DragonbonesNodeTest {
protected:
    DragonbonesCompanionsTest() {
        platform::SceneObject* handlers = world->FindObject("handlers");
        handlers->AddComponent<DragonbonesAnchorNode>();
        handlers->AddComponent<DragonbonesSkinNode>();
        handlers->AddComponent<DragonbonesVariantsNode>();
    }
    // The object "obj": `first` (if any), the hero, then `after`.
    void LoadObject(std::vector<std::shared_ptr<NodeDescription>> first, std::vector<std::shared_ptr<NodeDescription>> after = {}) {
        // The list is the function's own copy, so the caller's stays as it was. The order matters:
        // nodes ahead of the hero are built while their target does not exist yet.
        first.push_back(HeroDescription());
        first.insert(first.end(), after.begin(), after.end());
        Load(Group("obj", first));
    }
    // The face shows "b" for a happy mood and "c" for a sad or tired one. The displays are a, b
    // and c in that order, so these are indices 1 and 2. Display "a" has no entry and is never
    // chosen by this node.
    std::shared_ptr<Variants::Description> FaceVariants() {
        auto d = std::make_shared<Variants::Description>();
        d->id = "looks";
        d->dragonbonesID = "hero";
        storage::Map<std::string, Variants::ConditionsRef> face;
        face.Insert("b", When({Condition(false, "mood", {"happy"})}));
        face.Insert("c", When({Condition(false, "mood", {"sad", "tired"})}));
        d->slots.Insert("face", face);
        d->animations.Insert("nod", When({Condition(false, "greet", {"1"})}));
        // Must come after "nod": the search takes the first entry that holds, and an empty list
        // holds whatever the variables are, so in front it would win even with greet set.
        d->animations.Insert("idle", When({}));
        return d;
    }
};

TEST(DragonbonesVariantsConditions, HoldWhenPresenceInValuesDiffersFromNegative) {
    // Six rows and not eight, because a missing variable cannot have a listed value. A missing
    // variable counts as not listed, so the negative condition holds for it.
    struct Case {
        bool negative;
        bool present;
        bool in;
        bool holds;
    } cases[] = {
        {false, true, true, true},   {false, true, false, false}, {false, false, false, false},
        {true, true, true, false},   {true, true, false, true},   {true, false, false, true},
    };
    for (const Case& c : cases) {
        NodeVariables variables;
        if (c.present) variables["mood"] = c.in ? "happy" : "grumpy";
        EXPECT_EQ(Condition(c.negative, "mood", {"happy", "sad"})->Holds(variables), c.holds)
            << "negative " << c.negative << " present " << c.present << " in " << c.in;
    }
    EXPECT_TRUE(When({})->Holds({})) << "an empty list holds";
    // All conditions have to hold. Here the first one does, but b is "1" and the negative one
    // fails; without b, in the next line, both hold.
    EXPECT_FALSE(When({Condition(false, "a", {"1"}), Condition(true, "b", {"1"})})->Holds({{"a", "1"}, {"b", "1"}}));
    EXPECT_TRUE(When({Condition(false, "a", {"1"}), Condition(true, "b", {"1"})})->Holds({{"a", "1"}}));
}

TEST_F(DragonbonesCompanionsTest, VariantsChooseDisplaysAndAnimationFromTheVariables) {
    LoadObject({}, {FaceVariants()});
    Node("obj")->SetVariables({{"mood", "tired"}});
    // The chosen display waits for the next Update. A time of 0 shows it without moving the
    // animation on.
    Hero()->Update(0);
    EXPECT_EQ(Face().DisplayIndex(), 2) << "c: the first display whose conditions hold";
    ASSERT_TRUE(Hero()->CurrentState());
    EXPECT_EQ(Hero()->CurrentState()->Name(), "idle") << "the empty condition list holds";
    // Moves "idle" away from its start. Otherwise the time of 0 checked below would not prove that
    // the animation was played again.
    Hero()->Update(0.5f);
    Node("obj")->SetVariables({{"mood", "grumpy"}});
    Hero()->Update(0);
    EXPECT_EQ(Face().DisplayIndex(), -1) << "no display holds: hidden, not left as it was";
    EXPECT_FLOAT_EQ(Hero()->CurrentState()->CurrentTime(), 0) << "played again on every call";
    Node("obj")->SetVariables({{"greet", "1"}});
    // Read without an Update: unlike the display, the animation changes within SetVariables
    // itself.
    EXPECT_EQ(Hero()->CurrentState()->Name(), "nod") << "the first animation in stored order that holds";
}

TEST_F(DragonbonesCompanionsTest, VariantsFindATargetMadeLaterAndAgainAfterARebuild) {
    LoadObject({FaceVariants()});  // built before the hero
    Node("obj")->SetVariables({{"mood", "happy"}});
    Hero()->Update(0);
    EXPECT_EQ(Face().DisplayIndex(), 1);
    // The hero is pruned and built again under the same id: the variants node searches again.
    auto* obj = Container("obj");
    // The argument names the children to keep, so "looks" stays and the hero goes.
    obj->Prune({Scene2D::GetIdIndex("looks", false)});
    EXPECT_EQ(Hero(), nullptr);
    obj->SetVariables({{"mood", "happy"}});  // no target: nothing
    // Only the hero is built again, and the variants node is the same one as before. It must not
    // hold on to the old target, nor remember that the last search found none.
    Scene2D::BuildNode(cache, HeroDescription(), *obj, {});
    ASSERT_TRUE(Hero());
    obj->SetVariables({{"mood", "sad"}});
    Hero()->Update(0);
    EXPECT_EQ(Face().DisplayIndex(), 2);
}

TEST_F(DragonbonesCompanionsTest, ASkinNodeAppliesAtEveryShowing) {
    auto skin = std::make_shared<DragonbonesSkinNode::Description>();
    skin->id = "outfit";
    skin->dragonbonesID = "hero";
    skin->path = "chars/outfit_ske.json";
    LoadObject({}, {skin});
    EXPECT_EQ(Face().CurrentDisplay()->name, "mask") << "shown at creation";
    // Put the hero's own skin back, then hide and show the skin node: it applies again.
    Armature().ReplaceSkin(nullptr, *Armature().Data().DefaultSkin(), {});
    auto* node = dynamic_cast<DragonbonesSkinNodeInstance*>(Node("outfit"));
    ASSERT_TRUE(node);
    node->SetVisible(false);
    EXPECT_EQ(Face().CurrentDisplay()->name, "a") << "hiding undoes nothing and applies nothing";
    node->SetVisible(true);
    EXPECT_EQ(Face().CurrentDisplay()->name, "mask");
    // One entry is the hero's own and one is the outfit's, although the outfit has been applied
    // twice by now.
    EXPECT_EQ(Hero()->Materials().size(), 2u) << "one material set for the outfit";
    // A skin node whose target is missing does nothing.
    skin->dragonbonesID = "nobody";
    // The check is that this build runs through without a target; nothing is read from it
    // afterwards.
    Scene2D::BuildNode(cache, skin, *Container("obj"), {});
}

TEST_F(DragonbonesCompanionsTest, AnAnchorStandsOnItsBoneOrHasNoLayerWithoutTarget) {
    auto anchor = std::make_shared<DragonbonesAnchorNode::Description>();
    anchor->id = "head";
    anchor->dragonbonesID = "hero";
    anchor->bone = "hair";
    anchor->scale = 2;
    // A copy of the finished description, so the new id and target below leave the first anchor as
    // it is.
    auto lost = std::make_shared<DragonbonesAnchorNode::Description>(*anchor);
    lost->id = "lost";
    lost->dragonbonesID = "nobody";
    // Both anchors come before the hero, so "head" has to find a target that is made after it.
    LoadObject({anchor, lost});
    auto* head = dynamic_cast<DragonbonesAnchorNodeInstance*>(Node("head"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->AnchorLayer(), "bg");
    EXPECT_EQ(head->AnchorPosition(), (Vector2{10, 20}));
    EXPECT_FLOAT_EQ(head->Scale(), 2);
    EXPECT_FLOAT_EQ(head->AnchorScale(), 1) << "scale leaves the anchor scale at 1";
    // With -1 the animation runs by itself. "idle" carries the hair to the right by 10 a second
    // here, so half a second takes x from 10 to 15.
    Hero()->Animate("idle", -1);
    Hero()->Update(0.5f);
    EXPECT_NEAR(head->AnchorPosition().x, 15, 1e-4f) << "it follows the bone";
    auto* orphan = dynamic_cast<DragonbonesAnchorNodeInstance*>(Node("lost"));
    ASSERT_TRUE(orphan);
    // An empty layer name tells the caller that there is no target. The position then reads as the
    // origin.
    EXPECT_EQ(orphan->AnchorLayer(), "");
    EXPECT_EQ(orphan->AnchorPosition(), (Vector2{0, 0}));
}

}  // namespace
}  // namespace plotwave::scene2d::test
