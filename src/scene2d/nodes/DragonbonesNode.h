#pragma once
// DragonbonesNode: a character in the DragonBones format. The handler requests the parsed files and pictures
// through DragonbonesLoader (capacity 3 per cache), makes one material per atlas on `_shader`, and builds a
// DragonbonesNodeInstance holding the runtime's armature object under the node's scene layer. The factory holds
// the node's data under "_tmpID" only while it builds (removed on every path, failures included).
//
// The armature advances only in Update (an endlessly repeating state by the frame's time) and in the calls below:
// a state played a finite number of times holds the pose it was given.
//
// Services for companion nodes: queued slot variants (SetSlotVariant, applied by the next Update or HitTest), a
// whole-skin replacement from another data set (ApplySkinData), bone positions (GetBonePosition) and the displays
// per slot of the original default skin (GetSlotDisplays). Touchable bones (interactions) are stepped in Update.
//
// Index: DragonbonesNode (handler, Description, atlas materials) · DragonbonesNodeInstance (operations, services)
//
// Ownership: the node owns its engine object, its armature and its materials; the loaded record is shared.
// Companions remember the node through Alive(), which expires when the node is freed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/skeleton/dragonbones/Factory.h"
#include "scene2d/nodes/BoneInteraction.h"
#include "scene2d/nodes/DragonbonesLoader.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

inline constexpr int kDragonbonesDataCapacity = 3;
using MaterialList = std::vector<std::shared_ptr<platform::Material>>;

class DragonbonesNode : public NodeHandler<DragonbonesNode> {
public:
    struct Description : NodeDescription {
        using Interaction = DragonbonesInteraction;

        storage::Text path;                        // the "_ske.json" file
        storage::List<std::string> atlasPaths;     // the "_tex.json" files; absent, empty or first empty: derived
        storage::Text armature;                    // absent: the file's first armature
        storage::Text layer;                       // the scene layer it draws into
        storage::Text animation;                   // played at creation as its data says; empty: none
        storage::Array<std::shared_ptr<Interaction>> interactions;  // touchable bones; absent: none

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.DragonbonesNode+Description",
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(atlasPaths), PLOTWAVE_FIELD(armature),
                        PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(animation), PLOTWAVE_FIELD(interactions))
    };

    // The atlas materials' shader (main texture, colour, "SATURATION" with "_Saturation"), and the orthographic
    // camera of pixel hit tests, seeing only its own engine layer (both from the app's engine setup).
    std::shared_ptr<platform::Shader> _shader;
    platform::Ref<platform::Camera> __hitTestCamera;

    // The hit-test camera published by the handler component when it was created.
    static platform::Ref<platform::Camera>& HitTestCamera();

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // Capacity 3, then the record keyed by path and atlasPaths.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing without the layer object, the loaded record, the parsed skeleton or the built armature.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;

    // One material per atlas on `shader` ("<texture>_UI_Mat", the picture as main texture), each atlas map
    // registered in the factory under `name` with it as texture object.
    static MaterialList BuildAtlasMaterials(const std::string& name, const std::shared_ptr<platform::Shader>& shader,
                                            const std::vector<std::pair<JsonMap, resources::TextureRef>>& atlases);
    // Registers the atlas maps under `name` again with materials made earlier by BuildAtlasMaterials for them.
    static void RegisterAtlases(const std::string& name,
                                const std::vector<std::pair<JsonMap, resources::TextureRef>>& atlases,
                                const MaterialList& materials);
    // Drops every material of the list (not their textures) and empties it.
    static void DestroyMaterials(MaterialList& materials);

protected:
    void OnCreated() override { HitTestCamera() = __hitTestCamera; }
};

class DragonbonesNodeInstance : public NodeInstance {
public:
    // Slot name → display names of the original default skin, in slot order.
    using SlotDisplays = std::vector<std::pair<std::string, std::vector<std::string>>>;

    DragonbonesNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                            platform::dragonbones::ArmatureComponent* component, MaterialList materials,
                            const DragonbonesNode::Description& description);

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For its own layer only: every material takes the colour's r, g, b (keeping its alpha) and "_Saturation";
    // "SATURATION" is turned on the first time the saturation differs from 1 by more than 0.001 and stays on.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    // Empty name: stops every animation (the current state stays). t < 0: plays it as its data says. t >= 0:
    // shows fraction t of one play, advancing (or setting back) the current state while it is the same finite one.
    void Animate(std::string_view name, float t) override;
    // The union of the slots' world boxes while the armature object is active in the hierarchy.
    bool TryGetBounds(Bounds& bounds) override;
    // Inside the box and over a drawn pixel: the armature is rendered once by the hit-test camera into a 1 x 1
    // target and the pixel's alpha read back. False without the camera or a graphics device that reads back.
    bool HitTest(Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    // Pending variants, the endless state by `dt`, then the bone interactions.
    void Update(float dt) override;
    void Destroy() override;

    // --- services for companion nodes ---
    // Queues `display` (nothing: hide) for the slot; applied together with the others by the next Update.
    void SetSlotVariant(std::string_view slot, std::optional<std::string> display);
    // Built on first use and kept; null when the armature's data has no default skin.
    const SlotDisplays* GetSlotDisplays();
    // Shows the first armature's default skin of `data` (its own atlas materials, made once per data set).
    void ApplySkinData(const DragonBonesDataRef& data);
    // The bone's global position through the armature object into world space; (0, 0) for an unknown bone.
    Vector2 GetBonePosition(std::string_view bone);
    // Gives the armature object and all its descendants that engine layer.
    void SetLayer(int engineLayer);

    const std::string& Layer() const { return layer_; }
    platform::dragonbones::ArmatureComponent* Component() const { return component_.Get(); }
    platform::dragonbones::Armature* GetArmature() const;
    platform::dragonbones::AnimationState* CurrentState() const { return currentState_; }
    const MaterialList& Materials() const { return materials_; }
    bool SaturationEnabled() const { return saturationEnabled_; }
    std::vector<BoneInteraction>& Interactions() { return interactions_; }
    bool HasInteractions() const { return hasInteractions_; }
    // Expires when the node is freed: companions hold it beside their pointer.
    std::weak_ptr<const void> Alive() const { return alive_; }

private:
    // Step 1 of Update: the queued slot variants.
    void ApplyPendingVariants();
    void Advance(float dt);

    std::shared_ptr<const void> alive_ = std::make_shared<char>();
    MaterialList materials_;
    platform::Ref<platform::dragonbones::ArmatureComponent> component_;
    platform::dragonbones::AnimationState* currentState_ = nullptr;
    std::string layer_;
    std::optional<SlotDisplays> slotDisplays_;
    bool saturationEnabled_ = false;
    bool variantsPending_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> pendingVariants_;  // in the order first queued
    std::vector<BoneInteraction> interactions_;
    bool hasInteractions_ = false;
    std::vector<std::pair<std::weak_ptr<DragonBonesData>, MaterialList>> skinMaterials_;  // per skin data set
    std::shared_ptr<platform::RenderTexture> hitTarget_;  // the 1 x 1 target, reused
    std::vector<uint8_t> hitPixel_;
};

// A companion's remembered DragonBones node: it reads as none once that node was freed (pruned, or rebuilt under
// the same id), so the companion searches again instead of touching a destroyed node.
class DragonbonesTarget {
public:
    DragonbonesNodeInstance* Get() const { return alive_.expired() ? nullptr : node_; }
    // The remembered node; else FindNode(id) from `root` when it is a DragonBones node, remembered from then on.
    DragonbonesNodeInstance* Find(TransformNodeInstance* root, std::string_view id);
    void Remember(DragonbonesNodeInstance* node);

private:
    DragonbonesNodeInstance* node_ = nullptr;
    std::weak_ptr<const void> alive_;
};

}  // namespace plotwave::scene2d
