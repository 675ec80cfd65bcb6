#pragma once
// The build's configuration values: the game server's addresses and OAuth client, the identifiers of the platform
// services, the app's package identifier and links, and the simulated platform's policy. Each value has a built-in
// default (the scrambled HiddenStrings for the six that the build hides); a JSON file ("build-config.json" in the
// application data folder, or the launcher's --config file) replaces any of them. An empty value switches its
// feature off where noted. Values are never logged; read problems are logged by key name only.
//
//   {"api_url": "...", "token_url": "...", "client_id": "2", "client_secret": "...",
//    "sign_in_config": "...", "ad_game_id": "...", "social_app_id": "...",
//    "package_name": "...", "store_details_host": "...", "social_page_url": "...", "social_app_page_prefix": "...",
//    "photo_page_url": "...", "push_topic_prefix": "prod", "device_name": "...", "country_code": "..",
//    "connect_timeout_ms": 10000, "timeout_ms": 60000,
//    "online_services_init_frames": 3, "online_services_fail": false,
//    "store_products": [{"id": "gems_10", "price_text": "¥120", "price": 120, "currency": "JPY", "title": "10 gems",
//                        "purchasable": true}],
//    "store_connect_fails": false, "store_purchase_outcome": "approve",   (or cancel, decline, duplicate)
//    "ads_supported": true, "ads_fill": "always", "ads_fill_frames": 1,    (fill: always, never, after_frames)
//    "ads_show_outcome": "watched",                                        (or skipped, failed)
//    "sign_in_local_user": true, "sign_in_authenticated": false, "sign_in_user_id": "...",
//    "sign_in_outcome": "signed_in",                                       (or refused, error, no_user)
//    "push_dependencies": "available",                          (or missing, disabled, update_required)
//    "deferred_app_link": "plotwave://referrer?referrer=...", "install_referrer": "..."}
//
// The server API layer never reads this type: the app hands the transport its sender options
// (`WebRequestSender::Configure(SenderOptions())`) and the game service its addresses and secret.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/ProcessWide.h"
#include "platform/services/InstallReferrer.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/SimAdNetwork.h"
#include "platform/services/SimPushService.h"
#include "platform/services/SimSignIn.h"
#include "platform/services/SimSocialSdk.h"
#include "platform/services/SimStore.h"
#include "server/api/WebRequestSender.h"

namespace plotwave::app {

struct BuildConfig {
    static constexpr const char* kFileName = "build-config.json";

    BuildConfig();  // the built-in defaults

    std::string apiUrl;           // target of every API post
    std::string tokenUrl;         // the OAuth token endpoint
    std::string clientId = "2";   // OAuth client id
    std::string clientSecret;     // OAuth client secret
    std::string signInConfig;     // game-services sign-in; empty: sign-in answers with no user id
    std::string adGameId;         // rewarded-video network; empty: the ads front stays disabled
    std::string socialAppId;      // social network; empty: its start-up is skipped
    std::string packageName;      // the app's package identifier (token request, login, store link)
    std::string storeDetailsHost;     // host of the app store's details page ("/store/apps/details?id=")
    std::string socialPageUrl;        // the app's page on the social network
    std::string socialAppPagePrefix;  // the social network app's page link prefix
    std::string photoPageUrl;         // the app's page on the photo-sharing network
    std::string pushTopicPrefix;      // "dev" in a debug build, "prod" otherwise
    std::string deviceName;       // empty: the host name
    std::string countryCode;      // empty: the region of the user's locale
    std::chrono::milliseconds connectTimeout{10000};  // of every API exchange
    std::chrono::milliseconds timeout{60000};         // of a whole API exchange
    platform::OnlineServicesPolicy onlineServices;    // the simulated online services' outcome
    platform::SimStorePolicy store;                   // the simulated app store: catalogue and outcomes
    platform::SimAdPolicy ads;                        // the simulated ad network: fill and show outcome
    platform::SimSignInPolicy signIn;                 // the simulated game services sign-in
    platform::SimPushPolicy push;                     // the simulated push service's dependency check
    platform::SimSocialPolicy social;                 // the simulated social SDK's deferred app link
    platform::InstallReferrerPolicy installReferrer;  // the store's install referrer

    // The built-in defaults overridden by the JSON object in `text`; `origin` names it in logs. A text that is no
    // JSON object, or a value of the wrong type, is logged and keeps the default.
    static BuildConfig FromJson(std::string_view text, std::string_view origin);
    // The same from a file; a missing file gives the defaults (logged as a warning).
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

    // Makes the simulated online services, store, ad network, sign-in, push service, social SDK and install
    // referrer of these policies the current ones.
    void InstallSimulatedServices() const;

    // The API sender's options for these time-outs (a libcurl client).
    server::WebRequestOptions SenderOptions() const;

private:
    friend class platform::ProcessWide<BuildConfig>;
    static std::shared_ptr<BuildConfig> MakeCurrent() { return std::make_shared<BuildConfig>(LoadDefault()); }
};

}  // namespace plotwave::app
