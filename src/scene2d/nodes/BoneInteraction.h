#pragma once
// BoneInteraction: a touchable bone of a DragonBones node. The player grabs the bone and drags it within limits;
// released, it springs back to its animated pose with a damped wobble. The offsets (x, y, rotation) are added to
// the animation through the bone's additive offset mode.
//
// Stepping, every frame the node is updated: the input pass (touches on phones, the mouse elsewhere; raw input,
// so UI blocking and tap routing do not apply), then the spring pass of every free bone at a fixed 60 steps per
// second, at most one second of steps per frame.
//
// Positions are in the armature's space (y up, as the runtime reports globals); offsets in the files' space
// (y down), hence the minus on the y steps. Drag steps are added in the parent bone's axes without rotating them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/skeleton/dragonbones/Armature.h"
#include "storage/Record.h"

namespace plotwave::scene2d {

// DragonbonesNode.Description.Interaction: one touchable bone.
struct DragonbonesInteraction : storage::Record {
    // The grab rectangle, centred at (x, y) from the bone's global position.
    struct Area : storage::Record {
        float x = 0, y = 0, w = 0, h = 0;
        PLOTWAVE_RECORD(Area, storage::Record, "Plotwave.Player.Scene2D.DragonbonesNode+Description+Interaction+Area",
                        PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(w), PLOTWAVE_FIELD(h))
    };

    storage::Text bone;
    float limitX = 0;            // largest offset along the parent's x axis (armature units); movable above 0
    float limitY = 0;            // likewise along y
    float limitR = 0;            // largest rotation offset, degrees
    float wobbleFactor = 0.91f;  // share of the spring velocity kept per step
    float wobbleSpeed = 0.06f;   // share of the offset pulled back per step
    float weight = 1;            // drag gain
    float interactRadius = 0;    // grab radius around the bone (armature units)
    std::shared_ptr<Area> interactArea;  // none: no rectangle
    bool drawBorder = false;     // stored; nothing reads it

    PLOTWAVE_RECORD(DragonbonesInteraction, storage::Record,
                    "Plotwave.Player.Scene2D.DragonbonesNode+Description+Interaction", PLOTWAVE_FIELD(bone),
                    PLOTWAVE_FIELD(limitX), PLOTWAVE_FIELD(limitY), PLOTWAVE_FIELD(limitR),
                    PLOTWAVE_FIELD(wobbleFactor), PLOTWAVE_FIELD(wobbleSpeed), PLOTWAVE_FIELD(weight),
                    PLOTWAVE_FIELD(interactRadius), PLOTWAVE_FIELD(interactArea), PLOTWAVE_FIELD(drawBorder))
};

class BoneInteraction {
public:
    using Record = DragonbonesInteraction;
    // Screen pixels to the armature's space.
    using ToArmature = std::function<platform::Vector2(platform::Vector2 screen)>;

    BoneInteraction(platform::dragonbones::Bone& bone, std::shared_ptr<const Record> record);

    // One per record naming a bone of the armature (others skipped), each bone switched to additive offsets; the
    // list reversed, so the last listed is tried first.
    static std::vector<BoneInteraction> Build(platform::dragonbones::Armature& armature,
                                              const std::vector<std::shared_ptr<Record>>& records);
    // The input pass over `list`: touches when `useTouches` (phones), else the mouse.
    static void InputPass(std::vector<BoneInteraction>& list, const platform::Input& input, bool useTouches,
                          const ToArmature& toArmature);
    // Tries the free interactions in order; the first that grabs p keeps `pointer`. One touch holds one bone.
    static void TouchStart(std::vector<BoneInteraction>& list, int64_t pointer, platform::Vector2 p);
    // Drags a held bone to the pointer at p (armature space).
    void TouchMove(platform::Vector2 p);
    // The spring pass of a free bone for a frame of `dt` seconds.
    void Spring(float dt);

    bool Held() const { return pointerId_ >= 0; }
    void Free() { pointerId_ = -1; }
    platform::dragonbones::Bone& GetBone() const { return *bone_; }
    platform::Vector3 Velocity() const { return velocity_; }

private:
    platform::dragonbones::Bone* bone_;
    platform::Vector3 velocity_;
    float accumulator_ = 0;
    std::shared_ptr<const Record> record_;
    int64_t pointerId_ = -1;
    platform::Vector2 last_;
};

}  // namespace plotwave::scene2d
