#include "server/api/BuildConfig.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace plotwave::server {
namespace {

using nlohmann::json;
using platform::Log;

void ReadText(const json& document, const char* key, std::string& target, std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (!it->is_string()) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) + " is not text, default kept");
        return;
    }
    target = it->get<std::string>();
}

void ReadMilliseconds(const json& document, const char* key, std::chrono::milliseconds& target,
                      std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (!it->is_number_integer() || it->get<long long>() <= 0 || it->get<long long>() > 3600 * 1000) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) +
                   " is not a positive number of milliseconds up to an hour, default kept");
        return;
    }
    target = std::chrono::milliseconds(it->get<long long>());
}

}  // namespace

BuildConfig BuildConfig::FromJson(std::string_view text, std::string_view origin) {
    BuildConfig config;
    json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Error("Config: " + std::string(origin) + " is not a JSON object, built-in defaults used");
        return config;
    }
    ReadText(document, "api_url", config.apiUrl, origin);
    ReadText(document, "token_url", config.tokenUrl, origin);
    ReadText(document, "client_id", config.clientId, origin);
    ReadText(document, "client_secret", config.clientSecret, origin);
    ReadText(document, "sign_in_config", config.signInConfig, origin);
    ReadText(document, "ad_game_id", config.adGameId, origin);
    ReadText(document, "social_app_id", config.socialAppId, origin);
    ReadMilliseconds(document, "connect_timeout_ms", config.connectTimeout, origin);
    ReadMilliseconds(document, "timeout_ms", config.timeout, origin);
    if (config.apiUrl.empty() || config.tokenUrl.empty())
        Log::Warning("Config: " + std::string(origin) + " sets no API or token address");
    return config;
}

BuildConfig BuildConfig::Load(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        Log::Warning("Config: no " + file.filename().string() + ", built-in defaults used");
        return BuildConfig{};
    }
    auto text = platform::Files::ReadText(file);
    if (!text) {
        Log::Error("Config: could not read " + file.string() + ", built-in defaults used");
        return BuildConfig{};
    }
    return FromJson(*text, file.filename().string());
}

BuildConfig BuildConfig::LoadDefault() { return Load(platform::Folders::Current().applicationData / kFileName); }

WebRequestOptions BuildConfig::SenderOptions() const {
    WebRequestOptions options;
    options.connectTimeout = connectTimeout;
    options.timeout = timeout;
    return options;
}

}  // namespace plotwave::server
