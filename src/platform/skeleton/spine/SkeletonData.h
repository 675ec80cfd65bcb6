#pragma once
// SkeletonData: the setup pose, skins, constraints and animations of one Spine JSON export, read once and shared
// (read-only) by every Skeleton and AnimationState built from it.
//
// Format: the Spine 3.7 and 3.8 JSON exports ("skeleton.spine" "3.7.x" or "3.8.x"; absent is taken as that
// family). Other versions are refused with a log line naming the version. Read:
//   bones (transform modes), slots (colour, setup attachment), skins (3.8 list or 3.7 object form) with region,
//   mesh and weighted-mesh attachments (linked meshes, bounding boxes, paths, points and clipping are skipped),
//   IK and transform constraints, and animations: bone rotate, translate, scale and shear; slot attachment and
//   colour; deform; draw order. Events, constraint timelines and path constraints are read past and ignored.
//
// Every reference (bone parents, slot bones, constraint bones, timeline targets, weighted-vertex bones, triangle
// indices, deform lengths) is checked while reading; a bad one refuses the whole skeleton with a log line.
//
// Index: curves · attachments · bones, slots, skins · constraints · timelines and animations · reading

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderMath.h"
#include "platform/skeleton/curves/KeyCurve.h"
#include "platform/skeleton/spine/SpineAtlas.h"

namespace plotwave::platform::spine {

inline constexpr size_t kMaxSkeletonBytes = size_t{16} << 20;
inline constexpr size_t kMaxBones = 1024;
inline constexpr size_t kMaxSlots = 1024;
inline constexpr size_t kMaxMeshVertices = 65535;
inline constexpr size_t kMaxTracks = 16;

// ---- curves ---------------------------------------------------------------------------------------

using skeleton::Curve;
using skeleton::CurveTimeline;
using skeleton::CurveType;
using skeleton::DrawOrderTimeline;

// ---- attachments ----------------------------------------------------------------------------------

enum class AttachmentKind : uint8_t { Region, Mesh };

struct Attachment {
    AttachmentKind kind = AttachmentKind::Region;
    std::string name;
    size_t page = 0;  // the atlas page (material) it draws with
    Color color;
    // Region: the four corners (bottom-left, top-left, top-right, bottom-right) in bone space, x then y, and
    // their texture coordinates.
    float offsets[8] = {};
    Vector2 quadUVs[4];
    // Mesh: `vertexCount` vertices. Unweighted: `vertices` holds x, y per vertex in the slot bone's space.
    // Weighted: `bones` holds per vertex a count n then n bone indices, and `vertices` x, y, weight per bone.
    size_t vertexCount = 0;
    bool weighted = false;
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> triangles;
    // Values a deform key holds: x, y per vertex (unweighted) or per bone influence (weighted).
    size_t DeformLength() const { return weighted ? vertices.size() / 3 * 2 : vertices.size(); }
};

// ---- bones, slots, skins --------------------------------------------------------------------------

enum class TransformMode : uint8_t { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
};

struct SlotData {
    std::string name;
    size_t bone = 0;
    Color color;
    std::string attachmentName;  // the setup attachment; empty for none
};

struct Skin {
    std::string name;
    // Per slot index: attachment name → attachment.
    std::vector<std::map<std::string, Attachment, std::less<>>> attachments;
    const Attachment* Find(size_t slot, std::string_view key) const;
};

// ---- constraints ----------------------------------------------------------------------------------

struct IkConstraintData {
    std::string name;
    int order = 0;
    std::vector<size_t> bones;  // one or two (parent, then child)
    size_t target = 0;
    float mix = 1;
    bool bendPositive = true;
};

struct TransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<size_t> bones;
    size_t target = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
};

// ---- timelines and animations ---------------------------------------------------------------------

enum class BoneProperty : uint8_t { Rotate, Translate, Scale, Shear };

struct BoneTimeline {
    size_t bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    CurveTimeline keys;  // stride 1 for rotate, 2 otherwise
};

struct SlotColorTimeline {
    size_t slot = 0;
    CurveTimeline keys;  // stride 4: r, g, b, a
};

struct SlotAttachmentTimeline {
    size_t slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  // empty: no attachment
};

struct DeformTimeline {
    size_t slot = 0;
    const Attachment* attachment = nullptr;  // the mesh the offsets apply to
    CurveTimeline keys;                      // stride DeformLength(): offsets from the setup vertices
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotColorTimeline> colors;
    std::vector<SlotAttachmentTimeline> attachments;
    std::vector<DeformTimeline> deforms;
    DrawOrderTimeline drawOrder;
};

// ---- reading --------------------------------------------------------------------------------------

class SkeletonData {
public:
    // Reads a JSON export against `atlas` (attachments find their regions there by path or name), with positions
    // and lengths multiplied by `scale`. Null, with one logged warning naming the reason, for a refused text.
    static std::shared_ptr<SkeletonData> ReadJson(std::string_view text, std::shared_ptr<const SpineAtlas> atlas,
                                                  float scale = 1.0f);

    std::string version;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;  // "default" (when present) first
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<Animation> animations;
    std::shared_ptr<const SpineAtlas> atlas;

    const Skin* DefaultSkin() const { return defaultSkin_; }
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;

private:
    friend class SkeletonJsonReader;
    const Skin* defaultSkin_ = nullptr;
};

}  // namespace plotwave::platform::spine
