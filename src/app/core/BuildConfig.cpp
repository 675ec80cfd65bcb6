/*
 * Builds the app's configuration by laying a JSON file over built-in values, and sets up the
 * simulated platform services from the result. Load reads the file and FromJson parses it; both
 * fall back to a default BuildConfig instead of failing. Each reader helper changes its target
 * only when the key is present and its value acceptable, so the target must already hold the
 * default. A wrong value is logged and costs only its own key. Keys that no helper asks for are
 * ignored without a message.
 */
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

// Leaves the target untouched when the key is missing (silently) or not text (with an error).
// Empty text counts as a value and replaces the default. The origin serves only to name the source
// in the log.
void ReadText(const json& document, const char* key, std::string& target, std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (!it->is_string()) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) + " is not text, default kept");
        return;
    }
    target = it->get<std::string>();
}

void ReadOptionalText(const json& document, const char* key, std::optional<std::string>& target,
                      std::string_view origin) {
    // Besides skipping absent keys, this guards the document[key] below: on a const json,
    // operator[] requires that the key exists.
    if (!document.contains(key)) return;
    // Read into a local first, so that a value of the wrong type cannot disturb the target.
    // ReadText logs that error.
    std::string text;
    ReadText(document, key, text, origin);
    // The type is tested again because an empty local could mean either a rejected value or a real
    // "". The latter is stored, giving an optional that holds empty text and not nullopt.
    if (document[key].is_string()) target = std::move(text);
}

void ReadMilliseconds(const json& document, const char* key, std::chrono::milliseconds& target,
                      std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    // The type test comes first, as get would otherwise convert a fraction or throw on text.
    // 3600000 is accepted; 0, 3600001 and 1500.0 keep the default, the last because JSON numbers
    // with a decimal point are not integers here.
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
    // Only JSON true and false count; 1, 0 and "true" are refused with an error.
    if (!it->is_boolean()) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) +
                   " is not true or false, default kept");
        return;
    }
    target = it->get<bool>();
}

// Accepts 1 up to and including `most`. Zero is refused, so a count cannot be switched off from
// the file.
void ReadCount(const json& document, const char* key, int& target, int most, std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    // Compared as long long before the cast to int, so a number too large for int is rejected and
    // not cut down to something that looks valid.
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > most) {
        Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) +
                   " is not a whole number from 1 to " + std::to_string(most) + ", default kept");
        return;
    }
    target = static_cast<int>(it->get<long long>());
}

// Maps a text to an enum value through a table of name and value pairs. The array is taken by
// reference so that its length N is deduced and a table can grow without a count to maintain.
template <class Enum, std::size_t N>
void ReadChoice(const json& document, const char* key, Enum& target,
                const std::pair<const char*, Enum> (&choices)[N], std::string_view origin) {
    auto it = document.find(key);
    if (it == document.end()) return;
    if (it->is_string()) {
        for (const auto& [name, value] : choices) {
            // The match is exact, including case: "cancel" is found, "Cancel" is not.
            if (it->get<std::string>() == name) {
                target = value;
                return;
            }
        }
    }
    // Reached both by a value that is not text and by a text that matches no name.
    Log::Error("Config: '" + std::string(key) + "' in " + std::string(origin) + " is no known choice, default kept");
}

// The simulated store's catalogue; an entry without an id, or with a member of the wrong type, is left out.
void ReadCatalogue(const json& document, std::vector<platform::StoreProduct>& target, std::string_view origin) {
    auto it = document.find("store_products");
    if (it == document.end()) return;
    // Checked before the clear below, so a value of the wrong type leaves the default catalogue
    // whole.
    if (!it->is_array()) {
        Log::Error("Config: 'store_products' in " + std::string(origin) + " is not a list, default kept");
        return;
    }
    // A list in the file replaces the default catalogue and is not merged with it; an empty list
    // gives an empty catalogue, and so does one with only malformed entries.
    target.clear();
    for (const json& item : *it) {
        platform::StoreProduct product;
        // is_object must stand first, since contains is false and value throws on anything else.
        // Each optional member is fetched with a default of the right type, so a missing one
        // passes and only a present one of the wrong type fails. With {"id": "a"} the entry is
        // good; with {"id": "a", "price": "2"} it is left out.
        const bool good = item.is_object() && item.contains("id") && item["id"].is_string() &&
                          item.value("price_text", json("")).is_string() && item.value("price", json(0)).is_number() &&
                          item.value("currency", json("")).is_string() && item.value("title", json("")).is_string() &&
                          item.value("purchasable", json(true)).is_boolean();
        if (!good) {
            Log::Error("Config: an entry of 'store_products' in " + std::string(origin) + " is malformed, left out");
            continue;
        }
        // The checks above make these typed reads safe from type errors. An entry with only an id
        // gets empty texts, price 0 and is purchasable. Ids are not compared, so duplicates are
        // all kept, in file order.
        product.id = item["id"].get<std::string>();
        product.localizedPrice = item.value("price_text", std::string());
        product.price = item.value("price", 0.0);
        product.currencyCode = item.value("currency", std::string());
        product.title = item.value("title", std::string());
        product.availableToPurchase = item.value("purchasable", true);
        target.push_back(std::move(product));
    }
}

// Reads the settings of the simulated services from flat keys of the same document. Nothing is
// installed here; that takes a call of InstallSimulatedServices on the finished config.
void ReadSimulatedServices(const json& document, BuildConfig& config, std::string_view origin) {
    using platform::AdShowOutcome;
    using platform::PurchaseOutcome;
    using platform::SignInOutcome;
    using Fill = platform::SimAdPolicy::Fill;
    ReadCatalogue(document, config.store.catalogue, origin);
    ReadFlag(document, "store_connect_fails", config.store.connectFaults, origin);
    // The names in these tables are the words the file may use, so renaming one makes existing
    // files fall back to the default with an error.
    const std::pair<const char*, PurchaseOutcome> purchases[] = {{"approve", PurchaseOutcome::Approve},
                                                                 {"cancel", PurchaseOutcome::Cancel},
                                                                 {"decline", PurchaseOutcome::Decline},
                                                                 {"duplicate", PurchaseOutcome::Duplicate}};
    ReadChoice(document, "store_purchase_outcome", config.store.purchaseOutcome, purchases, origin);
    ReadFlag(document, "ads_supported", config.ads.supported, origin);
    const std::pair<const char*, Fill> fills[] = {
        {"always", Fill::Always}, {"never", Fill::Never}, {"after_frames", Fill::AfterFrames}};
    ReadChoice(document, "ads_fill", config.ads.fill, fills, origin);
    // Read whatever ads_fill says, so a bad count is reported even when another fill mode is
    // chosen.
    ReadCount(document, "ads_fill_frames", config.ads.fillFrames, 3600, origin);
    const std::pair<const char*, AdShowOutcome> shows[] = {
        {"watched", AdShowOutcome::Watched}, {"skipped", AdShowOutcome::Skipped}, {"failed", AdShowOutcome::Failed}};
    ReadChoice(document, "ads_show_outcome", config.ads.showOutcome, shows, origin);
    ReadFlag(document, "sign_in_local_user", config.signIn.localUser, origin);
    ReadFlag(document, "sign_in_authenticated", config.signIn.authenticated, origin);
    ReadText(document, "sign_in_user_id", config.signIn.userId, origin);
    const std::pair<const char*, SignInOutcome> signIns[] = {{"signed_in", SignInOutcome::SignedIn},
                                                             {"refused", SignInOutcome::Refused},
                                                             {"error", SignInOutcome::Error},
                                                             {"no_user", SignInOutcome::NoUser}};
    ReadChoice(document, "sign_in_outcome", config.signIn.outcome, signIns, origin);
    using platform::PushDependencyStatus;
    const std::pair<const char*, PushDependencyStatus> dependencies[] = {
        {"available", PushDependencyStatus::Available}, {"missing", PushDependencyStatus::Missing},
        {"disabled", PushDependencyStatus::Disabled}, {"update_required", PushDependencyStatus::UpdateRequired}};
    ReadChoice(document, "push_dependencies", config.push.dependencies, dependencies, origin);
    // These two stay as they were when the key is absent, which keeps "no link" apart from an
    // empty one.
    ReadOptionalText(document, "deferred_app_link", config.social.deferredAppLink, origin);
    ReadOptionalText(document, "install_referrer", config.installReferrer.referrer, origin);
}

}  // namespace

// Replaces each shared service with a new one built from this config's settings. The method is
// const and leaves the settings alone, so calling it again installs a fresh set. Code that kept a
// pointer to an earlier service would go on using that one.
void BuildConfig::InstallSimulatedServices() const {
    platform::OnlineServices::Replace(std::make_shared<platform::OnlineServices>(onlineServices));
    platform::SimStore::Replace(std::make_shared<platform::SimStore>(store));
    platform::SimAdNetwork::Replace(std::make_shared<platform::SimAdNetwork>(ads));
    platform::SimSignIn::Replace(std::make_shared<platform::SimSignIn>(signIn));
    platform::SimPushService::Replace(std::make_shared<platform::SimPushService>(push));
    platform::SimSocialSdk::Replace(std::make_shared<platform::SimSocialSdk>(social));
    platform::InstallReferrer::Replace(std::make_shared<platform::InstallReferrer>(installReferrer));
}

// These are the values that stand when the file is missing, unreadable or silent on a key. The
// push topic prefix depends on the build: "prod" with NDEBUG defined, "dev" without, unless
// push_topic_prefix overrides it.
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
    // With exceptions off, broken JSON comes back as a discarded value, which the next test
    // catches.
    json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Valid JSON whose top level is a list or a number is turned away too, because the readers
    // look keys up by name.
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
    ReadSimulatedServices(document, config, origin);
    ReadMilliseconds(document, "connect_timeout_ms", config.connectTimeout, origin);
    ReadMilliseconds(document, "timeout_ms", config.timeout, origin);
    // Tests the final values, not the file: an absent key warns only if the built-in address is
    // empty as well, while a key set to "" warns whatever the built-in was. The config is returned
    // all the same.
    if (config.apiUrl.empty() || config.tokenUrl.empty())
        Log::Warning("Config: " + std::string(origin) + " sets no API or token address");
    return config;
}

BuildConfig BuildConfig::Load(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload does not throw; if the check itself fails it returns false, and the
    // file is treated as missing.
    if (!std::filesystem::exists(file, error)) {
        Log::Warning("Config: no " + file.filename().string() + ", built-in defaults used");
        return BuildConfig{};
    }
    auto text = platform::Files::ReadText(file);
    // A missing file is only worth a warning, but one that exists and cannot be read is logged as
    // an error, with its full path.
    if (!text) {
        Log::Error("Config: could not read " + file.string() + ", built-in defaults used");
        return BuildConfig{};
    }
    return FromJson(*text, file.filename().string());
}

// The folder is looked up at the call, so the current Folders must be in place before it.
BuildConfig BuildConfig::LoadDefault() { return Load(platform::Folders::Current().applicationData / kFileName); }

// Carries over only the two timeouts; the other options keep the defaults of WebRequestOptions.
server::WebRequestOptions BuildConfig::SenderOptions() const {
    server::WebRequestOptions options;
    options.connectTimeout = connectTimeout;
    options.timeout = timeout;
    return options;
}

}  // namespace plotwave::app
