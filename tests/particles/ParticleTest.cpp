/*
 * Follows single particles through Begin and Update and checks motion, fading, scaling, tint,
 * spin, spawns and children. Each test switches on a few settings of an otherwise idle emitter,
 * then drives a Flight, which bundles the particle with a scripted random source and a spawner
 * that records requests. Begin comes first: it makes the random draws and starts children, and
 * Update then moves age and everything derived from it. Speeds count per sixtieth of a second,
 * while lifetimes and steps are in seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "ParticleFakes.h"
#include "particles/Particle.h"

using namespace plotwave::particles;
using namespace plotwave::particles::testing;
using plotwave::platform::Vector2;

namespace {

constexpr float kPi = 3.1415927f;

// An emitter whose particles live `lifetime` seconds and do nothing else until a test turns things on.
BundleData::Emitter EmitterLiving(float lifetime) {
    BundleData::Emitter e;
    e.particleSettings.durationMin = lifetime;
    e.particleSettings.durationMax = lifetime;
    return e;
}

// The particle is declared last because its constructor takes `random`, and members are built in
// declaration order. Functions made by the spawner point back at it, so a Flight should stay where
// it was created.
struct Flight {
    explicit Flight(const BundleData::Emitter& emitter) : particle(emitter, std::make_shared<FakeSprite>(), random) {}
    void Begin() { particle.Begin(spawner.Function()); }
    void Step(float dt) { particle.Update(dt, spawner.Function()); }
    // Steps of dt until the particle's age reaches `age` (to within a step).
    void StepTo(float age, float dt) {
        while (!particle.dead && particle.age + dt <= age + 1e-6f) Step(dt);
    }

    ScriptedRandom random;
    RecordingSpawner spawner;
    Particle particle;
};

}  // namespace

TEST(Particle, BeginDrawsInItsFixedOrder) {
    BundleData::Emitter e = EmitterLiving(0);
    BundleData::Settings& s = e.particleSettings;
    // Each setting gets its own pair of bounds, so a recorded draw tells which setting it was for.
    // The order matters beyond this test: moving a draw would change what a given seed produces.
    s.durationMin = 1, s.durationMax = 2;
    s.bounceFacMin = 3, s.bounceFacMax = 4;
    s.frictionMin = 5, s.frictionMax = 6;
    s.moveSpeedMin = 7, s.moveSpeedMax = 8;
    s.alphaStartMin = 9, s.alphaStartMax = 10;
    s.alphaEndMin = 11, s.alphaEndMax = 12;
    s.rotationSpeedMin = 13, s.rotationSpeedMax = 14;
    s.scaleXStartMin = 15, s.scaleXStartMax = 16;
    s.scaleYStartMin = 17, s.scaleYStartMax = 18;
    s.scaleXEndMin = 19, s.scaleXEndMax = 20;
    s.scaleYEndMin = 21, s.scaleYEndMax = 22;
    s.useMotion = s.useAlpha = s.useRotation = s.useScale = s.randomStartRotation = s.randomRotationDirection = true;
    e.useGravity = true;
    using D = ScriptedRandom::Draw;
    {
        Flight run(e);
        run.Begin();
        // The pair from -pi to pi is the random start rotation, and -1 to 1 decides the direction
        // of spin. Both are fixed ranges and not settings.
        std::vector<D> expected = {{1, 2},   {3, 4},   {5, 6},   {7, 8},   {9, 10},  {11, 12}, {-kPi, kPi}, {13, 14},
                                   {-1, 1},  {15, 16}, {17, 18}, {19, 20}, {21, 22}};
        EXPECT_EQ(run.random.floatDraws, expected);
    }
    // Without gravity the distance replaces bounce, friction and speed; align suppresses the start rotation;
    // uniform sizes draw start and end once.
    e.useGravity = false;
    // `s` refers to the settings inside `e`, so these edits reach the next Flight built from it.
    s.distanceMin = 23, s.distanceMax = 24;
    s.align = true;
    s.uniformScale = true;
    s.scaleStartMin = 25, s.scaleStartMax = 26;
    s.scaleEndMin = 27, s.scaleEndMax = 28;
    {
        Flight run(e);
        run.Begin();
        std::vector<D> expected = {{1, 2}, {23, 24}, {9, 10}, {11, 12}, {13, 14}, {-1, 1}, {25, 26}, {27, 28}};
        EXPECT_EQ(run.random.floatDraws, expected);
    }
}

TEST(Particle, HalfwayFiresOnceAfterHalfASecondWhateverTheLifetime) {
    struct Case {
        float lifetime;
        int fired;
    };
    // The event is tied to an age of 0.5 s and not to half the lifetime: a 2 s particle fires
    // before reaching 1 s, and one of 0.4 s is dead before it could fire.
    for (Case c : {Case{0.4f, 0}, Case{2.0f, 1}}) {
        SCOPED_TRACE("lifetime " + std::to_string(c.lifetime));
        BundleData::Emitter e = EmitterLiving(c.lifetime);
        e.particleSettings.useSpawns = true;
        e.particleSettings.spawn.onHalfway = {SpawnOf(7)};
        Flight run(e);
        run.Begin();
        // Quarter seconds are exact in a float, so two steps give an age of exactly 0.5 and test
        // the strict comparison.
        run.Step(0.25f);
        run.Step(0.25f);  // age 0.5: not yet past
        EXPECT_TRUE(run.spawner.requests.empty());
        run.Step(0.25f);  // age 0.75
        EXPECT_EQ(static_cast<int>(run.spawner.requests.size()), c.fired);
        // Carries on to 1.75 s, still within the longer lifetime, to show that the event does not
        // fire again.
        run.StepTo(1.9f, 0.25f);
        EXPECT_EQ(static_cast<int>(run.spawner.requests.size()), c.fired);
    }
}

TEST(Particle, EventSpawnsNeedUseSpawnsButChildsDoNot) {
    BundleData::Emitter e = EmitterLiving(1);
    BundleData::Settings& s = e.particleSettings;
    s.spawn.onStart = {SpawnOf(1)};
    s.spawn.onHalfway = {SpawnOf(2)};
    s.spawn.onBounce = {SpawnOf(3)};
    s.spawn.onComplete = {SpawnOf(4)};
    s.childs = {SpawnOf(5), SpawnOf(6, 2), SpawnOf(8, 1)};
    s.useChilds = true;
    e.useGravity = true;
    e.useFloor = true;
    e.floorY = 1;
    s.useMotion = true;
    s.moveSpeedMin = s.moveSpeedMax = 1;  // straight down onto the floor (rotation pi/2)
    for (bool useSpawns : {false, true}) {
        SCOPED_TRACE(useSpawns ? "useSpawns" : "no useSpawns");
        s.useSpawns = useSpawns;
        Flight run(e);
        // Must be set before Begin, which turns rotation and speed into the starting velocity.
        // Positive y is down here.
        run.particle.rotation = kPi / 2;
        run.Begin();
        run.StepTo(1.0f, 0.1f);
        // Ten steps of 0.1 may add up to slightly less than 1, so one more makes sure that the
        // lifetime has passed.
        run.Step(0.1f);
        ASSERT_TRUE(run.particle.dead);
        // Start comes first, then the children in list order, all within Begin. A step of 0.1 s
        // moves the particle 6 units, so it meets the floor at 1 in its first step, well before
        // the event at 0.5 s and the one at the end.
        std::vector<int32_t> expected = useSpawns ? std::vector<int32_t>{1, 5, 6, 8, 3, 2, 4}
                                                  : std::vector<int32_t>{5, 6, 8};
        // Only the first bounce is compared: the particle rests on the floor and bounces again each step.
        std::vector<int32_t> ids = run.spawner.RequestedIds();
        // Keeps the first appearance of each id and leaves their order alone, so repeated bounces
        // do not disturb the comparison.
        std::vector<int32_t> firsts;
        for (int32_t id : ids) {
            if (std::find(firsts.begin(), firsts.end(), id) == firsts.end()) firsts.push_back(id);
        }
        EXPECT_EQ(firsts, expected);
        // The child of type 2 started nothing, so two children follow the particle.
        EXPECT_EQ(run.particle.Children().size(), 2u);
    }
}

TEST(Particle, AFloorAtZeroOrBelowNeverStopsAParticle) {
    // A floor height of 0 or less counts as no floor. Were it a real one, the particle would
    // already be on or beyond it, and stopOnBounce would end it.
    for (float floorY : {0.0f, -5.0f}) {
        SCOPED_TRACE("floorY " + std::to_string(floorY));
        BundleData::Emitter e = EmitterLiving(2);
        e.useGravity = e.useFloor = true;
        e.floorY = floorY;
        e.gravity = 0.5f;
        e.particleSettings.useSpawns = e.particleSettings.stopOnBounce = true;
        e.particleSettings.spawn.onBounce = {SpawnOf(3)};
        Flight run(e);
        run.Begin();
        run.StepTo(1.5f, 0.1f);
        EXPECT_FALSE(run.particle.dead);
        // Well beyond either floor height, so the particle really did fall past.
        EXPECT_GT(run.particle.position.y, 10.0f);
        EXPECT_TRUE(run.spawner.requests.empty());
    }
}

TEST(Particle, GravityMovesPerSixtiethAndBouncesOnTheFloor) {
    BundleData::Emitter e = EmitterLiving(5);
    e.useGravity = e.useFloor = true;
    e.floorY = 10;
    e.gravity = 1;
    BundleData::Settings& s = e.particleSettings;
    s.useMotion = s.useSpawns = s.align = true;
    s.moveSpeedMin = s.moveSpeedMax = 2;
    s.bounceFacMin = s.bounceFacMax = 0.5f;
    s.frictionMin = s.frictionMax = 0.25f;
    s.spawn.onBounce = {SpawnOf(3)};
    Flight run(e);
    run.Begin();  // rotation 0: moving along +x at 2 per 1/60 s
    EXPECT_EQ(run.particle.Velocity(), Vector2(2, 0));
    // Position moves with the velocity from before the step, and gravity is added afterwards: y
    // stays 0 while its speed becomes 1. Swapping the two would give y = 1 here.
    run.Step(0.0166666f);  // k = 1
    EXPECT_FLOAT_EQ(run.particle.position.x, 2);
    EXPECT_FLOAT_EQ(run.particle.position.y, 0);
    EXPECT_FLOAT_EQ(run.particle.Velocity().y, 1);
    // With align on, the rotation follows the velocity after gravity has been added, here (2, 1).
    EXPECT_FLOAT_EQ(run.particle.rotation, std::atan2(1.0f, 2.0f));
    run.Step(0.0166666f * 2);  // k = 2: y = 0 + 2 * 1
    EXPECT_FLOAT_EQ(run.particle.position.y, 2);
    EXPECT_FLOAT_EQ(run.particle.Velocity().y, 3);
    while (run.spawner.requests.empty() && !run.particle.dead) run.Step(0.0166666f);
    // With single steps, y goes from 2 to 5 and 9 and would next reach 14. It is put exactly on
    // the floor, so the comparison needs no tolerance.
    EXPECT_EQ(run.particle.position.y, 10);
    EXPECT_LT(run.particle.Velocity().y, 0);  // reversed, halved
    // Friction is the share lost: 2 * (1 - 0.25) = 1.5.
    EXPECT_FLOAT_EQ(run.particle.Velocity().x, 1.5f);  // three quarters kept
    EXPECT_FALSE(run.particle.dead);

    s.stopOnBounce = true;
    Flight stopping(e);
    stopping.Begin();
    while (!stopping.particle.dead) stopping.Step(0.0166666f);
    // The bounce still fires its spawn, once, before it ends the particle. The age check below
    // rules out that the 5 s lifetime did it.
    EXPECT_EQ(stopping.spawner.RequestedIds(), std::vector<int32_t>{3});
    EXPECT_LT(stopping.particle.age, 5.0f);
}

TEST(Particle, WithoutGravityItTravelsTheEasedDistanceScaledByPointSixFour) {
    BundleData::Emitter e = EmitterLiving(2);
    e.particleSettings.useMotion = true;
    e.particleSettings.distanceMin = e.particleSettings.distanceMax = 100;
    e.particleSettings.distanceEase = "easeOutQuad";
    Flight run(e);
    run.particle.position = {10, 20};
    run.particle.rotation = kPi / 2;
    run.Begin();
    run.Step(1.0f);
    // Travel goes along the rotation, here +y. The cosine of a float pi / 2 is not quite 0, so x
    // gets a tolerance.
    EXPECT_NEAR(run.particle.position.x, 10, 1e-4f);
    // Halfway through the lifetime the curve gives 0.75, so the particle is at 20 + 64 * 0.75 =
    // 68. The offset is measured from the position held at Begin and not added up step by step.
    EXPECT_FLOAT_EQ(run.particle.position.y, 20 + 64 * Easing::OutQuad(1, 0, 1, 2));
    run.Step(1.0f);
    EXPECT_FLOAT_EQ(run.particle.position.y, 84);
}

TEST(Particle, FadeInRisesToTheStartAlphaThenFollowsTheAlphaCurve) {
    BundleData::Emitter e = EmitterLiving(4);
    BundleData::Settings& s = e.particleSettings;
    s.useAlpha = s.fadeIn = true;
    // A quarter of the 4 s lifetime is spent fading in, and the alpha curve is stretched over the
    // remaining 3 s.
    s.fadeInDurationFac = 0.25f;
    s.alphaStartMin = s.alphaStartMax = 1;
    s.alphaEndMin = s.alphaEndMax = 0;
    Flight run(e);
    run.Begin();
    run.Step(0.5f);
    EXPECT_FLOAT_EQ(run.particle.colour.a, Easing::InSine(0.5f, 0, 1, 1));  // the empty fade-in name is easeInSine
    run.Step(0.49f);
    EXPECT_NEAR(run.particle.colour.a, 1, 0.02f);
    run.Step(0.02f);
    EXPECT_NEAR(run.particle.colour.a, 1, 0.01f);  // no jump at the end of the fade-in
    run.StepTo(2.5f, 0.01f);
    // Uses the particle's own age, since many steps of 0.01 do not add up to exactly 2.5. Near
    // there the value is 1 - 1.5 / 3 = 0.5.
    EXPECT_NEAR(run.particle.colour.a, 1 - (run.particle.age - 1) / 3, 1e-4f);  // linear from 1 to 0 over 3 s
    EXPECT_NEAR(run.particle.colour.a, 0.5f, 5e-3f);
    run.StepTo(4.0f, 0.01f);
    EXPECT_NEAR(run.particle.colour.a, 0, 1e-2f);
}

TEST(Particle, ScaleInGrowsToTheStartSizeAndReachesTheEndSizeWithoutAJump) {
    BundleData::Emitter e = EmitterLiving(1);
    BundleData::Settings& s = e.particleSettings;
    s.useScale = s.scaleIn = true;
    s.scaleInDurationFac = 0.2f;
    s.scaleXStartMin = s.scaleXStartMax = 2;
    s.scaleXEndMin = s.scaleXEndMax = 4;
    s.scaleYStartMin = s.scaleYStartMax = 1;
    s.scaleYEndMin = s.scaleYEndMax = 3;
    Flight run(e);
    run.Begin();
    // With scale-in, the size is 0 from Begin on, so the particle does not show at full size
    // before its first update.
    EXPECT_EQ(run.particle.size, Vector2(0, 0));
    float previousX = 0;
    float largestStep = 0;
    while (run.particle.age + 0.01f <= 1.0f) {
        run.Step(0.01f);
        largestStep = std::max(largestStep, std::fabs(run.particle.size.x - previousX));
        previousX = run.particle.size.x;
        if (std::fabs(run.particle.age - 0.1f) < 1e-4f) {
            // Halfway through the 0.2 s of growth, easeInSine gives 2 * (1 - cos(pi / 4)), about
            // 0.59.
            EXPECT_FLOAT_EQ(run.particle.size.x, Easing::InSine(run.particle.age, 0, 2, 0.2f));
        }
    }
    // The sine is steepest at the end of the growth, about 2 * (pi / 2) / 0.2 * 0.01 = 0.157 per
    // step. The limit lies just above that, so a jump where the two curves meet would exceed it.
    EXPECT_LT(largestStep, 0.2f);
    // The loop may stop a step short of the full lifetime, hence the wide tolerance.
    EXPECT_NEAR(run.particle.size.x, 4, 0.05f);
    EXPECT_NEAR(run.particle.size.y, 3, 0.05f);
}

TEST(Particle, WithoutUseScaleTheSizeIsOne) {
    BundleData::Emitter e = EmitterLiving(1);
    e.particleSettings.scaleStartMin = e.particleSettings.scaleStartMax = 5;
    e.particleSettings.uniformScale = e.particleSettings.scaleIn = true;
    // The later step to 0.3 s falls inside what would be the growth phase, so a scale-in that
    // ignored useScale would show as a size other than 1.
    e.particleSettings.scaleInDurationFac = 0.5f;
    Flight run(e);
    run.Begin();
    EXPECT_EQ(run.particle.size, Vector2(1, 1));
    run.Step(0.3f);
    EXPECT_EQ(run.particle.size, Vector2(1, 1));
}

TEST(Particle, TheTintIsClampedButAlphaIsNot) {
    BundleData::Emitter e = EmitterLiving(1);
    BundleData::Settings& s = e.particleSettings;
    s.useTint = s.useAlpha = true;
    s.tintStart = 0xFFAABBCC;  // the top byte is ignored
    s.tintEnd = 0x00FFFFFF;
    s.tintEase = "easeOutBack";
    s.alphaStartMin = s.alphaStartMax = 0;
    s.alphaEndMin = s.alphaEndMax = 1;
    s.alphaEase = "easeOutBack";
    Flight run(e);
    run.Begin();
    EXPECT_FLOAT_EQ(run.particle.colour.r, 0xAA / 255.0f);
    EXPECT_FLOAT_EQ(run.particle.colour.g, 0xBB / 255.0f);
    EXPECT_FLOAT_EQ(run.particle.colour.b, 0xCC / 255.0f);
    // Begin sets the start tint but leaves alpha at 1, although the alpha curve starts at 0; the
    // curve takes hold with the first update.
    EXPECT_EQ(run.particle.colour.a, 1);
    run.Step(0.6f);  // easeOutBack overshoots here
    // Guards the checks below: without an overshoot they would not exercise the clamp. The curve
    // is about 1.099 here, so red would be 170 + 85 * 1.099, about 263 of 255, and is held at 1.
    ASSERT_GT(Easing::OutBack(0.6f, 0, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(run.particle.colour.r, 1);
    EXPECT_FLOAT_EQ(run.particle.colour.g, 1);
    EXPECT_FLOAT_EQ(run.particle.colour.b, 1);
    EXPECT_FLOAT_EQ(run.particle.colour.a, Easing::OutBack(0.6f, 0, 1, 1));
}

TEST(Particle, ALifetimeOfZeroOrAFullShareGivesNoNaN) {
    struct Case {
        const char* name;
        float lifetime;
        float share;
    };
    // Each case makes a duration zero: the lifetime itself, or the time left after a fade-in and
    // scale-in that take all of it. Dividing an elapsed time of 0 by that would give NaN.
    for (Case c : {Case{"lifetime 0", 0, 0.25f}, Case{"fade-in and scale-in share 1", 1, 1}}) {
        SCOPED_TRACE(c.name);
        BundleData::Emitter e = EmitterLiving(c.lifetime);
        BundleData::Settings& s = e.particleSettings;
        s.useMotion = s.useAlpha = s.fadeIn = s.useScale = s.scaleIn = s.useTint = true;
        s.fadeInDurationFac = s.scaleInDurationFac = c.share;
        s.distanceMin = s.distanceMax = 10;
        s.alphaStartMin = s.alphaStartMax = 1;
        s.scaleXStartMin = s.scaleXStartMax = s.scaleYStartMin = s.scaleYStartMax = 1;
        s.tintEnd = 0xFFFFFF;
        Flight run(e);
        run.Begin();
        run.Step(0);  // the emission's catch-up of 0
        // Twelve steps of 0.1 s pass the longer lifetime of 1 s, and the bound keeps the test
        // finite if the particle does not die.
        for (int i = 0; i < 12 && !run.particle.dead; ++i) {
            const Particle& p = run.particle;
            for (float v : {p.position.x, p.position.y, p.size.x, p.size.y, p.colour.r, p.colour.a}) {
                EXPECT_FALSE(std::isnan(v)) << "age " << p.age;
            }
            run.Step(0.1f);
        }
        EXPECT_TRUE(run.particle.dead);
    }
}

TEST(Particle, SpinTurnsPerSixtiethAndMayBeReversed) {
    BundleData::Emitter e = EmitterLiving(10);
    e.particleSettings.useRotation = e.particleSettings.randomRotationDirection = true;
    e.particleSettings.rotationSpeedMin = 0.1f;
    e.particleSettings.rotationSpeedMax = 0.3f;
    Flight run(e);
    // The script is consumed in draw order, and the lifetime takes a fraction even though its
    // bounds are equal, hence the leading 0. Then 0.1 + 0.2 * 0.5 = 0.2, and -1 + 2 * 0.75 = 0.5
    // for the direction.
    run.random.Then(0).Then(0.5f).Then(0.75f);  // lifetime, spin 0.2; direction draw 0.5 > 0 reverses it
    run.Begin();
    EXPECT_FLOAT_EQ(run.particle.Spin(), -0.2f);
    run.Step(0.0166666f * 3);
    // Three sixtieths at -0.2 each.
    EXPECT_FLOAT_EQ(run.particle.rotation, -0.6f);
}

TEST(Particle, ChildrenFollowAndEndWithTheParticle) {
    BundleData::Emitter e = EmitterLiving(1);
    BundleData::Settings& s = e.particleSettings;
    s.useChilds = s.useMotion = s.useRotation = true;
    s.childs = {SpawnOf(1, 0, true), SpawnOf(2, 1, false)};
    s.distanceMin = s.distanceMax = 10;
    s.rotationSpeedMin = s.rotationSpeedMax = 0.01f;
    Flight run(e);
    run.particle.position = {3, 4};
    run.particle.rotation = 0.5f;
    run.Begin();
    // These refer to elements of the spawner's vector and stay valid only while no further driver
    // is started, which holds for this emitter.
    auto& adopting = run.spawner.drivers.at(0);
    auto& plain = run.spawner.drivers.at(1);
    EXPECT_EQ(adopting->position, Vector2(3, 4));
    EXPECT_FLOAT_EQ(adopting->rotation, 0.5f);  // added to its own 0 at the start
    EXPECT_EQ(plain->rotation, 0);
    run.Step(0.5f);
    EXPECT_EQ(adopting->position, run.particle.position);
    EXPECT_EQ(plain->position, run.particle.position);
    // The particle has turned on by 0.01 per sixtieth, about 0.3 in half a second. Adding its
    // rotation again would leave the child ahead of it.
    EXPECT_EQ(adopting->rotation, run.particle.rotation);  // set, not added
    EXPECT_EQ(plain->rotation, 0);
    EXPECT_FALSE(adopting->done);
    run.Step(0.6f);
    ASSERT_TRUE(run.particle.dead);
    // The particle ends its children by marking them done, whether or not they adopt its rotation.
    EXPECT_TRUE(adopting->done);
    EXPECT_TRUE(plain->done);
    // A dead particle is not moved again.
    Vector2 at = run.particle.position;
    run.Step(0.5f);
    EXPECT_EQ(run.particle.position, at);
}

TEST(Particle, BlendFactorIsOneOnlyForBlendModeZero) {
    // Negative and large modes are included to show that they give 0 like mode 1. The factor can
    // be read without calling Begin.
    for (auto [mode, factor] : {std::pair{0, 1.0f}, std::pair{1, 0.0f}, std::pair{-1, 0.0f}, std::pair{7, 0.0f}}) {
        BundleData::Emitter e = EmitterLiving(1);
        e.particleSettings.blendMode = mode;
        Particle p(e, std::make_shared<FakeSprite>());
        EXPECT_EQ(p.BlendFactor(), factor) << "blendMode " << mode;
    }
}

TEST(Particle, SeededRunsRepeatExactly) {
    BundleData::Emitter e = EmitterLiving(0);
    BundleData::Settings& s = e.particleSettings;
    // The bounds are deliberately reversed, and the lifetime must still fall between 1 and 2.
    s.durationMin = 2, s.durationMax = 1;  // either order
    s.useMotion = s.useRotation = s.randomStartRotation = true;
    s.distanceMin = 5, s.distanceMax = 50;
    auto run = [&](uint64_t seed) {
        // Each run makes its own source, so nothing carries over from the run before and equal
        // seeds must give equal tuples, compared without tolerance.
        SeededParticleRandom random(seed);
        Particle p(e, std::make_shared<FakeSprite>(), random);
        p.Begin({});
        p.Update(0.3f, {});
        return std::tuple{p.Lifetime(), p.position.x, p.position.y, p.rotation};
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
    auto [lifetime, x, y, r] = run(7);
    EXPECT_GE(lifetime, 1);
    EXPECT_LE(lifetime, 2);
    EXPECT_GE(r, -kPi);
    EXPECT_LE(r, kPi);
}
