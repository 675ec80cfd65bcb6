// Reads arbitrary bytes as a Spine atlas and as a Spine skeleton (against a fixed atlas). A refused text must end
// in null; an accepted skeleton must pose and mesh every animation, on two tracks and mixing, with every index its
// meshes hold inside their arrays.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/render/Shader.h"
#include "platform/skeleton/spine/AnimationState.h"
#include "platform/skeleton/spine/Skeleton.h"

using namespace plotwave::platform;
using namespace plotwave::platform::spine;

namespace {

const char* kAtlas =
    "\npage.png\nsize: 64,64\n"
    "torso\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "torso-red\n  rotate: true\n  xy: 32, 0\n  size: 16, 32\n  orig: 20, 40\n  offset: 2, 4\n  index: -1\n"
    "arm\n  xy: 0, 32\n  size: 16, 32\n";

const Material& Template() {
    static Material material(nullptr);
    return material;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto atlas = SpineAtlas::Parse(text, {}, Template())) {
        for (const AtlasRegion& r : atlas->Regions()) {
            if (r.page >= atlas->Pages().size()) std::abort();
        }
    }

    static std::shared_ptr<const SpineAtlas> fixed = SpineAtlas::Parse(kAtlas, {}, Template());
    auto skeleton = SkeletonData::ReadJson(text, fixed);
    if (!skeleton) return 0;
    Skeleton pose(skeleton);
    AnimationState state(skeleton);
    SkeletonMesh mesh;
    const Skin* skins[] = {skeleton->DefaultSkin(), skeleton->skins.empty() ? nullptr : skeleton->skins.back().get()};
    for (const Skin* skin : skins) {
        if (skin) pose.SetSkin(skin->name, nullptr);
        for (const Animation& animation : skeleton->animations) {
            state.SetAnimation(0, animation, true);
            state.SetAnimation(1, animation, false);
            if (TrackEntry* e = state.Get(state.GetCurrent(0))) e->mixDuration = 0.5f;
            for (float dt : {0.0f, 0.3f, 1.7f}) {
                state.Update(dt);
                state.Apply(pose);
                pose.UpdateWorldTransform();
                pose.BuildMesh(mesh);
                for (uint32_t index : mesh.indices) {
                    if (index >= mesh.positions.size()) std::abort();
                }
            }
        }
    }
    return 0;
}
