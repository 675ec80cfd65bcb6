/*
 * Draws an effect's particles in batches by rewriting uniform arrays over a fixed mesh. Initialize
 * builds the material and mesh once and has to run first, as UpdateParticles does nothing without
 * the mesh. UpdateParticles then fills one slot per particle in the current batch's block and
 * calls Draw when the batch is full or the particles run out. Colour and saturation go to the
 * shared material and so apply to every batch.
 */
#include "particles/ShaderUniformRendrer.h"

#include <algorithm>
#include <cmath>

#include "particles/Particle.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Shader.h"

namespace plotwave::particles {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

namespace {

constexpr float kQuarterTurn = 1.5707964f;

struct BufferIds {
    int a = platform::PropertyToID("_BufferA");
    int b = platform::PropertyToID("_BufferB");
    int c = platform::PropertyToID("_BufferC");
};

// The names are looked up once, on first use, rather than for every batch.
const BufferIds& Ids() {
    static const BufferIds ids;
    return ids;
}

float Channel(float v) {
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // 0.5 scales to 127.5 and becomes 128.
    return std::nearbyint(clamped * 255.0f);  // the default rounding mode: halves go to the even neighbour
}

}  // namespace

float PackColour(const platform::Color& colour) {
    // Each channel is a whole number up to 255, so they cannot overlap: (1, 0.5, 0) packs to 255 +
    // 256 * 128 = 33023.
    return Channel(colour.r) + 256.0f * Channel(colour.g) + 65536.0f * Channel(colour.b);
}

void ShaderUniformRendrer::Initialize(std::shared_ptr<platform::Texture> texture) {
    material_ = std::make_shared<platform::Material>(platform::Shader::Find("Player/Particles ShaderUniform"));
    material_->SetMainTexture(std::move(texture));

    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    vertices.reserve(4 * kBatchSize);
    uvs.reserve(4 * kBatchSize);
    indices.reserve(6 * kBatchSize);
    for (uint32_t q = 0; q < static_cast<uint32_t>(kBatchSize); ++q) {
        const auto slot = static_cast<float>(q);
        // All quads share the same corners from -1 to 1; only z tells the shader which array slot
        // sizes and places them.
        vertices.insert(vertices.end(), {{-1, 1, slot}, {1, 1, slot}, {1, -1, slot}, {-1, -1, slot}});
        uvs.insert(uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q});
    }
    mesh_ = std::make_shared<platform::Mesh>();
    mesh_->name = "particles";
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetIndices(std::move(indices));
    mesh_->SetBounds({{0, 0, 0}, {5000, 5000, 5000}});  // never culled
}

platform::PropertySheet& ShaderUniformRendrer::Block(size_t batch) {
    while (blocks_.size() <= batch) {
        auto block = std::make_shared<platform::PropertySheet>();
        // The arrays get their full length here, so UpdateParticles can write any slot through a
        // plain pointer without resizing.
        for (int id : {Ids().a, Ids().b, Ids().c}) block->VectorArray(id).assign(kBatchSize, Vector4{});
        blocks_.push_back(std::move(block));
    }
    return *blocks_[batch];
}

// Needs the batch's block to exist already, which UpdateParticles ensures at slot 0. The index
// count limits the draw to the slots in use: 60 quads draw 360 indices, and values left in later
// slots from earlier frames are not shown.
void ShaderUniformRendrer::Draw(size_t batch, int quads, float z) {
    platform::Matrix4x4 world = matrix_;
    world.m[14] = z;
    platform::Graphics::DrawMesh(mesh_, world, material_, Owner().Layer(), blocks_[batch], 0,
                                 static_cast<uint32_t>(6 * quads));
}

void ShaderUniformRendrer::UpdateParticles(std::span<const Particle> particles) {
    if (!mesh_ || particles.empty()) return;
    // The object's world placement with its own translation: the batches then step along z from it.
    matrix_ = Owner().GetTransform().LocalToWorldMatrix();
    float z = matrix_.m[14];

    size_t batch = 0;
    int slot = 0;
    Vector4* a = nullptr;
    Vector4* b = nullptr;
    Vector4* c = nullptr;
    for (const Particle& p : particles) {
        if (slot == 0) {
            platform::PropertySheet& block = Block(batch);
            a = block.VectorArray(Ids().a).data();
            b = block.VectorArray(Ids().b).data();
            c = block.VectorArray(Ids().c).data();
        }
        const IParticleSprite* sprite = p.Sprite();
        // A particle without a sprite keeps a zero quad: it still takes a slot but covers no area.
        Vector4 q{};
        Vector4 frame{};
        bool rotated = false;
        if (sprite) {
            q = sprite->GetQuad();
            frame = sprite->GetFrameRect(p.age, rotated);
        }
        const float cosR = std::cos(p.rotation);
        const float sinR = std::sin(p.rotation);
        const float dx = q.z * p.size.x;
        const float dy = q.w * p.size.y;
        // The sprite's centre offset is scaled by the particle's size and then turned with it, so
        // an off-centre sprite swings around the particle's position.
        const float cx = p.position.x + cosR * dx - sinR * dy;
        const float cy = p.position.y + sinR * dx + cosR * dy;
        const float hw = q.x * p.size.x;
        const float hh = q.y * p.size.y;
        const auto i = static_cast<size_t>(slot);
        // Swapping the half sizes undoes the extra quarter turn added to the rotation below: half
        // sizes 20 x 10 are sent as 10 x 20 and, once turned, cover 20 x 10 again while the
        // texture stands upright.
        a[i] = rotated ? Vector4{hh, hw, cx, cy} : Vector4{hw, hh, cx, cy};
        b[i] = frame;
        c[i] = {rotated ? p.rotation + kQuarterTurn : p.rotation, p.BlendFactor(), PackColour(p.colour), p.colour.a};

        if (slot + 1 == kBatchSize) {
            Draw(batch, kBatchSize, z);
            z -= 0.001f;
            ++batch;
            slot = 0;
        } else {
            ++slot;
        }
    }
    // An exact multiple of the batch size leaves slot at 0 and nothing to draw here; 400 particles
    // leave 60 for a third batch.
    if (slot >= 1) Draw(batch, slot, z);
}

void ShaderUniformRendrer::SetVisible(bool visible) { Owner().SetActive(visible); }

void ApplyParticleColour(platform::Material& material, platform::Color colour, float saturation, bool& keywordOn) {
    material.SetMainColor(colour);
    material.SetFloat("_Saturation", saturation);
    if (std::fabs(saturation - 1.0f) > 0.001f && !keywordOn) {
        material.EnableKeyword("SATURATION");
        keywordOn = true;
    }
}

void ShaderUniformRendrer::SetColor(platform::Color colour, float saturation) {
    // Before Initialize there is no material, and the call has no effect.
    if (material_) ApplyParticleColour(*material_, colour, saturation, saturationOn_);
}

void ShaderUniformRendrer::Release() { Owner().Destroy(); }

}  // namespace plotwave::particles
