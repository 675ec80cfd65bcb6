/*
 * Repairs, shortens and stores one metadata value, swallowing whatever is thrown on the way.
 */
#include "app/core/CrashReportMetadata.h"

#include <string>

#include "platform/services/CrashReporter.h"
#include "platform/text/Utf8.h"

namespace plotwave::app {

void CrashReportMetadata::Set(std::string_view key, std::optional<std::string_view> value) {
    try {
        const std::string valid = platform::SanitizeUtf8(value.value_or(std::string_view()));
        // The limit counts code points but substr takes bytes: 1024 characters of three bytes each
        // keep 3072 bytes.
        platform::CrashReporter::Process().Set(
            key, std::string_view(valid).substr(0, platform::Utf8PrefixForCodePoints(valid, kMaxCharacters)));
    } catch (...) {
        // The crash reporter's failures never reach the app.
    }
}

}  // namespace plotwave::app
