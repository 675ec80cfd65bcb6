/*
 * Keeps parsed skeletons and atlas lists by name and turns them into engine objects that draw an
 * armature. Parsing fills two maps, and building looks names up in them and puts a renderer on the
 * slot objects. A renderer holds only its slot's index and finds the slot again through the
 * parent's component on every call. Disposal hands the armature to the clock, which keeps it alive
 * until its next advance, while the renderers already get null.
 */
#include "platform/skeleton/dragonbones/Factory.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace plotwave::platform::dragonbones {

// ---- clock ----------------------------------------------------------------------------------------

void WorldClock::AdvanceTime(float) { released_.clear(); }

void WorldClock::Release(std::unique_ptr<Armature> armature) {
    if (armature) released_.push_back(std::move(armature));
}

// ---- component and renderer -----------------------------------------------------------------------

void ArmatureComponent::Dispose() {
    // The armature must move out before the object is destroyed, or it would go with this
    // component instead of waiting in the clock. The check lets a second call skip the release.
    if (armature_) Factory::Current().Clock().Release(std::move(armature_));
    Owner().Destroy();
}

const Slot* SlotRenderer::GetSlot() const {
    // The component is looked for on the direct parent only, so a slot object moved elsewhere in
    // the scene stops drawing.
    const SceneObject* parent = Owner().Parent();
    const ArmatureComponent* component = parent ? parent->GetComponent<ArmatureComponent>() : nullptr;
    Armature* armature = component ? component->GetArmature() : nullptr;
    if (!armature || slot_ >= armature->Slots().size()) return nullptr;
    return &armature->Slots()[slot_];
}

Bounds SlotRenderer::LocalBounds() const {
    const Slot* slot = GetSlot();
    return slot ? slot->Mesh().bounds : Bounds{};
}

void SlotRenderer::Collect(std::vector<DrawItem>& out) {
    const Slot* slot = GetSlot();
    if (!slot) return;
    const SlotMesh& mesh = slot->Mesh();
    if (!mesh.material || mesh.indices.empty()) return;
    // Buffers are refilled only when the slot's mesh version differs from the last one sent, so
    // several rebuilds between two collects cost one upload. The material is read on every collect
    // and needs no version change.
    if (mesh.version != uploaded_) {
        geometry_->SetVertices(mesh.positions);
        geometry_->SetUVs(mesh.uvs);
        geometry_->SetColors(mesh.colors);
        geometry_->SetIndices(mesh.indices);
        uploaded_ = mesh.version;
    }
    DrawItem& item = out.emplace_back();
    FillCommon(item);
    item.kind = DrawKind::Mesh;
    item.mesh = geometry_;
    item.material = mesh.material;
    item.block = block_;
}

// ---- factory --------------------------------------------------------------------------------------

std::shared_ptr<DragonBonesData> Factory::ParseDragonBonesData(const JsonValue& map, const std::string& name,
                                                                float scale) {
    std::shared_ptr<DragonBonesData> data = DragonBonesData::Read(map, scale);
    // A refused map leaves data registered earlier under this name in place.
    if (data) data_[name] = data;
    return data;
}

std::shared_ptr<TextureAtlasData> Factory::ParseTextureAtlasData(const JsonValue& map,
                                                                  std::shared_ptr<Material> texture,
                                                                  const std::string& name, float scale) {
    std::shared_ptr<TextureAtlasData> atlas = TextureAtlasData::Read(map, scale);
    if (!atlas) return nullptr;
    atlas->texture = std::move(texture);
    // Atlases add up under a name rather than replace each other, and their order here is the
    // search order.
    atlases_[name].push_back(atlas);
    return atlas;
}

std::shared_ptr<const DragonBonesData> Factory::GetDragonBonesData(std::string_view name) const {
    auto it = data_.find(name);
    return it == data_.end() ? nullptr : it->second;
}

const std::vector<std::shared_ptr<TextureAtlasData>>* Factory::GetTextureAtlasData(std::string_view name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? nullptr : &it->second;
}

void Factory::RemoveDragonBonesData(std::string_view name, bool) {
    // Erasing drops only the factory's reference; other holders of the shared pointer keep the
    // data alive.
    if (auto it = data_.find(name); it != data_.end()) data_.erase(it);
}

void Factory::RemoveTextureAtlasData(std::string_view name, bool dispose) {
    auto it = atlases_.find(name);
    if (it == atlases_.end()) return;
    if (dispose) {
        for (const auto& atlas : it->second)
            if (atlas->disposeTexture) atlas->texture = nullptr;
    }
    atlases_.erase(it);
}

ArmatureComponent* Factory::BuildArmatureComponent(World& world, std::string_view armature,
                                                   std::string_view dataName, std::string_view skin,
                                                   std::string_view atlasName, bool) {
    // Every lookup that can fail comes before the object is created, so a null result leaves the
    // world unchanged.
    std::shared_ptr<const DragonBonesData> data = GetDragonBonesData(dataName);
    if (!data) {
        Log::Warning("DragonBones: no data named '" + std::string(dataName) + "'");
        return nullptr;
    }
    const ArmatureData* armatureData = data->FindArmature(armature);
    if (!armatureData) {
        Log::Warning("DragonBones: no armature named '" + std::string(armature) + "'");
        return nullptr;
    }
    const SkinData* skinData = armatureData->DefaultSkin();
    if (!skin.empty()) {
        // A named skin never falls back to the default one. The loop runs to the end, so of two
        // skins with the same name the last is used.
        skinData = nullptr;
        for (const SkinData& s : armatureData->skins)
            if (s.name == skin) skinData = &s;
        if (!skinData) {
            Log::Warning("DragonBones: armature '" + armatureData->name + "' has no skin '" + std::string(skin) + "'");
            return nullptr;
        }
    }
    std::vector<std::shared_ptr<TextureAtlasData>> atlases;
    // The list is copied, so atlases parsed later under this name are not in it. An unknown atlas
    // name gives an empty list, not a failure.
    if (const auto* found = GetTextureAtlasData(atlasName.empty() ? dataName : atlasName)) atlases = *found;
    auto built = std::make_unique<Armature>(data, *armatureData, std::move(atlases), skinData);
    SceneObject* object = world.CreateObject(armatureData->name);
    Armature* raw = built.get();
    auto* component = object->AddComponent<ArmatureComponent>(std::move(built));
    // Must come before the loop, which reads the objects of the slots; a slot without one gets no
    // renderer. The index passed on is the slot's place in Slots(), which GetSlot uses to find it
    // again.
    raw->AttachObjects(*object);
    for (size_t i = 0; i < raw->Slots().size(); ++i) {
        if (SceneObject* o = raw->Slots()[i].Object()) o->AddComponent<SlotRenderer>(i);
    }
    return component;
}

bool Factory::ReplaceSkin(Armature& armature, const SkinData& skin, std::string_view dataName, bool isOverride,
                          const std::vector<std::string>& exclude) {
    std::shared_ptr<const DragonBonesData> owner = GetDragonBonesData(dataName);
    bool owned = false;
    if (owner) {
        // The skin is matched by address, not by name: a copy, or a skin from data since replaced
        // under this name, is refused.
        for (const ArmatureData& a : owner->armatures)
            for (const SkinData& s : a.skins) owned = owned || &s == &skin;
    }
    if (!owned) return false;
    static const std::vector<std::shared_ptr<TextureAtlasData>> kNone;
    const auto* atlases = GetTextureAtlasData(dataName);
    // The owning data goes along with the skin because the skin is a reference into it.
    armature.ReplaceSkin(owner, skin, atlases ? *atlases : kNone, isOverride, exclude);
    return true;
}

}  // namespace plotwave::platform::dragonbones
