#include "app/core/BuildConfig.h"

#include <optional>

#include "app/core/HiddenStrings.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace plotwave::app {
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

void ReadFlag(const json& document, const char* key, bool& target, std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (!it->is_boolean()) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) +
                   " is not true or false, default kept");
        return;
    }
    target = it->get<bool>();
}

void ReadCount(const json& document, const char* key, int& target, int most, std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > most) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) +
                   " is not a whole number from 1 to " + std::to_string(most) + ", default kept");
        return;
    }
    target = static_cast<int>(it->get<long long>());
}

}  // namespace

BuildConfig::BuildConfig()
    : apiUrl(HiddenStrings::ApiSettingA()),
      tokenUrl(HiddenStrings::ApiSettingB()),
      clientSecret(HiddenStrings::ApiSettingC()),
      signInConfig(HiddenStrings::SignInConfig()),
      adGameId(HiddenStrings::AdGameId()),
      socialAppId(HiddenStrings::SocialAppId()),
      packageName("com.plotwave.sample"),
      storeDetailsHost("store.plotwave.test"),
      socialPageUrl("https://social.plotwave.test/plotwave"),
      socialAppPagePrefix("social://page/"),
      photoPageUrl("https://photos.plotwave.test/plotwave"),
#ifdef NDEBUG
      pushTopicPrefix("prod")
#else
      pushTopicPrefix("dev")
#endif
{
}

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
    ReadText(document, "package_name", config.packageName, origin);
    ReadText(document, "store_details_host", config.storeDetailsHost, origin);
    ReadText(document, "social_page_url", config.socialPageUrl, origin);
    ReadText(document, "social_app_page_prefix", config.socialAppPagePrefix, origin);
    ReadText(document, "photo_page_url", config.photoPageUrl, origin);
    ReadText(document, "push_topic_prefix", config.pushTopicPrefix, origin);
    ReadText(document, "device_name", config.deviceName, origin);
    ReadText(document, "country_code", config.countryCode, origin);
    ReadCount(document, "online_services_init_frames", config.onlineServices.initFrames, 3600, origin);
    ReadFlag(document, "online_services_fail", config.onlineServices.fail, origin);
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

server::WebRequestOptions BuildConfig::SenderOptions() const {
    server::WebRequestOptions options;
    options.connectTimeout = connectTimeout;
    options.timeout = timeout;
    return options;
}

}  // namespace plotwave::app
