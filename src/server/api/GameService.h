#pragma once
// The facade through which the app uses the game server: one operation per server feature, each taking a result
// callback and a failure callback (text) as its last two arguments, none of them blocking. It owns the ApiClient
// and the server data the login brings, and caches three of them on the device through UserDataStore:
//
//   "const.dat"   the server constants (map of text to text), written when they carry "constants_version"
//   "drama.dat"   the downloaded drama package (story::data::DramaData)
//   "lang.dat"    the localised texts of one language (storage::I18NData)
//
// Login: language set for a changed package, the login itself, the constants, then the drama package, either from
// "drama.dat" when its hash is the manifest's or downloaded (manifest, resource list, drama file). Every failure
// reaches the failure callback with its own text (kFailure... below, or the API client's texts).
//
// The app hands in what its build configuration and its platform fronts know (GameServiceConfig): this library
// sits below the app. Never logs the client secret, the device's guid, the token or a request body.
// Main thread only; every step runs in a completion callback of the previous one. Operations in progress finish
// and report even when the service is destroyed first.
//
// Index: result types · analytics source · configuration · the service.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/api/ApiClient.h"
#include "storage/OrderedMap.h"

namespace plotwave::story {
struct DramaData;
namespace data {
struct DramaData;
}
}  // namespace plotwave::story

namespace plotwave::server {

// ---- result types -----------------------------------------------------------------------------------------------

// The app's view of a UserStatus.
struct UserState {
    std::string identifier;
    std::optional<std::string> languageTitle;  // the held language whose id is the status's "lang"
    std::int32_t point = 0;
    std::int32_t ticket = 0;
    std::int32_t ruby = 0;
    std::int32_t freeTicketTimeStamp = 0;
    std::int32_t videoBonusTimeStamp = 0;
};

struct AnnouncementView {
    std::int32_t id = 0;
    std::string title_key;
    std::string text_key;
    std::string image_url;
    std::string trigger_type;
    std::string trigger_param;
    std::string action_key;
    std::string action_param;
};

struct LoginData {
    std::int32_t bonusTicket = 0;
    std::int32_t bonusRuby = 0;
    std::int32_t deeplinkBonus = 0;
    std::optional<std::string> minigameName;
    std::int32_t minigameBadge = 0;
    bool minigameAvailable = false;
    std::int32_t minigameAvailableAt = 0;
    bool isPayingUser = false;
    std::optional<std::vector<AnnouncementView>> announcements;  // none when the server sent none
};

struct GameConstants {
    float appOpenTimeout = 1.0f;
    std::int32_t maxNameSize = 10;
    std::int32_t downloadLimit = 0;
    std::int32_t requiredFreeBuffer = 1;
    std::int32_t requiredFreeSpace = 1;

    // The defaults, with each field whose key holds a value that reads in full: an integer field a decimal
    // integer within 32 bits, a float field a finite decimal number in the C locale.
    static GameConstants From(const storage::OrderedMap<std::string, std::string>* constants);
};

struct ResourceFile {
    std::string name;  // the asset path
    std::string hash;
    std::string url;
    std::string key;  // the content store's customer key; may be empty
    std::int32_t sizeKb = 0;
};

using TextMap = storage::OrderedMap<std::string, std::string>;
using ConstantsMap = storage::OrderedMap<std::string, std::string>;

// ---- analytics source -------------------------------------------------------------------------------------------

// The app's analytics service as the game service feeds it to the login and user-status requests.
class IAnalyticsSource {
public:
    virtual ~IAnalyticsSource() = default;
    virtual bool HasPendingEvents() = 0;
    virtual std::string PendingEventsJson() = 0;
    // The ids the server accepted; none when its answer held no list.
    virtual void Acknowledge(std::optional<std::set<std::string>> ids) = 0;
    virtual void Reset() = 0;
};

// The queue the API client reads, forwarding to an analytics source.
std::shared_ptr<IAnalyticsQueue> MakeAnalyticsQueue(std::shared_ptr<IAnalyticsSource> source);

// ---- configuration ----------------------------------------------------------------------------------------------

// What the app knows from its build configuration and its platform fronts.
struct GameServiceConfig {
    std::string apiUrl;        // the server API address
    std::string tokenUrl;      // the token endpoint address
    std::string clientSecret;  // never logged
    std::string clientId = "2";
    std::string appVersion;    // the installed app's version name
    NullableString deviceName;
    NullableString countryCode;
    ClientAppKind kind{0};
    // Receives the user id of each login answer (the crash reporter's user metadata); may be empty.
    std::function<void(const NullableString&)> onUserId;
};

// ---- the service ------------------------------------------------------------------------------------------------

class GameService {
public:
    static constexpr std::string_view kConstantsFile = "const.dat";
    static constexpr std::string_view kDramaFile = "drama.dat";
    static constexpr std::string_view kTextsFile = "lang.dat";

    static constexpr std::string_view kFailureNoLanguage = "Language not set before login";
    static constexpr std::string_view kFailureCdn = "CDN_ERROR";
    static constexpr std::string_view kFailureManifest = "Unable to parse manifest";
    static constexpr std::string_view kFailureNotConverted = "Drama data must be converted first.";
    static constexpr std::string_view kFailureResourceList = "Unable to download resources list";
    static constexpr std::string_view kFailureDramaAsset = "Unable to find drama data asset.";
    static constexpr std::string_view kFailureDramaParse = "Unable to parse drama data";
    static constexpr std::string_view kFailureLanguageNotFound = "Language not found: ";
    static constexpr std::string_view kFailureInvalidResponse = "invalid response data";
    static constexpr std::string_view kFailureNoDrama = "Unable to download resources list: drama data is not loaded";

    using Failure = std::function<void(std::string text)>;
    using LoginResult = std::function<void(std::shared_ptr<story::DramaData> drama, GameConstants constants,
                                           LoginData login, UserState user)>;

    // `uuid` and `guid` sign the device in (never logged); `analytics` may be null.
    GameService(std::string packageName, std::string uuid, std::string guid,
                std::shared_ptr<IAnalyticsSource> analytics, GameServiceConfig config);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    void OnForceUpdate(ForceUpdateHandler action);
    void OnMaintenance(MaintenanceHandler handler);

    void Login(NullableString userName, std::string packageName, NullableString referrer, LoginResult onResult,
               Failure onFailure);
    void GetUserStatus(std::function<void(UserState)> onResult, Failure onFailure);
    void SetLanguage(std::string title, std::function<void()> onResult, Failure onFailure);
    void DownloadLanguageList(std::function<void(std::vector<std::string>)> onResult, Failure onFailure);
    void DownloadI18N(std::function<void(TextMap)> onResult, Failure onFailure);
    // The held texts, read from "lang.dat" first when none are held; none without texts.
    std::optional<TextMap> GetI18nTexts();
    void DownloadResourcesList(std::function<void(std::vector<ResourceFile>)> onResult, Failure onFailure);

    UserState ConvertUserStatus(const UserStatus& status) const;

    // ---- state ----
    ApiClient& Client();
    const std::optional<std::string>& Language() const;
    const std::string& PackageName() const;
    std::int32_t DramaId() const;
    std::int32_t DramaSerial() const;
    DramaSex Sex() const;
    const List<EpisodeInfo>& EpisodeInfos() const;
    const List<ChapterInfo>& ChapterInfos() const;
    const List<ShopProduct>& ShopProducts() const;
    const List<ExchangeOffer>& ExchangeOffers() const;
    const List<AdBanner>& AdBanners() const;
    const List<LanguageInfo>& Languages() const;
    const std::optional<ConstantsMap>& Constants() const;
    const std::optional<std::string>& UserIdentifier() const;
    std::shared_ptr<story::data::DramaData> DramaPackage() const;
    std::shared_ptr<IAnalyticsSource> Analytics() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace plotwave::server
