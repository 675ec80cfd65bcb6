#pragma once
// One class per server operation: its request header names (in the order the header map is built),
// its envelope and its answer record. "X-adid" and "X-analytics" in a list produce no header by themselves.

#include <array>
#include <string_view>

#include "server/api/ApiHeaderNames.h"
#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::server {

struct UserStatusApi {
    static constexpr std::string_view Name = "UserStatusApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = UserStatusEnvelope;
    using Response = UserStatusResponse;
};

// Rides only inside the login and user-status envelopes; it has no header list of its own.
struct AnalyticsApi {
    static constexpr std::string_view Name = "AnalyticsApi";
    using Request = AnalyticsEventsRequest;
    using Response = AnalyticsListPart;
};

struct FailureReportApi {
    static constexpr std::string_view Name = "FailureReportApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 4> Headers = {H::IgnoreError, H::Report, H::Adid, H::Analytics};
    using Envelope = FailureReportEnvelope;
    using Response = FailureReportResponse;
};

struct LogReportApi {
    static constexpr std::string_view Name = "LogReportApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 4> Headers = {H::IgnoreError, H::Report, H::Adid, H::Analytics};
    using Envelope = LogReportEnvelope;
    using Response = LogReportResponse;
};

struct LoginApi {
    static constexpr std::string_view Name = "LoginApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 10> Headers = {
        H::VersionCheck, H::AppVersion, H::OsType, H::CountryCode, H::DeviceName, H::Referrer, H::AppType,
        H::PackageName, H::Adid, H::Analytics,
    };
    using Envelope = LoginEnvelope;
    using Response = LoginResponse;
};

struct ShopListApi {
    static constexpr std::string_view Name = "ShopListApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ShopListEnvelope;
    using Response = ShopListResponse;
};

struct ShopBuyApi {
    static constexpr std::string_view Name = "ShopBuyApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ShopBuyEnvelope;
    using Response = ShopBuyResponse;
};

struct ExchangeApi {
    static constexpr std::string_view Name = "ExchangeApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ExchangeEnvelope;
    using Response = ExchangeResponse;
};

struct DramaInfoApi {
    static constexpr std::string_view Name = "DramaInfoApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = DramaInfoEnvelope;
    using Response = DramaInfoResponse;
};

struct ManifestListApi {
    static constexpr std::string_view Name = "ManifestListApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ManifestListEnvelope;
    using Response = ManifestListResponse;
};

struct ResourceListApi {
    static constexpr std::string_view Name = "ResourceListApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 3> Headers = {H::IgnoreError, H::Adid, H::Analytics};
    using Envelope = ResourceListEnvelope;
    using Response = ResourceListResponse;
};

struct AppUrlApi {
    static constexpr std::string_view Name = "AppUrlApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = AppUrlEnvelope;
    using Response = AppUrlResponse;
};

struct DramaSearchApi {
    static constexpr std::string_view Name = "DramaSearchApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = DramaSearchEnvelope;
    using Response = DramaSearchResponse;
};

struct LanguageListApi {
    static constexpr std::string_view Name = "LanguageListApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 5> Headers = {
        H::VersionCheck, H::AppType, H::PackageName, H::Adid, H::Analytics,
    };
    using Envelope = LanguageListEnvelope;
    using Response = LanguageListResponse;
};

struct LanguageSetApi {
    static constexpr std::string_view Name = "LanguageSetApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 3> Headers = {H::AppType, H::Adid, H::Analytics};
    using Envelope = LanguageSetEnvelope;
    using Response = LanguageSetResponse;
};

struct I18nApi {
    static constexpr std::string_view Name = "I18nApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = I18nEnvelope;
    using Response = I18nResponse;
};

struct AiChatApi {
    static constexpr std::string_view Name = "AiChatApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = AiChatEnvelope;
    using Response = AiChatResponse;
};

struct AssetGrantApi {
    static constexpr std::string_view Name = "AssetGrantApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = AssetGrantEnvelope;
    using Response = AssetGrantResponse;
};

struct Code012002Api {
    static constexpr std::string_view Name = "Code012002Api";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = Code012002Envelope;
    using Response = Code012002Response;
};

struct Code012001Api {
    static constexpr std::string_view Name = "Code012001Api";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = Code012001Envelope;
    using Response = Code012001Response;
};

struct Code012004Api {
    static constexpr std::string_view Name = "Code012004Api";
    static constexpr std::array<std::string_view, 0> Headers = {};
    using Envelope = Code012004Envelope;
    using Response = Code012004Response;
};

struct Code011003Api {
    static constexpr std::string_view Name = "Code011003Api";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = Code011003Envelope;
    using Response = Code011003Response;
};

struct MinigameStartApi {
    static constexpr std::string_view Name = "MinigameStartApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = MinigameStartEnvelope;
    using Response = MinigameStartResponse;
};

struct MinigameAdBonusApi {
    static constexpr std::string_view Name = "MinigameAdBonusApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = MinigameAdBonusEnvelope;
    using Response = MinigameAdBonusResponse;
};

struct ProgressSaveApi {
    static constexpr std::string_view Name = "ProgressSaveApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 3> Headers = {H::IgnoreError, H::Adid, H::Analytics};
    using Envelope = ProgressSaveEnvelope;
    using Response = ProgressSaveResponse;
};

struct ProgressLoadApi {
    static constexpr std::string_view Name = "ProgressLoadApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 6> Headers = {
        H::AppVersion, H::OsType, H::Referrer, H::VersionCheck, H::Adid, H::Analytics,
    };
    using Envelope = ProgressLoadEnvelope;
    using Response = ProgressLoadResponse;
};

struct ChapterEndApi {
    static constexpr std::string_view Name = "ChapterEndApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ChapterEndEnvelope;
    using Response = ChapterEndResponse;
};

struct LocalPurchaseApi {
    static constexpr std::string_view Name = "LocalPurchaseApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = LocalPurchaseEnvelope;
    using Response = LocalPurchaseResponse;
};

struct ChapterRestartApi {
    static constexpr std::string_view Name = "ChapterRestartApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ChapterRestartEnvelope;
    using Response = ChapterRestartResponse;
};

struct ProgressSlotApi {
    static constexpr std::string_view Name = "ProgressSlotApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 5> Headers = {
        H::AppVersion, H::OsType, H::VersionCheck, H::Adid, H::Analytics,
    };
    using Envelope = ProgressSlotEnvelope;
    using Response = ProgressSlotResponse;
};

struct ChapterJumpApi {
    static constexpr std::string_view Name = "ChapterJumpApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 5> Headers = {
        H::Adid, H::Analytics, H::AppVersion, H::OsType, H::VersionCheck,
    };
    using Envelope = ChapterJumpEnvelope;
    using Response = ChapterJumpResponse;
};

struct ReceiptVerifyApi {
    static constexpr std::string_view Name = "ReceiptVerifyApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 5> Headers = {
        H::AppVersion, H::OsType, H::VersionCheck, H::Adid, H::Analytics,
    };
    using Envelope = ReceiptVerifyEnvelope;
    using Response = ReceiptVerifyResponse;
};

struct PurchaseReceiptApi {
    static constexpr std::string_view Name = "PurchaseReceiptApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 5> Headers = {
        H::AppVersion, H::OsType, H::VersionCheck, H::Adid, H::Analytics,
    };
    using Envelope = PurchaseReceiptEnvelope;
    using Response = PurchaseReceiptResponse;
};

struct VideoBonusApi {
    static constexpr std::string_view Name = "VideoBonusApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = VideoBonusEnvelope;
    using Response = VideoBonusResponse;
};

struct TicketRefillApi {
    static constexpr std::string_view Name = "TicketRefillApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = TicketRefillEnvelope;
    using Response = TicketRefillResponse;
};

struct ProgressResetApi {
    static constexpr std::string_view Name = "ProgressResetApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = ProgressResetEnvelope;
    using Response = ProgressResetResponse;
};

// Its answer is never decoded.
struct PurchaseConfirmApi {
    static constexpr std::string_view Name = "PurchaseConfirmApi";
    using H = ApiHeaderNames;
    static constexpr std::array<std::string_view, 2> Headers = {H::Adid, H::Analytics};
    using Envelope = PurchaseConfirmEnvelope;
    using Response = PurchaseConfirmResponse;
};

}  // namespace plotwave::server
