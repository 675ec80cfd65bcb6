#pragma once
// The build information record: a JSON object in the text resource "build-info" that the build writes into its
// assets (the build id, the source revision and the build date). Read once before the first scene loads; it
// goes into the crash-report metadata ("buildID", "gitCommit") and the log.
//
//   {"buildID": "0.1.0-dev", "gitCommit": "4b96203...", "date": "2026-12-30"}

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plotwave::app {

struct BuildInfo {
    static constexpr const char* kResourceName = "build-info";

    std::string buildID;    // identifier of the build
    std::string gitCommit;  // source revision of the build
    std::string date;       // build date, shown in the log only

    // Reads the resource: a missing one, or one whose JSON gives nothing (empty, null), changes nothing; a text
    // that is no JSON object sets "buildID" to "unknown" and logs "BuildInfo: unknown".
    static void Initialize();
    // The same for a text already loaded (none: the resource is missing).
    static void Initialize(const std::optional<std::string>& text);

    // The resource's file: "build-info.json" in the folder of $PLOTWAVE_ASSETS when it holds one, else in the
    // build's generated assets.
    static std::filesystem::path ResourceFile();
};

}  // namespace plotwave::app
