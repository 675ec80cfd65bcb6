/*
 * Draws particles by rebuilding a mesh on the CPU at each update, either as textured quads or as
 * single points. Initialize must come first, since it creates the mesh and its renderer; until
 * then updates do nothing. An update fills arrays that grow but never shrink, hands them to the
 * mesh and limits the submesh to the particles of this frame. An empty update switches the
 * renderer off.
 */
#include "particles/MeshUpdateRenderer.h"

#include <cmath>

#include "particles/Particle.h"
#include "particles/ShaderUniformRendrer.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Shader.h"

namespace plotwave::particles {

using platform::Vector3;

namespace {

// A fixed box given to the mesh in place of bounds fitted to the moving vertices.
constexpr platform::Bounds kNeverCulled{{0, 0, 0}, {5000, 5000, 5000}};

platform::MeshRenderer* AddMeshRenderer(platform::SceneObject& object, std::shared_ptr<platform::Material> material,
                                        std::shared_ptr<platform::Mesh>& mesh) {
    // The filter and the caller's member share this mesh, so what an update writes through the
    // member is what gets drawn.
    mesh = std::make_shared<platform::Mesh>();
    mesh->name = "particles";
    auto* filter = object.AddComponent<platform::MeshFilter>();
    filter->mesh = mesh;
    auto* renderer = object.AddComponent<platform::MeshRenderer>();
    renderer->SetMaterial(std::move(material));
    // Stays off until an update brings particles, as the mesh is still empty.
    renderer->SetEnabled(false);
    return renderer;
}

}  // namespace

void MeshUpdateRenderer::Initialize(std::shared_ptr<platform::Texture> texture) {
    auto material = std::make_shared<platform::Material>(platform::Shader::Find("Player/Particles MeshUpdate"));
    material->SetMainTexture(std::move(texture));
    renderer_ = AddMeshRenderer(Owner(), std::move(material), mesh_);
}

void MeshUpdateRenderer::UpdateParticles(std::span<const Particle> particles) {
    if (!renderer_) return;
    const size_t n = particles.size();
    if (n == 0) {
        renderer_->SetEnabled(false);
        return;
    }
    // Indices depend only on the quad's number, so they are written only on growth and stay right
    // for smaller counts. Quad 1 uses 4, 5, 6 and 6, 7, 4.
    if (vertices_.size() < 4 * n) {
        vertices_.resize(4 * n);
        uvs_.resize(4 * n);
        colours_.resize(4 * n);
        indices_.resize(6 * n);
        for (uint32_t q = 0; q < static_cast<uint32_t>(n); ++q) {
            const uint32_t quad[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q};
            for (size_t k = 0; k < 6; ++k) indices_[6 * q + k] = quad[k];
        }
    }
    for (size_t j = 0; j < n; ++j) {
        const Particle& p = particles[j];
        const IParticleSprite* sprite = p.Sprite();
        // Without a sprite the four corners are equal, so the quad collapses to a point. It still
        // takes its slot, which keeps the index pattern in step.
        const auto corners = sprite ? sprite->GetVertices() : std::array<platform::Vector2, 4>{};
        const auto points = sprite ? sprite->GetUVs(p.age) : std::array<platform::Vector2, 4>{};
        const float cosR = std::cos(p.rotation);
        const float sinR = std::sin(p.rotation);
        for (size_t k = 0; k < 4; ++k) {
            // Scaling comes before rotation, so size acts along the particle's own axes. Corner
            // (2, 1) with size (3, 1) and a quarter turn becomes (6, 1), then the offset (-1, 6).
            const float vx = corners[k].x * p.size.x;
            const float vy = corners[k].y * p.size.y;
            // The third component carries the blend factor, not a depth.
            vertices_[4 * j + k] = {p.position.x + cosR * vx - sinR * vy, p.position.y + sinR * vx + cosR * vy,
                                    p.BlendFactor()};
            uvs_[4 * j + k] = points[k];
            colours_[4 * j + k] = p.colour;
        }
    }
    // The mesh keeps its own copies: the arrays here stay at their grown size for the next frame.
    mesh_->SetVertices(vertices_);
    mesh_->SetUVs(uvs_);
    mesh_->SetColors(colours_);
    mesh_->SetIndices(indices_);
    // Keeps old quads from being drawn: after 10 particles and then 3, the arrays still hold 60
    // indices, but only the first 18 are used.
    mesh_->SetSubMeshes({{0, static_cast<uint32_t>(6 * n)}});
    mesh_->SetBounds(kNeverCulled);
    renderer_->SetEnabled(true);
}

// Acts on the owning object, apart from the renderer's own enabled flag, so a later update does
// not undo it.
void MeshUpdateRenderer::SetVisible(bool visible) { Owner().SetActive(visible); }

void MeshUpdateRenderer::SetColor(platform::Color colour, float saturation) {
    // A colour set before Initialize is not remembered and has to be set again afterwards.
    if (!renderer_) return;
    for (const auto& material : renderer_->Materials()) {
        if (material) ApplyParticleColour(*material, colour, saturation, saturationOn_);
    }
}

void MeshUpdateRenderer::Release() { Owner().Destroy(); }

void DebugPointRenderer::Initialize() {
    renderer_ = AddMeshRenderer(Owner(),
                                std::make_shared<platform::Material>(platform::Shader::Find("Player/Particles Debug")),
                                mesh_);
}

// Uses only position and colour; sprite, size and rotation play no part. Each point's index is its
// own number, so the indices need writing only when the arrays grow.
void DebugPointRenderer::UpdateParticles(std::span<const Particle> particles) {
    if (!renderer_) return;
    const size_t n = particles.size();
    renderer_->SetEnabled(n >= 1);
    if (n == 0) return;
    if (vertices_.size() < n) {
        vertices_.resize(n);
        colours_.resize(n);
        indices_.resize(n);
        for (size_t i = 0; i < n; ++i) indices_[i] = static_cast<uint32_t>(i);
    }
    for (size_t i = 0; i < n; ++i) {
        vertices_[i] = {particles[i].position.x, particles[i].position.y, 0};
        colours_[i] = particles[i].colour;
    }
    mesh_->SetVertices(vertices_);
    mesh_->SetColors(colours_);
    mesh_->SetIndices(indices_, platform::MeshTopology::Points);
    mesh_->SetSubMeshes({{0, static_cast<uint32_t>(n)}});
}

void DebugPointRenderer::SetVisible(bool visible) { Owner().SetActive(visible); }

void DebugPointRenderer::Release() { Owner().Destroy(); }

}  // namespace plotwave::particles
