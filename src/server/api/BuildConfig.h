#pragma once
// The build's configuration values: the game server's addresses and OAuth client, and the identifiers of the
// platform services. A build supplies them in a JSON file ("build-config.json" in the application data folder);
// a key the file does not give keeps its built-in default. An empty value switches its feature off where noted.
// Values are never logged; read problems are logged by key name only.
//
//   {"api_url": "...", "token_url": "...", "client_id": "2", "client_secret": "...",
//    "sign_in_config": "...", "ad_game_id": "...", "social_app_id": "...",
//    "connect_timeout_ms": 10000, "timeout_ms": 60000}

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/ProcessWide.h"
#include "server/api/WebRequestSender.h"

namespace plotwave::server {

struct BuildConfig {
    static constexpr const char* kFileName = "build-config.json";

    std::string apiUrl;           // target of every API post
    std::string tokenUrl;         // the OAuth token endpoint
    std::string clientId = "2";   // OAuth client id
    std::string clientSecret;     // OAuth client secret
    std::string signInConfig;     // game-services sign-in; empty: sign-in answers with no user id
    std::string adGameId;         // rewarded-video network; empty: the ads front stays disabled
    std::string socialAppId;      // social network; empty: its start-up is skipped
    std::chrono::milliseconds connectTimeout{10000};  // of every API exchange
    std::chrono::milliseconds timeout{60000};         // of a whole API exchange

    // The built-in defaults overridden by the JSON object in `text`; `origin` names it in logs. A text that is no
    // JSON object, or a value of the wrong type, is logged and keeps the default.
    static BuildConfig FromJson(std::string_view text, std::string_view origin);
    // The same from a file; a missing file gives the defaults.
    static BuildConfig Load(const std::filesystem::path& file);
    // From kFileName in the current application data folder.
    static BuildConfig LoadDefault();
    // The process-wide configuration (platform/core/ProcessWide.h): LoadDefault() on first use unless installed
    // before (the launcher, tests).
    static const BuildConfig& Current() { return platform::ProcessWide<BuildConfig>::Get(); }
    static std::shared_ptr<BuildConfig> Replace(std::shared_ptr<BuildConfig> config) {
        return platform::ProcessWide<BuildConfig>::Replace(std::move(config));
    }
    using Scoped = platform::ScopedCurrent<BuildConfig>;

    // The API sender's options for these time-outs (a libcurl client).
    WebRequestOptions SenderOptions() const;

private:
    friend class platform::ProcessWide<BuildConfig>;
    static std::shared_ptr<BuildConfig> MakeCurrent() { return std::make_shared<BuildConfig>(LoadDefault()); }
};

}  // namespace plotwave::server
