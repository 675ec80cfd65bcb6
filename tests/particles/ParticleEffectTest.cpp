/*
 * Runs whole particle effects built from bundle data and checks which particles and drivers exist
 * after each update. A test fills the fixture's bundle first, then Start builds an effect from it,
 * and Update advances it by a chosen number of seconds. An update runs the drivers (emitters and
 * sequences) before the pass that ages the particles, and many expected counts and ages follow
 * from that order. Random draws come from a scripted source shared by the fixture, so they are
 * repeatable, and sprites are drawn into a recording device whose draw list is per frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ParticleFakes.h"
#include "particles/ParticleBundle.h"
#include "particles/ParticleEffect.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/RecordingDevice.h"

using namespace plotwave::particles;
using namespace plotwave::particles::testing;
using namespace plotwave::platform;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// An emitter of id `id` drawing the atlas frame "dot" through a box of size 0, one particle per emission, whose
// particles live 10 s; infinite unless a test says otherwise.
BundleData::Emitter EmitterOf(int32_t id, float frequency = 1) {
    // Minimum and maximum are set equal throughout, so the results do not depend on what the
    // random source returns. A test that wants a spread widens the pair itself.
    BundleData::Emitter e;
    e.id = id;
    // Start looks an emitter up by this name, so Start(2) spawns "e2". Sequences and spawn records
    // use the id instead.
    e.name = "e" + std::to_string(id);
    e.core.type = "box";
    e.infinite = true;
    e.spawnFrequencyMin = e.spawnFrequencyMax = frequency;
    e.spawnCountMin = e.spawnCountMax = 1;
    // This must be a key of DotAtlas. Tests use a name that is not there, such as "none", to get
    // an emitter that runs but emits no particles.
    e.particleSettings.componentID = "dot";
    e.particleSettings.durationMin = e.particleSettings.durationMax = 10;
    return e;
}

// A finite emitter of duration 0 gets one emission, so `count` particles appear together and the
// driver then ends. Compare EmitterOf, whose driver stays in the list for good.
BundleData::Emitter BurstOf(int32_t id, int32_t count) {
    BundleData::Emitter e = EmitterOf(id);
    e.infinite = false;
    e.duration = 0;
    e.spawnCountMin = e.spawnCountMax = count;
    return e;
}

// The component id is text even when it names a number: the sequence test uses "2" for the emitter
// of id 2. Type 2 means an emitter here, whereas in SpawnOf records type 0 is an emitter and type
// 1 a sequence.
BundleData::EffectSettings Entry(std::string componentId, int32_t componentType, float delay) {
    BundleData::EffectSettings entry;
    entry.componentId = std::move(componentId);
    entry.componentType = componentType;
    entry.delay = delay;
    return entry;
}

AtlasData DotAtlas() {
    AtlasData atlas;
    AtlasData::Frame dot;
    dot.frame = {0, 0, 4, 4};
    dot.spriteSourceSize = {0, 0, 4, 4};
    dot.pivot = {0.5f, 0.5f};
    atlas.frames["dot"] = dot;
    // These two serve the animated case: the component id "run" has to find both "mc_run_00" and
    // "mc_run_01", so the lookup works on part of the key.
    atlas.frames["mc_run_01"] = dot;
    atlas.frames["mc_run_00"] = dot;
    return atlas;
}

// Members are built in this order and destroyed in reverse, so the world and the recording device
// are in place before a test body runs. Effects keep drawing numbers from `random` after Start
// returns, which is why it is a fixture member and not a local.
class ParticleEffectTest : public ::testing::Test {
protected:
    ScopedWorld world;
    RecordingDevice device;
    ScopedDevice scope{device};
    ScriptedRandom random;
    BundleData bundle;
    SceneObject* node = nullptr;

    void SetUp() override {
        node = world->CreateObject("node");
        node->SetLayer(3);
    }
    // Draws recorded by the test are dropped here, before the fixture's members are destroyed and
    // while its device is still in scope, so the next test starts with an empty frame.
    void TearDown() override { Graphics::EndFrame(); }

    // The loaded bundle is a local that is gone when this returns, so an effect has to work
    // without the ParticleBundle that spawned it. Changes to `bundle` must come before the call; a
    // later edit needs a new Start.
    std::unique_ptr<ParticleEffect> Start(int32_t emitterId = 1) {
        ParticleBundle loaded(bundle, DotAtlas(), nullptr);
        return loaded.Spawn("e" + std::to_string(emitterId), *node, random);
    }
    // The ages of the living particles, in order.
    static std::vector<float> Ages(const ParticleEffect& effect) {
        std::vector<float> ages;
        for (const Particle& p : effect.Particles()) ages.push_back(p.age);
        return ages;
    }
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    // A fatal check in a helper returns from the helper only, which is enough here: it keeps the
    // loop from indexing past the shorter vector. The caller carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

}  // namespace

TEST_F(ParticleEffectTest, SpawnsByExactNameUnderTheNodeOnItsLayer) {
    bundle.emitters = {EmitterOf(1)};
    ParticleBundle loaded(bundle, DotAtlas(), nullptr);
    // The lookup is case-sensitive, so "E1" does not find "e1". Both failures give a null effect
    // and do not throw.
    EXPECT_EQ(loaded.Spawn("E1", *node, random), nullptr);
    EXPECT_EQ(loaded.Spawn("missing", *node, random), nullptr);
    auto effect = loaded.Spawn("e1", *node, random);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->Object(), nullptr);
    EXPECT_EQ(effect->Object()->Name(), "particles");
    EXPECT_EQ(effect->Object()->Parent(), node);
    EXPECT_EQ(effect->Object()->Layer(), 3);
    EXPECT_TRUE(effect->playing);
    // The emitter's driver exists as soon as Spawn returns, before any Update.
    EXPECT_EQ(effect->Drivers().size(), 1u);

    effect->SetX(2);
    effect->SetY(3);
    effect->SetZ(4);
    // The effect takes radians while the transform holds degrees, so pi / 2 here must read back as
    // 90 from the transform and as pi / 2 from the effect.
    effect->SetRotation(kPi / 2);
    effect->SetName("sparks");
    EXPECT_FLOAT_EQ(effect->X(), 2);
    EXPECT_FLOAT_EQ(effect->Object()->GetTransform().LocalPosition().y, 3);
    EXPECT_FLOAT_EQ(effect->Object()->GetTransform().LocalEulerAngles().z, 90);
    EXPECT_FLOAT_EQ(effect->Rotation(), kPi / 2);
    EXPECT_EQ(effect->Name(), "sparks");
}

TEST_F(ParticleEffectTest, BurstEmitsOnceAndIsDoneInItsFirstUpdateEvenAfterFramesOfZero) {
    bundle.emitters = {BurstOf(1, 3)};
    auto effect = Start();
    // The burst goes out in the first update even though no time passes, and the second zero
    // update must not repeat it: 3 particles, not 6. The driver stays until an update with time in
    // it, here 0.1 s, and the particles outlive it.
    effect->Update(0);
    effect->Update(0);
    EXPECT_EQ(effect->Particles().size(), 3u);
    EXPECT_EQ(effect->Drivers().size(), 1u);
    effect->Update(0.1f);
    EXPECT_EQ(effect->Particles().size(), 3u);
    EXPECT_TRUE(effect->Drivers().empty());

    // The same burst without the zero frames emits and ends within a single update. Its particles
    // live 10 s, so the 0.2 s spent here cannot account for a change in the count.
    auto other = Start();
    other->Update(0.1f);
    EXPECT_EQ(other->Particles().size(), 3u);
    EXPECT_TRUE(other->Drivers().empty());
    other->Update(0.1f);
    EXPECT_EQ(other->Particles().size(), 3u) << "an effect never ends itself, nor re-bursts";
}

TEST_F(ParticleEffectTest, ALongFirstFrameEmitsOncePerIntervalEachWithItsCatchUp) {
    bundle.emitters = {EmitterOf(1, 0.1f)};
    auto effect = Start();
    // With an interval of 0.1 s, emissions fall due at 0, 0.1, 0.2 and 0.3 s. Each particle is
    // first advanced by the time since its own due moment and then takes part in the normal pass,
    // so the one due at 0.1 s ends at 0.25 + 0.35 = 0.6.
    effect->Update(0.35f);
    // catch-ups 0.35, 0.25, 0.15, 0.05, then the frame itself
    ExpectNear(Ages(*effect), {0.7f, 0.6f, 0.5f, 0.4f}, "ages");
}

TEST_F(ParticleEffectTest, SpawnCountIsDrawnUpToButNotItsMax) {
    // The scripted source returns min + offset, kept below max: 3 to 5 with offset 1 gives 4, and
    // 5 itself cannot be drawn. When max is equal to min or below it, as in 3 to 3 and 5 to 3, the
    // result is min.
    struct Case {
        int32_t min, max, offset;
        size_t emitted;
    } cases[] = {{3, 3, 0, 3}, {3, 5, 0, 3}, {3, 5, 1, 4}, {5, 3, 0, 5}};
    for (const Case& c : cases) {
        bundle.emitters = {BurstOf(1, 0)};
        bundle.emitters[0].spawnCountMin = c.min;
        bundle.emitters[0].spawnCountMax = c.max;
        // Each case needs a clean recorder, since intDraws[0] would otherwise still be the first
        // case's draw. The reset comes before Start because the effect holds on to this same
        // object.
        random = ScriptedRandom();
        random.ThenInt(c.offset);
        auto effect = Start();
        effect->Update(0.1f);
        EXPECT_EQ(effect->Particles().size(), c.emitted) << c.min << ".." << c.max;
        // A fatal check, because the next line reads element 0.
        ASSERT_FALSE(random.intDraws.empty());
        EXPECT_EQ(random.intDraws[0], std::make_pair(c.min, c.max));
    }
}

// A full turn divides the angle by the count: 2 pi / 4 puts the last particle at 3 pi / 2, since
// one at 2 pi would land on the first. An arc divides by count - 1 to fill both ends: pi / 2 gives
// -pi / 2, 0 and pi / 2, centred on the emitter's rotation.
TEST_F(ParticleEffectTest, UniformRingsSpreadAFullTurnAndAnArcFromEndToEnd) {
    struct Case {
        float angle;
        int32_t count;
        std::vector<float> angles;  // around the emitter's rotation
    } cases[] = {{2 * kPi, 4, {0, kPi / 2, kPi, 3 * kPi / 2}}, {kPi, 3, {-kPi / 2, 0, kPi / 2}}};
    for (const Case& c : cases) {
        BundleData::Emitter e = BurstOf(1, c.count);
        e.core.type = "ring";
        e.core.params = {10, true, c.angle, true, 0, 0};
        // A rotation other than 0 makes the check notice if it is not added to the angles: the
        // first particle of the full ring belongs at 0.25 rad, not at 0.
        e.rotation = 0.25f;
        bundle.emitters = {e};
        auto effect = Start();
        effect->Update(0.01f);
        ASSERT_EQ(effect->Particles().size(), c.angles.size()) << "angle " << c.angle;
        for (size_t i = 0; i < c.angles.size(); ++i) {
            const Particle& p = effect->Particles()[i];
            const float phi = 0.25f + c.angles[i];
            EXPECT_NEAR(p.position.x, 10 * std::cos(phi), 1e-4f) << "angle " << c.angle << " particle " << i;
            EXPECT_NEAR(p.position.y, 10 * std::sin(phi), 1e-4f) << "angle " << c.angle << " particle " << i;
        }
    }
}

TEST_F(ParticleEffectTest, SequenceFiresOneDueEntryPerUpdateCountingDelaysFromItsStart) {
    BundleData::Emitter root = EmitterOf(1);
    root.particleSettings.componentID = "none";  // emits nothing, runs its children
    root.childs = {SpawnOf(7, 1)};
    BundleData::Emitter fired = EmitterOf(2);
    // The fired emitter emits nothing but is infinite, so each successful firing shows as exactly
    // one more driver that stays.
    fired.particleSettings.componentID = "none";
    BundleData::Sequence sequence;
    sequence.id = 7;
    // Entries wait for this second as well: the first is due at 1 + 0.5 = 1.5 s and the second at
    // 1 + 0.2 = 1.2 s. The second still fires later, because entries are taken in list order, one
    // per update.
    sequence.delay = 1;
    sequence.effects.resize(4);
    sequence.effects[0] = Entry("2", 2, 0.5f);
    sequence.effects[1] = Entry("2", 2, 0.2f);
    sequence.effects[2] = Entry("x2", 2, 0.2f);  // not a number: nothing
    sequence.effects[3] = Entry("2", 0, 0.2f);   // not type 2: nothing
    bundle.emitters = {root, fired};
    bundle.sequences = {sequence};
    auto effect = Start();
    std::vector<size_t> drivers;
    for (int frame = 0; frame < 6; ++frame) {
        // Steps of 0.5 s add up without rounding in a float, so the entry due at 1.5 s fires in
        // the third update and not one late.
        effect->Update(0.5f);
        drivers.push_back(effect->Drivers().size());
    }
    // root + sequence; at 1.5 s the first entry; at 2.0 s the second (its 1.2 s has passed); two empty turns;
    // the sequence is then done and dropped
    EXPECT_EQ(drivers, (std::vector<size_t>{2, 2, 3, 4, 4, 3}));
}

TEST_F(ParticleEffectTest, DriversStartedByDriversRunThisFrameThoseStartedByParticlesTheNext) {
    BundleData::Emitter root = BurstOf(1, 1);
    root.childs = {SpawnOf(7, 1)};
    root.particleSettings.useSpawns = true;
    // This record is fired by the particle, during the particles' pass, while the child above is
    // started by the emitter. The test is about that difference.
    root.particleSettings.spawn.onHalfway = {SpawnOf(3)};
    BundleData::Sequence sequence;
    sequence.id = 7;
    sequence.effects = {Entry("2", 2, 0)};
    bundle.emitters = {root, BurstOf(2, 2), BurstOf(3, 4)};
    bundle.sequences = {sequence};
    auto effect = Start();
    effect->Update(0.3f);
    // the root's particle and the two of emitter 2, fired by the sequence in the same frame
    EXPECT_EQ(effect->Particles().size(), 3u);
    // All drivers are finished in one update: the root and emitter 2 are bursts, and the sequence
    // has no entries left after its only one.
    EXPECT_TRUE(effect->Drivers().empty());
    // the root's particle passes 0.5 s in the particles' pass and starts emitter 3, which has not run yet
    effect->Update(0.3f);
    EXPECT_EQ(effect->Particles().size(), 3u);
    ASSERT_EQ(effect->Drivers().size(), 1u);
    effect->Update(0.3f);
    // Emitter 3 gets its first turn in this update and adds its 4 particles to the 3 already
    // there.
    EXPECT_EQ(effect->Particles().size(), 7u);
}

TEST_F(ParticleEffectTest, BadBundlesEndBoundedWithOneLogLinePerEffect) {
    {
        SCOPED_TRACE("frequency 0");
        bundle.emitters = {EmitterOf(1, 0)};
        // Ten seconds pass in the next update, so particles with EmitterOf's 10 s lifetime would
        // die in it and the count would not show how many were emitted.
        bundle.emitters[0].particleSettings.durationMin = bundle.emitters[0].particleSettings.durationMax = 1000;
        auto effect = Start();
        effect->Update(10);
        EXPECT_EQ(effect->Particles().size(), static_cast<size_t>(ParticleEmitter::kMaxEmissionsPerUpdate));
        // the rest of the backlog is dropped; then intervals of 1 ms, the first at once
        effect->Update(0.0105f);
        // One emission at once and one after each of 10 full milliseconds make 11. The extra half
        // millisecond keeps rounding from deciding whether the last one is due.
        EXPECT_EQ(effect->Particles().size(), static_cast<size_t>(ParticleEmitter::kMaxEmissionsPerUpdate) + 11);
    }
    {
        SCOPED_TRACE("an emitter that starts itself");
        // The capture has to exist before Start, since the chain of children is followed while the
        // effect is being started and the limit can be hit there.
        LogCapture log;
        BundleData::Emitter self = EmitterOf(1);
        self.childs = {SpawnOf(1)};
        bundle.emitters = {self};
        auto effect = Start();
        // Each emitter starts its child at once, so the chain is already at its depth limit before
        // the first Update.
        EXPECT_EQ(effect->Drivers().size(), static_cast<size_t>(EffectLimits::kMaxSpawnDepth));
        effect->Update(0.1f);
        EXPECT_EQ(log.Count(LogLevel::Warning, "Particles: effect 'particles' reached its limit"), 1u);
    }
    {
        SCOPED_TRACE("an emitter that starts itself twice");
        LogCapture log;
        BundleData::Emitter self = EmitterOf(1);
        self.particleSettings.componentID = "none";
        // Two children each would double the drivers at every level, so a depth limit alone would
        // still allow a huge number. The cap on the total bounds it, and hitting limits on many
        // branches still logs a single line.
        self.childs = {SpawnOf(1), SpawnOf(1)};
        bundle.emitters = {self};
        auto effect = Start();
        EXPECT_LE(effect->Drivers().size(), EffectLimits::kMaxDrivers);
        EXPECT_EQ(log.Count(LogLevel::Warning, "reached its limit"), 1u);
    }
    {
        SCOPED_TRACE("unknown shape, missing frames, other component types");
        BundleData::Emitter shape = EmitterOf(1);
        // Shape names are case-sensitive: "Box" is not "box".
        shape.core.type = "Box";
        BundleData::Emitter frames = EmitterOf(2);
        frames.particleSettings.componentType = 1;
        frames.particleSettings.componentID = "walk";
        BundleData::Emitter other = EmitterOf(3);
        other.particleSettings.componentType = 2;
        bundle.emitters = {shape, frames, other};
        for (int32_t id : {1, 2, 3}) {
            auto effect = Start(id);
            // At one emission per second, a working emitter would have emitted at 0 and at 1 s by
            // now. These three emit nothing, yet their drivers keep running.
            effect->Update(1.5f);
            EXPECT_TRUE(effect->Particles().empty()) << "emitter " << id;
            EXPECT_EQ(effect->Drivers().size(), 1u) << "emitter " << id;
        }
    }
}

TEST_F(ParticleEffectTest, AnimatedFramesAreFoundByPrefixAndAStoppedEffectNeitherMovesNorDraws) {
    BundleData::Emitter e = EmitterOf(1);
    e.particleSettings.componentType = 1;
    e.particleSettings.componentID = "run";
    bundle.emitters = {e};
    auto effect = Start();
    effect->Update(0.5f);
    ASSERT_EQ(effect->Particles().size(), 1u);
    EXPECT_EQ(Graphics::FrameDraws().size(), 1u);
    // The frame's draw list is emptied so that the check after the next update sees only what that
    // update drew.
    Graphics::EndFrame();

    effect->playing = false;
    effect->Update(0.5f);
    EXPECT_FLOAT_EQ(effect->Particles()[0].age, 1.0f);  // catch-up 0.5, then the frame
    EXPECT_TRUE(Graphics::FrameDraws().empty());

    // Playing is switched back on so that the missing draw can only come from Release and not from
    // the pause.
    effect->playing = true;
    effect->Release();
    effect->Update(0.5f);
    EXPECT_TRUE(Graphics::FrameDraws().empty());
}
