/*
 * Builds a DragonBones armature from loaded data and drives its pose, tint, skins and hit tests
 * for one scene node. Create registers the data with the shared factory under a temporary name,
 * builds the armature beneath a layer object and hands it to the node; the name is gone again when
 * Create returns. Slot variants are only queued, and take effect at the next Update, HitTest or
 * ApplySkinData. Changes to time, skin or bone offsets are followed by an Advance, if only by
 * zero, to show in the pose. Once Destroy has reset the component reference, methods that work on
 * the armature find none and return early.
 */
#include "scene2d/nodes/DragonbonesNode.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "scene2d/nodes/SkeletonTint.h"
#include "platform/core/World.h"
#include "platform/render/RenderDevice.h"
#include "scene2d/Scene2D.h"

namespace plotwave::scene2d {

using platform::Log;
using platform::dragonbones::AnimationState;
using platform::dragonbones::Armature;
using platform::dragonbones::ArmatureComponent;
using platform::dragonbones::Factory;

namespace {

// Names under which the factory knows the data only while it is used for a build or a skin swap.
// They can be the same for every node because TemporaryData frees them afterwards.
constexpr const char* kTmpName = "_tmpID";
constexpr const char* kTmpSkinName = "_tmpSkinID";
constexpr bool kUseTouches = false;  // phones read touches; this platform reads the mouse

// Removes the factory's data and atlases of one name when it goes out of scope, whatever path the build took.
class TemporaryData {
public:
    explicit TemporaryData(std::string name) : name_(std::move(name)) {}
    // The armature outlives this removal, and GetSlotDisplays still reads its data later, so the
    // data has to survive the loss of its name.
    ~TemporaryData() {
        Factory::Current().RemoveTextureAtlasData(name_, false);
        Factory::Current().RemoveDragonBonesData(name_, false);
    }
    TemporaryData(const TemporaryData&) = delete;
    TemporaryData& operator=(const TemporaryData&) = delete;

private:
    std::string name_;
};

// RequestResources and Create both form the resource key with this, so Create looks up exactly
// what was requested. An empty list leaves the skeleton path as the only key, and the loader then
// derives the atlas path.
std::vector<std::string> AtlasKeys(const storage::List<std::string>& atlasPaths) {
    return std::vector<std::string>(atlasPaths.begin(), atlasPaths.end());
}

void SetLayerRecursive(platform::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (platform::SceneObject* child : object.Children()) SetLayerRecursive(*child, layer);
}

}  // namespace

// ---- handler --------------------------------------------------------------------------------------

platform::Ref<platform::Camera>& DragonbonesNode::HitTestCamera() {
    static platform::Ref<platform::Camera> camera;
    return camera;
}

std::optional<NodeList> DragonbonesNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void DragonbonesNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* d = dynamic_cast<const Description*>(&description);
    if (!d) return;
    requests.SetCapacity<DragonbonesLoader>(kDragonbonesDataCapacity);
    requests.Add<DragonbonesLoader>(IdText(d->path), AtlasKeys(d->atlasPaths));
}

// Makes one material per atlas, in the same order and also for an atlas without a map, because
// RegisterAtlases pairs the two lists by index.
MaterialList DragonbonesNode::BuildAtlasMaterials(const std::string& name,
                                                  const std::shared_ptr<platform::Shader>& shader,
                                                  const std::vector<std::pair<JsonMap, resources::TextureRef>>& atlases) {
    MaterialList materials;
    materials.reserve(atlases.size());
    for (const auto& [map, texture] : atlases) {
        auto material = std::make_shared<platform::Material>(shader);
        material->name = (texture ? texture->Name() : std::string()) + "_UI_Mat";
        material->SetMainTexture(texture);
        materials.push_back(std::move(material));
    }
    RegisterAtlases(name, atlases, materials);
    return materials;
}

void DragonbonesNode::RegisterAtlases(const std::string& name,
                                      const std::vector<std::pair<JsonMap, resources::TextureRef>>& atlases,
                                      const MaterialList& materials) {
    for (size_t i = 0; i < atlases.size() && i < materials.size(); ++i) {
        const auto& [map, texture] = atlases[i];
        if (!map) continue;
        auto atlas = Factory::Current().ParseTextureAtlasData(*map, materials[i], name, 1.0f);
        if (!atlas) continue;
        // A size under 2 is taken as not given: an atlas stating 0 x 0 for a 1024 x 512 picture
        // gets 1024 x 512.
        if (atlas->width < 2 && texture) atlas->width = static_cast<float>(texture->Width());
        if (atlas->height < 2 && texture) atlas->height = static_cast<float>(texture->Height());
        // The pictures belong to the loader's record and are released by its Unload, so the
        // factory must not dispose of them with the atlas.
        atlas->disposeTexture = false;
    }
}

void DragonbonesNode::DestroyMaterials(MaterialList& materials) { materials.clear(); }

NodeInstance* DragonbonesNode::Create(resources::IResourceSource& resources,
                                      const std::shared_ptr<NodeDescription>& description,
                                      TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    platform::SceneObject* layer = parent.GetLayer(IdText(d->layer));
    if (!layer) return nullptr;
    DragonBonesDataRef data = resources.Get<DragonBonesDataRef>(IdText(d->path), AtlasKeys(d->atlasPaths));
    if (!data || !data->armature) return nullptr;

    ArmatureComponent* component = nullptr;
    MaterialList materials;
    {
        // Lives to the end of this block, so the name is freed on the early return as well, and
        // otherwise only after the component has been built from it.
        TemporaryData temporary(kTmpName);
        materials = BuildAtlasMaterials(kTmpName, _shader, data->atlases);
        Factory& factory = Factory::Current();
        auto parsed = factory.ParseDragonBonesData(*data->armature, kTmpName, 1.0f);
        if (!parsed) {
            DestroyMaterials(materials);
            return nullptr;
        }
        // A named armature is taken as it is; without one, the first in the data is used. An empty
        // name builds nothing and ends in the null return below.
        std::string armature = d->armature ? *d->armature
                               : parsed->armatureNames.empty() ? std::string()
                                                               : parsed->armatureNames.front();
        if (!armature.empty()) {
            component = factory.BuildArmatureComponent(layer->GetWorld(), armature, kTmpName, "", "", false);
        }
    }
    if (!component) {
        DestroyMaterials(materials);
        return nullptr;
    }
    platform::SceneObject& object = component->Owner();
    object.SetName(std::string(IdText(d->id)));
    object.SetParent(layer);  // keeps the local placement, not the world one
    auto* node = parent.NewChild<DragonbonesNodeInstance>(d->id, component, std::move(materials), *d);
    node->SetLayer(layer->Layer());
    if (!IdText(d->animation).empty()) node->Animate(IdText(d->animation), -1);
    return node;
}

// ---- node -----------------------------------------------------------------------------------------

DragonbonesNodeInstance::DragonbonesNodeInstance(const storage::Text& id, TransformNodeInstance*,
                                                 ArmatureComponent* component, MaterialList materials,
                                                 const DragonbonesNode::Description& description)
    : NodeInstance(id), materials_(std::move(materials)), component_(component),
      layer_(description.layer.value_or("")) {
    if (description.interactions.IsGiven()) {
        hasInteractions_ = true;
        if (Armature* armature = GetArmature()) {
            interactions_ = BoneInteraction::Build(*armature, {description.interactions.begin(),
                                                               description.interactions.end()});
        }
    }
}

Armature* DragonbonesNodeInstance::GetArmature() const {
    ArmatureComponent* c = component_.Get();
    return c ? c->GetArmature() : nullptr;
}

void DragonbonesNodeInstance::SetDepth(float z) {
    if (ArmatureComponent* c = component_.Get()) {
        platform::Transform& t = c->Owner().GetTransform();
        Vector3 p = t.LocalPosition();
        p.z = z;
        t.SetLocalPosition(p);
    }
}

void DragonbonesNodeInstance::SetVisible(bool visible) {
    if (ArmatureComponent* c = component_.Get()) c->Owner().SetActive(visible);
}

void DragonbonesNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    // layer_ is the name of the scene layer, unlike the engine layer number that SetLayer takes.
    // materials_ also holds the sets made for skins, so a tint reaches those too.
    if (layer != layer_) return;
    TintSkeletonMaterials(materials_, color, saturation, saturationEnabled_);
}

void DragonbonesNodeInstance::Advance(float dt) {
    if (Armature* a = GetArmature()) a->AdvanceTime(dt);
}

// Has three modes: an empty name stops, a negative t starts the animation for Update to run on,
// and any other t poses it at that fraction of its length. An unknown name leaves the present
// animation alone.
void DragonbonesNodeInstance::Animate(std::string_view name, float t) {
    Armature* armature = GetArmature();
    if (!armature) return;
    if (name.empty()) {
        armature->Animation().Stop();
        return;
    }
    if (!armature->Animation().HasAnimation(name)) return;
    if (t < 0) {
        currentState_ = armature->Animation().Play(name, -1);
        return;
    }
    // Posing needs a state with a play count of at least 1, since Update does not advance such a
    // state by itself; one that Update is running is therefore replaced.
    if (!currentState_ || currentState_->Name() != name || currentState_->PlayTimes() < 1) {
        currentState_ = armature->Animation().Play(name, 1);
        if (!currentState_) return;
    }
    // With a length of 2 and t = 0.25 the target is 0.5. From 0.8 the time is set back to 0.5 and
    // Advance(0) applies the pose; from 0.3 the armature is advanced by 0.2.
    const float target = currentState_->TotalTime() * t;
    if (currentState_->CurrentTime() > target) {
        currentState_->SetCurrentTime(target);
        Advance(0);
    } else {
        Advance(target - currentState_->CurrentTime());
    }
}

bool DragonbonesNodeInstance::TryGetBounds(Bounds& bounds) {
    bounds = {};
    ArmatureComponent* c = component_.Get();
    if (!c || !c->Owner().ActiveInHierarchy()) return false;
    bool found = false;
    for (platform::SceneObject* child : c->Owner().Children()) {
        auto* renderer = child->GetComponent<platform::Renderer>();
        // A slot showing nothing has no box (rather than an empty one at the origin).
        auto* slot = dynamic_cast<platform::dragonbones::SlotRenderer*>(renderer);
        if (!renderer || (slot && (!slot->GetSlot() || slot->GetSlot()->Mesh().positions.empty()))) continue;
        const Bounds b = renderer->WorldBounds();
        // The first box is copied, not merged: merging into the empty one would stretch the result
        // to the origin.
        if (!found) {
            bounds = b;
            found = true;
        } else {
            bounds.Encapsulate(b.Min());
            bounds.Encapsulate(b.Max());
        }
    }
    if (!found) bounds = {};
    return found;
}

bool DragonbonesNodeInstance::HitTest(Vector2 point) {
    Bounds box;
    if (!TryGetBounds(box) || !box.Contains({point.x, point.y, box.center.z})) return false;
    // Queued variants have to be in place before the render, or the test would see the old
    // displays.
    ApplyPendingVariants();
    platform::Camera* camera = DragonbonesNode::HitTestCamera().Get();
    ArmatureComponent* c = component_.Get();
    platform::RenderDevice* device = platform::Graphics::Device();
    if (!camera || !c || !device) return false;
    platform::Transform& cameraTransform = camera->Owner().GetTransform();
    const Vector3 position = cameraTransform.Position();
    const float size = camera->view.orthographicSize;
    const int pixelHeight = camera->PixelHeight();
    cameraTransform.SetPosition({point.x, point.y, position.z});
    // Narrows the view to a small spot around the point: size / (4 * pixelHeight), so size 5.4 at
    // 1080 pixels gives 0.00125. A height or size of zero leaves the size as it is and avoids
    // dividing by zero.
    if (pixelHeight > 0 && size > 0) camera->view.orthographicSize = 0.5f / (2.0f * static_cast<float>(pixelHeight) / size);
    if (!hitTarget_) hitTarget_ = platform::RenderTexture::Create(1, 1, 0, platform::RenderTextureFormat::Default);
    camera->view.targetTexture = hitTarget_;
    const int ownLayer = c->Owner().Layer();
    SetLayer(camera->Owner().Layer());
    camera->Render();
    SetLayer(ownLayer);
    camera->view.targetTexture = nullptr;
    camera->view.orthographicSize = size;
    cameraTransform.SetPosition(position);
    hitPixel_.clear();
    if (!hitTarget_ || !device->ReadPixels(hitTarget_.get(), {0, 0, 1, 1}, hitPixel_) || hitPixel_.size() < 4) {
        return false;
    }
    // Any value above zero in the pixel's fourth byte is a hit. That works only if the camera
    // leaves this byte zero where nothing is drawn.
    return hitPixel_[3] > 0;
}

std::optional<std::vector<std::string>> DragonbonesNodeInstance::GetLayers() {
    if (layer_.empty()) return std::nullopt;
    return std::vector<std::string>{layer_};
}

void DragonbonesNodeInstance::ApplyPendingVariants() {
    if (!variantsPending_) return;
    Armature* armature = GetArmature();
    const SlotDisplays* displays = GetSlotDisplays();
    bool anySet = false;
    if (armature && displays) {
        for (const auto& pending : pendingVariants_) {
            const auto& slotName = pending.first;  // a plain name: the lambda below captures it
            const auto& display = pending.second;
            platform::dragonbones::Slot* slot = armature->GetSlot(slotName);
            auto list = std::find_if(displays->begin(), displays->end(),
                                     [&](const auto& entry) { return entry.first == slotName; });
            if (!slot || list == displays->end()) continue;
            // -1 shows no display. With the displays hat_a and hat_b, a request for hat_b gives 1,
            // while a request for none, or for an unknown name, stays at -1.
            int index = -1;
            if (display) {
                auto it = std::find(list->second.begin(), list->second.end(), *display);
                if (it != list->second.end()) index = static_cast<int>(it - list->second.begin());
            }
            slot->SetDisplayIndex(index);
            anySet = true;
        }
    }
    pendingVariants_.clear();
    if (anySet && armature) {
        for (platform::dragonbones::Slot& s : armature->Slots()) s.SetDisplayIndex(s.DisplayIndex());
        if (!currentState_) {
            Advance(1);
        } else {
            // Moves the time away from t and back, so that the pose is worked out again with the
            // new displays. At t = 0.8 it goes to 0 first; at t = 0, already the start, a length
            // of 2 makes it advance by 1 instead.
            const float t = currentState_->CurrentTime();
            if (t > 0.01f) {
                currentState_->SetCurrentTime(0);
                Advance(0);
            } else {
                Advance(currentState_->TotalTime() / 2);
            }
            currentState_->SetCurrentTime(t);
            // Update does not advance a state with a play count, so the pose at t has to be
            // applied here; a running one gets it from its next advance.
            if (currentState_->PlayTimes() >= 1) Advance(0);
        }
    }
    variantsPending_ = false;
}

void DragonbonesNodeInstance::Update(float dt) {
    ApplyPendingVariants();
    if (currentState_ && currentState_->PlayTimes() < 1) Advance(dt);
    if (!hasInteractions_ || interactions_.empty()) return;
    ArmatureComponent* c = component_.Get();
    if (!c) return;
    platform::SceneObject& object = c->Owner();
    // Interactions work in the armature's own space, as the bones do, so a screen point is taken
    // to world and then to local coordinates. Input comes before Spring, so this frame's pointer
    // counts in this frame's step.
    BoneInteraction::InputPass(interactions_, platform::Input::Current(), kUseTouches, [&object](Vector2 screen) {
        const Vector2 world = Scene2D::ScreenToWorld(screen);
        const Vector3 local = object.GetTransform().InverseTransformPoint({world.x, world.y, 0});
        return Vector2{local.x, local.y};
    });
    for (BoneInteraction& i : interactions_) i.Spring(dt);
    // The offsets show in this frame's pose, also on a pose that is not advancing.
    Advance(0);
}

void DragonbonesNodeInstance::Destroy() {
    if (ArmatureComponent* c = component_.Get()) {
        c->Owner().SetActive(false);
        c->Dispose();
    }
    Factory::Current().Clock().AdvanceTime(0);
    component_.Reset();
    currentState_ = nullptr;
    interactions_.clear();
    // skinMaterials_ shares its materials with materials_, so both lists have to be emptied for
    // them to be freed.
    DragonbonesNode::DestroyMaterials(materials_);
    skinMaterials_.clear();
}

// ---- services -------------------------------------------------------------------------------------

void DragonbonesNodeInstance::SetSlotVariant(std::string_view slot, std::optional<std::string> display) {
    // One entry per slot, the last request winning: hat_a and then hat_b before the next update
    // leaves only hat_b. An entry without a display is kept, as it means hiding the slot.
    auto it = std::find_if(pendingVariants_.begin(), pendingVariants_.end(),
                           [&](const auto& entry) { return entry.first == slot; });
    if (it != pendingVariants_.end()) it->second = std::move(display);
    else pendingVariants_.emplace_back(std::string(slot), std::move(display));
    variantsPending_ = true;
}

const DragonbonesNodeInstance::SlotDisplays* DragonbonesNodeInstance::GetSlotDisplays() {
    // Worked out once and kept; without a skin nothing is stored and the next call tries again.
    // The names stay in the skin's order, because ApplyPendingVariants uses their positions as
    // display indices.
    if (slotDisplays_) return &*slotDisplays_;
    Armature* armature = GetArmature();
    const platform::dragonbones::SkinData* skin = armature ? armature->Data().DefaultSkin() : nullptr;
    if (!skin) return nullptr;
    SlotDisplays displays;
    for (const platform::dragonbones::SlotData& slot : armature->Data().slots) {
        const std::vector<platform::dragonbones::DisplayData>* list = skin->Displays(slot.name);
        if (!list) continue;
        std::vector<std::string> names;
        names.reserve(list->size());
        for (const auto& d : *list) names.push_back(d.name);
        displays.emplace_back(slot.name, std::move(names));
    }
    slotDisplays_ = std::move(displays);
    return &*slotDisplays_;
}

void DragonbonesNodeInstance::ApplySkinData(const DragonBonesDataRef& data) {
    if (materials_.empty() || !data || !data->armature || !materials_.front()->GetShader()) return;
    ApplyPendingVariants();
    Armature* armature = GetArmature();
    if (!armature) return;
    TemporaryData temporary(kTmpSkinName);
    // One material set per skin data set: showing the same skin again reuses it.
    auto known = std::find_if(skinMaterials_.begin(), skinMaterials_.end(),
                              [&](const auto& entry) { return entry.first.lock() == data; });
    if (known == skinMaterials_.end()) {
        MaterialList made = DragonbonesNode::BuildAtlasMaterials(kTmpSkinName, materials_.front()->GetShader(),
                                                                 data->atlases);
        // Copied into materials_ before the move below, so SetColor reaches the skin's materials
        // as well.
        materials_.insert(materials_.end(), made.begin(), made.end());
        skinMaterials_.emplace_back(data, std::move(made));
    } else {
        // The name was freed after the last use, so the atlases are registered again, with the
        // materials made then.
        DragonbonesNode::RegisterAtlases(kTmpSkinName, data->atlases, known->second);
    }
    Factory& factory = Factory::Current();
    auto parsed = factory.ParseDragonBonesData(*data->armature, kTmpSkinName, 1.0f);
    if (!parsed || parsed->armatures.empty()) return;
    const platform::dragonbones::SkinData* skin = parsed->armatures.front().DefaultSkin();
    if (!skin) return;
    factory.ReplaceSkin(*armature, *skin, kTmpSkinName);
    Advance(0);
}

Vector2 DragonbonesNodeInstance::GetBonePosition(std::string_view bone) {
    Armature* armature = GetArmature();
    ArmatureComponent* c = component_.Get();
    platform::dragonbones::Bone* b = armature ? armature->GetBone(bone) : nullptr;
    if (!b || !c) return {0, 0};
    // Global() is in the armature's space: a bone at (1, 2) in an armature at (3, 1), not turned
    // or scaled, gives (4, 3).
    const Vector3 world = c->Owner().GetTransform().TransformPoint({b->Global().x, b->Global().y, 0});
    return {world.x, world.y};
}

void DragonbonesNodeInstance::SetLayer(int engineLayer) {
    if (ArmatureComponent* c = component_.Get()) SetLayerRecursive(c->Owner(), engineLayer);
}

// ---- companions' target ----------------------------------------------------------------------------

DragonbonesNodeInstance* DragonbonesTarget::Find(TransformNodeInstance* root, std::string_view id) {
    // The remembered node wins without a look at id, so one DragonbonesTarget serves one id.
    if (DragonbonesNodeInstance* known = Get()) return known;
    if (!root) return nullptr;
    auto* found = dynamic_cast<DragonbonesNodeInstance*>(root->FindNode(id));
    Remember(found);
    return found;
}

void DragonbonesTarget::Remember(DragonbonesNodeInstance* node) {
    // The pointer does not own the node; the weak token beside it tells whether the node still
    // lives.
    node_ = node;
    alive_ = node ? node->Alive() : std::weak_ptr<const void>();
}

}  // namespace plotwave::scene2d
