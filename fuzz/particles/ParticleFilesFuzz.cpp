// Reads arbitrary bytes as a particle bundle and as an atlas. Any input must end in records or a reported failure;
// a refused text must say why, and a read bundle's lookups must stay inside its own arrays.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto bundle = plotwave::particles::ReadBundleData(text);
    if (!bundle.ok && bundle.error.empty()) std::abort();
    if (bundle.mismatches.size() > bundle.mismatchCount) std::abort();
    if (bundle.ok) {
        for (const auto& emitter : bundle.value.emitters) {
            const auto* found = bundle.value.FindEmitter(emitter.name);
            if (!found || found->name != emitter.name) std::abort();
        }
    }

    auto atlas = plotwave::particles::ReadAtlasData(text);
    if (!atlas.ok && atlas.error.empty()) std::abort();
    if (atlas.ok) {
        for (const auto& [name, frame] : atlas.value.frames) {
            if (atlas.value.FindFrame(name) != &frame) std::abort();
        }
        (void)plotwave::particles::AtlasImagePath(atlas.value, "drama/fx/atlas.json");
    }
    return 0;
}
