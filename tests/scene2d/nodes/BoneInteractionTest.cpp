// Touchable bones on the real runtime: hero's hair bone (at (10, 20), turned 90 degrees clockwise, under an
// unrotated root) driven through BoneInteraction directly, and through the node with a scripted mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/input/ScriptedInput.h"
#include "scene2d/nodes/DragonbonesSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::Vector2;
using Record = BoneInteraction::Record;

// The defaults give a record that nothing can grab, which is enough for the spring tests. limitR
// is in degrees, while the bone's rotation offset is in radians. The weight keeps the record's own
// default unless a test sets it afterwards.
std::shared_ptr<Record> Interaction(float limitX, float limitY, float limitR, float radius = 0,
                                    std::shared_ptr<Record::Area> area = nullptr, std::string bone = "hair") {
    auto r = std::make_shared<Record>();
    r->bone = std::move(bone);
    r->limitX = limitX;
    r->limitY = limitY;
    r->limitR = limitR;
    r->interactRadius = radius;
    r->interactArea = std::move(area);
    return r;
}

// x and y shift the centre of the area from the bone, and w and h are full sizes: (0, 0, 10, 10)
// reaches 5 to each side of the bone.
std::shared_ptr<Record::Area> Area(float x, float y, float w, float h) {
    auto a = std::make_shared<Record::Area>();
    a->x = x;
    a->y = y;
    a->w = w;
    a->h = h;
    return a;
}

class BoneInteractionTest : public ::testing::Test {
protected:
    // The data has to be parsed first, because the component is then asked for by name alone.
    BoneInteractionTest() {
        factory->ParseDragonBonesData(platform::dragonbones::test::FixtureMap("hero_ske.json"), "hero");
        component = factory->BuildArmatureComponent(*world, "hero", "hero");
    }
    platform::dragonbones::Armature& Hero() { return *component->GetArmature(); }
    platform::dragonbones::Bone& Hair() { return *Hero().GetBone("hair"); }
    // Lists built by separate calls share the armature's bones, and with them the offsets, but
    // each list keeps its own velocity and its own held state.
    std::vector<BoneInteraction> Build(std::vector<std::shared_ptr<Record>> records) {
        return BoneInteraction::Build(Hero(), records);
    }

    // The factory scope is declared after the world and so ends before it. The constructor body
    // needs both to be in place already.
    platform::ScopedWorld world{std::make_shared<platform::World>()};
    Factory::Scoped factory{std::make_shared<Factory>()};
    platform::dragonbones::ArmatureComponent* component = nullptr;
};

TEST_F(BoneInteractionTest, BuildingSkipsUnknownBonesSetsAdditiveOffsetsAndReverses) {
    // Root, tail and hair go in, and hair and root come out: the hero has no bone "tail", and the
    // reversed order puts the last record at index 0, where a touch looks first.
    auto list = Build({Interaction(1, 0, 0, 0, nullptr, "root"), Interaction(1, 0, 0, 0, nullptr, "tail"),
                       Interaction(1, 0, 0)});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetBone().Name(), "hair") << "the last listed first";
    EXPECT_EQ(list[1].GetBone().Name(), "root");
    EXPECT_EQ(Hair().offsetMode, platform::dragonbones::OffsetMode::Additive);
}

TEST_F(BoneInteractionTest, ASpringFromTenSwingsToAboutMinusFiveAndAHalfAndSettles) {
    auto list = Build({Interaction(20, 0, 0)});
    Hair().offset.x = 10;
    float lowest = 10;
    // Thirty frames of 1/30 make one second, long enough for the first swing past zero. The lowest
    // value is tracked because the bone is already on its way back by the end.
    for (int frame = 0; frame < 30; ++frame) {
        list[0].Spring(1.0f / 30);
        lowest = std::min(lowest, Hair().offset.x);
    }
    EXPECT_NEAR(lowest, -5.5f, 0.15f);
    // Ten more seconds. The velocity is checked along with the offset, since a bone that is still
    // swinging also passes through zero.
    for (int frame = 0; frame < 300; ++frame) list[0].Spring(1.0f / 30);
    EXPECT_NEAR(Hair().offset.x, 0, 0.01f);
    EXPECT_NEAR(list[0].Velocity().x, 0, 0.01f);
}

TEST_F(BoneInteractionTest, ALongFrameTakesOneSecondOfSteps) {
    auto list = Build({Interaction(20, 0, 0)});
    auto other = Build({Interaction(20, 0, 0)});  // the same bone: compared step by step
    Hair().offset.x = 10;
    list[0].Spring(3);
    const float afterLongFrame = Hair().offset.x;
    // Both lists write to the same bone, so the offset has to be put back before the second run.
    // The second list has not sprung yet and starts at rest, as the first one did.
    Hair().offset.x = 10;
    int steps = 0;
    // The small extra time keeps rounding from leaving a call just short of one step of 1/60. The
    // loop may run to 200, past the 180 steps of three full seconds, so a missing cap would show
    // as a wrong count.
    for (; steps < 200 && std::fabs(Hair().offset.x - afterLongFrame) > 1e-6f; ++steps) other[0].Spring(1.0f / 60 + 1e-6f);
    EXPECT_EQ(steps, 60) << "60 steps, not 180";
}

TEST_F(BoneInteractionTest, GrabbingByAreaAndRadiusLastListedFirst) {
    // The bone is at (10, 20), so the touches lie 4.9, 5, 7 and 9 to its right. The off-centre
    // area covers x from 8 to 12 and y from 28 to 32. The last touch is exactly on the bone, which
    // shows that so small a radius is not used at all, rather than just missed.
    struct Case {
        const char* what;
        std::shared_ptr<Record::Area> area;
        float radius;
        Vector2 at;
        bool grabbed;
    } cases[] = {
        {"4.9 right, inside the 10 x 10 area", Area(0, 0, 10, 10), 0, {14.9f, 20}, true},
        {"5 right: the right edge is out", Area(0, 0, 10, 10), 0, {15, 20}, false},
        {"outside the area, within the radius", Area(0, 0, 10, 10), 8, {17, 20}, true},
        {"outside both", Area(0, 0, 10, 10), 8, {19, 20}, false},
        {"an area centred off the bone", Area(0, 10, 4, 4), 0, {10, 30}, true},
        {"a radius of 0.01 grabs nothing", nullptr, 0.01f, {10, 20}, false},
    };
    for (const Case& c : cases) {
        auto list = Build({Interaction(20, 0, 0, c.radius, c.area)});
        BoneInteraction::TouchStart(list, 3, c.at);
        EXPECT_EQ(list[0].Held(), c.grabbed) << c.what;
    }
    // Overlapping bones: the one listed last is grabbed, and one touch holds one bone.
    auto list = Build({Interaction(20, 0, 0, 0, Area(-10, -20, 100, 100), "root"), Interaction(20, 0, 0, 5)});
    BoneInteraction::TouchStart(list, 1, {10, 20});
    EXPECT_TRUE(list[0].Held());
    EXPECT_EQ(list[0].GetBone().Name(), "hair");
    EXPECT_FALSE(list[1].Held());
    // The hair is already held by touch 1, so the search goes on to the root at index 1, whose
    // area also covers this point.
    BoneInteraction::TouchStart(list, 2, {10, 20});
    EXPECT_TRUE(list[1].Held()) << "a second touch takes the next free bone";
}

TEST_F(BoneInteractionTest, DragsStayWithinTheirLimitsAndHeldBonesDoNotSpring) {
    auto list = Build({Interaction(20, 0, 0, 5)});
    BoneInteraction::TouchStart(list, 0, {10, 20});
    ASSERT_TRUE(list[0].Held());
    // The pointer goes right and up at once, so both axes of the bone are pulled whatever its
    // turn. It ends 390 to the right, far beyond the limit of 20.
    for (float x = 10; x <= 400; x += 10) list[0].TouchMove({x, 20 + x});
    EXPECT_GT(Hair().offset.x, 15);
    EXPECT_LE(Hair().offset.x, 20) << "never beyond limitX";
    EXPECT_FLOAT_EQ(Hair().offset.y, 0) << "limitY 0: the axis stays";
    const float held = Hair().offset.x;
    // A whole second of spring would move a free bone clearly, so an unchanged offset proves that
    // the hold blocks it.
    list[0].Spring(1);
    EXPECT_FLOAT_EQ(Hair().offset.x, held) << "held: no spring";
    list[0].Free();
    list[0].Spring(0.1f);
    EXPECT_LT(Hair().offset.x, held);
}

TEST_F(BoneInteractionTest, RotationIsCappedAndSmoothAcrossTheLineBehindTheBone) {
    // With limitX and limitY at 0 the drag can only turn the bone. The radius of 50 allows a grab
    // 10 away from it.
    auto list = Build({Interaction(0, 0, 30, 50)});
    BoneInteraction::TouchStart(list, 0, {10, 30});
    ASSERT_TRUE(list[0].Held());
    float widest = 0;
    for (int turn = 0; turn < 3 * 36; ++turn) {  // three turns round the bone
        // Each step is 10 degrees. Angle 0 is (10, 30), the point of the grab, and a quarter turn
        // later the pointer is at (20, 20).
        const float a = static_cast<float>(turn) * kPi / 18;
        list[0].TouchMove({10 + 10 * std::sin(a), 20 + 10 * std::cos(a)});
        widest = std::max(widest, std::fabs(Hair().offset.rotation));
    }
    EXPECT_NEAR(widest, kPi / 6, 1e-5f) << "limitR 30 caps at pi/6";

    // Weight 0.5: a small step across the line behind the bone (straight above it) turns the bone a little.
    auto weighted = Interaction(0, 0, 90, 50);
    weighted->weight = 0.5f;
    auto half = Build({weighted});
    // The offset belongs to the bone and not to the list, so the turn left by the first drag has
    // to be cleared.
    Hair().offset.rotation = 0;
    BoneInteraction::TouchStart(half, 0, {10.5f, 30});
    // Seen from the bone the two points are about 0.1 rad apart, which the weight halves to about
    // 0.05, between the two bounds. If the angle jumped by 2 pi on crossing the line, half of that
    // jump would remain and break the upper bound.
    half[0].TouchMove({9.5f, 30});
    EXPECT_LT(std::fabs(Hair().offset.rotation), 0.1f) << "no snap by half a turn";
    EXPECT_GT(std::fabs(Hair().offset.rotation), 0.01f);
}

TEST_F(BoneInteractionTest, InputPassReadsTouchesOnPhonesAndTheMouseElsewhere) {
    for (bool touches : {true, false}) {
        auto list = Build({Interaction(0, 20, 0, 5)});
        // The round before leaves its drag on the bone, as nothing springs it back here. Both
        // rounds must start from the same pose.
        Hair().offset = {};
        platform::Input input;
        auto script = std::make_shared<platform::ScriptedInput>();
        input.SetSource(script);
        input.SetScreenSize(100, 100);
        using Kind = platform::InputEvent::Kind;
        auto at = [](float y) { return 99 - y; };  // sources count rows from the top
        if (touches) {
            // The press, the move and the release are added separately, so that each BeginFrame
            // below brings in one of them.
            script->Add({platform::InputEvent::Finger(Kind::TouchBegan, 7, 10, at(20))});
            script->Add({platform::InputEvent::Finger(Kind::TouchMoved, 7, 10, at(30))});
            script->Add({platform::InputEvent::Finger(Kind::TouchEnded, 7, 10, at(30))});
        } else {
            script->Add({platform::InputEvent::Press(10, at(20))});
            script->Add({platform::InputEvent::Move(10, at(30))});
            script->Add({platform::InputEvent::Release(10, at(30))});
        }
        // Screen points are used as world points, so a touch at (10, 20) is right on the hair
        // bone.
        auto identity = [](Vector2 screen) { return screen; };
        // BeginFrame has to come before the pass, which reads the input of the current frame. The
        // three pairs see the grab, the drag and the release in turn.
        input.BeginFrame();
        BoneInteraction::InputPass(list, input, touches, identity);
        EXPECT_TRUE(list[0].Held()) << (touches ? "touch" : "mouse");
        input.BeginFrame();
        BoneInteraction::InputPass(list, input, touches, identity);
        EXPECT_LT(Hair().offset.y, 0) << "dragged up: the file's y shrinks";
        input.BeginFrame();
        BoneInteraction::InputPass(list, input, touches, identity);
        EXPECT_FALSE(list[0].Held()) << (touches ? "touch" : "mouse");
    }
}

// Through the node: its Update runs the mouse pass and the spring, and the drag shows on screen this frame.
class InteractiveNodeTest : public DragonbonesNodeTest {};

TEST_F(InteractiveNodeTest, DraggingUpMovesTheBoneUpOnScreen) {
    auto d = HeroDescription();
    d->interactions.push_back(Interaction(0, 20, 0, 5));
    Load(d);
    ASSERT_TRUE(Hero());
    ASSERT_EQ(Hero()->Interactions().size(), 1u);
    // The node reads the current input, so this one has to be installed before the source and the
    // screen size are set on it.
    platform::Input::Scoped input(std::make_shared<platform::Input>());
    auto script = std::make_shared<platform::ScriptedInput>();
    platform::Input::Current().SetSource(script);
    platform::Input::Current().SetScreenSize(100, 100);
    // Row 79 from the top is y 20 from the bottom, the height of the hair bone. The move then goes
    // 20 up.
    script->Add({platform::InputEvent::Press(10, 99 - 20)});
    script->Add({platform::InputEvent::Move(10, 99 - 40)});
    const float before = Hero()->GetBonePosition("hair").y;
    // One frame takes the press and the next the move. No release is scripted, so the bone is
    // still held at the end and the spring cannot pull it back.
    for (int frame = 0; frame < 2; ++frame) {
        platform::Input::Current().BeginFrame();
        Hero()->Update(1.0f / 30);
    }
    EXPECT_GT(Hero()->GetBonePosition("hair").y, before + 1) << "the held pose shows the drag at once";
    EXPECT_TRUE(Hero()->Interactions()[0].Held());
}

}  // namespace
}  // namespace plotwave::scene2d::test
