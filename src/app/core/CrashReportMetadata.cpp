#include "app/core/CrashReportMetadata.h"

#include <string>

#include "app/core/Utf8.h"
#include "platform/services/CrashReporter.h"

namespace plotwave::app {

void CrashReportMetadata::Set(std::string_view key, std::optional<std::string_view> value) {
    try {
        std::string valid = ValidUtf8(value.value_or(std::string_view()));
        platform::CrashReporter::Process().Set(key, CutToCodePoints(valid, kMaxCharacters));
    } catch (...) {
        // The crash reporter's failures never reach the app.
    }
}

}  // namespace plotwave::app
