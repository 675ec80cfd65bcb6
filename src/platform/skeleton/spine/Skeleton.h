#pragma once
// Skeleton: one posable instance of a SkeletonData: bones with local and world transforms, slots with their
// colour, attachment and deform, the draw order, and the skin. Build the pose with an AnimationState (Apply), then
// UpdateWorldTransform, then BuildMesh.
//
// Conventions: y up, angles in degrees counter-clockwise, skeleton units (scene units at scale 1).
// A bone's world transform maps its local point (x, y) to (a x + b y + worldX, c x + d y + worldY).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderMath.h"
#include "platform/skeleton/spine/SkeletonData.h"

namespace plotwave::platform::spine {

struct Bone {
    // Local pose (set by the animation state, reset by SetBonesToSetupPose).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform (set by UpdateWorldTransform).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct Slot {
    Color color;
    // The attachment's key in the skins (data-owned text), kept while it resolves to nothing so a later skin
    // can supply it; `attachment` is what it resolves to now.
    std::string_view attachmentName;
    const Attachment* attachment = nullptr;
    std::vector<float> deform;                 // offsets for `deformFor`, DeformLength() values
    const Attachment* deformFor = nullptr;     // the attachment the offsets belong to; null: none
};

// A skeleton's drawable geometry: one run of indices per atlas page change, in draw order.
struct SkeletonMesh {
    struct Run {
        size_t page = 0;
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
    };
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    std::vector<Run> runs;
    Bounds bounds;     // around the positions; zero when empty
    uint64_t version = 0;  // raised by every build
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data_; }
    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    std::vector<size_t>& DrawOrder() { return drawOrder_; }
    const Skin* GetSkin() const { return skin_; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Colours and attachments from the setup pose (through the current skin), the setup draw order, no deform.
    void SetSlotsToSetupPose();
    // Sets a slot's attachment by key (data-owned text, or empty for none), resolved through the skins.
    void SetAttachment(size_t slot, std::string_view name);
    // Uses the skin of that name; its attachments replace those of the same names. False, with `error` set and
    // nothing changed, for a name the skeleton lacks. An empty name clears the skin (the default skin stays).
    bool SetSkin(std::string_view name, std::string* error);
    // The attachment of that name for a slot: the current skin's, else the default skin's; null for none.
    const Attachment* FindAttachment(size_t slot, std::string_view name) const;

    // Bones' world transforms from their local poses, then the constraints in their order.
    void UpdateWorldTransform();
    // The world-space triangles of every visible attachment in draw order (colour = skeleton x slot x attachment).
    // Reuses the buffers of `out`: no allocation once they have grown.
    void BuildMesh(SkeletonMesh& out) const;

    Color color;  // tints every slot

private:
    void UpdateBone(size_t index);
    void UpdateDescendants(size_t index);
    void ApplyIk(const IkConstraintData& ik);
    void ApplyTransform(const TransformConstraintData& t);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<size_t> drawOrder_;
    std::vector<unsigned char> dirty_;
    struct ConstraintRef {
        bool ik;
        size_t index;
        int order;
    };
    std::vector<ConstraintRef> constraints_;
    const Skin* skin_ = nullptr;
};

}  // namespace plotwave::platform::spine
