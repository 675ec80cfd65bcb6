/*
 * Finds the build-info resource, parses it and passes the build id and the revision to the
 * crash-report metadata and all three fields to the log. The parameterless Initialize only locates
 * and reads the file; the overload that takes a text decides what an absent, blank, null or
 * malformed one means, so that logic runs without a file. The parsed record is not kept
 * afterwards.
 */
#include "app/core/BuildInfo.h"

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/core/CrashReportMetadata.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"

#ifndef PLOTWAVE_BUILD_ASSETS_DIR
#define PLOTWAVE_BUILD_ASSETS_DIR "assets"
#endif

namespace plotwave::app {
namespace {

using nlohmann::json;

// A member that is absent or no string gives the empty text instead of an exception, so
// {"buildID": 7} stores an empty id, not "unknown".
std::string TextMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::filesystem::path BuildInfo::ResourceFile() {
    const std::string file = std::string(kResourceName) + ".json";
    if (const char* env = std::getenv("PLOTWAVE_ASSETS"); env && *env) {
        std::error_code error;
        std::filesystem::path candidate = std::filesystem::path(env) / file;
        // The error_code overload keeps a failed lookup from throwing; it counts as absent and the
        // built-in folder is used.
        if (std::filesystem::exists(candidate, error)) return candidate;
    }
    return std::filesystem::path(PLOTWAVE_BUILD_ASSETS_DIR) / file;
}

void BuildInfo::Initialize() {
    std::error_code error;
    std::filesystem::path file = ResourceFile();
    Initialize(std::filesystem::exists(file, error) ? platform::Files::ReadText(file) : std::nullopt);
}

void BuildInfo::Initialize(const std::optional<std::string>& text) {
    // A blank text must leave before the parser, which would throw on it and so mark the build as
    // "unknown".
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) return;  // nothing to read
    try {
        json document = json::parse(*text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
        if (document.is_null()) return;
        if (!document.is_object()) throw std::runtime_error("build-info is no JSON object");
        BuildInfo info{TextMember(document, "buildID"), TextMember(document, "gitCommit"),
                       TextMember(document, "date")};
        CrashReportMetadata::Set("buildID", info.buildID);
        CrashReportMetadata::Set("gitCommit", info.gitCommit);
        platform::Log::Info("BuildInfo: " + info.buildID + " commit " + info.gitCommit + " date " + info.date);
    } catch (const std::exception&) {
        CrashReportMetadata::Set("buildID", "unknown");
        platform::Log::Info("BuildInfo: unknown");
    }
}

}  // namespace plotwave::app
