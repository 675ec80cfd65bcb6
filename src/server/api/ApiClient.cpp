/*
 * Sends the game's server operations and routes their answers. A send method fills an envelope and
 * the headers its operation lists; SendRequest may add pending analytics events, encodes the
 * envelope as MessagePack and hands it to the transport. A good answer is decoded, checked for the
 * parts its caller needs and passed to the result callback. Failures meet in HandleFailure, which
 * picks a maintenance or force-update handler or the failure callback, and reports server errors
 * through the same road. The client and the callbacks of its pending requests share one State,
 * which holds transport, handlers and the analytics mark.
 */
#include "server/api/ApiClient.h"

#include <charconv>
#include <type_traits>
#include <utility>

#include "platform/codec/MessagePackJson.h"
#include "platform/codec/MessagePackReader.h"
#include "platform/core/Log.h"
#include "server/api/ApiHeaderNames.h"
#include "server/api/ApiTransport.h"
#include "server/api/Endpoints.h"
#include "server/api/EnvelopeFill.h"

namespace plotwave::server {

using platform::HttpHeaders;
using platform::Log;

// Held by shared_ptr in the client and in the callbacks of each request, so a call still on its
// way finds its transport, queue and marks even after the client is destroyed.
struct ApiClient::State {
    State(std::string packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
          std::string clientSecret, std::string userName, std::string password, AppType type)
        : transport(std::move(packageName), std::move(apiUrl), std::move(tokenUrl), std::move(clientId),
                    std::move(clientSecret), std::move(userName), std::move(password), type),
          appType(type) {}

    // Each client keeps its own transport rather than one process-wide field: with one client per process they
    // are the same, and a second client can never swap the credentials under calls of the first.
    ApiTransport transport;
    AppType appType;
    // Empty means not set: FillHeaders then logs an error for an operation that lists the version
    // header.
    std::string appVersion;
    // May be null, in which case requests carry no events and the analytics part of an answer is
    // ignored.
    std::shared_ptr<IAnalyticsQueue> analyticsQueue;
    // While this is set, SendRequest adds no events to further requests. It is cleared when the
    // request that carries events is answered or fails.
    bool analyticsInFlight = false;
    ForceUpdateHandler forceUpdateHandler;
    MaintenanceHandler maintenanceHandler;
};

namespace {

using State = ApiClient::State;
using H = ApiHeaderNames;

// Marker answer of the operations whose body is never read.
struct EmptyResponse {};

// ---- analytics piggy-back --------------------------------------------------------------------------------

template <class Envelope>
concept CarriesAnalytics = requires(Envelope& envelope, std::string json) { SetAnalyticsEvents(envelope, json); };

// Answers that list the analytics ids the server accepted. The user-status answer lists none: the server
// clears the queue there with the answer header "X-analytics" "0" instead.
template <class Response>
concept AcknowledgesAnalytics = std::is_same_v<Response, LoginResponse>;

// Keeps a missing list apart from an empty one: nullopt means the answer had no list, an empty
// vector that it listed no ids. Null entries are dropped, so a list of "a", null and "b" gives "a"
// and "b".
std::optional<std::vector<std::string>> AcknowledgedIds(const LoginResponse& answer) {
    if (!answer.analyticsIds) return std::nullopt;
    std::vector<std::string> ids;
    ids.reserve(answer.analyticsIds->size());
    for (const auto& id : *answer.analyticsIds) {
        if (id) ids.push_back(*id);
    }
    return ids;
}

// ---- required answer parts -------------------------------------------------------------------------------

template <class T, class... U>
constexpr bool IsOneOf = (std::is_same_v<T, U> || ...);

// Answers whose caller hands the user status on as its result.
template <class Response>
constexpr bool NeedsUserStatus =
    IsOneOf<Response, UserStatusResponse, ProgressLoadResponse, ChapterEndResponse, ChapterJumpResponse,
            ChapterRestartResponse, LocalPurchaseResponse, ExchangeResponse, PurchaseReceiptResponse,
            VideoBonusResponse, TicketRefillResponse, MinigameStartResponse, MinigameAdBonusResponse,
            ShopBuyResponse>;

// The first part the caller needs that the answer lacks, or empty.
template <class Response>
std::string_view MissingPart(const Response& answer) {
    // The branches are chosen at compile time by the answer type, and a type named in none of them
    // is complete as soon as it decodes. The first gap found is the one reported, so the order of
    // the tests decides which code reaches the failure text.
    if constexpr (std::is_same_v<Response, LoginResponse>) {
        if (!answer.loginBonus) return "010001";
        if (!answer.dramaInfo) return "020001";
        // A null list, an empty list and a null first entry all count as a missing manifest. Later
        // entries are not looked at.
        const auto& manifests = answer.dramaInfo->manifest_list;
        if (!manifests || manifests->empty() || !manifests->front()) return "020001 manifest";
        if (!answer.adBanners) return "010004";
    }
    if constexpr (std::is_same_v<Response, MinigameStartResponse>) {
        if (!answer.result) return "013001";
    }
    if constexpr (std::is_same_v<Response, AiChatResponse>) {
        if (!answer.reply) return "090001";
    }
    // Tested after the parts above, so a login that lacks both its bonus and its user status is
    // reported as "010001", not "050001".
    if constexpr (NeedsUserStatus<Response> || std::is_same_v<Response, LoginResponse>) {
        if (!answer.userStatus) return "050001";
    }
    (void)answer;
    // The returned views point at string literals, so they stay valid after the answer is gone.
    return {};
}

// ---- failure routing -------------------------------------------------------------------------------------

// What the failure routing needs of one request.
struct SentRequest {
    // Kept after sending because HandleFailure reads the report mark from them.
    ApiHeaders headers;
    std::vector<std::uint8_t> body;  // as encoded, for the failure report
    // Set on the request that took events from the queue, so that its own answer or failure, and
    // not that of another request, clears the in-flight mark.
    bool carriesAnalytics = false;
};

// Declared ahead because the calls form a ring: HandleFailure sends a report, SendReport goes
// through SendRequest, and SendRequest ends in HandleFailure when it fails.
void SendReport(const std::shared_ptr<State>& state, std::string requestJson, std::string errorText);

// Null stands both for a failure without answer headers and for a header that is absent. The
// pointer leads into the headers passed in, so it is good only as long as they are.
const std::string* AnswerHeader(const std::optional<HttpHeaders>& headers, std::string_view name) {
    return headers ? platform::FindHeader(*headers, name) : nullptr;
}

// Tells one party about the failure: the maintenance or force-update handler when the status
// matches and a handler is set, otherwise the failure callback if there is one. A caller whose
// request meets maintenance therefore hears nothing on its own callback while a handler is
// installed. After that the analytics mark is released and a server error is reported.
void HandleFailure(const std::shared_ptr<State>& state, const SentRequest& request, RequestStatus status,
                   std::string text, const std::optional<HttpHeaders>& answerHeaders, const ApiFailure& onFailure) {
    if (status == RequestStatus::Maintenance && state->maintenanceHandler) {
        auto handler = state->maintenanceHandler;  // it may replace itself
        const std::string* till = AnswerHeader(answerHeaders, H::MaintenanceTill);
        std::optional<std::int32_t> timeTill = till ? ParseMaintenanceTill(*till) : std::nullopt;
        // The two extra values are passed on only together with a readable time. With the time
        // header missing or malformed the handler still runs, with 0 and no values.
        if (timeTill) {
            const std::string* fb = AnswerHeader(answerHeaders, H::MaintenanceFb);
            const std::string* vk = AnswerHeader(answerHeaders, H::MaintenanceVk);
            handler(*timeTill, fb ? NullableString(*fb) : std::nullopt, vk ? NullableString(*vk) : std::nullopt);
        } else {
            handler(0, std::nullopt, std::nullopt);
        }
    } else if (status == RequestStatus::ForceUpdate && state->forceUpdateHandler) {
        // Copied before the call like the maintenance handler, since the handler may set a new one
        // while it runs.
        auto handler = state->forceUpdateHandler;
        handler();
    } else if (onFailure) {
        // Passed without a move, because the log and the report below still need the text.
        onFailure(text);
    }
    // Left set, the mark would keep later requests from taking events. It is cleared after the
    // callbacks above, so a request they send while this one holds the mark goes out without
    // events.
    if (request.carriesAnalytics) state->analyticsInFlight = false;

    auto report = request.headers.find(H::Report);
    // The "1" marks a request that is itself a report. Its server error is not reported again;
    // otherwise a server that fails on reports too would set off an endless chain of them.
    bool isReport = report != request.headers.end() && report->second == "1";
    // Other statuses, among them the InvalidResponse that SendRequest raises for an undecodable or
    // incomplete answer, end here without log or report.
    if (status == RequestStatus::ServerError && !isReport) {
        // The report carries the request as JSON, made from the very bytes that were sent. If they
        // cannot be rendered, the error is logged but no report goes out.
        auto rendered = platform::MessagePackToJson(request.body);
        if (rendered.ok) {
            // The log names the operations only: the body carries receipts, account ids and saves.
            Log::Error("Request error: " + text + "\nwith request:\n" + EnvelopeOperationCodes(request.body));
            // The text is moved only here, after the log line has used it.
            SendReport(state, std::move(rendered.json), std::move(text));
        } else {
            Log::Error("Request error: " + text + "\n");
        }
    }
}

// ---- the generic road ------------------------------------------------------------------------------------

template <class Response>
using ResultCallback = std::conditional_t<std::is_same_v<Response, EmptyResponse>, std::function<void()>,
                                          ApiResult<Response>>;

// The road shared by all operations. The envelope is taken by value because analytics events may
// still be added to it; both callbacks given to the transport hold the state, the request record
// and the failure callback, and one of the two finishes the call.
template <class Envelope, class Response>
void SendRequest(const std::shared_ptr<State>& state, ApiHeaders headers, Envelope envelope,
                 ResultCallback<Response> onResult, ApiFailure onFailure) {
    // Shared by the success and the failure callback, since a request can fail in either: in
    // transport, or later because its answer does not decode or lacks a part.
    auto request = std::make_shared<SentRequest>();
    if constexpr (CarriesAnalytics<Envelope>) {
        // Events go along when there is a queue, no earlier batch is still out and something is
        // pending. Envelopes without an analytics setter skip this block at compile time.
        if (state->analyticsQueue && !state->analyticsInFlight && state->analyticsQueue->HasPending()) {
            state->analyticsInFlight = true;
            request->carriesAnalytics = true;
            SetAnalyticsEvents(envelope, state->analyticsQueue->TakePayload());
            // Set here rather than in FillHeaders, which cannot know whether this request will
            // carry events.
            headers[std::string(H::Analytics)] = "1";
        }
    }
    // Encoding has to follow the analytics step, as events added to the envelope afterwards would
    // not be in the body.
    GeneratedFormatterRegistry::GetFormatter<Envelope>()->Serialize(request->body, 0, envelope);
    request->headers = std::move(headers);

    // Put behind a shared pointer because the success callback needs it as well as the failure
    // callback, and moving it into one would leave the other without it.
    auto failure = std::make_shared<ApiFailure>(std::move(onFailure));
    state->transport.SendRequest(
        request->headers, request->body,
        [state, request, failure, onResult = std::move(onResult)](std::vector<std::uint8_t> body,
                                                                  HttpHeaders answerHeaders) {
            if constexpr (std::is_same_v<Response, EmptyResponse>) {
                (void)body;
                (void)answerHeaders;
                if (onResult) onResult();
            } else {
                auto decoded = GeneratedFormatterRegistry::GetFormatter<Response>()->Deserialize(body);
                // A body that decodes to nil is treated like one that does not decode, because the
                // steps below need a real answer object.
                if (!decoded.ok || !decoded.value) {
                    std::string why = decoded.ok ? std::string("the answer is nil") : std::move(decoded.error);
                    HandleFailure(state, *request, RequestStatus::InvalidResponse,
                                  "Error: unable to decode server response: " + why, answerHeaders, *failure);
                    return;
                }
                Response answer = std::move(*decoded.value);
                if (state->analyticsQueue) {
                    if (request->carriesAnalytics) {
                        // Of the answer types, only the login names accepted ids. Other answers to
                        // a request with events release the mark without acknowledging any.
                        if constexpr (AcknowledgesAnalytics<Response>) {
                            state->analyticsQueue->Acknowledge(AcknowledgedIds(answer));
                        }
                        state->analyticsInFlight = false;
                    }
                    const std::string* flag = platform::FindHeader(answerHeaders, H::Analytics);
                    // Checked on each decoded answer while there is a queue, whether or not this
                    // request carried events: the header value "0" empties the queue.
                    if (flag && *flag == "0") state->analyticsQueue->Reset();
                }
                // Comes after the analytics bookkeeping, so ids the server accepted are
                // acknowledged even when the answer then proves incomplete and the caller gets a
                // failure.
                std::string_view missing = MissingPart(answer);
                if (!missing.empty()) {
                    HandleFailure(state, *request, RequestStatus::InvalidResponse,
                                  "Error: incomplete server response: no " + std::string(missing), answerHeaders,
                                  *failure);
                    return;
                }
                if (onResult) onResult(std::move(answer));
            }
        },
        [state, request, failure](RequestStatus status, std::string text, std::optional<HttpHeaders> answerHeaders) {
            HandleFailure(state, *request, status, std::move(text), answerHeaders, *failure);
        });
}

// Takes envelope and answer type from one operation descriptor, so a send method cannot pair the
// envelope of one operation with the answer of another.
template <class Api>
void Send(const std::shared_ptr<State>& state, ApiHeaders headers, typename Api::Envelope envelope,
          ApiResult<typename Api::Response> onResult, ApiFailure onFailure) {
    SendRequest<typename Api::Envelope, typename Api::Response>(state, std::move(headers), std::move(envelope),
                                                                std::move(onResult), std::move(onFailure));
}

// Reports a failed request to the server. The headers are built here rather than by FillHeaders,
// which is a member of the client, while this function has just the state to work with.
void SendReport(const std::shared_ptr<State>& state, std::string requestJson, std::string errorText) {
    FailureReportEnvelope envelope;
    SetRequest(envelope, std::move(requestJson));
    SetResponse(envelope, std::move(errorText));
    ApiHeaders headers;
    for (std::string_view name : FailureReportApi::Headers) {
        // Of the headers the operation lists, these two alone are set. H::Report is the one
        // HandleFailure looks for to keep a failed report from being reported.
        if (name == H::IgnoreError || name == H::Report) headers[std::string(name)] = "1";
    }
    // Both callbacks are null: nobody waits for the outcome. SendRequest and HandleFailure test
    // them before the call, though a maintenance or force-update answer still reaches its handler.
    SendRequest<FailureReportEnvelope, FailureReportResponse>(state, std::move(headers), std::move(envelope),
                                                              nullptr, nullptr);
}

}  // namespace

// ---- construction and handlers ---------------------------------------------------------------------------

ApiClient::ApiClient(std::string packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
                     std::string clientSecret, std::string userName, std::string password, std::string appVersion,
                     std::shared_ptr<IAnalyticsQueue> analyticsQueue, ClientAppKind kind)
    : state_(std::make_shared<State>(std::move(packageName), std::move(apiUrl), std::move(tokenUrl),
                                     std::move(clientId), std::move(clientSecret), std::move(userName),
                                     std::move(password), AppTypeOf(kind))) {
    state_->appVersion = std::move(appVersion);
    state_->analyticsQueue = std::move(analyticsQueue);
}

// Calls still on their way report to their own callbacks, but the handlers belong to whoever set them on this
// client: a maintenance or force-update answer that arrives later goes to the failure callback instead.
ApiClient::~ApiClient() {
    state_->forceUpdateHandler = nullptr;
    state_->maintenanceHandler = nullptr;
}

// Handlers are read when a failure arrives, not when a request is sent, so a new one also serves
// requests already on their way.
void ApiClient::SetForceUpdateHandler(ForceUpdateHandler handler) { state_->forceUpdateHandler = std::move(handler); }
void ApiClient::SetMaintenanceHandler(MaintenanceHandler handler) { state_->maintenanceHandler = std::move(handler); }
AppType ApiClient::GetAppType() const { return state_->appType; }
bool ApiClient::AnalyticsInFlight() const { return state_->analyticsInFlight; }

// ---- generic operations ----------------------------------------------------------------------------------

ApiHeaders ApiClient::FillHeaders(std::span<const std::string_view> names, const NullableString& referrer,
                                  const NullableString& packageName, const NullableString& deviceName,
                                  const NullableString& countryCode) const {
    // The operation's own list of names decides which headers exist; an argument whose name is not
    // listed is ignored.
    ApiHeaders headers;
    // A missing value does not stop the request: the header goes out empty and the gap is logged.
    // A value that is present but empty passes without a log line.
    auto required = [&](std::string_view name, const NullableString& value) {
        if (value) {
            headers[std::string(name)] = *value;
            return;
        }
        headers[std::string(name)] = "";
        Log::Error("Header " + std::string(name) + " was not set while was required");
    };
    // An empty version is turned into a missing one, so that it is logged instead of being sent
    // silently.
    NullableString appVersion = state_->appVersion.empty() ? std::nullopt : NullableString(state_->appVersion);
    for (std::string_view name : names) {
        if (name == H::AppVersion) {
            required(name, appVersion);
        } else if (name == H::DeviceName) {
            required(name, deviceName);
        } else if (name == H::PackageName) {
            required(name, packageName);
        } else if (name == H::CountryCode) {
            required(name, countryCode);
        } else if (name == H::Referrer) {
            // The referrer is optional, so its absence gives an empty header without an error.
            headers[std::string(name)] = referrer.value_or("");
        } else if (name == H::VersionCheck || name == H::Report || name == H::IgnoreError) {
            // These are plain marks whose presence in the list is enough to switch them on.
            headers[std::string(name)] = "1";
        } else if (name == H::OsType) {
            headers[std::string(name)] = std::to_string(static_cast<std::int32_t>(kClientOsType));
        } else if (name == H::AppType) {
            headers[std::string(name)] = std::to_string(AppTypeValue(state_->appType));
        } else if (name == H::Adid || name == H::Analytics) {
            // no value of their own: "X-analytics" comes with the analytics piggy-back
        } else {
            // A name this method does not know gets no header at all, unlike a known one without a
            // value, which is sent empty. A new header name needs a branch above.
            Log::Error("Header " + std::string(name) + " was not set while was required");
        }
    }
    return headers;
}

// ---- send methods ----------------------------------------------------------------------------------------

void ApiClient::SendLogin(NullableString userName, std::string packageName, NullableString referrer,
                          std::string constantsVersion, NullableString deviceName, NullableString countryCode,
                          ApiResult<LoginResponse> onResult, ApiFailure onFailure) {
    // The headers must be filled first, because the package name goes into both headers and
    // envelope and is moved away into the envelope below. Referrer, device name and country code
    // travel in the headers alone.
    ApiHeaders headers = FillHeaders(LoginApi::Headers, referrer, packageName, deviceName, countryCode);
    LoginEnvelope envelope;
    SetAccountId(envelope, std::move(userName));
    SetPackageName(envelope, std::move(packageName));
    SetConstantsVersion(envelope, std::move(constantsVersion));
    SetAppTypeId(envelope, AppTypeValue(state_->appType));
    Send<LoginApi>(state_, std::move(headers), std::move(envelope), std::move(onResult), std::move(onFailure));
}

void ApiClient::SendUserStatus(ApiResult<UserStatusResponse> onResult, ApiFailure onFailure) {
    Send<UserStatusApi>(state_, FillHeaders(UserStatusApi::Headers), UserStatusEnvelope{}, std::move(onResult),
                        std::move(onFailure));
}

void ApiClient::SendLanguageList(std::string packageName, ApiResult<LanguageListResponse> onResult,
                                 ApiFailure onFailure) {
    // Here the package name is needed by the headers only, and the app type is what the envelope
    // carries.
    ApiHeaders headers = FillHeaders(LanguageListApi::Headers, std::nullopt, std::move(packageName));
    LanguageListEnvelope envelope;
    SetAppTypeId(envelope, AppTypeValue(state_->appType));
    Send<LanguageListApi>(state_, std::move(headers), std::move(envelope), std::move(onResult), std::move(onFailure));
}

void ApiClient::SendLanguageSet(std::int32_t languageId, ApiResult<LanguageSetResponse> onResult,
                                ApiFailure onFailure) {
    LanguageSetEnvelope envelope;
    SetLanguageId(envelope, languageId);
    Send<LanguageSetApi>(state_, FillHeaders(LanguageSetApi::Headers), std::move(envelope), std::move(onResult),
                         std::move(onFailure));
}

void ApiClient::SendI18n(std::int32_t languageId, ApiResult<I18nResponse> onResult, ApiFailure onFailure) {
    I18nEnvelope envelope;
    SetLanguageId(envelope, languageId);
    Send<I18nApi>(state_, FillHeaders(I18nApi::Headers), std::move(envelope), std::move(onResult),
                  std::move(onFailure));
}

void ApiClient::SendResourceList(std::int32_t dramaId, std::string packageName, std::vector<std::string> hashes,
                                 ApiResult<ResourceListResponse> onResult, ApiFailure onFailure) {
    ResourceListEnvelope envelope;
    SetDramaId(envelope, dramaId);
    SetPackageName(envelope, std::move(packageName));
    // The envelope wants its own list type, so the hashes are moved over one by one. Order and
    // duplicates are kept, and no hashes give an empty list.
    ListOf<std::string> list;
    list.reserve(hashes.size());
    for (auto& hash : hashes) list.emplace_back(std::move(hash));
    SetHashList(envelope, std::move(list));
    Send<ResourceListApi>(state_, FillHeaders(ResourceListApi::Headers), std::move(envelope), std::move(onResult),
                          std::move(onFailure));
}

// The answer must hold a user status, or the caller gets a failure; the save and reset operations
// below have no such condition.
void ApiClient::SendProgressLoad(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter,
                                 std::int32_t saveSlot, ApiResult<ProgressLoadResponse> onResult,
                                 ApiFailure onFailure) {
    ProgressLoadEnvelope envelope;
    SetDramaId(envelope, dramaId);
    SetEpisodeId(envelope, episodeId);
    SetChapterId(envelope, chapter);
    SetSaveSlot(envelope, saveSlot);
    Send<ProgressLoadApi>(state_, FillHeaders(ProgressLoadApi::Headers), std::move(envelope), std::move(onResult),
                          std::move(onFailure));
}

namespace {
// The fields that saving and ending a chapter have in common. The setters are chosen by envelope
// type, so this compiles only for an envelope that has all seven. The upload is const and its data
// is handed over without a move, so the caller's copy stays intact.
template <class Envelope>
void FillUpload(Envelope& envelope, const SaveUpload& upload) {
    SetDramaId(envelope, upload.dramaId);
    SetEpisodeId(envelope, upload.episodeId);
    SetChapterId(envelope, upload.chapterId);
    SetStoryId(envelope, upload.storyId);
    SetCommandId(envelope, upload.commandId);
    SetSaveSlot(envelope, upload.saveSlot);
    SetData(envelope, upload.data);
}
}  // namespace

// Sends the shared save fields plus nickname and the two volumes, which belong to this operation
// alone. A null nickname is passed on as null.
void ApiClient::SendProgressSave(const SaveUpload& upload, NullableString nickname, float systemVolume,
                                 float appVolume, ApiResult<ProgressSaveResponse> onResult, ApiFailure onFailure) {
    ProgressSaveEnvelope envelope;
    FillUpload(envelope, upload);
    SetNickname(envelope, std::move(nickname));
    SetSystemVolume(envelope, systemVolume);
    SetAppVolume(envelope, appVolume);
    Send<ProgressSaveApi>(state_, FillHeaders(ProgressSaveApi::Headers), std::move(envelope), std::move(onResult),
                          std::move(onFailure));
}

// Names an episode and a slot but no chapter, unlike loading.
void ApiClient::SendProgressReset(std::int32_t dramaId, std::int32_t episodeId, std::int32_t saveSlot,
                                  ApiResult<ProgressResetResponse> onResult, ApiFailure onFailure) {
    ProgressResetEnvelope envelope;
    SetDramaId(envelope, dramaId);
    SetEpisodeId(envelope, episodeId);
    SetSaveSlot(envelope, saveSlot);
    Send<ProgressResetApi>(state_, FillHeaders(ProgressResetApi::Headers), std::move(envelope), std::move(onResult),
                           std::move(onFailure));
}

// Uploads the same save fields as SendProgressSave, but its answer is accepted only with a user
// status.
void ApiClient::SendChapterEnd(const SaveUpload& upload, ApiResult<ChapterEndResponse> onResult,
                               ApiFailure onFailure) {
    ChapterEndEnvelope envelope;
    FillUpload(envelope, upload);
    Send<ChapterEndApi>(state_, FillHeaders(ChapterEndApi::Headers), std::move(envelope), std::move(onResult),
                        std::move(onFailure));
}

namespace {
// The position shared by jump and restart. The four numbers have one type, so the compiler will
// not notice two of them swapped; keep the order drama, episode, chapter, slot.
template <class Envelope>
void FillChapter(Envelope& envelope, std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter,
                 std::int32_t saveSlot) {
    SetDramaId(envelope, dramaId);
    SetEpisodeId(envelope, episodeId);
    SetChapterId(envelope, chapter);
    SetSaveSlot(envelope, saveSlot);
}
}  // namespace

void ApiClient::SendChapterJump(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter,
                                std::int32_t saveSlot, ApiResult<ChapterJumpResponse> onResult,
                                ApiFailure onFailure) {
    ChapterJumpEnvelope envelope;
    FillChapter(envelope, dramaId, episodeId, chapter, saveSlot);
    Send<ChapterJumpApi>(state_, FillHeaders(ChapterJumpApi::Headers), std::move(envelope), std::move(onResult),
                         std::move(onFailure));
}

// Sends the same fields as SendChapterJump; the operation descriptor alone tells the two apart.
void ApiClient::SendChapterRestart(std::int32_t dramaId, std::int32_t episodeId, std::int32_t chapter,
                                   std::int32_t saveSlot, ApiResult<ChapterRestartResponse> onResult,
                                   ApiFailure onFailure) {
    ChapterRestartEnvelope envelope;
    FillChapter(envelope, dramaId, episodeId, chapter, saveSlot);
    Send<ChapterRestartApi>(state_, FillHeaders(ChapterRestartApi::Headers), std::move(envelope),
                            std::move(onResult), std::move(onFailure));
}

// The position says where in the story the purchase was made; no save slot is sent. The answer
// must bring the user status.
void ApiClient::SendLocalPurchase(std::string productKey, std::int32_t count, std::int32_t dramaId,
                                  std::int32_t episodeId, std::int32_t chapter,
                                  ApiResult<LocalPurchaseResponse> onResult, ApiFailure onFailure) {
    LocalPurchaseEnvelope envelope;
    SetProductKey(envelope, std::move(productKey));
    SetProductNum(envelope, count);
    SetDramaId(envelope, dramaId);
    SetEpisodeId(envelope, episodeId);
    SetChapterId(envelope, chapter);
    Send<LocalPurchaseApi>(state_, FillHeaders(LocalPurchaseApi::Headers), std::move(envelope), std::move(onResult),
                           std::move(onFailure));
}

// Four plain integers in a row: asset and amount first, then the group and amount exchanged. A
// swapped pair would still compile.
void ApiClient::SendExchange(std::int32_t assetId, std::int32_t assetNum, std::int32_t exchangeAssetGroup,
                             std::int32_t exchangeAssetNum, ApiResult<ExchangeResponse> onResult,
                             ApiFailure onFailure) {
    ExchangeEnvelope envelope;
    SetAssetId(envelope, assetId);
    SetAssetNum(envelope, assetNum);
    SetExchangeAssetGroupId(envelope, exchangeAssetGroup);
    SetExchangeAssetNum(envelope, exchangeAssetNum);
    Send<ExchangeApi>(state_, FillHeaders(ExchangeApi::Headers), std::move(envelope), std::move(onResult),
                      std::move(onFailure));
}

// The receipt travels in the request body, one of the reasons why HandleFailure logs operation
// codes in place of the body.
void ApiClient::SendPurchaseReceipt(std::string receipt, std::string currencyCode, double localizedPrice,
                                    ApiResult<PurchaseReceiptResponse> onResult, ApiFailure onFailure) {
    PurchaseReceiptEnvelope envelope;
    SetReceipt(envelope, std::move(receipt));
    SetCurrencyCode(envelope, std::move(currencyCode));
    SetLocalizedPrice(envelope, localizedPrice);
    Send<PurchaseReceiptApi>(state_, FillHeaders(PurchaseReceiptApi::Headers), std::move(envelope),
                             std::move(onResult), std::move(onFailure));
}

void ApiClient::SendPurchaseConfirm(List<std::string> transactionIds, std::function<void()> onResult,
                                    ApiFailure onFailure) {
    PurchaseConfirmEnvelope envelope;
    SetTransactionIds(envelope, std::move(transactionIds));
    // Bypasses Send to name EmptyResponse as the answer type: the body is not decoded, and
    // onResult, which takes no argument, runs as soon as the transport reports success.
    SendRequest<PurchaseConfirmEnvelope, EmptyResponse>(state_, FillHeaders(PurchaseConfirmApi::Headers),
                                                        std::move(envelope), std::move(onResult),
                                                        std::move(onFailure));
}

// The request has no fields of its own. The result comes back as a user status, and an answer
// without one is a failure.
void ApiClient::SendVideoBonus(ApiResult<VideoBonusResponse> onResult, ApiFailure onFailure) {
    Send<VideoBonusApi>(state_, FillHeaders(VideoBonusApi::Headers), VideoBonusEnvelope{}, std::move(onResult),
                        std::move(onFailure));
}

void ApiClient::SendTicketRefill(ApiResult<TicketRefillResponse> onResult, ApiFailure onFailure) {
    Send<TicketRefillApi>(state_, FillHeaders(TicketRefillApi::Headers), TicketRefillEnvelope{}, std::move(onResult),
                          std::move(onFailure));
}

// Needs two parts in the answer. The minigame result is tested before the user status, so an
// answer lacking both is reported as "013001".
void ApiClient::SendMinigameStart(ApiResult<MinigameStartResponse> onResult, ApiFailure onFailure) {
    Send<MinigameStartApi>(state_, FillHeaders(MinigameStartApi::Headers), MinigameStartEnvelope{},
                           std::move(onResult), std::move(onFailure));
}

void ApiClient::SendMinigameAdBonus(ApiResult<MinigameAdBonusResponse> onResult, ApiFailure onFailure) {
    Send<MinigameAdBonusApi>(state_, FillHeaders(MinigameAdBonusApi::Headers), MinigameAdBonusEnvelope{},
                             std::move(onResult), std::move(onFailure));
}

// The answer has to contain a reply; a user status is not asked for. Conversation, command and
// profile ids are all strings, so their order at the call needs care.
void ApiClient::SendAiChat(std::int32_t dramaId, std::string conversationId, std::string commandId,
                           std::string profileId, AiChatKind type, std::int32_t affection, std::string message,
                           ApiResult<AiChatResponse> onResult, ApiFailure onFailure) {
    AiChatEnvelope envelope;
    SetDramaId(envelope, dramaId);
    SetConversationId(envelope, std::move(conversationId));
    SetCommandId(envelope, std::move(commandId));
    SetProfileId(envelope, std::move(profileId));
    SetType(envelope, type);
    SetAffection(envelope, affection);
    SetMessage(envelope, std::move(message));
    Send<AiChatApi>(state_, FillHeaders(AiChatApi::Headers), std::move(envelope), std::move(onResult),
                    std::move(onFailure));
}

// Any answer that decodes is accepted, as the shop list has no required part; SendShopBuy below
// does need a user status.
void ApiClient::SendShopList(ApiResult<ShopListResponse> onResult, ApiFailure onFailure) {
    Send<ShopListApi>(state_, FillHeaders(ShopListApi::Headers), ShopListEnvelope{}, std::move(onResult),
                      std::move(onFailure));
}

void ApiClient::SendShopBuy(std::int32_t shopProductId, ApiResult<ShopBuyResponse> onResult, ApiFailure onFailure) {
    ShopBuyEnvelope envelope;
    SetShopProductId(envelope, shopProductId);
    Send<ShopBuyApi>(state_, FillHeaders(ShopBuyApi::Headers), std::move(envelope), std::move(onResult),
                     std::move(onFailure));
}

// Unlike ReportFailure, this passes the caller's callbacks on, so the sender learns whether the
// log arrived.
void ApiClient::SendLogReport(std::string condition, std::string type, std::string trace,
                              ApiResult<LogReportResponse> onResult, ApiFailure onFailure) {
    LogReportEnvelope envelope;
    SetCondition(envelope, std::move(condition));
    SetType(envelope, std::move(type));
    SetTrace(envelope, std::move(trace));
    Send<LogReportApi>(state_, FillHeaders(LogReportApi::Headers), std::move(envelope), std::move(onResult),
                       std::move(onFailure));
}

// Takes the request as ready-made JSON and sends it the way HandleFailure does. The outcome is not
// handed back.
void ApiClient::ReportFailure(std::string requestJson, std::string errorText) {
    SendReport(state_, std::move(requestJson), std::move(errorText));
}

// ---- helpers ---------------------------------------------------------------------------------------------

namespace {
// Skips the elements of a container whose header `item` was just read; scalars have none.
bool SkipBody(platform::MessagePackReader& reader, const platform::MessagePackItem& item) {
    // A map holds a key and a value per entry, so 3 entries mean 6 values to skip. The product is
    // taken in 64 bits because a count of 2147483648 doubled would wrap to 0 in 32.
    uint64_t values = item.Kind() == platform::MessagePackKind::Array ? item.count
                      : item.Kind() == platform::MessagePackKind::Map ? uint64_t{2} * item.count
                                                                       : 0;
    for (uint64_t i = 0; i < values; ++i) {
        if (!reader.Skip()) return false;
    }
    return true;
}
}  // namespace

// Lists the "id" of each operation in an encoded envelope as a JSON array, and null for an element
// without a string id. An array of {"id": "A"}, {"x": 1} and 7 gives ["A",null,null]. Nothing else
// from the body enters the result, which is what lets HandleFailure log it.
std::string EnvelopeOperationCodes(std::span<const std::uint8_t> encoded) {
    platform::MessagePackReader reader(encoded);
    platform::MessagePackItem top;
    if (!reader.Read(top) || top.Kind() != platform::MessagePackKind::Array) return "[]";
    std::string codes = "[";
    bool readable = true;
    for (uint32_t position = 0; position < top.count && readable; ++position) {
        platform::MessagePackItem sub;
        // An element whose header cannot be read adds nothing. One that breaks off further inside
        // still adds the code found so far, and the loop ends after it.
        if (!reader.Read(sub)) break;
        std::string code = "null";
        if (sub.Kind() == platform::MessagePackKind::Map) {
            for (uint32_t i = 0; i < sub.count && readable; ++i) {
                platform::MessagePackItem key;
                platform::MessagePackItem value;
                // The reader moves strictly forward, so a key that is itself a container has to be
                // skipped whole before the value's header can be read.
                readable = reader.Read(key) && SkipBody(reader, key) && reader.Read(value);
                if (!readable) break;
                if (key.Kind() == platform::MessagePackKind::String && key.bytes == "id" &&
                    value.Kind() == platform::MessagePackKind::String) {
                    // Drops the "null" placeholder, or an earlier id: when a map repeats the key,
                    // the last string wins.
                    code.clear();
                    platform::AppendJsonString(code, value.bytes);
                }
                // Needed for whatever key was read: a nested value left unskipped would have its
                // elements taken for the next keys.
                readable = SkipBody(reader, value);
            }
        } else {
            readable = SkipBody(reader, sub);
        }
        if (position > 0) codes += ',';
        codes += code;
    }
    return codes + "]";
}

// Reads a whole decimal number with an optional sign: "+15" gives 15 and "-3" gives -3. Anything
// else gives nullopt, upon which HandleFailure calls its handler with 0.
std::optional<std::int32_t> ParseMaintenanceTill(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Requires a digit right after the sign. Without this "+-5" would pass, because the plus is
    // dropped below and from_chars accepts the rest. It also settles that text is not empty before
    // front() is used.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int32_t value = 0;
    // from_chars understands a leading minus but not a plus, so the plus is stepped over by hand.
    const char* begin = text.front() == '+' ? text.data() + 1 : text.data();
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // Rejects numbers outside 32 bits, such as "2147483648", and trailing characters, as in "12 ",
    // where parsing stops before the end of the text.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace plotwave::server
