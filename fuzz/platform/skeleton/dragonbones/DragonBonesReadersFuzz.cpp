// Reads arbitrary bytes as a DragonBones texture atlas and as a DragonBones skeleton (against a fixed atlas). A
// refused map must end in null; an accepted skeleton must build every armature, play every animation, take every
// display index, and keep every index its slot meshes hold inside their arrays.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/skeleton/dragonbones/Armature.h"

using namespace plotwave::platform;
using namespace plotwave::platform::dragonbones;

namespace {

const char* kAtlas = R"({"imagePath": "a.png", "width": 64, "height": 64, "SubTexture": [
    {"name": "a", "width": 16, "height": 16}, {"name": "m", "x": 16, "width": 32, "height": 32, "rotated": true}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonParsed parsed = ParseJson(text);
    if (!parsed.ok) return 0;
    if (auto atlas = TextureAtlasData::Read(parsed.value)) {
        for (const SubTextureData& s : atlas->subTextures) {
            if (s.width < 0 || s.height < 0) std::abort();
        }
    }
    static std::shared_ptr<TextureAtlasData> fixed = TextureAtlasData::Read(ParseJson(kAtlas).value);
    std::shared_ptr<DragonBonesData> skeleton = DragonBonesData::Read(parsed.value);
    if (!skeleton) return 0;
    for (const ArmatureData& a : skeleton->armatures) {
        Armature armature(skeleton, a, {fixed}, a.DefaultSkin());
        for (const SkinData& skin : a.skins) armature.ReplaceSkin(skeleton, skin, {fixed}, true);
        for (const AnimationData& anim : a.animations) {
            armature.Animation().Play(anim.name, -1);
            for (float dt : {0.0f, 0.3f, 1.7f, 100.0f}) {
                armature.AdvanceTime(dt);
                for (Slot& slot : armature.Slots()) {
                    for (int index = -1; index <= static_cast<int>(slot.DisplayCount()); ++index) {
                        slot.SetDisplayIndex(index);
                        armature.AdvanceTime(0);
                        const SlotMesh& mesh = slot.Mesh();
                        for (uint32_t i : mesh.indices) {
                            if (i >= mesh.positions.size()) std::abort();
                        }
                    }
                }
            }
        }
    }
    return 0;
}
