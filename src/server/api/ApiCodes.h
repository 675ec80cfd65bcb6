#pragma once
// The operation and data codes of the server protocol, as the six-digit texts that travel under "id"
// and as the keys of answers. The codes named Unused belong to no record of the app.

#include <array>
#include <string_view>

namespace plotwave::server {

struct ApiCodes {
    static constexpr std::string_view Login = "010001";
    static constexpr std::string_view AppUrl = "010003";
    static constexpr std::string_view AdBannerList = "010004";
    static constexpr std::string_view NoticeMessage = "010005";
    static constexpr std::string_view Constants = "010006";
    static constexpr std::string_view DeeplinkBonus = "010007";
    static constexpr std::string_view Announcements = "010008";
    static constexpr std::string_view DramaInfo = "020001";
    static constexpr std::string_view ResourceList = "020002";
    static constexpr std::string_view Unused020003 = "020003";
    static constexpr std::string_view DramaCatalog = "020004";
    static constexpr std::string_view DramaSearch = "020005";
    static constexpr std::string_view Unused020006 = "020006";
    static constexpr std::string_view ManifestList = "020007";
    static constexpr std::string_view Unused030001 = "030001";
    static constexpr std::string_view Unused030002 = "030002";
    static constexpr std::string_view Unused030003 = "030003";
    static constexpr std::string_view Unused040001 = "040001";
    static constexpr std::string_view DailyRubyBonus = "040002";
    static constexpr std::string_view UserStatus = "050001";
    static constexpr std::string_view Unused050002 = "050002";
    static constexpr std::string_view Unused050003 = "050003";
    static constexpr std::string_view UploadSave = "050004";
    static constexpr std::string_view SaveList = "050005";
    static constexpr std::string_view ProgressReset = "050006";
    static constexpr std::string_view LanguageSet = "050007";
    static constexpr std::string_view ProgressSlot = "050008";
    static constexpr std::string_view ChapterRestart = "050009";
    static constexpr std::string_view Unused050010 = "050010";
    static constexpr std::string_view TicketRefill = "050011";
    static constexpr std::string_view Unused050012 = "050012";
    static constexpr std::string_view Unused050013 = "050013";
    static constexpr std::string_view NicknameList = "050014";
    static constexpr std::string_view NicknameSave = "050015";
    static constexpr std::string_view Unused050016 = "050016";
    static constexpr std::string_view ChapterEnd = "050017";
    static constexpr std::string_view VideoBonus = "050018";
    static constexpr std::string_view ChapterJump = "050019";
    static constexpr std::string_view ShopProducts = "060001";
    static constexpr std::string_view ExchangeOffers = "060002";
    static constexpr std::string_view ShopBuy = "060003";
    static constexpr std::string_view Exchange = "060004";
    static constexpr std::string_view ReceiptVerify = "060005";
    static constexpr std::string_view PurchaseReceipt = "060006";
    static constexpr std::string_view PurchaseConfirm = "060008";
    static constexpr std::string_view LanguageList = "070001";
    static constexpr std::string_view I18n = "070002";
    static constexpr std::string_view ChapterPurchases = "080001";
    static constexpr std::string_view ProductPurchase = "080002";
    static constexpr std::string_view AiChat = "090001";
    static constexpr std::string_view Unused011001 = "011001";
    static constexpr std::string_view Analytics = "011002";
    static constexpr std::string_view Code011003 = "011003";
    static constexpr std::string_view FailureReport = "011004";
    static constexpr std::string_view LogReport = "011005";
    static constexpr std::string_view VolumeReport = "011006";
    static constexpr std::string_view Code012001 = "012001";
    static constexpr std::string_view Code012002 = "012002";
    static constexpr std::string_view AssetGrant = "012003";
    static constexpr std::string_view Code012004 = "012004";
    static constexpr std::string_view MinigameStart = "013001";
    static constexpr std::string_view MinigameAdBonus = "013002";
    static constexpr std::string_view MinigameStatus = "013003";

    static constexpr std::array<std::string_view, 63> All = {
        Login, AppUrl, AdBannerList, NoticeMessage, Constants, DeeplinkBonus, Announcements, DramaInfo,
        ResourceList, Unused020003, DramaCatalog, DramaSearch, Unused020006, ManifestList, Unused030001,
        Unused030002, Unused030003, Unused040001, DailyRubyBonus, UserStatus, Unused050002, Unused050003,
        UploadSave, SaveList, ProgressReset, LanguageSet, ProgressSlot, ChapterRestart, Unused050010, TicketRefill,
        Unused050012, Unused050013, NicknameList, NicknameSave, Unused050016, ChapterEnd, VideoBonus, ChapterJump,
        ShopProducts, ExchangeOffers, ShopBuy, Exchange, ReceiptVerify, PurchaseReceipt, PurchaseConfirm,
        LanguageList, I18n, ChapterPurchases, ProductPurchase, AiChat, Unused011001, Analytics, Code011003,
        FailureReport, LogReport, VolumeReport, Code012001, Code012002, AssetGrant, Code012004, MinigameStart,
        MinigameAdBonus, MinigameStatus
    };
};

}  // namespace plotwave::server
