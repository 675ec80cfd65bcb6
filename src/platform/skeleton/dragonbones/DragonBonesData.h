#pragma once
// DragonBonesData and TextureAtlasData: what the DragonBones JSON exports hold, read once from parsed JSON maps
// ("_ske.json" and "_tex.json") and shared read-only by every Armature built from them.
//
// Format: the 5.x family of exports ("version" "5.0" to "5.5", or later 5.x); any other version is refused with one
// log line naming it. Read per armature:
//   bones ("transform" x, y, skX, skY, scX, scY; parents before children), slots (bone, displayIndex, colour, in
//   drawing order), skins (the one named "" or "default" is the default skin, else the first) with image and mesh
//   displays (weighted meshes through "weights", "slotPose" and "bonePose"; other display kinds are listed, keep
//   their place in the slot's list and draw nothing), and animations in frames of the armature's frame rate: bone
//   translateFrame, rotateFrame and scaleFrame; slot displayFrame and colorFrame; "ffd" (or "deform") vertex
//   offsets of meshes; "zOrder" draw order. Easing: "tweenEasing" absent or null holds the key, 0 is linear, other
//   values ease out (above 0) or in (below 0); a "curve" of control points gives a Bezier (the first and last
//   control points). Events, actions, IK and path constraints are read past.
//
// Space: the files' space, y down, angles in degrees clockwise (kept as radians here). Armature reports positions
// with y up (see Armature.h).
//
// Every count and reference (parent bones, slot bones, weighted-vertex bones, triangle indices, deform lengths,
// display indices) is checked while reading; a bad one refuses the whole data set with a log line.
//
// Index: limits · transforms · displays and skins · timelines · armatures · atlases · reading

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/Json.h"
#include "platform/render/Material.h"
#include "platform/render/RenderMath.h"
#include "platform/skeleton/curves/KeyCurve.h"

namespace plotwave::platform::dragonbones {

using skeleton::Curve;
using skeleton::CurveTimeline;
using skeleton::CurveType;
using skeleton::DrawOrderTimeline;

// ---- limits ---------------------------------------------------------------------------------------

inline constexpr size_t kMaxArmatures = 256;
inline constexpr size_t kMaxBones = 1024;
inline constexpr size_t kMaxSlots = 1024;
inline constexpr size_t kMaxDisplaysPerSlot = 256;
inline constexpr size_t kMaxMeshVertices = 65535;
inline constexpr size_t kMaxFramesPerTimeline = 65536;
inline constexpr size_t kMaxSubTextures = 65536;
inline constexpr size_t kMaxKeyValues = size_t{1} << 24;  // numbers of one timeline's keys
inline constexpr double kMaxFrameRate = 1000;

// ---- transforms -----------------------------------------------------------------------------------

// A 2D affine transform in the files' space: (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix2D operator*(const Matrix2D& local) const;  // this after `local`
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix2D Inverse() const;  // identity when singular
};

// A bone's or display's placement: rotation (the file's skY) and skew (skX − skY) in radians, clockwise.
struct Transform2D {
    float x = 0, y = 0, rotation = 0, skew = 0, scaleX = 1, scaleY = 1;
    Matrix2D ToMatrix() const;
};

// ---- displays and skins ---------------------------------------------------------------------------

enum class DisplayKind : uint8_t { Image, Mesh, Other };

struct DisplayData {
    DisplayKind kind = DisplayKind::Image;
    std::string name;
    std::string path;  // the texture's name in the atlases ("path", else the name)
    Transform2D transform;
    float pivotX = 0.5f, pivotY = 0.5f;  // images: the point of the picture on the display's origin
    // Meshes: `vertexCount` vertices with uvs (0..1 over the texture, v down) and triangles. Unweighted: x, y per
    // vertex in the slot bone's space. Weighted: `bones` holds per vertex a count n then n bone indices, and
    // `vertices` holds x, y, weight per influence in that bone's setup space.
    size_t vertexCount = 0;
    bool weighted = false;
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<uint32_t> triangles;
    // Numbers a deform frame offsets: x, y per vertex (unweighted) or per influence (weighted).
    size_t DeformLength() const { return weighted ? vertices.size() / 3 * 2 : vertices.size(); }
};

struct SkinSlot {
    std::string slot;
    std::vector<DisplayData> displays;
};

struct SkinData {
    std::string name;
    std::vector<SkinSlot> slots;
    // The displays listed for that slot, or null.
    const std::vector<DisplayData>* Displays(std::string_view slot) const;
};

// ---- timelines ------------------------------------------------------------------------------------

struct BoneTimelineData {
    size_t bone = 0;
    CurveTimeline translate;  // stride 2: x, y added to the setup pose
    CurveTimeline rotate;     // stride 2: rotation and skew (radians) added to the setup pose, already unwound
    CurveTimeline scale;      // stride 2: factors of the setup scale
};

struct SlotTimelineData {
    size_t slot = 0;
    std::vector<float> displayTimes;
    std::vector<int> displayIndices;  // −1 hides
    CurveTimeline color;              // stride 4: r, g, b, a
};

struct DeformTimelineData {
    size_t slot = 0;
    size_t display = 0;   // index into the default skin's displays of the slot
    CurveTimeline keys;   // stride DeformLength(): offsets from the setup vertices
};

struct AnimationData {
    std::string name;
    float duration = 0;  // seconds
    int playTimes = 1;   // 0: for ever
    std::vector<BoneTimelineData> bones;
    std::vector<SlotTimelineData> slots;
    std::vector<DeformTimelineData> deforms;
    DrawOrderTimeline zOrder;
};

// ---- armatures ------------------------------------------------------------------------------------

struct BoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float length = 0;
    Transform2D transform;
};

struct SlotData {
    std::string name;
    size_t bone = 0;
    int displayIndex = 0;  // −1: nothing shown
    Color color;
};

struct ArmatureData {
    std::string name;
    float frameRate = 24;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;  // in setup drawing order
    std::vector<SkinData> skins;
    std::vector<AnimationData> animations;
    int defaultSkin = -1;  // index into skins

    const SkinData* DefaultSkin() const {
        return defaultSkin < 0 ? nullptr : &skins[static_cast<size_t>(defaultSkin)];
    }
    int FindBone(std::string_view wanted) const;
    int FindSlot(std::string_view wanted) const;
    const AnimationData* FindAnimation(std::string_view wanted) const;
};

class DragonBonesData {
public:
    // Reads a parsed "_ske.json" map, positions multiplied by `scale`. Null, with one logged warning naming the
    // reason, for a refused map.
    static std::shared_ptr<DragonBonesData> Read(const JsonValue& map, float scale = 1.0f);

    std::string name;
    std::string version;
    std::vector<ArmatureData> armatures;
    std::vector<std::string> armatureNames;  // in file order

    const ArmatureData* FindArmature(std::string_view wanted) const;
};

// ---- atlases --------------------------------------------------------------------------------------

struct SubTextureData {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;  // in the atlas picture, pixels, y down
    float frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;  // the untrimmed frame; 0 size: none
    bool rotated = false;  // stored turned a quarter turn clockwise: it covers height x width pixels at (x, y)
};

class TextureAtlasData {
public:
    // Reads a parsed "_tex.json" map. Its pixels per armature unit are its own "scale" (1 when absent) divided
    // by `scale`. Null, logged, for a refused map.
    static std::shared_ptr<TextureAtlasData> Read(const JsonValue& map, float scale = 1.0f);

    std::string name;
    std::string imagePath;
    float width = 0, height = 0;  // the picture's size; settable (below 2 means unknown)
    float scale = 1;  // pixels per armature unit
    std::vector<SubTextureData> subTextures;
    // The material drawing this atlas's picture; whether the runtime may dispose of its texture with the data.
    std::shared_ptr<Material> texture;
    bool disposeTexture = true;

    const SubTextureData* Find(std::string_view wanted) const;
};

}  // namespace plotwave::platform::dragonbones
