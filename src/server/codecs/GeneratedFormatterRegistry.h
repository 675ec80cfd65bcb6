#pragma once
// Every wire type of the server protocol, in table order, and the codec of each. The codecs are the
// generic ones of WireCodec.h instantiated per type; they are stateless, so one instance serves all calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "server/codecs/ChapterRecords.h"
#include "server/codecs/CommonRecords.h"
#include "server/codecs/DramaRecords.h"
#include "server/codecs/LanguageRecords.h"
#include "server/codecs/LoginRecords.h"
#include "server/codecs/MinigameRecords.h"
#include "server/codecs/ProgressRecords.h"
#include "server/codecs/PurchaseRecords.h"
#include "server/codecs/ShopRecords.h"
#include "server/codecs/WireCodec.h"

namespace plotwave::server {

template <class... T>
struct WireTypeList {
    static constexpr size_t size = sizeof...(T);
};

// Table order is fixed: index 0 is the list of strings. Lists and maps are named by their non-null form.
using RegisteredWireTypes = WireTypeList<
    ListOf<std::string>, ListOf<ChapterPurchase>, ListOf<EpisodeInfo>, ListOf<ChapterInfo>, ListOf<ManifestInfo>,
    ListOf<ServerSaveRecord>, ListOf<LanguageInfo>, StringToString, ListOf<ResourceFileEntry>, ListOf<I18nEntry>,
    ListOf<NicknameEntry>, ListOf<ShopProduct>, ListOf<ExchangeOffer>, ListOf<AdBanner>, StringToInt,
    ListOf<StringToInt>, ListOf<DramaGroup>, ListOf<DramaInfo>, ListOf<Announcement>, DramaSex, AssetGroup,
    UserStatusRequest, AnalyticsEventsRequest, UserStatusEnvelope, UserStatus, UserStatusResponse,
    ProductPurchaseRequest, ChapterPurchasesRequest, LocalPurchaseEnvelope, ChapterPurchase, LocalPurchaseResponse,
    TicketRefillRequest, TicketRefillEnvelope, TicketRefillResponse, DramaInfoRequest, DramaInfoEnvelope,
    EpisodeInfo, ChapterInfo, ManifestInfo, DramaInfo, DramaInfoResponse, VideoBonusRequest, VideoBonusEnvelope,
    VideoBonusResponse, ChapterEndRequest, UploadSaveRequest, ChapterEndEnvelope, EpisodeSaveListRequest,
    CurrencyAmount, BonusGrant, ChapterEndResponse, ProgressSlotRequest, SaveListRequest, NicknameListRequest,
    ProgressSlotEnvelope, ServerSaveRecord, ProgressSlotResponse, LanguageListRequest, LanguageListEnvelope,
    LanguageInfo, LanguageListResponse, PurchaseReceiptRequest, PurchaseReceiptEnvelope, PurchaseReceiptResponse,
    ShopBuyRequest, ShopBuyEnvelope, ShopBuyResponse, ChapterJumpRequest, ChapterJumpEnvelope, ChapterJumpResponse,
    RequestFailureReport, FailureReportEnvelope, FailureReportResponse, ProgressResetRequest,
    ProgressResetEnvelope, ProgressResetResponse, NicknameSaveRequest, VolumeReportRequest, ProgressSaveEnvelope,
    ProgressSaveResponse, MinigameAdBonusRequest, MinigameAdBonusEnvelope, PointBalance, MinigameAdBonusResponse,
    Code011003Envelope, Code011003Response, ManifestListRequest, ManifestListEnvelope, ManifestListResponse,
    Code012001Request, Code012001Envelope, Code012001Response, ConversationRequest, AiChatEnvelope,
    ConversationReply, AiChatResponse, AssetGrantRequest, AssetGrantEnvelope, AssetGrantResponse,
    Code012004Request, Code012004Envelope, Code012004Response, ResourceListRequest, ResourceListEnvelope,
    ResourceFileEntry, ResourceListResponse, LanguageSetRequest, LanguageSetEnvelope, LanguageSetResponse,
    ErrorReportRequest, LogReportEnvelope, LogReportResponse, I18nRequest, I18nEnvelope, I18nEntry, I18nBundle,
    I18nResponse, ReceiptVerifyRequest, ReceiptVerifyEnvelope, ReceiptVerifyResponse, MinigameStartRequest,
    MinigameStartEnvelope, MinigameStartResult, MinigameStartResponse, PurchaseConfirmRequest,
    PurchaseConfirmEnvelope, PurchaseConfirmResponse, AnalyticsListPart, Code012002Request, Code012002Envelope,
    Code012002Response, AppUrlRequest, AppUrlEnvelope, UrlInfo, AppUrlResponse, ProgressLoadEnvelope,
    NicknameEntry, DailyRubyBonus, ProgressLoadResponse, ShopProductsRequest, ExchangeOffersRequest,
    ShopListEnvelope, ShopProduct, ExchangeOffer, ShopListResponse, ChapterRestartRequest, ChapterRestartEnvelope,
    ChapterRestartResponse, UserLoginRequest, DramaLookupRequest, AdBannerListRequest, ConstantsRequest,
    MinigameStatusRequest, NoticeMessageRequest, DeeplinkBonusRequest, AnnouncementListRequest, LoginEnvelope,
    DramaCatalogRequest, CurrencyBonus, LoginBonus, AdBanner, AdBannerList, DramaGroup, DramaCatalog,
    NoticeMessage, MinigameStatus, DeeplinkBonus, Announcement, LoginResponse, LoginEmptyPart, DramaSearchRequest,
    DramaSearchEnvelope, DramaSearchResponse, DramaSummary, ExchangeRequest, ExchangeEnvelope, ExchangeResponse>;

template <class T, class List>
struct IsInList;
template <class T, class... U>
struct IsInList<T, WireTypeList<U...>> : std::bool_constant<(std::is_same_v<T, U> || ...)> {};

template <class T>
concept RegisteredWireType = IsInList<T, RegisteredWireTypes>::value;

// The codec of one wire type: `Serialize` writes a value (nil when null) at an offset and returns the
// bytes written; `Deserialize` reads one back with `readSize`, or reports why the bytes are undecodable.
template <class T>
class Formatter {
public:
    size_t Serialize(std::vector<uint8_t>& buffer, size_t offset, const Nullable<T>& value) const {
        return server::Serialize<T>(buffer, offset, value);
    }
    size_t Serialize(std::vector<uint8_t>& buffer, size_t offset, const T& value) const {
        return server::Serialize<T>(buffer, offset, value);
    }
    Decoded<T> Deserialize(std::span<const uint8_t> bytes, size_t offset = 0) const {
        return server::Deserialize<T>(bytes, offset);
    }
};

using DramaSexFormatter = Formatter<DramaSex>;
using AssetGroupFormatter = Formatter<AssetGroup>;

class GeneratedFormatterRegistry {
public:
    static constexpr size_t Capacity = 177;

    // Table index of a wire type (0 first), or none for any other type. The table is built on first use.
    static std::optional<size_t> IndexOf(std::type_index type);
    template <class T>
    static std::optional<size_t> IndexOf() { return IndexOf(std::type_index(typeid(T))); }

    // The shared codec of T, or null for a type that is not a wire type (left to plain values).
    template <class T>
    static const Formatter<T>* GetFormatter() {
        if constexpr (RegisteredWireType<T>) {
            static const Formatter<T> formatter;
            return &formatter;
        } else {
            return nullptr;
        }
    }

    // The registry's names of its types, in table order ("list of string", ..., "ExchangeResponse").
    static const std::vector<std::string>& TypeNames();
};

}  // namespace plotwave::server
