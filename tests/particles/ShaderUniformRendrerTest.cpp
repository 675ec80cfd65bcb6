/*
 * Drives the batched particle renderer against a recording device and checks the draws it submits,
 * so no image is compared. The fixture builds a renderer and predictable particles, then each
 * rendering test calls UpdateParticles and reads the mesh, index range and property block of the
 * captured draws. Draws pile up until Graphics::EndFrame, so a test that updates twice ends the
 * frame in between. The closing test recomputes quad corners from the buffers and holds them
 * against a renderer that writes real vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ParticleFakes.h"
#include "particles/MeshUpdateRenderer.h"
#include "particles/ParticleSprites.h"
#include "particles/ShaderUniformRendrer.h"
#include "platform/core/World.h"
#include "platform/render/RecordingDevice.h"

using namespace plotwave::particles;
using namespace plotwave::particles::testing;
using namespace plotwave::platform;

namespace {

class ShaderUniformRendrerTest : public ::testing::Test {
protected:
    ScopedWorld world;
    RecordingDevice device;
    // Declared after device because it is built from it. Members are destroyed in reverse order,
    // so the scope goes before the device it refers to.
    ScopedDevice scope{device};
    ScriptedRandom random;
    BundleData::Emitter emitter;
    std::shared_ptr<const IParticleSprite> sprite = std::make_shared<FakeSprite>();

    void TearDown() override { Graphics::EndFrame(); }

    // The pointer is borrowed from the scene object created in world. The default z of 5 is the
    // depth from which the batch test counts down.
    ShaderUniformRendrer* MakeRenderer(Vector3 at = {0, 0, 5}) {
        SceneObject* o = world->CreateObject("particles");
        o->GetTransform().SetLocalPosition(at);
        auto* r = o->AddComponent<ShaderUniformRendrer>();
        r->Initialize(nullptr);
        return r;
    }

    // Particle i sits at (i, 2i) and is turned by 0.1 * i, so an entry written to the wrong slot
    // shows up. Without a sprite argument they all share the fixture's fake.
    std::vector<Particle> Particles(size_t n, std::shared_ptr<const IParticleSprite> with = nullptr) {
        std::vector<Particle> list;
        for (size_t i = 0; i < n; ++i) {
            Particle p(emitter, with ? with : sprite, random);
            p.position = {static_cast<float>(i), 2.0f * static_cast<float>(i)};
            p.size = {1.5f, 0.5f};
            p.rotation = 0.1f * static_cast<float>(i);
            p.colour = {1, 0.5f, 0, 0.75f};
            list.push_back(std::move(p));
        }
        return list;
    }
};

}  // namespace

// A quad takes 6 indices, so a full batch has 170 * 6 = 1020. For 345 particles that means two
// full batches and 5 quads left over, hence 30.
TEST_F(ShaderUniformRendrerTest, BatchesOf170WithAPartialRangeLastAndEachBatchNearer) {
    struct Case {
        size_t particles;
        std::vector<uint32_t> indexCounts;
    } cases[] = {{0, {}}, {1, {6}}, {170, {1020}}, {171, {1020, 6}}, {340, {1020, 1020}}, {345, {1020, 1020, 30}}};
    ShaderUniformRendrer* r = MakeRenderer();
    for (const Case& c : cases) {
        // Drops the previous case's draws, which would otherwise be counted with this one's.
        Graphics::EndFrame();
        r->UpdateParticles(Particles(c.particles));
        const auto& draws = Graphics::FrameDraws();
        // Has to be an ASSERT: the loop below indexes indexCounts by draw and would run past its
        // end on a mismatch.
        ASSERT_EQ(draws.size(), c.indexCounts.size()) << c.particles << " particles";
        for (size_t d = 0; d < draws.size(); ++d) {
            EXPECT_EQ(draws[d].indexStart, 0u);
            EXPECT_EQ(draws[d].indexCount, c.indexCounts[d]) << c.particles << " particles, draw " << d;
            EXPECT_FLOAT_EQ(draws[d].WorldZ(), 5.0f - 0.001f * static_cast<float>(d)) << c.particles << " particles";
            EXPECT_EQ(draws[d].mesh, r->TemplateMesh());
            // Each batch keeps its own values until the cameras have drawn it.
            if (d > 0) {
                EXPECT_NE(draws[d].block, draws[d - 1].block);
            }
        }
    }
    // The template keeps all 170 quads even after a partial batch, since only the draw's index
    // count shrinks. Vertex z carries the quad's number, so the last quad, starting at vertex 676,
    // reads 169.
    EXPECT_EQ(r->TemplateMesh()->Indices().size(), 6u * 170u);
    EXPECT_EQ(r->TemplateMesh()->Vertices()[4 * 169].z, 169.0f);
}

TEST_F(ShaderUniformRendrerTest, BuffersCarryQuadFrameRotationBlendAndPackedColour) {
    ShaderUniformRendrer* r = MakeRenderer();
    std::vector<Particle> list = Particles(2);
    r->UpdateParticles(list);
    ASSERT_EQ(Graphics::FrameDraws().size(), 1u);
    const PropertySheet& block = *Graphics::FrameDraws()[0].block;
    const auto& a = std::get<std::vector<Vector4>>(*block.Find(PropertyToID("_BufferA")));
    const auto& b = std::get<std::vector<Vector4>>(*block.Find(PropertyToID("_BufferB")));
    const auto& c = std::get<std::vector<Vector4>>(*block.Find(PropertyToID("_BufferC")));
    // Two particles still give an array of 170 entries; the draw's index count decides how many
    // are used.
    ASSERT_EQ(a.size(), 170u);
    // The x and y of _BufferA are the sprite's half sizes times the particle's size, here 7.5 and
    // 5; z and w are the quad's centre.
    EXPECT_FLOAT_EQ(a[1].x, 5 * 1.5f);
    EXPECT_FLOAT_EQ(a[1].y, 10 * 0.5f);
    EXPECT_FLOAT_EQ(a[1].z, 1);  // the fake's quad is centred on the particle
    EXPECT_FLOAT_EQ(a[1].w, 2);
    EXPECT_FLOAT_EQ(b[1].x, 10);
    EXPECT_FLOAT_EQ(b[1].w, 2);
    EXPECT_FLOAT_EQ(c[1].x, 0.1f);
    EXPECT_FLOAT_EQ(c[1].y, 1);  // blend mode 0
    // Red 1 gives 255 and green 0.5 rounds to 128, so 255 + 128 * 256 = 33023. Alpha is not packed
    // and travels in w.
    EXPECT_FLOAT_EQ(c[1].z, 33023);
    EXPECT_FLOAT_EQ(c[1].w, 0.75f);

    // A quarter-turned frame swaps the half sizes and adds the quarter turn.
    AtlasData::Frame f;
    f.frame = {0, 0, 4, 8};
    f.rotated = true;
    f.spriteSourceSize = {0, 0, 8, 4};
    f.pivot = {0.5f, 0.5f};
    Graphics::EndFrame();
    r->UpdateParticles(Particles(1, std::make_shared<ParticleSpriteFrame>(f, 0, 0)));
    const PropertySheet& turned = *Graphics::FrameDraws()[0].block;
    const Vector4 ta = std::get<std::vector<Vector4>>(*turned.Find(PropertyToID("_BufferA")))[0];
    const Vector4 tc = std::get<std::vector<Vector4>>(*turned.Find(PropertyToID("_BufferC")))[0];
    // The 8 by 4 source has half sizes 4 and 2. Each is scaled along its own axis before the swap:
    // 2 * 0.5 = 1 lands in x and 4 * 1.5 = 6 in y.
    EXPECT_FLOAT_EQ(ta.x, 2 * 0.5f);
    EXPECT_FLOAT_EQ(ta.y, 4 * 1.5f);
    // Particle 0 has no rotation of its own, so what remains is the frame's quarter turn, pi / 2.
    EXPECT_FLOAT_EQ(tc.x, 1.5707964f);
}

// Red has weight 1, green 256 and blue 65536. The largest sum is 2^24 - 1, which a float still
// holds exactly.
TEST(PackColour, ClampsScalesAndRoundsHalvesToEven) {
    struct Case {
        Color colour;
        float packed;
    } cases[] = {
        {{1, 0.5f, 0, 1}, 33023},           // 127.5 goes to 128
        {{2, -1, 0, 1}, 255},               // clamped
        {{0, 0, 1, 1}, 65536 * 255},        // blue
        {{0.5f / 255.0f, 0, 0, 1}, 0},      // 0.5 goes to 0
        {{1.5f / 255.0f, 0, 0, 1}, 2},      // 1.5 goes to 2
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PackColour(c.colour), c.packed) << c.colour.r << " " << c.colour.g << " " << c.colour.b;
    }
}

TEST_F(ShaderUniformRendrerTest, SaturationKeywordTurnsOnOnceAndStays) {
    ShaderUniformRendrer* r = MakeRenderer();
    r->SetColor({1, 0, 0, 1}, 1.0f);
    EXPECT_FALSE(r->GetMaterial()->IsKeywordEnabled("SATURATION"));
    r->SetColor({1, 1, 1, 0.5f}, 0.5f);
    EXPECT_TRUE(r->GetMaterial()->IsKeywordEnabled("SATURATION"));
    r->SetColor({1, 1, 1, 1}, 1.0f);
    EXPECT_TRUE(r->GetMaterial()->IsKeywordEnabled("SATURATION"));
    // Because the keyword stays on, the value must be written back to 1, or the earlier 0.5 would
    // remain in the material.
    EXPECT_FLOAT_EQ(r->GetMaterial()->GetFloat("_Saturation"), 1.0f);
    EXPECT_FLOAT_EQ(r->GetMaterial()->GetMainColor().a, 1.0f);
}

// The batched shader's corner of a template vertex (cx, cy), as the shader computes it from the buffers: the
// half sizes turned by the rotation around the centre.
TEST_F(ShaderUniformRendrerTest, AgreesWithTheRebuiltMeshOnEveryCorner) {
    ShaderUniformRendrer* batched = MakeRenderer();
    SceneObject* o = world->CreateObject("reference");
    auto* reference = o->AddComponent<MeshUpdateRenderer>();
    reference->Initialize(nullptr);

    AtlasData::Frame f;
    f.frame = {0, 0, 6, 4};
    f.spriteSourceSize = {0, 0, 6, 4};
    // An off-centre pivot moves the quad's centre away from the particle's position, so the centre
    // itself has to be turned with the rotation for the two renderers to agree.
    f.pivot = {0.2f, 0.7f};
    std::vector<Particle> list = Particles(5, std::make_shared<ParticleSpriteFrame>(f, 0.1f, -0.3f));
    batched->UpdateParticles(list);
    reference->UpdateParticles(list);
    // The batched renderer was updated first and five particles fit in one batch, so draw 0 holds
    // them all.
    const PropertySheet& block = *Graphics::FrameDraws()[0].block;
    const auto& a = std::get<std::vector<Vector4>>(*block.Find(PropertyToID("_BufferA")));
    const auto& c = std::get<std::vector<Vector4>>(*block.Find(PropertyToID("_BufferC")));
    const auto& vertices = reference->GetMesh()->Vertices();
    // Listed in the reference mesh's vertex order, clockwise from the top left, so corner k pairs
    // with vertex 4 * j + k.
    const Vector2 corners[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (size_t j = 0; j < list.size(); ++j) {
        const float cosR = std::cos(c[j].x);
        const float sinR = std::sin(c[j].x);
        for (size_t k = 0; k < 4; ++k) {
            const float lx = corners[k].x * a[j].x;
            const float ly = corners[k].y * a[j].y;
            const float x = a[j].z + cosR * lx - sinR * ly;
            const float y = a[j].w + sinR * lx + cosR * ly;
            EXPECT_NEAR(x, vertices[4 * j + k].x, 1e-4f) << "particle " << j << " corner " << k;
            EXPECT_NEAR(y, vertices[4 * j + k].y, 1e-4f) << "particle " << j << " corner " << k;
        }
    }
    reference->UpdateParticles({});
    EXPECT_FALSE(o->GetComponent<MeshRenderer>()->Enabled());
}
