#pragma once
// Armature: one posable instance of an ArmatureData: bones with their animated pose, offsets and global
// transforms, slots with the display they show, their colour, deform and geometry, and the animation player.
// An armature moves only when told (AdvanceTime); nothing advances it on its own.
//
//     AnimationState* state = armature.Animation().Play("idle");   // −1: the data's play count; 0: for ever
//     armature.AdvanceTime(dt);   // timelines, offsets, global transforms, slot geometry
//
// Space: globals and geometry are in the armature's space with y up (the files' y points down), angles in
// radians counter-clockwise. Offsets are in the files' space (x right, y down, rotation clockwise) and are added
// to the animated local pose of a bone in the additive offset mode.
//
// Index: bones · slots · animation player · armature

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/RenderMath.h"
#include "platform/skeleton/dragonbones/DragonBonesData.h"

namespace plotwave::platform {
class SceneObject;
}

namespace plotwave::platform::dragonbones {

class Armature;

// ---- bones ----------------------------------------------------------------------------------------

enum class OffsetMode : uint8_t { None, Additive };

struct BoneOffset {
    float x = 0, y = 0;  // files' space (y down)
    float rotation = 0;  // radians, clockwise
};

// Armature space, y up: position, rotation of the bone's x axis (radians, counter-clockwise) and scale.
struct GlobalTransform {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

class Bone {
public:
    const BoneData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }
    Bone* Parent() const { return parent_; }
    const GlobalTransform& Global() const { return global_; }
    // The global matrix in the files' space (y down).
    const Matrix2D& GlobalMatrix() const { return matrix_; }

    BoneOffset offset;
    OffsetMode offsetMode = OffsetMode::None;

    // Recomputes this bone's global transform from its parent's (brought up to date first, up the chain), its
    // animated pose and its offset.
    void UpdateGlobalTransform();

private:
    friend class Armature;
    void Compose();  // from the parent's current global only

    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Transform2D pose_;  // the animated local pose
    Matrix2D matrix_;
    GlobalTransform global_;
};

// ---- slots ----------------------------------------------------------------------------------------

// A slot's geometry in armature space, rebuilt by AdvanceTime into reused buffers.
struct SlotMesh {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    Bounds bounds;
    std::shared_ptr<Material> material;  // the atlas's texture object; null draws nothing
    uint64_t version = 0;                // raised by every build
};

class Slot {
public:
    const std::string& Name() const { return data_->name; }
    const SlotData& Data() const { return *data_; }
    Bone& GetBone() const { return *bone_; }
    // The display shown, by position in the slot's display list; −1 (or any index past the list) shows nothing.
    int DisplayIndex() const { return displayIndex_; }
    void SetDisplayIndex(int index) { displayIndex_ = index < -1 ? -1 : index; }
    // The current display list (the skin's), and the display shown (null for none).
    size_t DisplayCount() const { return displays_.size(); }
    const DisplayData* CurrentDisplay() const;
    const SlotMesh& Mesh() const { return mesh_; }
    // The child engine object that draws the slot (null before the armature was given an object).
    SceneObject* Object() const { return object_; }

    Color color;  // the animated colour

private:
    friend class Armature;
    struct Entry {
        const DisplayData* display = nullptr;
        const SubTextureData* region = nullptr;
        const TextureAtlasData* atlas = nullptr;
    };
    void BuildMesh();

    const SlotData* data_ = nullptr;
    Bone* bone_ = nullptr;
    Armature* armature_ = nullptr;
    int displayIndex_ = 0;
    std::vector<Entry> displays_;
    std::vector<float> deform_;           // offsets for `deformFor_`
    const DisplayData* deformFor_ = nullptr;
    SlotMesh mesh_;
    SceneObject* object_ = nullptr;
};

// ---- animation player -----------------------------------------------------------------------------

class AnimationState {
public:
    const std::string& Name() const { return data_->name; }
    const AnimationData& Data() const { return *data_; }
    // 0: for ever.
    int PlayTimes() const { return playTimes_; }
    // The length of one play, seconds.
    float TotalTime() const { return data_->duration; }
    // Seconds into the current play; a finite play that has run out holds at TotalTime.
    float CurrentTime() const;
    // Jumps to `time` (clamped to 0..TotalTime) in the first play; the next advance shows it.
    void SetCurrentTime(float time);
    bool IsPlaying() const { return playing_; }
    bool IsCompleted() const;

private:
    friend class AnimationPlayer;
    friend class Armature;
    const AnimationData* data_ = nullptr;
    int playTimes_ = 1;
    float time_ = 0;  // seconds since the start, over every play
    bool playing_ = false;
    uint64_t epoch_ = 0;  // raised by Play and SetCurrentTime: display keys apply again
};

class AnimationPlayer {
public:
    bool HasAnimation(std::string_view name) const;
    // Plays `name` from its start, replacing whatever played: `playTimes` −1 takes the data's count, 0 plays for
    // ever. Null (nothing changed) for an unknown name. The state lives as long as the armature and is reused by
    // the next Play.
    AnimationState* Play(std::string_view name, int playTimes = -1);
    // Pauses every animation; the state stays valid and keeps its time.
    void Stop();
    // The last state played, or null.
    AnimationState* State() { return state_.data_ ? &state_ : nullptr; }

private:
    friend class Armature;
    const ArmatureData* data_ = nullptr;
    AnimationState state_;
};

// ---- armature -------------------------------------------------------------------------------------

class Armature {
public:
    // An armature of `armature` (owned by `data`) showing `skin`'s displays (null: none), resolving textures in
    // `atlases`; it keeps both alive. Posed in its setup pose.
    Armature(std::shared_ptr<const DragonBonesData> data, const ArmatureData& armature,
             std::vector<std::shared_ptr<TextureAtlasData>> atlases, const SkinData* skin);
    Armature(const Armature&) = delete;
    Armature& operator=(const Armature&) = delete;

    const ArmatureData& Data() const { return *armature_; }
    const std::string& Name() const { return armature_->name; }
    std::vector<Bone>& Bones() { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    Bone* GetBone(std::string_view name);
    Slot* GetSlot(std::string_view name);
    AnimationPlayer& Animation() { return player_; }
    // Slot indices in drawing order, back to front.
    const std::vector<size_t>& DrawOrder() const { return drawOrder_; }

    // Advances the playing state by `dt` seconds (below 0 counts as 0), then applies the timelines, the
    // offsets, the global transforms and rebuilds every slot's geometry. Allocates nothing once warmed up.
    void AdvanceTime(float dt);

    // Shows `skin`'s displays (owned by `owner`) in the slots it lists, resolving textures in `atlases`, which
    // are kept alive with the data; with `isOverride` false, slots the skin does not list keep theirs. Slots
    // named in `exclude` are left alone.
    void ReplaceSkin(std::shared_ptr<const DragonBonesData> owner, const SkinData& skin,
                     const std::vector<std::shared_ptr<TextureAtlasData>>& atlases, bool isOverride = false,
                     const std::vector<std::string>& exclude = {});

    // Gives every slot a child object of `object` (named after the slot, in drawing order) that draws it.
    void AttachObjects(SceneObject& object);

private:
    void SetSlotDisplays(Slot& slot, const std::vector<DisplayData>* displays,
                         const std::vector<std::shared_ptr<TextureAtlasData>>& atlases);
    void ApplyAnimation();
    void ApplyDrawOrder(const std::vector<size_t>* order);

    std::shared_ptr<const DragonBonesData> data_;
    const ArmatureData* armature_;
    std::vector<std::shared_ptr<TextureAtlasData>> atlases_;
    std::vector<std::shared_ptr<const DragonBonesData>> skinOwners_;  // data sets whose skins are shown
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<size_t> drawOrder_;
    std::vector<int> displayKeys_;  // per slot timeline of the playing animation: the display key last applied
    uint64_t appliedEpoch_ = 0;
    const AnimationData* appliedAnimation_ = nullptr;
    std::vector<float> scratch_;
    AnimationPlayer player_;
};

}  // namespace plotwave::platform::dragonbones
