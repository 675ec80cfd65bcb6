#pragma once
// The DragonBones runtime's front: the process-wide Factory of named data, the ArmatureComponent that carries an
// Armature on an engine object, the SlotRenderer that draws one slot, and the WorldClock.
//
//     Factory& factory = Factory::Current();
//     factory.ParseDragonBonesData(skeletonMap, "hero");
//     factory.ParseTextureAtlasData(atlasMap, material, "hero");
//     ArmatureComponent* hero = factory.BuildArmatureComponent(world, "Armature", "hero");
//     factory.RemoveDragonBonesData("hero");        // the armature keeps what it uses
//     factory.RemoveTextureAtlasData("hero");
//     hero->GetArmature()->AdvanceTime(dt);          // nothing advances it on its own
//     hero->Dispose();                               // the object goes; the clock frees the armature
//     Factory::Current().Clock().AdvanceTime(0);
//
// Several atlases can live under one name; displays find their textures in the atlases of the build's atlas name
// (the data's name when empty), first match wins. A display without a texture draws nothing.
//
// Main thread only. Bad data never crashes: a refused map is logged and gives null.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/skeleton/dragonbones/Armature.h"

namespace plotwave::platform {
class World;
}

namespace plotwave::platform::dragonbones {

// Frees disposed armatures when it is advanced; it advances no armature itself.
class WorldClock {
public:
    void AdvanceTime(float dt);
    void Release(std::unique_ptr<Armature> armature);
    size_t PendingReleases() const { return released_.size(); }

private:
    std::vector<std::unique_ptr<Armature>> released_;
};

class ArmatureComponent : public Component {
public:
    explicit ArmatureComponent(std::unique_ptr<Armature> armature) : armature_(std::move(armature)) {}

    // Null once disposed.
    Armature* GetArmature() const { return armature_.get(); }
    // Destroys the engine object (at the end of the frame) and hands the armature to the clock for release.
    void Dispose();

private:
    std::unique_ptr<Armature> armature_;
};

// Draws one slot's geometry (Armature::AdvanceTime builds it) with the slot's atlas material; the geometry is
// handed to the device when a draw list is collected after a rebuild.
class SlotRenderer : public Renderer {
public:
    explicit SlotRenderer(size_t slot) : slot_(slot) {}

    Bounds LocalBounds() const override;
    void Collect(std::vector<DrawItem>& out) override;
    // The slot, or null once its armature is gone.
    const Slot* GetSlot() const;

private:
    size_t slot_;
    std::shared_ptr<Mesh> geometry_ = std::make_shared<Mesh>();
    uint64_t uploaded_ = 0;
};

class Factory {
public:
    static Factory& Current() { return ProcessWide<Factory>::Get(); }
    static std::shared_ptr<Factory> Replace(std::shared_ptr<Factory> next) {
        return ProcessWide<Factory>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<Factory>;

    // Reads a parsed "_ske.json" map and registers it under `name` (replacing what was there). Null (logged,
    // nothing registered) for a refused map.
    std::shared_ptr<DragonBonesData> ParseDragonBonesData(const JsonValue& map, const std::string& name,
                                                          float scale = 1.0f);
    // Reads a parsed "_tex.json" map with `texture` as its texture object and adds it under `name`.
    std::shared_ptr<TextureAtlasData> ParseTextureAtlasData(const JsonValue& map, std::shared_ptr<Material> texture,
                                                            const std::string& name, float scale = 1.0f);
    std::shared_ptr<const DragonBonesData> GetDragonBonesData(std::string_view name) const;
    const std::vector<std::shared_ptr<TextureAtlasData>>* GetTextureAtlasData(std::string_view name) const;
    // Forgets the data; with `dispose`, atlases that may dispose their texture drop their texture object.
    void RemoveDragonBonesData(std::string_view name, bool dispose = false);
    void RemoveTextureAtlasData(std::string_view name, bool dispose = false);

    // A new engine object named after the armature carrying an ArmatureComponent, one child object per slot,
    // posed in the setup pose. `skin` empty: the default skin; `atlasName` empty: the atlases under `dataName`.
    // Null (logged) for an unknown data set, armature or skin. `isUI` is accepted for symmetry and changes nothing.
    ArmatureComponent* BuildArmatureComponent(World& world, std::string_view armature, std::string_view dataName,
                                              std::string_view skin = {}, std::string_view atlasName = {},
                                              bool isUI = false);
    // Shows `skin` (of the data registered under `dataName`, textures from that name's atlases) on `armature`.
    // False, nothing changed, when no data of that name holds the skin.
    bool ReplaceSkin(Armature& armature, const SkinData& skin, std::string_view dataName, bool isOverride = false,
                     const std::vector<std::string>& exclude = {});

    WorldClock& Clock() { return clock_; }
    size_t DataCount() const { return data_.size() + atlases_.size(); }

private:
    friend class ProcessWide<Factory>;
    static std::shared_ptr<Factory> MakeCurrent() { return std::make_shared<Factory>(); }

    std::map<std::string, std::shared_ptr<DragonBonesData>, std::less<>> data_;
    std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>, std::less<>> atlases_;
    WorldClock clock_;
};

}  // namespace plotwave::platform::dragonbones
