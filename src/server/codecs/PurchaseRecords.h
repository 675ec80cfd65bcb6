#pragma once
// In-story purchases, store receipts and their confirmation, the video bonus and the ticket refill.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"

namespace plotwave::server {

struct ProductPurchaseRequest {
    static constexpr std::string_view Code = "080002";
    NullableString product_key;
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;
    NullableString product_num;

    static constexpr auto Wire() {
        return RequestRecord("ProductPurchaseRequest", Code, Key("product_key", &ProductPurchaseRequest::product_key),
               Key("drama_id", &ProductPurchaseRequest::drama_id),
               Key("episode_id", &ProductPurchaseRequest::episode_id),
               Key("chapter_id", &ProductPurchaseRequest::chapter_id),
               Key("product_num", &ProductPurchaseRequest::product_num));
    }
};

struct ChapterPurchasesRequest {
    static constexpr std::string_view Code = "080001";
    NullableString drama_id;
    NullableString episode_id;

    static constexpr auto Wire() {
        return RequestRecord("ChapterPurchasesRequest", Code, Key("drama_id", &ChapterPurchasesRequest::drama_id),
               Key("episode_id", &ChapterPurchasesRequest::episode_id));
    }
};

struct LocalPurchaseEnvelope {
    Nullable<ProductPurchaseRequest> purchase = ProductPurchaseRequest{};
    Nullable<ChapterPurchasesRequest> purchases = ChapterPurchasesRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("LocalPurchaseEnvelope", At(&LocalPurchaseEnvelope::purchase),
               At(&LocalPurchaseEnvelope::purchases), At(&LocalPurchaseEnvelope::userStatus));
    }
};

// One in-story product and how many were bought (1 or more: owned), positional.
struct ChapterPurchase {
    int32_t unused0 = 0;
    NullableString key;
    int32_t unused2 = 0;
    int32_t dramaId = 0;
    int32_t episodeId = 0;
    int32_t chapterId = 0;
    int32_t rubyPrice = 0;
    int32_t ticketPrice = 0;
    int32_t bought = 0;

    static constexpr auto Wire() {
        return ArrayRecord("ChapterPurchase", At(&ChapterPurchase::unused0), At(&ChapterPurchase::key),
               At(&ChapterPurchase::unused2), At(&ChapterPurchase::dramaId), At(&ChapterPurchase::episodeId),
               At(&ChapterPurchase::chapterId), At(&ChapterPurchase::rubyPrice), At(&ChapterPurchase::ticketPrice),
               At(&ChapterPurchase::bought));
    }
};

struct LocalPurchaseResponse {
    Nullable<UserStatus> userStatus;
    List<ChapterPurchase> purchases;

    static constexpr auto Wire() {
        return MapRecord("LocalPurchaseResponse", Key("050001", &LocalPurchaseResponse::userStatus),
               Key("080001", &LocalPurchaseResponse::purchases));
    }
};

// "localized_price" is invariant decimal text ("1.99").
struct PurchaseReceiptRequest {
    static constexpr std::string_view Code = "060006";
    NullableString receipt;
    NullableString currency_code;
    NullableString localized_price;

    static constexpr auto Wire() {
        return RequestRecord("PurchaseReceiptRequest", Code, Key("receipt", &PurchaseReceiptRequest::receipt),
               Key("currency_code", &PurchaseReceiptRequest::currency_code),
               Key("localized_price", &PurchaseReceiptRequest::localized_price));
    }
};

struct PurchaseReceiptEnvelope {
    Nullable<PurchaseReceiptRequest> receipt = PurchaseReceiptRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("PurchaseReceiptEnvelope", At(&PurchaseReceiptEnvelope::receipt),
               At(&PurchaseReceiptEnvelope::userStatus));
    }
};

struct PurchaseReceiptResponse {
    List<std::string> transactionIds;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("PurchaseReceiptResponse", Key("060006", &PurchaseReceiptResponse::transactionIds),
               Key("050001", &PurchaseReceiptResponse::userStatus));
    }
};

struct ReceiptVerifyRequest {
    static constexpr std::string_view Code = "060005";
    NullableString receipt;
    NullableString currency_code;
    NullableString localized_price;

    static constexpr auto Wire() {
        return RequestRecord("ReceiptVerifyRequest", Code, Key("receipt", &ReceiptVerifyRequest::receipt),
               Key("currency_code", &ReceiptVerifyRequest::currency_code),
               Key("localized_price", &ReceiptVerifyRequest::localized_price));
    }
};

struct ReceiptVerifyEnvelope {
    Nullable<ReceiptVerifyRequest> receipt = ReceiptVerifyRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ReceiptVerifyEnvelope", At(&ReceiptVerifyEnvelope::receipt),
               At(&ReceiptVerifyEnvelope::userStatus));
    }
};

struct ReceiptVerifyResponse {
    List<std::string> transactionIds;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("ReceiptVerifyResponse", Key("060005", &ReceiptVerifyResponse::transactionIds),
               Key("050001", &ReceiptVerifyResponse::userStatus));
    }
};

struct PurchaseConfirmRequest {
    static constexpr std::string_view Code = "060008";
    List<std::string> transaction_ids;

    static constexpr auto Wire() {
        return RequestRecord("PurchaseConfirmRequest", Code,
               Key("transaction_ids", &PurchaseConfirmRequest::transaction_ids));
    }
};

struct PurchaseConfirmEnvelope {
    Nullable<PurchaseConfirmRequest> confirm = PurchaseConfirmRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("PurchaseConfirmEnvelope", At(&PurchaseConfirmEnvelope::confirm));
    }
};

// Memberless; the confirmation's answer is never decoded.
struct PurchaseConfirmResponse {
    static constexpr auto Wire() {
        return ArrayRecord("PurchaseConfirmResponse");
    }
};

struct VideoBonusRequest {
    static constexpr std::string_view Code = "050018";

    static constexpr auto Wire() {
        return RequestRecord("VideoBonusRequest", Code);
    }
};

struct VideoBonusEnvelope {
    Nullable<VideoBonusRequest> videoBonus = VideoBonusRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("VideoBonusEnvelope", At(&VideoBonusEnvelope::videoBonus),
               At(&VideoBonusEnvelope::userStatus));
    }
};

struct VideoBonusResponse {
    bool granted = false;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("VideoBonusResponse", Key("050018", &VideoBonusResponse::granted),
               Key("050001", &VideoBonusResponse::userStatus));
    }
};

struct TicketRefillRequest {
    static constexpr std::string_view Code = "050011";

    static constexpr auto Wire() {
        return RequestRecord("TicketRefillRequest", Code);
    }
};

struct TicketRefillEnvelope {
    Nullable<TicketRefillRequest> ticketRefill = TicketRefillRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("TicketRefillEnvelope", At(&TicketRefillEnvelope::ticketRefill),
               At(&TicketRefillEnvelope::userStatus));
    }
};

struct TicketRefillResponse {
    bool refilled = false;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("TicketRefillResponse", Key("050011", &TicketRefillResponse::refilled),
               Key("050001", &TicketRefillResponse::userStatus));
    }
};

}  // namespace plotwave::server
