#pragma once
// The login envelope, its request parameters, the login answer and its item records.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"
#include "server/codecs/DramaRecords.h"
#include "server/codecs/LanguageRecords.h"
#include "server/codecs/ShopRecords.h"

namespace plotwave::server {

struct UserLoginRequest {
    static constexpr std::string_view Code = "010001";
    NullableString account_id;

    static constexpr auto Wire() {
        return RequestRecord("UserLoginRequest", Code, Key("account_id", &UserLoginRequest::account_id));
    }
};

struct DramaLookupRequest {
    static constexpr std::string_view Code = "020001";
    NullableString package_name;

    static constexpr auto Wire() {
        return RequestRecord("DramaLookupRequest", Code, Key("package_name", &DramaLookupRequest::package_name));
    }
};

struct AdBannerListRequest {
    static constexpr std::string_view Code = "010004";

    static constexpr auto Wire() {
        return RequestRecord("AdBannerListRequest", Code);
    }
};

struct ConstantsRequest {
    static constexpr std::string_view Code = "010006";
    NullableString version;

    static constexpr auto Wire() {
        return RequestRecord("ConstantsRequest", Code, Key("version", &ConstantsRequest::version));
    }
};

struct MinigameStatusRequest {
    static constexpr std::string_view Code = "013003";

    static constexpr auto Wire() {
        return RequestRecord("MinigameStatusRequest", Code);
    }
};

struct NoticeMessageRequest {
    static constexpr std::string_view Code = "010005";
    NullableString package_name;

    static constexpr auto Wire() {
        return RequestRecord("NoticeMessageRequest", Code, Key("package_name", &NoticeMessageRequest::package_name));
    }
};

struct DeeplinkBonusRequest {
    static constexpr std::string_view Code = "010007";

    static constexpr auto Wire() {
        return RequestRecord("DeeplinkBonusRequest", Code);
    }
};

struct AnnouncementListRequest {
    static constexpr std::string_view Code = "010008";

    static constexpr auto Wire() {
        return RequestRecord("AnnouncementListRequest", Code);
    }
};

struct DramaCatalogRequest {
    static constexpr std::string_view Code = "020004";

    static constexpr auto Wire() {
        return RequestRecord("DramaCatalogRequest", Code);
    }
};

// Thirteen operations in one body; position 12 stays nil unless analytics events are attached.
struct LoginEnvelope {
    Nullable<UserLoginRequest> login = UserLoginRequest{};
    Nullable<DramaLookupRequest> dramaLookup = DramaLookupRequest{};
    Nullable<AdBannerListRequest> adBanners = AdBannerListRequest{};
    Nullable<ConstantsRequest> constants = ConstantsRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<MinigameStatusRequest> minigameStatus = MinigameStatusRequest{};
    Nullable<LanguageListRequest> languageList = LanguageListRequest{};
    Nullable<ShopProductsRequest> shopProducts = ShopProductsRequest{};
    Nullable<ExchangeOffersRequest> exchangeOffers = ExchangeOffersRequest{};
    Nullable<NoticeMessageRequest> noticeMessage = NoticeMessageRequest{};
    Nullable<DeeplinkBonusRequest> deeplinkBonus = DeeplinkBonusRequest{};
    Nullable<AnnouncementListRequest> announcements = AnnouncementListRequest{};
    Nullable<AnalyticsEventsRequest> analytics;

    static constexpr auto Wire() {
        return ArrayRecord("LoginEnvelope", At(&LoginEnvelope::login), At(&LoginEnvelope::dramaLookup),
               At(&LoginEnvelope::adBanners), At(&LoginEnvelope::constants), At(&LoginEnvelope::userStatus),
               At(&LoginEnvelope::minigameStatus), At(&LoginEnvelope::languageList), At(&LoginEnvelope::shopProducts),
               At(&LoginEnvelope::exchangeOffers), At(&LoginEnvelope::noticeMessage),
               At(&LoginEnvelope::deeplinkBonus), At(&LoginEnvelope::announcements), At(&LoginEnvelope::analytics));
    }
};

struct CurrencyBonus {
    int32_t ticket = 0;
    int32_t ruby = 0;

    static constexpr auto Wire() {
        return MapRecord("CurrencyBonus", Key("ticket", &CurrencyBonus::ticket), Key("ruby", &CurrencyBonus::ruby));
    }
};

struct LoginBonus {
    Nullable<CurrencyBonus> bonus;
    bool isNewUser = false;
    bool isPayingUser = false;

    static constexpr auto Wire() {
        return MapRecord("LoginBonus", Key("bonus", &LoginBonus::bonus), Key("isNewUser", &LoginBonus::isNewUser),
               Key("isPayingUser", &LoginBonus::isPayingUser));
    }
};

// "at" names the placements ("launch", "start", "menu", "back", "slot"); a decoded banner without it has null.
struct AdBanner {
    NullableString url;
    NullableString image;
    NullableString package_name;
    int32_t weight = 0;
    List<std::string> at = ListOf<std::string>{};

    static constexpr auto Wire() {
        return MapRecord("AdBanner", Key("url", &AdBanner::url), Key("image", &AdBanner::image),
               Key("package_name", &AdBanner::package_name), Key("weight", &AdBanner::weight),
               Key("at", &AdBanner::at));
    }
};

struct AdBannerList {
    List<AdBanner> dramas;

    static constexpr auto Wire() {
        return MapRecord("AdBannerList", Key("dramas", &AdBannerList::dramas));
    }
};

struct DramaGroup {
    NullableString name;
    int32_t type = 0;
    List<StringToInt> banner_list;

    static constexpr auto Wire() {
        return MapRecord("DramaGroup", Key("name", &DramaGroup::name), Key("type", &DramaGroup::type),
               Key("banner_list", &DramaGroup::banner_list));
    }
};

struct DramaCatalog {
    List<DramaGroup> drama_group;
    List<DramaInfo> dmd_list;

    static constexpr auto Wire() {
        return MapRecord("DramaCatalog", Key("drama_group", &DramaCatalog::drama_group),
               Key("dmd_list", &DramaCatalog::dmd_list));
    }
};

struct NoticeMessage {
    NullableString title;
    NullableString message;
    NullableString action_text;
    NullableString deeplink;
    Nullable<StringToString> referrer;

    static constexpr auto Wire() {
        return MapRecord("NoticeMessage", Key("title", &NoticeMessage::title), Key("message", &NoticeMessage::message),
               Key("action_text", &NoticeMessage::action_text), Key("deeplink", &NoticeMessage::deeplink),
               Key("referrer", &NoticeMessage::referrer));
    }
};

struct MinigameStatus {
    NullableString game;
    bool badge = false;
    bool is_available = false;
    int32_t available_at = 0;

    static constexpr auto Wire() {
        return MapRecord("MinigameStatus", Key("game", &MinigameStatus::game), Key("badge", &MinigameStatus::badge),
               Key("is_available", &MinigameStatus::is_available), Key("available_at", &MinigameStatus::available_at));
    }
};

// The ad bonus. A decoded record without "deeplink" has null there; readers fall back to DefaultDeeplink.
struct DeeplinkBonus {
    static constexpr std::string_view DefaultDeeplink = "rewarded-video";
    int32_t bonus = 0;
    NullableString deeplink = std::string(DefaultDeeplink);

    static constexpr auto Wire() {
        return MapRecord("DeeplinkBonus", Key("bonus", &DeeplinkBonus::bonus),
               Key("deeplink", &DeeplinkBonus::deeplink));
    }
};

struct Announcement {
    int32_t id = 0;
    NullableString title_key;
    NullableString text_key;
    NullableString image_url;
    NullableString trigger_type;
    NullableString trigger_param;
    NullableString action_key;
    NullableString action_param;

    static constexpr auto Wire() {
        return MapRecord("Announcement", Key("id", &Announcement::id), Key("title_key", &Announcement::title_key),
               Key("text_key", &Announcement::text_key), Key("image_url", &Announcement::image_url),
               Key("trigger_type", &Announcement::trigger_type), Key("trigger_param", &Announcement::trigger_param),
               Key("action_key", &Announcement::action_key), Key("action_param", &Announcement::action_param));
    }
};

// One part per data code; the acknowledged analytics ids come last.
struct LoginResponse {
    Nullable<LoginBonus> loginBonus;
    Nullable<AdBannerList> adBanners;
    Nullable<DramaCatalog> dramaCatalog;
    Nullable<DramaInfo> dramaInfo;
    Nullable<NoticeMessage> noticeMessage;
    Nullable<StringToString> constants;
    Nullable<MinigameStatus> minigameStatus;
    Nullable<DeeplinkBonus> deeplinkBonus;
    List<Announcement> announcements;
    List<LanguageInfo> languages;
    List<ShopProduct> shopProducts;
    List<ExchangeOffer> exchangeOffers;
    Nullable<UserStatus> userStatus;
    List<std::string> analyticsIds;

    static constexpr auto Wire() {
        return MapRecord("LoginResponse", Key("010001", &LoginResponse::loginBonus),
               Key("010004", &LoginResponse::adBanners), Key("020004", &LoginResponse::dramaCatalog),
               Key("020001", &LoginResponse::dramaInfo), Key("010005", &LoginResponse::noticeMessage),
               Key("010006", &LoginResponse::constants), Key("013003", &LoginResponse::minigameStatus),
               Key("010007", &LoginResponse::deeplinkBonus), Key("010008", &LoginResponse::announcements),
               Key("070001", &LoginResponse::languages), Key("060001", &LoginResponse::shopProducts),
               Key("060002", &LoginResponse::exchangeOffers), Key("050001", &LoginResponse::userStatus),
               Key("011002", &LoginResponse::analyticsIds));
    }
};

// Memberless; its three counters are not wire members: never written, 0 after reading.
struct LoginEmptyPart {
    int32_t reserved0 = 0;  // not wire members
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;

    static constexpr auto Wire() {
        return ArrayRecord("LoginEmptyPart");
    }
};

}  // namespace plotwave::server
