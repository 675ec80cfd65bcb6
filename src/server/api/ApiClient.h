#pragma once
// Turns one server operation into one HTTP exchange. Each send method builds the header map from its endpoint's
// header list, creates the envelope and fills it from its arguments, then the generic road runs: analytics
// piggy-back, encoding with the generated codecs, the post through ApiTransport (token, retries, "X-Status"),
// decoding the answer record and routing failures:
//
//   Maintenance      -> the maintenance handler (till from "X-MaintenanceTill", or 0 and no links), when one is set
//   ForceUpdate      -> the force-update handler, when one is set
//   anything else    -> the caller's failure callback with the failure text
//   ServerError      -> also a "011004" report of the failed request to the server (not for the reports themselves)
//
// An answer that does not decode, or that lacks a part its caller turns into its result, fails as
// InvalidResponse: "Error: unable to decode server response: ..." or "Error: incomplete server response: no ...".
// The parts required per operation are listed with the send methods below.
//
// Analytics: pending events ride with the login and the user status. The login answer lists the ids the server
// accepted; the user-status answer lists none, and the server clears the queue with the answer header
// "X-analytics" "0" (on any answer); events neither acknowledged nor cleared stay queued. One batch is in
// flight at a time.
//
// Exactly one of the two callbacks runs, once, on the main thread, in a later frame (or a handler instead of the
// failure callback). Calls in progress finish and report even when the client is destroyed first; its handlers are
// then no longer called (the status reaches the failure callback). Request bodies
// carry receipts, account ids and saves: they are never logged.
//
// Index: kinds and arguments · construction and handlers · send methods · generic operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/api/AppType.h"
#include "server/api/IAnalyticsQueue.h"
#include "server/api/RequestStatus.h"
#include "server/api/WebRequestSender.h"
#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::server {

// ---- kinds and arguments --------------------------------------------------------------------------------

// Which client this is (0 to 2); the server knows it as the AppType kind + 1.
enum class ClientAppKind : std::int32_t {};
// Kind 0..2 gives AppType 1..3; any other value gives 0.
constexpr AppType AppTypeOf(ClientAppKind kind) {
    auto k = static_cast<std::int32_t>(kind);
    return static_cast<AppType>(k >= 0 && k <= 2 ? k + 1 : 0);
}

// Operating system kind of the "X-osType" header (1 or 2); this client always sends 2.
enum class OsType : std::int32_t {};
inline constexpr OsType kClientOsType = static_cast<OsType>(2);

// One save as the progress save and the chapter end upload it.
struct SaveUpload {
    std::int32_t dramaId = 0;
    std::int32_t episodeId = 0;  // the server's episode id
    std::int32_t storyId = 0;    // 1-based position of the episode in the drama
    std::int32_t chapterId = 0;  // 1-based position of the chapter in its episode
    std::int32_t commandId = 0;  // the upload counter
    std::int32_t saveSlot = 0;
    std::string data;            // the save as JSON text
};

template <class Response>
using ApiResult = std::function<void(Response answer)>;
using ApiFailure = std::function<void(std::string text)>;
using ForceUpdateHandler = std::function<void()>;
// Unix seconds until the maintenance ends (0 when unknown), and the two announcement links (none when absent).
using MaintenanceHandler = std::function<void(std::int32_t timeTill, NullableString linkFb, NullableString linkVk)>;

class ApiClient {
public:
    // ---- construction and handlers ------------------------------------------------------------------------

    // `userName` and `password` are the device's "uuid" and "guid"; the addresses and the client secret come from
    // the build configuration. `appVersion` travels as "X-appVersion" (empty counts as unset). `analyticsQueue`
    // may be null.
    ApiClient(std::string packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
              std::string clientSecret, std::string userName, std::string password, std::string appVersion,
              std::shared_ptr<IAnalyticsQueue> analyticsQueue, ClientAppKind kind);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // Replace the handlers of the ForceUpdate and Maintenance statuses; an empty function removes one, and the
    // status then reaches the failure callback.
    void SetForceUpdateHandler(ForceUpdateHandler handler);
    void SetMaintenanceHandler(MaintenanceHandler handler);

    AppType GetAppType() const;
    OsType GetOsType() const { return kClientOsType; }
    // True while a request that carries analytics events is on its way.
    bool AnalyticsInFlight() const;

    // ---- send methods -------------------------------------------------------------------------------------
    // Required answer parts are named after "needs:"; an answer without them fails as InvalidResponse.

    // needs: "010001", "020001" with a first "manifest_list" entry, "010004", "050001". Carries pending analytics.
    // Only the login sends referrer, device name and country code (as headers); `userName` is the account id
    // (none without a game-services sign-in).
    void SendLogin(NullableString userName, std::string packageName, NullableString referrer,
                   std::string constantsVersion, NullableString deviceName, NullableString countryCode,
                   ApiResult<LoginResponse> onResult, ApiFailure onFailure);
    // needs: "050001". Carries pending analytics.
    void SendUserStatus(ApiResult<UserStatusResponse> onResult, ApiFailure onFailure);
    // Sends `packageName` as "X-packagename" and the client's AppType as "app_type_id".
    void SendLanguageList(std::string packageName, ApiResult<LanguageListResponse> onResult, ApiFailure onFailure);
    void SendLanguageSet(std::int32_t languageId, ApiResult<LanguageSetResponse> onResult, ApiFailure onFailure);
    void SendI18n(std::int32_t languageId, ApiResult<I18nResponse> onResult, ApiFailure onFailure);
    void SendResourceList(std::int32_t dramaId, std::string packageName, std::vector<std::string> hashes,
                          ApiResult<ResourceListResponse> onResult, ApiFailure onFailure);

    // needs: "050001".
    void SendProgressLoad(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter, std::int32_t saveSlot,
                          ApiResult<ProgressLoadResponse> onResult, ApiFailure onFailure);
    // Volumes travel as invariant decimal text.
    void SendProgressSave(const SaveUpload& upload, NullableString nickname, float systemVolume, float appVolume,
                          ApiResult<ProgressSaveResponse> onResult, ApiFailure onFailure);
    void SendProgressReset(std::int32_t dramaId, std::int32_t episodeId, std::int32_t saveSlot,
                           ApiResult<ProgressResetResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendChapterEnd(const SaveUpload& upload, ApiResult<ChapterEndResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendChapterJump(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter, std::int32_t saveSlot,
                         ApiResult<ChapterJumpResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendChapterRestart(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter,
                            std::int32_t saveSlot, ApiResult<ChapterRestartResponse> onResult, ApiFailure onFailure);

    // needs: "050001".
    void SendLocalPurchase(std::string productKey, std::int32_t count, std::int32_t dramaId, std::int32_t episodeId,
                           std::int32_t chapter, ApiResult<LocalPurchaseResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendExchange(std::int32_t assetId, std::int32_t assetNum, std::int32_t exchangeAssetGroup,
                      std::int32_t exchangeAssetNum, ApiResult<ExchangeResponse> onResult, ApiFailure onFailure);
    // needs: "050001". An answer without "060006" passes with null transaction ids.
    void SendPurchaseReceipt(std::string receipt, std::string currencyCode, double localizedPrice,
                             ApiResult<PurchaseReceiptResponse> onResult, ApiFailure onFailure);
    // The answer body is never decoded: any answer that passes the status check is a success.
    void SendPurchaseConfirm(List<std::string> transactionIds, std::function<void()> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendVideoBonus(ApiResult<VideoBonusResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendTicketRefill(ApiResult<TicketRefillResponse> onResult, ApiFailure onFailure);
    // needs: "013001", "050001".
    void SendMinigameStart(ApiResult<MinigameStartResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendMinigameAdBonus(ApiResult<MinigameAdBonusResponse> onResult, ApiFailure onFailure);
    // needs: "090001".
    void SendAiChat(std::int32_t dramaId, std::string conversationId, std::string commandId, std::string profileId,
                    AiChatKind type, std::int32_t affection, std::string message, ApiResult<AiChatResponse> onResult,
                    ApiFailure onFailure);

    // Complete on the wire, unused by the app: the shop lists (they also come with the login), a shop purchase and
    // a log report.
    void SendShopList(ApiResult<ShopListResponse> onResult, ApiFailure onFailure);
    // needs: "050001".
    void SendShopBuy(std::int32_t shopProductId, ApiResult<ShopBuyResponse> onResult, ApiFailure onFailure);
    void SendLogReport(std::string condition, std::string type, std::string trace,
                       ApiResult<LogReportResponse> onResult, ApiFailure onFailure);

    // Reports a request that failed with a server error: its JSON text and the failure text. The answer is
    // ignored; a report that fails is never reported again.
    void ReportFailure(std::string requestJson, std::string errorText);

    // ---- generic operations -------------------------------------------------------------------------------

    // The request headers for an endpoint's header list, in list order:
    //   "X-appVersion" the app version; "X-deviceName", "X-packagename", "X-countryCode" the arguments -- each
    //   required: sent empty and logged when unset; "X-referrer" the argument, empty when unset, no log;
    //   "X-versionCheck", "X-report", "X-ignoreError" "1"; "X-osType" "2"; "X-appType" the AppType;
    //   "X-adid" and "X-analytics" nothing (the latter comes with analytics); any other name nothing, logged.
    ApiHeaders FillHeaders(std::span<const std::string_view> names, const NullableString& referrer = std::nullopt,
                           const NullableString& packageName = std::nullopt,
                           const NullableString& deviceName = std::nullopt,
                           const NullableString& countryCode = std::nullopt) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The six-digit operation codes of an encoded envelope, in position order, as a JSON array (nil positions as
// null): what a failure log may show of a request.
std::string EnvelopeOperationCodes(std::span<const std::uint8_t> encoded);

// Reads "X-MaintenanceTill": optional sign and decimal digits within 32 bits, nothing else.
std::optional<std::int32_t> ParseMaintenanceTill(std::string_view text);

}  // namespace plotwave::server
