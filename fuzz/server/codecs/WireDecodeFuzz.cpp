// Decodes arbitrary bytes as the answers and envelopes the app reads and writes. Any input must end in
// a value or a reported failure; a value must encode back to bytes that decode to the same encoding.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/codec/MessagePackJson.h"
#include "platform/codec/MessagePackReader.h"
#include "server/codecs/GeneratedFormatterRegistry.h"

namespace {

using namespace plotwave::server;

template <class T>
void RoundTrip(std::span<const uint8_t> bytes) {
    auto decoded = Deserialize<T>(bytes);
    if (!decoded.ok) {
        if (decoded.error.empty()) std::abort();
        return;
    }
    if (decoded.readSize == 0 || decoded.readSize > bytes.size()) std::abort();
    std::vector<uint8_t> once;
    Serialize<T>(once, 0, decoded.value);
    auto again = Deserialize<T>(once);
    if (!again.ok || again.readSize != once.size()) std::abort();
    std::vector<uint8_t> twice;
    Serialize<T>(twice, 0, again.value);
    if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 8) {
        case 0: RoundTrip<LoginResponse>(bytes); break;
        case 1: RoundTrip<ProgressLoadResponse>(bytes); break;
        case 2: RoundTrip<LoginEnvelope>(bytes); break;
        case 3: RoundTrip<I18nResponse>(bytes); break;
        case 4: RoundTrip<Code011003Envelope>(bytes); break;
        case 5: RoundTrip<ResourceListResponse>(bytes); break;
        case 6: {
            auto json = plotwave::platform::MessagePackToJson(bytes);
            if (!json.ok && json.error.empty()) std::abort();
            break;
        }
        default: {
            plotwave::platform::MessagePackReader reader(bytes);
            while (!reader.AtEnd() && reader.Skip()) {
            }
            break;
        }
    }
    return 0;
}
