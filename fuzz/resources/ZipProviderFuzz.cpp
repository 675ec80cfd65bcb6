// A zip provider over arbitrary bytes: opening, listing and loading every entry never crashes.

#include <cstdint>

#include "resources/ZipResourceProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plotwave::resources::ZipResourceProvider provider(plotwave::resources::ByteArray(data, data + size));
    std::vector<std::string> names;
    provider.ListImplementation("", [&](auto listed) {
        if (listed) names = std::move(*listed);
    });
    for (const auto& name : names)
        provider.LoadDataImplementation(name, plotwave::resources::OnBytes([](auto) {}));
    return 0;
}
