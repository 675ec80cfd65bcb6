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
//
// Progress: the save upload and load (the server save converted, an older save form and its remap table
// included), episode reset, chapter end, next chapter, jump and restarts, and the ticket price of a chapter, all on
// save slot 1. Shop: the login's shop lists as views, exchanges, store receipts and their confirmation, in-story
// products, bonuses, the minigame spin, the character chat, banners and links.
//
// Main thread only; every step runs in a completion callback of the previous one. Operations in progress finish
// and report even when the service is destroyed first.
//
// Index: result types · progress types · shop types · analytics source · configuration · the service.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resources/ManifestEntry.h"
#include "server/api/ApiClient.h"
#include "server/api/SaveConversion.h"
#include "storage/OrderedMap.h"
#include "storage/SaveData.h"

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

// The resource provider's entry of one file of the server's list.
resources::ManifestEntry ToManifestEntry(ResourceFile file);

using TextMap = storage::OrderedMap<std::string, std::string>;
using ConstantsMap = storage::OrderedMap<std::string, std::string>;

// ---- progress types ---------------------------------------------------------------------------------------------

using SavePtr = std::shared_ptr<storage::SaveData>;

// What a chapter end grants.
struct ChapterReward {
    std::int32_t ticket = 0;
    std::int32_t ruby = 0;
};

// ---- shop types -------------------------------------------------------------------------------------------------

// The currency of a price or grant: the wire AssetGroup minus 2 (2, 3, 4 give Ruby, Ticket, Point).
enum class CurrencyKind : std::int32_t { None = -1, Ruby = 0, Ticket = 1, Point = 2 };
CurrencyKind CurrencyKindOf(AssetGroup group);

// One product of the store shop.
struct ShopProductView {
    std::string storeProductId;
    CurrencyKind currency = CurrencyKind::None;
    std::int32_t amount = 0;
    std::int32_t bonus = 0;
    std::string title;
    std::string desc;
    std::string image;  // the record's fifth position, the server's price text
    bool featured = false;
};

// One exchange of a currency for another; `id` is the offer's position in the login's list, as decimal text.
struct ExchangeOfferView {
    std::string id;
    CurrencyKind currency = CurrencyKind::None;
    std::int32_t amount = 0;
    CurrencyKind exchangeCurrency = CurrencyKind::None;
    std::int32_t exchangeAmount = 0;
    std::string title;
    std::string desc;
};

// An in-story product (a paid choice) and how many were bought.
struct LocalProduct {
    std::string id;
    std::int32_t rubyPrice = 0;
    std::int32_t ticketPrice = 0;
    std::int32_t purchasedCount = 0;
};

// The outcome of one slot-machine spin.
struct MinigameSpin {
    std::int32_t points = 0;            // never negative
    std::optional<std::string> symbol;  // none for an unknown prize
    std::int32_t ad = 0;
    std::string adNetwork;
    bool available = false;
    std::int32_t availableAt = 0;
};

// The spin a server result shows: points never below 0; the prize's symbol, `random` picking where it has two.
MinigameSpin MinigameSpinOf(const MinigameStartResult& result, std::mt19937& random);

struct AiChatReply {
    std::string message;
    std::string emotion;
    bool yesNo = false;
    bool finished = false;
};

enum class BannerPlacement : std::int32_t { AtLaunch = 0, AtStart = 1, AtMenu = 2, AtBack = 3, AtSlot = 4, Other = 5 };
// "launch", "start", "menu", "back", "slot"; any other text (or none) is Other.
BannerPlacement BannerPlacementOf(const NullableString& text);

// A banner of another app. Addresses are the server's, unchecked: the opener accepts only http and https.
struct AdBannerView {
    std::string url;
    std::string image;
    std::string packageName;
    std::int32_t weight = 0;                                   // never negative
    std::optional<std::vector<BannerPlacement>> placements;   // none when the banner has no "at" list
};

struct SocialUrls {
    std::optional<std::string> moreStoriesUrl;  // none without the app-list text
    std::string facebookPageUrl;
    std::string facebookUrl;
    std::string facebookAppUrl;
    std::string instagramUrl;
    std::string instagramAppUrl;
    std::string twitterUrl;
    std::string twitterAppUrl;
    std::optional<std::string> vkGroupUrl;
    std::string storeUrl;
};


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
    // The chapter now played: its 1-based position and the drama's choice metrics for it (none when absent).
    // A source without chapter events may leave it as it is.
    virtual void SetChapterContext(std::int32_t /*episode*/, std::int32_t /*chapter*/,
                                   std::optional<storage::OrderedMap<std::string, std::string>> /*choiceMap*/) {}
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
    // The links of GetSocialUrls.
    std::string storeDetailsHost = "store.plotwave.test";  // "https://" host "/store/apps/details?id=" package
    std::string socialPageUrl = "https://social.plotwave.test/plotwave";
    std::string socialAppPagePrefix = "social://page/";
    std::string photoPageUrl = "https://photos.plotwave.test/plotwave";
    // Seeds the source that picks between two minigame symbols; none: a seed from the system.
    std::optional<std::uint32_t> randomSeed;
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
    static constexpr std::string_view kFailureNoSave = "data is null";
    static constexpr std::string_view kFailureSaveNoDrama = "Unable to save game progress: drama data is not loaded";
    static constexpr std::string_view kFailureLoadNoDrama = "Unable to load game progress: drama data is not loaded";
    static constexpr std::string_view kFailureLoadNoEpisodes =
        "Unable to load game progress: episode data is not loaded";
    static constexpr std::string_view kFailureNoNextChapter = "Next chapter not found";
    static std::string ChapterNotFound(const storage::Text& id) { return "Chapter " + id.value_or("") + " not found"; }
    static std::string ProductNotFound(const std::string& id) { return "Product with id " + id + " not Found"; }
    static constexpr std::string_view kFailureNoLocalProducts = "Unable to get local products";
    static constexpr std::string_view kFailureInvalidLocalProduct = "Invalid local product";
    static constexpr std::string_view kFailureLocalProductNotFound = "Local product not found";
    static constexpr std::string_view kFailurePurchaseNotAccepted = "Purchase was not accepted";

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

    // ---- progress and chapters (save slot 1) ----
    using SaveResult = std::function<void(SavePtr save)>;
    using MoveResult = std::function<void(SavePtr save, UserState user)>;

    // Uploads the save ("command_id" the upload counter plus one); the result is the same save.
    void SaveGameProgress(SavePtr save, SaveResult onResult, Failure onFailure);
    // The server's save of a story episode (the first episode when none has that id) in the current language,
    // converted; a new save at the episode's first chapter when there is none. Replaces the in-story products.
    void LoadGameProgress(std::string episodeId, SaveResult onResult, Failure onFailure);
    // Clears the server's save of the episode; the result starts at the episode's first chapter.
    void ResetGameProgress(SavePtr save, SaveResult onResult, Failure onFailure);
    void EndChapter(SavePtr save, std::function<void(ChapterReward reward, UserState user)> onResult,
                    Failure onFailure);
    // The following chapter of the same episode, its variables those the save holds now; uploaded before the
    // result, which carries the user state of the progress answer.
    void NextChapter(SavePtr save, MoveResult onResult, Failure onFailure);
    // The chapter with that id, in its own episode, with the variables the save began its chapter with.
    void JumpToChapter(std::string chapterId, SavePtr save, MoveResult onResult, Failure onFailure);
    // The save's chapter from its start. When the server refuses the very first chapter of the drama, the episode
    // is reset instead and the result has no user state.
    void RestartChapter(SavePtr save, std::function<void(SavePtr save, std::optional<UserState> user)> onResult,
                        Failure onFailure);
    // The first chapter of the drama's first episode.
    void RestartEpisode(SavePtr save, MoveResult onResult, Failure onFailure);
    // The ticket price of a chapter: 1 for an empty id; from the login's price entries of its episode (ordered by
    // "order"), else 0 for an episode's first chapter and 1 for any other.
    std::int32_t GetChapterCost(const std::string& chapterId) const;

    ChapterIndex FindChapter(const storage::Text& chapterId) const;
    ChapterPosition FindChapterPosition(const storage::Text& chapterId) const;
    std::int32_t GetServerEpisodeId(const storage::Text& chapterId) const;
    // Tells the analytics source which chapter the save is in; nothing without a save or a source.
    void SetAnalyticsChapter(const SavePtr& save) const;
    // The upload of a save; raises the upload counter (it stays at the integer maximum once there).
    SaveUpload MakeSaveUpload(const storage::SaveData& save);
    // A server save as the app's save, or none: steps one and two of ConvertServerSave, then for the older form
    // with "command_id" above 1 the command id from the chapter's remap table over the resource list.
    void ConvertSaveData(const ServerSaveRecord& record, storage::Text nickname, SaveResult onResult);

    // ---- shop, purchases, bonuses and links ----
    void GetShopProducts(
        std::function<void(std::optional<std::vector<ShopProductView>>, std::optional<std::vector<ExchangeOfferView>>)>
            onResult,
        Failure onFailure);
    void RequestExchange(std::string offerId, std::function<void(UserState)> onResult, Failure onFailure);
    // Sends the receipt; only an answer with transaction ids is a purchase: the result callback gets them first,
    // then their confirmation is sent (a failed confirmation is only logged). The store product id is not sent.
    void RequestPurchase(std::string storeProductId, std::string receipt, std::string currencyCode,
                         double localizedPrice,
                         std::function<void(std::vector<std::string> transactionIds, UserState user)> onResult,
                         Failure onFailure);
    void GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onResult, Failure onFailure);
    void RequestLocalPurchase(std::optional<std::string> productId, std::int32_t count,
                              std::function<void(std::vector<LocalProduct>, UserState)> onResult, Failure onFailure);
    void RequestTicketRefill(std::function<void(bool refilled, UserState)> onResult, Failure onFailure);
    void RequestVideoBonus(std::function<void(bool granted, UserState)> onResult, Failure onFailure);
    void RequestMinigameStart(std::function<void(MinigameSpin, UserState)> onResult, Failure onFailure);
    void RequestMinigameAdBonus(std::function<void(UserState)> onResult, Failure onFailure);
    void RequestAIChat(std::string conversationId, std::string commandId, std::string profileId, AiChatKind type,
                       std::int32_t affection, std::string message, std::function<void(AiChatReply)> onResult,
                       Failure onFailure);
    // The login's banners of other apps; none when the login brought none.
    void GetAdBanners(std::function<void(std::optional<std::vector<AdBannerView>>)> onResult, Failure onFailure);
    void GetSocialUrls(std::function<void(SocialUrls)> onResult, Failure onFailure);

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
    std::int32_t UploadCounter() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace plotwave::server
