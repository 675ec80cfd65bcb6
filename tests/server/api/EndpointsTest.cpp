// The endpoint catalogue: codes and header lists per endpoint, the golden envelopes, and which members
// every fill operation writes.

#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/codec/MessagePackJson.h"
#include "platform/codec/MessagePackReader.h"
#include "server/api/ApiCodes.h"
#include "server/api/Endpoints.h"
#include "server/api/EnvelopeFill.h"

namespace plotwave::server {
namespace {

using Bytes = std::vector<uint8_t>;

// "position.key" -> JSON of the value, for every member of every sub-request of an encoded envelope.
std::map<std::string, std::string> Cells(const Bytes& bytes) {
    // Values are kept as JSON, so the text "42" keeps its quotes and differs from the number 42. A
    // key that occurs twice in one sub-request would leave just its last value.
    std::map<std::string, std::string> cells;
    platform::MessagePackReader reader(bytes);
    platform::MessagePackItem top;
    // Unreadable bytes give an empty map, so a check that looks for a cell finds nothing and
    // fails.
    if (!reader.Read(top)) return cells;
    for (uint32_t position = 0; position < top.count; ++position) {
        platform::MessagePackItem sub;
        // Taken before Read moves on, because a position that is not a map is converted from its
        // first byte.
        size_t at = reader.Offset();
        if (!reader.Read(sub)) break;
        if (sub.Kind() != platform::MessagePackKind::Map) {
            // A nil position has no keys, so its cell is named by the position alone: a login
            // without analytics has "12" with the value null.
            cells[std::to_string(position)] = platform::MessagePackToJson(bytes, at).json;
            continue;
        }
        for (uint32_t i = 0; i < sub.count; ++i) {
            platform::MessagePackItem key;
            reader.Read(key);
            // Converting works on the bytes and does not move the reader, which still stands right
            // behind the key. Skip then steps over the value, including nested content; without it
            // the next Read would take the value for a key.
            auto value = platform::MessagePackToJson(bytes, reader.Offset());
            cells[std::to_string(position) + "." + std::string(key.bytes)] = value.json;
            reader.Skip();
        }
    }
    return cells;
}

// Gives one entry per position, so the result also shows how many sub-requests there are and in
// which order. An entry is the quoted id of a map, the JSON of a position that is not a map, or
// "?" for a map without an id. A fresh UserStatusEnvelope gives "050001" in quotes, then null.
std::vector<std::string> Codes(const Bytes& bytes) {
    std::vector<std::string> codes;
    auto cells = Cells(bytes);
    // The number of positions is read from the bytes again, because an empty map leaves no cell
    // behind and could not be counted from the cells.
    platform::MessagePackReader reader(bytes);
    platform::MessagePackItem top;
    reader.Read(top);
    for (uint32_t position = 0; position < top.count; ++position) {
        auto id = cells.find(std::to_string(position) + ".id");
        auto whole = cells.find(std::to_string(position));
        codes.push_back(id != cells.end() ? id->second : whole != cells.end() ? whole->second : "?");
    }
    return codes;
}

// Copies the endpoint's static list into a vector of strings, so lists of any length can be stored
// in one Row type and compared.
template <class Api>
std::vector<std::string> HeaderList() {
    return std::vector<std::string>(Api::Headers.begin(), Api::Headers.end());
}

TEST(EndpointsTest, CodesAndHeaderListsPerEndpoint) {
    struct Row {
        std::string_view name;
        std::vector<std::string> codes;
        std::vector<std::string> headers;
        std::vector<std::string> expectedCodes;
        std::vector<std::string> expectedHeaders;
    };
    using V = std::vector<std::string>;
    // Despite its name this list is not empty: it holds the two headers that most endpoints share.
    // Code012004Api is the one row that expects no headers at all.
    const V none{"X-adid", "X-analytics"};
    // Lists are compared in order. ChapterJumpApi sends the same five headers in another order, so
    // its row writes them out and cannot use this constant.
    const V signedHeaders{"X-appVersion", "X-osType", "X-versionCheck", "X-adid", "X-analytics"};
    // The pointer argument is there to carry the type: the rows pass a null pointer, and nothing
    // reads through it.
    auto row = [&]<class Api>(Api*, V codes, V headers) {
        // Takes the codes from the encoded bytes of a fresh envelope and not from a declaration.
        // Positions that are empty until filled, such as the analytics one of the login, therefore
        // appear as null.
        return Row{Api::Name, Codes(Encode(typename Api::Envelope{})), HeaderList<Api>(), std::move(codes), std::move(headers)};
    };
    const Row rows[] = {
        row((UserStatusApi*)nullptr, {"\"050001\"", "null"}, none),
        row((FailureReportApi*)nullptr, {"\"011004\""}, {"X-ignoreError", "X-report", "X-adid", "X-analytics"}),
        row((LogReportApi*)nullptr, {"\"011005\""}, {"X-ignoreError", "X-report", "X-adid", "X-analytics"}),
        row((LoginApi*)nullptr,
            {"\"010001\"", "\"020001\"", "\"010004\"", "\"010006\"", "\"050001\"", "\"013003\"", "\"070001\"", "\"060001\"",
             "\"060002\"", "\"010005\"", "\"010007\"", "\"010008\"", "null"},
            {"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName", "X-referrer", "X-appType",
             "X-packagename", "X-adid", "X-analytics"}),
        row((ShopListApi*)nullptr, {"\"060001\"", "\"060002\""}, none),
        row((ShopBuyApi*)nullptr, {"\"060003\"", "\"050001\""}, none),
        row((ExchangeApi*)nullptr, {"\"060004\"", "\"050001\""}, none),
        row((DramaInfoApi*)nullptr, {"\"020001\""}, none),
        row((ManifestListApi*)nullptr, {"\"020007\""}, none),
        row((ResourceListApi*)nullptr, {"\"020002\""}, {"X-ignoreError", "X-adid", "X-analytics"}),
        row((AppUrlApi*)nullptr, {"\"010003\""}, none),
        row((DramaSearchApi*)nullptr, {"\"020005\""}, none),
        row((LanguageListApi*)nullptr, {"\"070001\""}, {"X-versionCheck", "X-appType", "X-packagename", "X-adid", "X-analytics"}),
        row((LanguageSetApi*)nullptr, {"\"050007\"", "\"050001\""}, {"X-appType", "X-adid", "X-analytics"}),
        row((I18nApi*)nullptr, {"\"070002\""}, none),
        row((AiChatApi*)nullptr, {"\"090001\""}, none),
        row((AssetGrantApi*)nullptr, {"\"012003\"", "\"050001\""}, none),
        row((Code012002Api*)nullptr, {"\"012002\"", "\"050001\""}, none),
        row((Code012001Api*)nullptr, {"\"012001\""}, none),
        row((Code012004Api*)nullptr, {"\"012004\""}, {}),
        row((Code011003Api*)nullptr, {"\"011003\""}, none),
        row((MinigameStartApi*)nullptr, {"\"013001\"", "\"050001\""}, none),
        row((MinigameAdBonusApi*)nullptr, {"\"013002\"", "\"050001\""}, none),
        row((ProgressSaveApi*)nullptr, {"\"050004\"", "\"050015\"", "\"011006\""}, {"X-ignoreError", "X-adid", "X-analytics"}),
        row((ProgressLoadApi*)nullptr, {"\"050008\"", "\"050001\"", "\"080001\"", "\"050005\"", "\"050014\""},
            {"X-appVersion", "X-osType", "X-referrer", "X-versionCheck", "X-adid", "X-analytics"}),
        row((ChapterEndApi*)nullptr, {"\"050017\"", "\"050004\"", "\"050001\""}, none),
        row((LocalPurchaseApi*)nullptr, {"\"080002\"", "\"080001\"", "\"050001\""}, none),
        row((ChapterRestartApi*)nullptr, {"\"050009\"", "\"050001\"", "\"050005\"", "\"050014\""}, none),
        row((ProgressSlotApi*)nullptr, {"\"050008\"", "\"050001\"", "\"050005\"", "\"050014\""}, signedHeaders),
        row((ChapterJumpApi*)nullptr, {"\"050019\"", "\"050001\"", "\"050005\"", "\"050014\""},
            {"X-adid", "X-analytics", "X-appVersion", "X-osType", "X-versionCheck"}),
        row((ReceiptVerifyApi*)nullptr, {"\"060005\"", "\"050001\""}, signedHeaders),
        row((PurchaseReceiptApi*)nullptr, {"\"060006\"", "\"050001\""}, signedHeaders),
        row((VideoBonusApi*)nullptr, {"\"050018\"", "\"050001\""}, none),
        row((TicketRefillApi*)nullptr, {"\"050011\"", "\"050001\""}, none),
        row((ProgressResetApi*)nullptr, {"\"050006\""}, none),
        row((PurchaseConfirmApi*)nullptr, {"\"060008\""}, none),
    };
    // A new endpoint needs a row above and a new number here. The check fails if a row is added or
    // removed without a matching change to the count.
    EXPECT_EQ(std::size(rows), 36u);  // and AnalyticsApi, which has no envelope or header list
    for (const auto& r : rows) {
        EXPECT_EQ(r.codes, r.expectedCodes) << r.name;
        EXPECT_EQ(r.headers, r.expectedHeaders) << r.name;
        // The comparison above shows that an endpoint agrees with its row; this loop adds that the
        // names belong to the shared catalogue, so a misspelling made in both places is still
        // found.
        for (const auto& header : r.headers) {
            EXPECT_NE(std::find(ApiHeaderNames::All.begin(), ApiHeaderNames::All.end(), header), ApiHeaderNames::All.end())
                << r.name << ": " << header;
        }
        for (const auto& code : r.codes) {
            if (code == "null") continue;
            // The codes are JSON text with quotes around them, so the first and last characters
            // are cut off: eight characters become the six of 050001. The null entries are left
            // out above because they have no code to look up.
            std::string bare = code.substr(1, code.size() - 2);
            EXPECT_NE(std::find(ApiCodes::All.begin(), ApiCodes::All.end(), bare), ApiCodes::All.end()) << r.name << ": " << code;
        }
    }
    // A set drops duplicates, so a code listed twice would make the size fall short of 63. The
    // same holds for the 17 header names.
    EXPECT_EQ(std::set<std::string_view>(ApiCodes::All.begin(), ApiCodes::All.end()).size(), 63u);
    EXPECT_EQ(std::set<std::string_view>(ApiHeaderNames::All.begin(), ApiHeaderNames::All.end()).size(), 17u);
}

using fixtures::Hex;
using fixtures::Cat;
using fixtures::Str;
// The status request that many envelopes carry as a later position. In MessagePack 0x82 opens a
// map of two entries and 0xC0 is nil, so "011002" is present as a key with no value.
const Bytes kUserStatusRequest = Cat({{0x82}, Str("id"), Str("050001"), Str("011002"), {0xC0}});

// These checks fix the exact encoding: the order of members, whether a value is text or a number,
// and whether an unset value is sent as nil. The Hex comparisons cover whole envelopes byte for
// byte, and the ToJson ones show the same order in readable form.
TEST(EndpointsTest, GoldenEnvelopes) {
    LoginEnvelope login;
    SetAccountId(login, std::string("acct"));
    SetPackageName(login, "com.example.app");
    SetConstantsVersion(login, "0");
    SetAppTypeId(login, 1);
    Bytes loginBytes = Encode(login);
    // A MessagePack array of up to 15 elements starts with 0x90 plus its length, so 0x9D announces
    // the 13 positions of the login. The count stays 13 without analytics because the last
    // position is then nil and not left out.
    EXPECT_EQ(loginBytes[0], 0x9D);
    EXPECT_EQ(loginBytes.back(), 0xC0) << "no analytics: the 13th position is nil";
    SetAnalyticsEvents(login, R"([{"e":1}])");
    // The events travel as one text value, not as nested data, so their quotes are escaped once
    // more in the JSON of the cell.
    EXPECT_EQ(Cells(Encode(login))["12.json"], R"("[{\"e\":1}]")");
    EXPECT_EQ(Cells(Encode(login))["9.package_name"], R"("com.example.app")");

    UserStatusEnvelope status;
    SetAnalyticsEvents(status, "[]");
    // Filling the analytics position turns its nil into a map with an id and the events. The array
    // start 0x92 stands for the same two positions as before.
    EXPECT_EQ(Hex(Encode(status)), Hex(Cat({{0x92}, kUserStatusRequest, {0x82}, Str("id"), Str("011002"), Str("json"), Str("[]")})));

    ExchangeEnvelope exchange;
    SetAssetId(exchange, 7);
    SetAssetNum(exchange, 10);
    SetExchangeAssetGroupId(exchange, 4);
    SetExchangeAssetNum(exchange, 50);
    // 0x85 opens a map of five entries, the id and the four values set above. The numbers are
    // written as text, so 7 goes out as the string "7".
    EXPECT_EQ(Hex(Encode(exchange)),
              Hex(Cat({{0x92, 0x85}, Str("id"), Str("060004"), Str("asset_id"), Str("7"), Str("asset_num"), Str("10"),
                       Str("exchange_asset_group_id"), Str("4"), Str("exchange_asset_num"), Str("50"), kUserStatusRequest})));

    LanguageListEnvelope languages;
    SetAppTypeId(languages, 1);
    EXPECT_EQ(Hex(Encode(languages)), Hex(Cat({{0x91, 0x82}, Str("id"), Str("070001"), Str("app_type_id"), Str("1")})));

    // These three envelopes are encoded as constructed. Their first map holds the id alone, which
    // is why it starts with 0x81.
    EXPECT_EQ(Hex(Encode(MinigameStartEnvelope{})), Hex(Cat({{0x92, 0x81}, Str("id"), Str("013001"), kUserStatusRequest})));
    EXPECT_EQ(Hex(Encode(TicketRefillEnvelope{})), Hex(Cat({{0x92, 0x81}, Str("id"), Str("050011"), kUserStatusRequest})));
    EXPECT_EQ(Hex(Encode(VideoBonusEnvelope{})), Hex(Cat({{0x92, 0x81}, Str("id"), Str("050018"), kUserStatusRequest})));

    AiChatEnvelope chat;
    SetDramaId(chat, 12);
    SetConversationId(chat, "c1");
    SetCommandId(chat, "77");
    SetProfileId(chat, "p");
    SetType(chat, AiChatKind::ReportsYesNo);
    SetAffection(chat, 5);
    SetMessage(chat, "hello");
    // Unlike the other envelopes checked here, this one sends drama_id, type and affection as
    // numbers, while command_id stays text. AiChatKind::ReportsYesNo goes out as 2.
    EXPECT_EQ(ToJson(chat), R"([{"id":"090001","drama_id":12,"conversation_id":"c1","command_id":"77","profile_id":"p",)"
                            R"("type":2,"affection":5,"message":"hello"}])");

    ProgressLoadEnvelope load;
    SetDramaId(load, 12);
    SetEpisodeId(load, 345);
    SetChapterId(load, 1);
    SetSaveSlot(load, 1);
    // The episode set to 345 arrives in the first sub-request, while the one with id "080001" gets
    // "0" in its place. The drama goes to four sub-requests, and the status request takes none of
    // the values.
    EXPECT_EQ(ToJson(load), R"([{"id":"050008","drama_id":"12","episode_id":"345","chapter_id":"1","save_slot":"1"},)"
                            R"({"id":"050001","011002":null},{"id":"080001","drama_id":"12","episode_id":"0"},)"
                            R"({"id":"050005","drama_id":"12"},{"id":"050014","drama_id":"12"}])");

    ChapterEndEnvelope end;
    SetChapterId(end, 3);
    SetStoryId(end, 2);
    // The chapter reaches both sub-requests, and point in the second is the chapter minus one: 3
    // gives "2". The story is also 2 here, but it fills story_id and has no part in point.
    auto endCells = Cells(Encode(end));
    EXPECT_EQ(endCells["0.chapter_id"], "\"3\"");
    EXPECT_EQ(endCells["1.chapter_id"], "\"3\"");
    EXPECT_EQ(endCells["1.point"], "\"2\"");
    EXPECT_EQ(endCells["1.story_id"], "\"2\"");

    Code011003Envelope other;
    SetEpisodeId(other, 1);
    SetDesc(other, "d");
    // Setting the episode again replaces its value and keeps its place ahead of desc.
    SetEpisodeId(other, 5);
    // AddValues leaves keys that already exist alone, so desc stays "d" and the id stays "011003".
    // Just score is new, and it is appended as the text "70".
    AddValues(other, StringToInt{{"desc", 1}, {"score", 70}, {"id", 2}});
    EXPECT_EQ(ToJson(other), R"([{"id":"011003","episode_id":"5","desc":"d","score":"70"}])") << "entries keep the order they were added";

    PurchaseConfirmEnvelope confirm;
    // Without a list the member is still sent, as null, and does not disappear from the request.
    SetTransactionIds(confirm, std::nullopt);
    EXPECT_EQ(ToJson(confirm), R"([{"id":"060008","transaction_ids":null}])");
}

// Each fill operation changes exactly the listed cells ("position.key=value") of a fresh envelope.
TEST(EndpointsTest, FillOperationsWriteEveryMatchingMemberAndNoOther) {
    // Each row returns the bytes of one envelope before and after its operation, so the loop below
    // can compare envelopes of any type without knowing which one it has.
    struct Row {
        std::string name;
        std::function<std::pair<Bytes, Bytes>()> run;
        std::set<std::string> expected;
    };
    // Wraps an operation on one envelope type in a function without that type in its signature, so
    // all rows fit into one array. The envelope is built inside the returned function and encoded
    // once before the operation, so no row sees the changes of another.
    auto fill = []<class E>(E*, std::function<void(E&)> op) {
        return std::function<std::pair<Bytes, Bytes>()>([op] {
            E envelope;
            Bytes before = Encode(envelope);
            op(envelope);
            return std::make_pair(before, Encode(envelope));
        });
    };
// The operation is wrapped in std::function by hand, because the compiler cannot work out E from a
// bare lambda. Commas inside the parentheses of a call do not split the macro's arguments; a row
// with several calls puts them all into one extra pair of parentheses.
#define FILL(E, call) fill((E*)nullptr, std::function<void(E&)>([](E& e) { call; }))
    // The expected sets show where one value lands in several places or changes on the way. For a
    // save, chapter 3 also writes point "2", chapter 0 writes "-1", and the lowest 32-bit chapter
    // writes "-2147483649", so the subtraction must be done in a wider type than int32. Volumes
    // lose needless decimals, 1.0 becoming "1". ResourceList sends its drama as the number 42,
    // without quotes, where the other rows send text.
    const Row rows[] = {
        {"ProgressSave SetDramaId", FILL(ProgressSaveEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\"", "1.drama_id=\"12\"", "2.drama_id=\"12\""}},
        {"ProgressSave SetEpisodeId", FILL(ProgressSaveEnvelope, SetEpisodeId(e, 345)), {"0.episode_id=\"345\"", "2.episode_id=\"345\""}},
        {"ProgressSave SetChapterId", FILL(ProgressSaveEnvelope, SetChapterId(e, 3)), {"0.chapter_id=\"3\"", "0.point=\"2\"", "2.chapter_id=\"3\""}},
        {"ProgressSave SetChapterId of 0", FILL(ProgressSaveEnvelope, SetChapterId(e, 0)), {"0.chapter_id=\"0\"", "0.point=\"-1\"", "2.chapter_id=\"0\""}},
        {"ProgressSave SetChapterId lowest", FILL(ProgressSaveEnvelope, SetChapterId(e, INT32_MIN)),
         {"0.chapter_id=\"-2147483648\"", "0.point=\"-2147483649\"", "2.chapter_id=\"-2147483648\""}},
        {"ProgressSave SetSaveSlot", FILL(ProgressSaveEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"ProgressSave SetStoryId", FILL(ProgressSaveEnvelope, SetStoryId(e, 2)), {"0.story_id=\"2\""}},
        {"ProgressSave SetCommandId", FILL(ProgressSaveEnvelope, SetCommandId(e, 8)), {"0.command_id=\"8\""}},
        {"ProgressSave SetData", FILL(ProgressSaveEnvelope, SetData(e, "{}")), {"0.data=\"{}\""}},
        {"ProgressSave SetNickname", FILL(ProgressSaveEnvelope, SetNickname(e, std::string("Kai"))), {"1.nickname=\"Kai\""}},
        {"ProgressSave SetSystemVolume", FILL(ProgressSaveEnvelope, SetSystemVolume(e, 1.0f)), {"2.systemvol=\"1\""}},
        {"ProgressSave SetAppVolume", FILL(ProgressSaveEnvelope, SetAppVolume(e, 0.5f)), {"2.appvol=\"0.5\""}},
        {"ProgressLoad SetDramaId", FILL(ProgressLoadEnvelope, SetDramaId(e, 12)),
         {"0.drama_id=\"12\"", "2.drama_id=\"12\"", "3.drama_id=\"12\"", "4.drama_id=\"12\""}},
        {"ProgressLoad SetEpisodeId", FILL(ProgressLoadEnvelope, SetEpisodeId(e, 345)), {"0.episode_id=\"345\"", "2.episode_id=\"0\""}},
        {"ProgressLoad SetChapterId", FILL(ProgressLoadEnvelope, SetChapterId(e, 1)), {"0.chapter_id=\"1\""}},
        {"ProgressLoad SetSaveSlot", FILL(ProgressLoadEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"ChapterEnd SetDramaId", FILL(ChapterEndEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\"", "1.drama_id=\"12\""}},
        {"ChapterEnd SetEpisodeId", FILL(ChapterEndEnvelope, SetEpisodeId(e, 345)), {"0.episode_id=\"345\"", "1.episode_id=\"345\""}},
        {"ChapterEnd SetChapterId", FILL(ChapterEndEnvelope, SetChapterId(e, 3)), {"0.chapter_id=\"3\"", "1.chapter_id=\"3\"", "1.point=\"2\""}},
        {"ChapterEnd SetSaveSlot", FILL(ChapterEndEnvelope, SetSaveSlot(e, 1)), {"1.save_slot=\"1\""}},
        {"ChapterEnd SetStoryId", FILL(ChapterEndEnvelope, SetStoryId(e, 2)), {"1.story_id=\"2\""}},
        {"ChapterEnd SetCommandId", FILL(ChapterEndEnvelope, SetCommandId(e, 9)), {"1.command_id=\"9\""}},
        {"ChapterEnd SetData", FILL(ChapterEndEnvelope, SetData(e, "d")), {"1.data=\"d\""}},
        {"LocalPurchase SetDramaId", FILL(LocalPurchaseEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\"", "1.drama_id=\"12\""}},
        {"LocalPurchase SetEpisodeId", FILL(LocalPurchaseEnvelope, SetEpisodeId(e, 3)), {"0.episode_id=\"3\"", "1.episode_id=\"3\""}},
        {"LocalPurchase SetChapterId", FILL(LocalPurchaseEnvelope, SetChapterId(e, 4)), {"0.chapter_id=\"4\""}},
        {"LocalPurchase SetProductKey", FILL(LocalPurchaseEnvelope, SetProductKey(e, "gift")), {"0.product_key=\"gift\""}},
        {"LocalPurchase SetProductNum", FILL(LocalPurchaseEnvelope, SetProductNum(e, 1)), {"0.product_num=\"1\""}},
        {"ChapterRestart SetDramaId", FILL(ChapterRestartEnvelope, SetDramaId(e, 12)),
         {"0.drama_id=\"12\"", "2.drama_id=\"12\"", "3.drama_id=\"12\""}},
        {"ChapterRestart SetEpisodeId", FILL(ChapterRestartEnvelope, SetEpisodeId(e, 5)), {"0.episode_id=\"5\""}},
        {"ChapterRestart SetChapterId", FILL(ChapterRestartEnvelope, SetChapterId(e, 2)), {"0.chapter_id=\"2\""}},
        {"ChapterRestart SetSaveSlot", FILL(ChapterRestartEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"ProgressSlot SetDramaId", FILL(ProgressSlotEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\"", "2.drama_id=\"12\"", "3.drama_id=\"12\""}},
        {"ProgressSlot SetEpisodeId", FILL(ProgressSlotEnvelope, SetEpisodeId(e, 5)), {"0.episode_id=\"5\""}},
        {"ProgressSlot SetChapterId", FILL(ProgressSlotEnvelope, SetChapterId(e, 2)), {"0.chapter_id=\"2\""}},
        {"ProgressSlot SetSaveSlot", FILL(ProgressSlotEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"ChapterJump SetDramaId", FILL(ChapterJumpEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\"", "2.drama_id=\"12\"", "3.drama_id=\"12\""}},
        {"ChapterJump SetEpisodeId", FILL(ChapterJumpEnvelope, SetEpisodeId(e, 5)), {"0.episode_id=\"5\"", "2.episode_id=\"5\""}},
        {"ChapterJump SetChapterId", FILL(ChapterJumpEnvelope, SetChapterId(e, 2)), {"0.chapter_id=\"2\""}},
        {"ChapterJump SetSaveSlot", FILL(ChapterJumpEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"ProgressReset SetDramaId", FILL(ProgressResetEnvelope, SetDramaId(e, 12)), {"0.drama_id=\"12\""}},
        {"ProgressReset SetEpisodeId", FILL(ProgressResetEnvelope, SetEpisodeId(e, 5)), {"0.episode_id=\"5\""}},
        {"ProgressReset SetSaveSlot", FILL(ProgressResetEnvelope, SetSaveSlot(e, 1)), {"0.save_slot=\"1\""}},
        {"PurchaseReceipt SetReceipt", FILL(PurchaseReceiptEnvelope, SetReceipt(e, "r")), {"0.receipt=\"r\""}},
        {"PurchaseReceipt SetCurrencyCode", FILL(PurchaseReceiptEnvelope, SetCurrencyCode(e, "EUR")), {"0.currency_code=\"EUR\""}},
        {"PurchaseReceipt SetLocalizedPrice", FILL(PurchaseReceiptEnvelope, SetLocalizedPrice(e, 1.99)), {"0.localized_price=\"1.99\""}},
        {"ReceiptVerify SetReceipt", FILL(ReceiptVerifyEnvelope, SetReceipt(e, "r")), {"0.receipt=\"r\""}},
        {"ReceiptVerify SetCurrencyCode", FILL(ReceiptVerifyEnvelope, SetCurrencyCode(e, "JPY")), {"0.currency_code=\"JPY\""}},
        {"ReceiptVerify SetLocalizedPrice", FILL(ReceiptVerifyEnvelope, SetLocalizedPrice(e, 120.0)), {"0.localized_price=\"120\""}},
        {"PurchaseConfirm SetTransactionIds", FILL(PurchaseConfirmEnvelope, SetTransactionIds(e, ListOf<std::string>{std::string("t1")})),
         {"0.transaction_ids=[\"t1\"]"}},
        {"Login SetAccountId", FILL(LoginEnvelope, SetAccountId(e, std::string("a"))), {"0.account_id=\"a\""}},
        {"Login SetPackageName", FILL(LoginEnvelope, SetPackageName(e, "p")), {"1.package_name=\"p\"", "9.package_name=\"p\""}},
        {"Login SetConstantsVersion", FILL(LoginEnvelope, SetConstantsVersion(e, "0")), {"3.version=\"0\""}},
        {"Login SetAppTypeId", FILL(LoginEnvelope, SetAppTypeId(e, 1)), {"6.app_type_id=\"1\""}},
        {"Login SetAnalyticsEvents", FILL(LoginEnvelope, SetAnalyticsEvents(e, "[]")), {"12.id=\"011002\"", "12.json=\"[]\""}},
        {"UserStatus SetAnalyticsEvents", FILL(UserStatusEnvelope, SetAnalyticsEvents(e, "[]")), {"1.id=\"011002\"", "1.json=\"[]\""}},
        {"FailureReport SetRequest", FILL(FailureReportEnvelope, SetRequest(e, "q")), {"0.request=\"q\""}},
        {"FailureReport SetResponse", FILL(FailureReportEnvelope, SetResponse(e, "s")), {"0.response=\"s\""}},
        {"LogReport SetCondition", FILL(LogReportEnvelope, SetCondition(e, "c")), {"0.condition=\"c\""}},
        {"LogReport SetType", FILL(LogReportEnvelope, SetType(e, "t")), {"0.type=\"t\""}},
        {"LogReport SetTrace", FILL(LogReportEnvelope, SetTrace(e, "x")), {"0.trace=\"x\""}},
        {"ShopBuy SetShopProductId", FILL(ShopBuyEnvelope, SetShopProductId(e, 3)), {"0.shop_product_id=\"3\""}},
        {"DramaInfo SetDramaId", FILL(DramaInfoEnvelope, SetDramaId(e, 42)), {"0.drama_id=\"42\""}},
        {"ManifestList SetDramaId", FILL(ManifestListEnvelope, SetDramaId(e, 42)), {"0.drama_id=\"42\""}},
        {"ManifestList SetSerial", FILL(ManifestListEnvelope, SetSerial(e, 3)), {"0.serial=\"3\""}},
        {"ResourceList SetDramaId", FILL(ResourceListEnvelope, SetDramaId(e, 42)), {"0.drama_id=42"}},
        {"ResourceList SetPackageName", FILL(ResourceListEnvelope, SetPackageName(e, "p")), {"0.package_name=\"p\""}},
        {"ResourceList SetHashList", FILL(ResourceListEnvelope, SetHashList(e, ListOf<std::string>{std::string("d")})), {"0.hash_list=[\"d\"]"}},
        {"AppUrl SetPackageName", FILL(AppUrlEnvelope, SetPackageName(e, "p")), {"0.package_name=\"p\""}},
        {"DramaSearch SetKeyword", FILL(DramaSearchEnvelope, SetKeyword(e, "k")), {"0.keyword=\"k\""}},
        {"LanguageSet SetLanguageId", FILL(LanguageSetEnvelope, SetLanguageId(e, 3)), {"0.language_id=\"3\""}},
        {"I18n SetLanguageId", FILL(I18nEnvelope, SetLanguageId(e, 3)), {"0.language_id=\"3\""}},
        {"AssetGrant SetAssetId", FILL(AssetGrantEnvelope, SetAssetId(e, 7)), {"0.asset_id=\"7\""}},
        {"AssetGrant SetAssetNum", FILL(AssetGrantEnvelope, SetAssetNum(e, 2)), {"0.asset_num=\"2\""}},
        {"Code011003 SetDramaId", FILL(Code011003Envelope, SetDramaId(e, 12)), {"0.drama_id=\"12\""}},
        {"Code011003 setters replace, AddValues keeps",
         FILL(Code011003Envelope, (SetEpisodeId(e, 1), SetChapterId(e, 2), SetDesc(e, "d"), SetEpisodeId(e, 5),
                                   AddValues(e, StringToInt{{"chapter_id", 9}, {"score", 70}}))),
         {"0.episode_id=\"5\"", "0.chapter_id=\"2\"", "0.desc=\"d\"", "0.score=\"70\""}},
    };
#undef FILL
    for (const auto& row : rows) {
        auto [before, after] = row.run();
        auto was = Cells(before);
        // Holds what really changed as "position.key=value". Being a set, it lets a row list its
        // cells in any order.
        std::set<std::string> changed;
        // Goes through the cells found afterwards and keeps those that are new or have another
        // value. When a nil position becomes a map, its members count as new: the login's cell
        // "12" gives way to "12.id" and "12.json", and those two are what the row lists.
        for (const auto& [cell, value] : Cells(after)) {
            auto old = was.find(cell);
            // Writing a value that was already there leaves no trace, so a row needs an argument
            // that differs from the content of a fresh envelope.
            if (old == was.end() || old->second != value) changed.insert(cell + "=" + value);
        }
        // Equality works in both directions: a member the operation missed and a member it should
        // have left alone both fail the row.
        EXPECT_EQ(changed, row.expected) << row.name;
    }
}

// Sub-requests are optional members, and an operation that writes to several of them must pass
// over an absent one without creating it again.
TEST(EndpointsTest, FillOperationsSkipASubRequestThatWasRemoved) {
    ProgressSaveEnvelope envelope;
    envelope.nickname.reset();
    // On a complete envelope this writes to three sub-requests, nickname among them. With that one
    // removed, the others must still be filled.
    SetDramaId(envelope, 12);
    SetNickname(envelope, std::string("Kai"));
    // SetNickname has no other place to write to in this envelope, so here the whole call must
    // come to nothing.
    EXPECT_FALSE(envelope.nickname.has_value());
    // Shows that the missing sub-request did not stop SetDramaId from writing elsewhere; the
    // member holds the text "12", not a number.
    EXPECT_EQ(envelope.save->drama_id, "12");
}

}  // namespace
}  // namespace plotwave::server
