#pragma once
// SkeletonAnimation: the engine component that plays a Spine skeleton on its object, with SkeletonRenderer drawing
// it. The frame loop steps it only while it is enabled on an active object (Update: advance the tracks by the
// frame's time, apply them, world transforms; LateUpdate: rebuild the mesh); Step and UpdateMesh do the same when
// called directly, so a change can show within the frame.
//
//     SkeletonAnimation* anim = SkeletonAnimation::NewObject(world, data, "hero", layerObject);
//     anim->State().SetAnimation(0, "idle", true, &error);

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/skeleton/spine/AnimationState.h"
#include "platform/skeleton/spine/Skeleton.h"

namespace plotwave::platform::spine {

class SkeletonAnimation : public Component {
public:
    explicit SkeletonAnimation(std::shared_ptr<const SkeletonData> data);

    // A new object named `name` (under `parent`, or a root) carrying the component and its renderer, posed in the
    // setup pose with its mesh built. Null for null data.
    static SkeletonAnimation* NewObject(World& world, std::shared_ptr<const SkeletonData> data, std::string name,
                                        SceneObject* parent = nullptr);

    Skeleton& GetSkeleton() { return skeleton_; }
    AnimationState& State() { return state_; }
    const SkeletonData& Data() const { return *data_; }
    const SkeletonMesh& CurrentMesh() const { return mesh_; }

    // Advances the tracks by `dt` seconds, applies them and updates the world transforms.
    void Step(float dt);
    // Rebuilds the mesh from the current pose.
    void UpdateMesh();

protected:
    void Update() override;
    void LateUpdate() override { UpdateMesh(); }

private:
    std::shared_ptr<const SkeletonData> data_;
    Skeleton skeleton_;
    AnimationState state_;
    SkeletonMesh mesh_;
};

// Draws the SkeletonAnimation on its object: one draw per run of attachments on the same atlas page, with that
// page's material. The mesh is handed to the renderer's geometry when a draw list is collected after a rebuild.
class SkeletonRenderer : public Renderer {
public:
    Bounds LocalBounds() const override;
    void Collect(std::vector<DrawItem>& out) override;
    // The page materials, in page order (shared with the atlas).
    std::vector<std::shared_ptr<Material>> Materials() const;
    const std::shared_ptr<Mesh>& GeometryMesh() const { return geometry_; }

private:
    SkeletonAnimation* Animation() const { return GetComponent<SkeletonAnimation>(); }
    std::shared_ptr<Mesh> geometry_ = std::make_shared<Mesh>();
    uint64_t uploaded_ = 0;
};

}  // namespace plotwave::platform::spine
