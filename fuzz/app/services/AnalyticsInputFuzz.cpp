// The analytics front's outside inputs: a deep link (the first byte 0) or the bytes of a stored queue file (any
// other first byte), which are read back and turned into a payload as the API client would take it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "app/services/AnalyticsService.h"
#include "platform/fs/Folders.h"
#include "storage/BinarySerializer.h"

using namespace plotwave;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // One front for the whole run, its data folder a scratch one (it reads "anl.dat" once and writes nothing here).
    static app::AnalyticsService* analytics = [] {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "plotwave-analytics-fuzz";
        platform::Folders::Replace(std::make_shared<platform::Folders>(platform::Folders::RootedIn(scratch)));
        return new app::AnalyticsService();
    }();
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] == 0) {
        analytics->ParseLink(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
        return 0;
    }
    std::optional<app::AnalyticsService::Queue> queue =
        storage::BinarySerializer::DeserializeValue<app::AnalyticsService::Queue>(rest);
    if (queue) {
        std::erase(*queue, nullptr);
        (void)app::AnalyticsService::Payload(*queue, app::AnalyticsService::kMaxPayload);
        (void)app::AnalyticsService::Payload(*queue, 200);
    }
    return 0;
}
