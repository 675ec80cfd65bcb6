// Arbitrary bytes as a resource manifest: parsing and listing must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"
#include "resources/ResourceManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const bool quiet = [] {
        plotwave::platform::Log::SetSink([](plotwave::platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto manifest =
        plotwave::resources::ResourceManifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (manifest) (void)manifest->GetFiles();
    return 0;
}
