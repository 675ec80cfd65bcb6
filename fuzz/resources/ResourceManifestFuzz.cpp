// Arbitrary bytes as a resource manifest: parsing and listing must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/ResourceManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const auto manifest =
        plotwave::resources::ResourceManifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (manifest) (void)manifest->GetFiles();
    return 0;
}
