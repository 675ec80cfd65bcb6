#include "server/api/EnvelopeFill.h"

#include <charconv>

namespace plotwave::server {
namespace {

// Writes `value` into `member` of the sub-request, when the envelope still holds one.
template <class R, class M, class V>
void Put(Nullable<R>& sub, M R::*member, V&& value) {
    if (sub) (*sub).*member = std::forward<V>(value);
}

template <class F>
std::string ShortestText(F value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void PutEntry(Code011003Envelope& envelope, std::string_view key, std::string value) {
    if (!envelope.values) return;
    for (auto& [k, v] : *envelope.values) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    envelope.values->emplace_back(std::string(key), std::move(value));
}

// The chapter minus one, computed wide so that the lowest chapter id cannot overflow.
std::string PointText(int32_t chapterId) { return DecimalText(static_cast<int64_t>(chapterId) - 1); }

}  // namespace

std::string DecimalText(int64_t value) { return std::to_string(value); }
std::string InvariantText(double value) { return ShortestText(value); }
std::string InvariantText(float value) { return ShortestText(value); }

// ---- account, login, reports, shop -----------------------------------------------------------------

void SetAnalyticsEvents(UserStatusEnvelope& envelope, std::string json) {
    envelope.analytics = AnalyticsEventsRequest{std::move(json)};
}
void SetAnalyticsEvents(LoginEnvelope& envelope, std::string json) {
    envelope.analytics = AnalyticsEventsRequest{std::move(json)};
}

void SetRequest(FailureReportEnvelope& e, std::string text) {
    Put(e.report, &RequestFailureReport::request, std::move(text));
}
void SetResponse(FailureReportEnvelope& e, std::string text) {
    Put(e.report, &RequestFailureReport::response, std::move(text));
}
void SetCondition(LogReportEnvelope& e, std::string text) {
    Put(e.report, &ErrorReportRequest::condition, std::move(text));
}
void SetType(LogReportEnvelope& e, std::string text) { Put(e.report, &ErrorReportRequest::type, std::move(text)); }
void SetTrace(LogReportEnvelope& e, std::string text) { Put(e.report, &ErrorReportRequest::trace, std::move(text)); }

void SetAccountId(LoginEnvelope& e, NullableString accountId) {
    Put(e.login, &UserLoginRequest::account_id, std::move(accountId));
}
void SetPackageName(LoginEnvelope& e, std::string packageName) {
    Put(e.dramaLookup, &DramaLookupRequest::package_name, packageName);
    Put(e.noticeMessage, &NoticeMessageRequest::package_name, std::move(packageName));
}
void SetConstantsVersion(LoginEnvelope& e, std::string version) {
    Put(e.constants, &ConstantsRequest::version, std::move(version));
}
void SetAppTypeId(LoginEnvelope& e, int32_t appType) {
    Put(e.languageList, &LanguageListRequest::app_type_id, DecimalText(appType));
}

void SetShopProductId(ShopBuyEnvelope& e, int32_t id) { Put(e.buy, &ShopBuyRequest::shop_product_id, DecimalText(id)); }
void SetAssetId(ExchangeEnvelope& e, int32_t id) { Put(e.exchange, &ExchangeRequest::asset_id, DecimalText(id)); }
void SetAssetNum(ExchangeEnvelope& e, int32_t n) { Put(e.exchange, &ExchangeRequest::asset_num, DecimalText(n)); }
void SetExchangeAssetGroupId(ExchangeEnvelope& e, int32_t group) {
    Put(e.exchange, &ExchangeRequest::exchange_asset_group_id, DecimalText(group));
}
void SetExchangeAssetNum(ExchangeEnvelope& e, int32_t n) {
    Put(e.exchange, &ExchangeRequest::exchange_asset_num, DecimalText(n));
}

// ---- catalogue, language, minigame, chat --------------------------------------------------------------

void SetDramaId(DramaInfoEnvelope& e, int32_t id) { Put(e.dramaInfo, &DramaInfoRequest::drama_id, DecimalText(id)); }
void SetDramaId(ManifestListEnvelope& e, int32_t id) {
    Put(e.manifestList, &ManifestListRequest::drama_id, DecimalText(id));
}
void SetSerial(ManifestListEnvelope& e, int32_t serial) {
    Put(e.manifestList, &ManifestListRequest::serial, DecimalText(serial));
}
void SetDramaId(ResourceListEnvelope& e, int32_t id) { Put(e.resourceList, &ResourceListRequest::drama_id, id); }
void SetPackageName(ResourceListEnvelope& e, std::string packageName) {
    Put(e.resourceList, &ResourceListRequest::package_name, std::move(packageName));
}
void SetHashList(ResourceListEnvelope& e, ListOf<std::string> digests) {
    Put(e.resourceList, &ResourceListRequest::hash_list, std::move(digests));
}
void SetPackageName(AppUrlEnvelope& e, std::string packageName) {
    Put(e.appUrl, &AppUrlRequest::package_name, std::move(packageName));
}
void SetKeyword(DramaSearchEnvelope& e, std::string keyword) {
    Put(e.search, &DramaSearchRequest::keyword, std::move(keyword));
}
void SetAppTypeId(LanguageListEnvelope& e, int32_t appType) {
    Put(e.languageList, &LanguageListRequest::app_type_id, DecimalText(appType));
}
void SetLanguageId(LanguageSetEnvelope& e, int32_t id) {
    Put(e.languageSet, &LanguageSetRequest::language_id, DecimalText(id));
}
void SetLanguageId(I18nEnvelope& e, int32_t id) { Put(e.i18n, &I18nRequest::language_id, DecimalText(id)); }

void SetDramaId(AiChatEnvelope& e, int32_t id) { Put(e.conversation, &ConversationRequest::drama_id, id); }
void SetConversationId(AiChatEnvelope& e, std::string id) {
    Put(e.conversation, &ConversationRequest::conversation_id, std::move(id));
}
void SetCommandId(AiChatEnvelope& e, std::string id) {
    Put(e.conversation, &ConversationRequest::command_id, std::move(id));
}
void SetProfileId(AiChatEnvelope& e, std::string id) {
    Put(e.conversation, &ConversationRequest::profile_id, std::move(id));
}
void SetType(AiChatEnvelope& e, AiChatKind kind) {
    Put(e.conversation, &ConversationRequest::type, static_cast<int32_t>(kind));
}
void SetAffection(AiChatEnvelope& e, int32_t affection) {
    Put(e.conversation, &ConversationRequest::affection, affection);
}
void SetMessage(AiChatEnvelope& e, std::string message) {
    Put(e.conversation, &ConversationRequest::message, std::move(message));
}

void SetAssetId(AssetGrantEnvelope& e, int32_t id) { Put(e.grant, &AssetGrantRequest::asset_id, DecimalText(id)); }
void SetAssetNum(AssetGrantEnvelope& e, int32_t n) { Put(e.grant, &AssetGrantRequest::asset_num, DecimalText(n)); }

void SetDramaId(Code011003Envelope& e, int32_t id) { PutEntry(e, "drama_id", DecimalText(id)); }
void SetEpisodeId(Code011003Envelope& e, int32_t id) { PutEntry(e, "episode_id", DecimalText(id)); }
void SetChapterId(Code011003Envelope& e, int32_t id) { PutEntry(e, "chapter_id", DecimalText(id)); }
void SetDesc(Code011003Envelope& e, std::string desc) { PutEntry(e, "desc", std::move(desc)); }
void AddValues(Code011003Envelope& e, const StringToInt& values) {
    if (!e.values) return;
    for (const auto& [key, value] : values) {
        if (FindLast(*e.values, key) == nullptr) e.values->emplace_back(key, DecimalText(value));
    }
}

// ---- progress, chapters, purchases --------------------------------------------------------------------

void SetDramaId(ProgressSaveEnvelope& e, int32_t id) {
    Put(e.save, &UploadSaveRequest::drama_id, DecimalText(id));
    Put(e.nickname, &NicknameSaveRequest::drama_id, DecimalText(id));
    Put(e.volume, &VolumeReportRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ProgressSaveEnvelope& e, int32_t id) {
    Put(e.save, &UploadSaveRequest::episode_id, DecimalText(id));
    Put(e.volume, &VolumeReportRequest::episode_id, DecimalText(id));
}
void SetChapterId(ProgressSaveEnvelope& e, int32_t id) {
    Put(e.save, &UploadSaveRequest::chapter_id, DecimalText(id));
    Put(e.save, &UploadSaveRequest::point, PointText(id));
    Put(e.volume, &VolumeReportRequest::chapter_id, DecimalText(id));
}
void SetSaveSlot(ProgressSaveEnvelope& e, int32_t slot) {
    Put(e.save, &UploadSaveRequest::save_slot, DecimalText(slot));
}
void SetStoryId(ProgressSaveEnvelope& e, int32_t id) { Put(e.save, &UploadSaveRequest::story_id, DecimalText(id)); }
void SetCommandId(ProgressSaveEnvelope& e, int32_t id) { Put(e.save, &UploadSaveRequest::command_id, DecimalText(id)); }
void SetData(ProgressSaveEnvelope& e, std::string data) { Put(e.save, &UploadSaveRequest::data, std::move(data)); }
void SetNickname(ProgressSaveEnvelope& e, NullableString nickname) {
    Put(e.nickname, &NicknameSaveRequest::nickname, std::move(nickname));
}
void SetSystemVolume(ProgressSaveEnvelope& e, float volume) {
    Put(e.volume, &VolumeReportRequest::systemvol, InvariantText(volume));
}
void SetAppVolume(ProgressSaveEnvelope& e, float volume) {
    Put(e.volume, &VolumeReportRequest::appvol, InvariantText(volume));
}

void SetDramaId(ProgressLoadEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::drama_id, DecimalText(id));
    Put(e.purchases, &ChapterPurchasesRequest::drama_id, DecimalText(id));
    Put(e.saves, &SaveListRequest::drama_id, DecimalText(id));
    Put(e.nicknames, &NicknameListRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ProgressLoadEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::episode_id, DecimalText(id));
    Put(e.purchases, &ChapterPurchasesRequest::episode_id, std::string("0"));
}
void SetChapterId(ProgressLoadEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::chapter_id, DecimalText(id));
}
void SetSaveSlot(ProgressLoadEnvelope& e, int32_t slot) {
    Put(e.slot, &ProgressSlotRequest::save_slot, DecimalText(slot));
}

void SetDramaId(ChapterEndEnvelope& e, int32_t id) {
    Put(e.chapterEnd, &ChapterEndRequest::drama_id, DecimalText(id));
    Put(e.save, &UploadSaveRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ChapterEndEnvelope& e, int32_t id) {
    Put(e.chapterEnd, &ChapterEndRequest::episode_id, DecimalText(id));
    Put(e.save, &UploadSaveRequest::episode_id, DecimalText(id));
}
void SetChapterId(ChapterEndEnvelope& e, int32_t id) {
    Put(e.chapterEnd, &ChapterEndRequest::chapter_id, DecimalText(id));
    Put(e.save, &UploadSaveRequest::chapter_id, DecimalText(id));
    Put(e.save, &UploadSaveRequest::point, PointText(id));
}
void SetSaveSlot(ChapterEndEnvelope& e, int32_t slot) { Put(e.save, &UploadSaveRequest::save_slot, DecimalText(slot)); }
void SetStoryId(ChapterEndEnvelope& e, int32_t id) { Put(e.save, &UploadSaveRequest::story_id, DecimalText(id)); }
void SetCommandId(ChapterEndEnvelope& e, int32_t id) { Put(e.save, &UploadSaveRequest::command_id, DecimalText(id)); }
void SetData(ChapterEndEnvelope& e, std::string data) { Put(e.save, &UploadSaveRequest::data, std::move(data)); }

void SetDramaId(LocalPurchaseEnvelope& e, int32_t id) {
    Put(e.purchase, &ProductPurchaseRequest::drama_id, DecimalText(id));
    Put(e.purchases, &ChapterPurchasesRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(LocalPurchaseEnvelope& e, int32_t id) {
    Put(e.purchase, &ProductPurchaseRequest::episode_id, DecimalText(id));
    Put(e.purchases, &ChapterPurchasesRequest::episode_id, DecimalText(id));
}
void SetChapterId(LocalPurchaseEnvelope& e, int32_t id) {
    Put(e.purchase, &ProductPurchaseRequest::chapter_id, DecimalText(id));
}
void SetProductKey(LocalPurchaseEnvelope& e, std::string key) {
    Put(e.purchase, &ProductPurchaseRequest::product_key, std::move(key));
}
void SetProductNum(LocalPurchaseEnvelope& e, int32_t n) {
    Put(e.purchase, &ProductPurchaseRequest::product_num, DecimalText(n));
}

void SetDramaId(ChapterRestartEnvelope& e, int32_t id) {
    Put(e.restart, &ChapterRestartRequest::drama_id, DecimalText(id));
    Put(e.saves, &SaveListRequest::drama_id, DecimalText(id));
    Put(e.nicknames, &NicknameListRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ChapterRestartEnvelope& e, int32_t id) {
    Put(e.restart, &ChapterRestartRequest::episode_id, DecimalText(id));
}
void SetChapterId(ChapterRestartEnvelope& e, int32_t id) {
    Put(e.restart, &ChapterRestartRequest::chapter_id, DecimalText(id));
}
void SetSaveSlot(ChapterRestartEnvelope& e, int32_t slot) {
    Put(e.restart, &ChapterRestartRequest::save_slot, DecimalText(slot));
}

void SetDramaId(ProgressSlotEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::drama_id, DecimalText(id));
    Put(e.saves, &SaveListRequest::drama_id, DecimalText(id));
    Put(e.nicknames, &NicknameListRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ProgressSlotEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::episode_id, DecimalText(id));
}
void SetChapterId(ProgressSlotEnvelope& e, int32_t id) {
    Put(e.slot, &ProgressSlotRequest::chapter_id, DecimalText(id));
}
void SetSaveSlot(ProgressSlotEnvelope& e, int32_t slot) {
    Put(e.slot, &ProgressSlotRequest::save_slot, DecimalText(slot));
}

void SetDramaId(ChapterJumpEnvelope& e, int32_t id) {
    Put(e.jump, &ChapterJumpRequest::drama_id, DecimalText(id));
    Put(e.saves, &EpisodeSaveListRequest::drama_id, DecimalText(id));
    Put(e.nicknames, &NicknameListRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ChapterJumpEnvelope& e, int32_t id) {
    Put(e.jump, &ChapterJumpRequest::episode_id, DecimalText(id));
    Put(e.saves, &EpisodeSaveListRequest::episode_id, DecimalText(id));
}
void SetChapterId(ChapterJumpEnvelope& e, int32_t id) { Put(e.jump, &ChapterJumpRequest::chapter_id, DecimalText(id)); }
void SetSaveSlot(ChapterJumpEnvelope& e, int32_t slot) {
    Put(e.jump, &ChapterJumpRequest::save_slot, DecimalText(slot));
}

void SetDramaId(ProgressResetEnvelope& e, int32_t id) {
    Put(e.reset, &ProgressResetRequest::drama_id, DecimalText(id));
}
void SetEpisodeId(ProgressResetEnvelope& e, int32_t id) {
    Put(e.reset, &ProgressResetRequest::episode_id, DecimalText(id));
}
void SetSaveSlot(ProgressResetEnvelope& e, int32_t slot) {
    Put(e.reset, &ProgressResetRequest::save_slot, DecimalText(slot));
}

void SetReceipt(PurchaseReceiptEnvelope& e, std::string receipt) {
    Put(e.receipt, &PurchaseReceiptRequest::receipt, std::move(receipt));
}
void SetCurrencyCode(PurchaseReceiptEnvelope& e, std::string code) {
    Put(e.receipt, &PurchaseReceiptRequest::currency_code, std::move(code));
}
void SetLocalizedPrice(PurchaseReceiptEnvelope& e, double price) {
    Put(e.receipt, &PurchaseReceiptRequest::localized_price, InvariantText(price));
}
void SetReceipt(ReceiptVerifyEnvelope& e, std::string receipt) {
    Put(e.receipt, &ReceiptVerifyRequest::receipt, std::move(receipt));
}
void SetCurrencyCode(ReceiptVerifyEnvelope& e, std::string code) {
    Put(e.receipt, &ReceiptVerifyRequest::currency_code, std::move(code));
}
void SetLocalizedPrice(ReceiptVerifyEnvelope& e, double price) {
    Put(e.receipt, &ReceiptVerifyRequest::localized_price, InvariantText(price));
}

void SetTransactionIds(PurchaseConfirmEnvelope& e, List<std::string> ids) {
    Put(e.confirm, &PurchaseConfirmRequest::transaction_ids, std::move(ids));
}

}  // namespace plotwave::server
