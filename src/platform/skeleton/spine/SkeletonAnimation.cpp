/*
 * Connects a posed skeleton to the engine: one component advances the animation and builds the
 * mesh, the other uploads that mesh and emits draw items for it. They share the SkeletonMesh,
 * whose version tells the renderer when its geometry is out of date.
 */
#include "platform/skeleton/spine/SkeletonAnimation.h"

#include "platform/core/World.h"

namespace plotwave::platform::spine {

// data_ is declared before the other two members, so it is already filled when they are built from
// it.
SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)), skeleton_(data_), state_(data_) {}

SkeletonAnimation* SkeletonAnimation::NewObject(World& world, std::shared_ptr<const SkeletonData> data,
                                                std::string name, SceneObject* parent) {
    // Checked before the object is created, so null data leaves no empty object in the world.
    if (!data) return nullptr;
    SceneObject* object = world.CreateObject(std::move(name), parent);
    auto* animation = object->AddComponent<SkeletonAnimation>(std::move(data));
    object->AddComponent<SkeletonRenderer>();
    // Gives the renderer bounds and triangles before the first frame update.
    animation->UpdateMesh();
    return animation;
}

void SkeletonAnimation::Step(float dt) {
    // The order matters: Apply writes the pose at the advanced time, and the world transforms are
    // derived from that pose.
    state_.Update(dt);
    state_.Apply(skeleton_);
    skeleton_.UpdateWorldTransform();
}

void SkeletonAnimation::UpdateMesh() { skeleton_.BuildMesh(mesh_); }

void SkeletonAnimation::Update() { Step(GetWorld().GetTime().DeltaTime()); }

Bounds SkeletonRenderer::LocalBounds() const {
    const SkeletonAnimation* animation = Animation();
    return animation ? animation->CurrentMesh().bounds : Bounds{};
}

std::vector<std::shared_ptr<Material>> SkeletonRenderer::Materials() const {
    const SkeletonAnimation* animation = Animation();
    if (!animation || !animation->Data().atlas) return {};
    return animation->Data().atlas->Materials();
}

void SkeletonRenderer::Collect(std::vector<DrawItem>& out) {
    SkeletonAnimation* animation = Animation();
    if (!animation || !animation->Data().atlas) return;
    const SkeletonMesh& mesh = animation->CurrentMesh();
    // Several collections after one rebuild upload once. Both counters start at 0, so a mesh that
    // was never built is not uploaded.
    if (mesh.version != uploaded_) {
        geometry_->SetVertices(mesh.positions);
        geometry_->SetUVs(mesh.uvs);
        geometry_->SetColors(mesh.colors);
        geometry_->SetIndices(mesh.indices);
        uploaded_ = mesh.version;
    }
    const std::vector<AtlasPage>& pages = animation->Data().atlas->Pages();
    for (const SkeletonMesh::Run& run : mesh.runs) {
        // A page index outside the atlas would read past `pages`, so such a run is not drawn.
        if (run.page >= pages.size() || run.indexCount == 0) continue;
        DrawItem& item = out.emplace_back();
        FillCommon(item);
        item.kind = DrawKind::Mesh;
        // The items share one geometry and differ in index range and page material.
        item.mesh = geometry_;
        item.material = pages[run.page].material;
        item.block = block_;
        item.indexStart = run.indexStart;
        item.indexCount = run.indexCount;
    }
}

}  // namespace plotwave::platform::spine
