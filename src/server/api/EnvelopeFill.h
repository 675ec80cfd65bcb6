#pragma once
// Fill operations of the request envelopes. Each writes its argument into the matching member of every
// sub-request of the envelope that has it, and nothing else; a sub-request that was set to null is left
// out. An integer written into a string member becomes its decimal text; volumes and prices become
// invariant text (a point as decimal separator, shortest form that reads back the same: 1.0 -> "1").
//
// Index: account, login, reports, shop · catalogue, language, minigame, chat · progress, chapters, purchases.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::server {

// Decimal text of an integer; invariant shortest text of a float or double ("1", "1.99", never "1,99").
std::string DecimalText(int64_t value);
std::string InvariantText(double value);
std::string InvariantText(float value);

// ---- account, login, reports, shop -----------------------------------------------------------------

// A new analytics request holding `json` at the envelope's analytics position.
void SetAnalyticsEvents(UserStatusEnvelope& envelope, std::string json);
void SetAnalyticsEvents(LoginEnvelope& envelope, std::string json);

void SetRequest(FailureReportEnvelope& envelope, std::string text);
void SetResponse(FailureReportEnvelope& envelope, std::string text);
void SetCondition(LogReportEnvelope& envelope, std::string text);
void SetType(LogReportEnvelope& envelope, std::string text);
void SetTrace(LogReportEnvelope& envelope, std::string text);

// An absent account id (no game-services sign-in) travels as nil.
void SetAccountId(LoginEnvelope& envelope, NullableString accountId);
void SetPackageName(LoginEnvelope& envelope, std::string packageName);  // drama lookup and notice request
void SetConstantsVersion(LoginEnvelope& envelope, std::string version);
void SetAppTypeId(LoginEnvelope& envelope, int32_t appType);

void SetShopProductId(ShopBuyEnvelope& envelope, int32_t shopProductId);
void SetAssetId(ExchangeEnvelope& envelope, int32_t assetId);
void SetAssetNum(ExchangeEnvelope& envelope, int32_t assetNum);
void SetExchangeAssetGroupId(ExchangeEnvelope& envelope, int32_t assetGroup);
void SetExchangeAssetNum(ExchangeEnvelope& envelope, int32_t assetNum);

// ---- catalogue, language, minigame, chat --------------------------------------------------------------

void SetDramaId(DramaInfoEnvelope& envelope, int32_t dramaId);     // text
void SetDramaId(ManifestListEnvelope& envelope, int32_t dramaId);  // text
void SetSerial(ManifestListEnvelope& envelope, int32_t serial);    // text
void SetDramaId(ResourceListEnvelope& envelope, int32_t dramaId);  // wire int
void SetPackageName(ResourceListEnvelope& envelope, std::string packageName);
void SetHashList(ResourceListEnvelope& envelope, ListOf<std::string> digests);
void SetPackageName(AppUrlEnvelope& envelope, std::string packageName);
void SetKeyword(DramaSearchEnvelope& envelope, std::string keyword);
void SetAppTypeId(LanguageListEnvelope& envelope, int32_t appType);
void SetLanguageId(LanguageSetEnvelope& envelope, int32_t languageId);
void SetLanguageId(I18nEnvelope& envelope, int32_t languageId);

void SetDramaId(AiChatEnvelope& envelope, int32_t dramaId);  // wire int
void SetConversationId(AiChatEnvelope& envelope, std::string conversationId);
void SetCommandId(AiChatEnvelope& envelope, std::string commandId);
void SetProfileId(AiChatEnvelope& envelope, std::string profileId);
void SetType(AiChatEnvelope& envelope, AiChatKind kind);  // wire int
void SetAffection(AiChatEnvelope& envelope, int32_t affection);
void SetMessage(AiChatEnvelope& envelope, std::string message);

void SetAssetId(AssetGrantEnvelope& envelope, int32_t assetId);
void SetAssetNum(AssetGrantEnvelope& envelope, int32_t assetNum);

// The string map of "011003": these replace an entry of their key or add it at the end; AddValues adds
// only the keys the map does not hold yet, in the order given.
void SetDramaId(Code011003Envelope& envelope, int32_t dramaId);
void SetEpisodeId(Code011003Envelope& envelope, int32_t episodeId);
void SetChapterId(Code011003Envelope& envelope, int32_t chapterId);
void SetDesc(Code011003Envelope& envelope, std::string desc);
void AddValues(Code011003Envelope& envelope, const StringToInt& values);

// ---- progress, chapters, purchases --------------------------------------------------------------------

void SetDramaId(ProgressSaveEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ProgressSaveEnvelope& envelope, int32_t episodeId);
// Also sets the save's "point" to the chapter minus 1.
void SetChapterId(ProgressSaveEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ProgressSaveEnvelope& envelope, int32_t slot);
void SetStoryId(ProgressSaveEnvelope& envelope, int32_t storyId);
void SetCommandId(ProgressSaveEnvelope& envelope, int32_t commandId);
void SetData(ProgressSaveEnvelope& envelope, std::string data);
void SetNickname(ProgressSaveEnvelope& envelope, NullableString nickname);
void SetSystemVolume(ProgressSaveEnvelope& envelope, float volume);
void SetAppVolume(ProgressSaveEnvelope& envelope, float volume);

void SetDramaId(ProgressLoadEnvelope& envelope, int32_t dramaId);
// The slot request's episode; the purchase list of a progress load always asks for episode "0".
void SetEpisodeId(ProgressLoadEnvelope& envelope, int32_t episodeId);
void SetChapterId(ProgressLoadEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ProgressLoadEnvelope& envelope, int32_t slot);

void SetDramaId(ChapterEndEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ChapterEndEnvelope& envelope, int32_t episodeId);
// Also sets the save's "point" to the chapter minus 1.
void SetChapterId(ChapterEndEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ChapterEndEnvelope& envelope, int32_t slot);
void SetStoryId(ChapterEndEnvelope& envelope, int32_t storyId);
void SetCommandId(ChapterEndEnvelope& envelope, int32_t commandId);
void SetData(ChapterEndEnvelope& envelope, std::string data);

void SetDramaId(LocalPurchaseEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(LocalPurchaseEnvelope& envelope, int32_t episodeId);
void SetChapterId(LocalPurchaseEnvelope& envelope, int32_t chapterId);
void SetProductKey(LocalPurchaseEnvelope& envelope, std::string productKey);
void SetProductNum(LocalPurchaseEnvelope& envelope, int32_t count);

void SetDramaId(ChapterRestartEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ChapterRestartEnvelope& envelope, int32_t episodeId);
void SetChapterId(ChapterRestartEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ChapterRestartEnvelope& envelope, int32_t slot);

void SetDramaId(ProgressSlotEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ProgressSlotEnvelope& envelope, int32_t episodeId);
void SetChapterId(ProgressSlotEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ProgressSlotEnvelope& envelope, int32_t slot);

void SetDramaId(ChapterJumpEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ChapterJumpEnvelope& envelope, int32_t episodeId);
void SetChapterId(ChapterJumpEnvelope& envelope, int32_t chapterId);
void SetSaveSlot(ChapterJumpEnvelope& envelope, int32_t slot);

void SetDramaId(ProgressResetEnvelope& envelope, int32_t dramaId);
void SetEpisodeId(ProgressResetEnvelope& envelope, int32_t episodeId);
void SetSaveSlot(ProgressResetEnvelope& envelope, int32_t slot);

void SetReceipt(PurchaseReceiptEnvelope& envelope, std::string receipt);
void SetCurrencyCode(PurchaseReceiptEnvelope& envelope, std::string currencyCode);
void SetLocalizedPrice(PurchaseReceiptEnvelope& envelope, double price);
void SetReceipt(ReceiptVerifyEnvelope& envelope, std::string receipt);
void SetCurrencyCode(ReceiptVerifyEnvelope& envelope, std::string currencyCode);
void SetLocalizedPrice(ReceiptVerifyEnvelope& envelope, double price);

// The list as the receipt's answer gave it; null travels as nil.
void SetTransactionIds(PurchaseConfirmEnvelope& envelope, List<std::string> transactionIds);

}  // namespace plotwave::server
