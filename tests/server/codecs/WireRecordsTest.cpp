// Every registered wire record: one table-driven round trip, the registry itself, and the protocol's
// golden examples and edge cases record by record.

#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/codec/MessagePackReader.h"
#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::server {
namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::Hex;
using fixtures::Cat;
using fixtures::Str;

// ---- a filled sample of any wire type, exercising several forms per kind ------------------------

template <class T> struct IsOpt : std::false_type {};
template <class T> struct IsOpt<std::optional<T>> : std::true_type {};
template <class T> struct IsVec : std::false_type {};
template <class T> struct IsVec<std::vector<T>> : std::true_type {};

template <class T>
T Sample(int& seed, int depth) {
    ++seed;
    if constexpr (std::is_same_v<T, bool>) {
        return seed % 2 == 0;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        static constexpr int32_t kValues[] = {5, -7, 200, -200, 40000, -40000, 100000, 2147483647, -2147483647 - 1};
        return kValues[seed % 9];
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(seed % 6);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return seed % 3 == 0 ? std::string(40, static_cast<char>('a' + seed % 26)) : "s" + std::to_string(seed);
    } else if constexpr (std::is_same_v<T, StringToString>) {
        return StringToString{{"k" + std::to_string(seed), std::string("v")}, {"n", std::nullopt}};
    } else if constexpr (std::is_same_v<T, StringToInt>) {
        return StringToInt{{"a", seed}, {"b", -300}};
    } else if constexpr (IsOpt<T>::value) {
        if (depth > 3) return std::nullopt;
        return Sample<typename T::value_type>(seed, depth + 1);
    } else if constexpr (IsVec<T>::value) {
        return T{Sample<typename T::value_type>(seed, depth + 1), std::nullopt};
    } else {
        T value{};
        std::apply([&](const auto&... f) {
            ((value.*(f.member) = Sample<typename std::decay_t<decltype(f)>::Type>(seed, depth)), ...);
        }, T::Wire().fields);
        return value;
    }
}

// The encoding of a member's zero value: what a record decoded from an empty map or array must hold.
template <class M>
uint8_t ZeroByte() {
    if constexpr (std::is_same_v<M, int32_t> || std::is_enum_v<M>) return 0x00;
    else if constexpr (std::is_same_v<M, bool>) return 0xC2;
    else return 0xC0;
}

template <class T>
Bytes ExpectedZeroEncoding() {
    constexpr auto table = T::Wire();
    Bytes out{static_cast<uint8_t>((table.form == RecordForm::Map ? 0x80 : 0x90) | table.WireCount())};
    if (!table.requestCode.empty()) {
        out = Cat({out, Str("id"), Str(table.requestCode)});
    }
    std::apply([&](const auto&... f) {
        ((out = Cat({out, table.form == RecordForm::Map ? Str(f.key) : Bytes{},
                     Bytes{ZeroByte<typename std::decay_t<decltype(f)>::Type>()}})), ...);
    }, table.fields);
    return out;
}

template <class T>
std::vector<std::string> KeysInWireOrder(const Bytes& bytes) {
    platform::MessagePackReader reader(bytes);
    platform::MessagePackItem item;
    std::vector<std::string> keys;
    if (!reader.Read(item)) return keys;
    for (uint32_t i = 0; i < item.count; ++i) {
        platform::MessagePackItem key;
        if (!reader.Read(key)) break;
        keys.emplace_back(key.bytes);
        reader.Skip();
    }
    return keys;
}

template <class T>
void CheckRoundTrip(int& seed, size_t& records) {
    const std::string name = TypeName<T>();
    SCOPED_TRACE(name);
    T value = Sample<T>(seed, 0);
    Bytes bytes = Encode(value);
    if constexpr (WireRecord<T>) {
        ++records;
        constexpr auto table = T::Wire();
        // One-byte fix header with exactly one entry per member (and "id" first in requests).
        EXPECT_EQ(bytes[0], (table.form == RecordForm::Map ? 0x80 : 0x90) | table.WireCount());
        if constexpr (table.form == RecordForm::Map) {
            std::vector<std::string> expected;
            if (!table.requestCode.empty()) expected.emplace_back("id");
            std::apply([&](const auto&... f) { (expected.emplace_back(f.key), ...); }, table.fields);
            EXPECT_EQ(KeysInWireOrder<T>(bytes), expected);
        }
        // Empty form: every member zero or null, whatever the constructor set.
        Bytes empty{static_cast<uint8_t>(table.form == RecordForm::Map ? 0x80 : 0x90)};
        auto fromEmpty = Deserialize<T>(empty);
        ASSERT_TRUE(fromEmpty.ok) << fromEmpty.error;
        EXPECT_EQ(Hex(Encode(fromEmpty.value)), Hex(ExpectedZeroEncoding<T>()));
    }
    auto decoded = Deserialize<T>(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    ASSERT_TRUE(decoded.value.has_value());
    EXPECT_EQ(decoded.readSize, bytes.size());
    EXPECT_EQ(Hex(Encode(*decoded.value)), Hex(bytes));
    // Null form.
    EXPECT_EQ(Hex(Encode(Nullable<T>{})), "C0");
    auto nil = Deserialize<T>(Bytes{0xC0});
    if constexpr (std::is_enum_v<T>) {
        EXPECT_FALSE(nil.ok) << "an enum is read by the int rule, which has no nil";
        return;
    }
    ASSERT_TRUE(nil.ok);
    EXPECT_FALSE(nil.value.has_value());
    EXPECT_EQ(nil.readSize, 1u);
}

TEST(WireRecordsTest, EveryRegisteredTypeRoundTripsInItsForms) {
    int seed = 0;
    size_t records = 0;
    []<class... T>(WireTypeList<T...>, int& s, size_t& r) { (CheckRoundTrip<T>(s, r), ...); }(RegisteredWireTypes{}, seed, records);
    EXPECT_EQ(records, 156u);
}

// ---- the registry ---------------------------------------------------------------------------------

TEST(GeneratedFormatterRegistryTest, HoldsEveryWireTypeOnceInTableOrder) {
    const auto& names = GeneratedFormatterRegistry::TypeNames();
    ASSERT_EQ(names.size(), 177u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 177u);
    EXPECT_EQ(names[0], "list of string");
    EXPECT_EQ(names[7], "map string to string");
    EXPECT_EQ(names[15], "list of map string to int");
    EXPECT_EQ(names[19], "DramaSex");
    EXPECT_EQ(names[21], "UserStatusRequest");
    EXPECT_EQ(names[176], "ExchangeResponse");
    EXPECT_EQ(GeneratedFormatterRegistry::IndexOf<ListOf<std::string>>(), 0u);
    EXPECT_EQ(GeneratedFormatterRegistry::IndexOf<ExchangeResponse>(), 176u);
    EXPECT_FALSE(GeneratedFormatterRegistry::IndexOf<int>().has_value());
    EXPECT_EQ(GeneratedFormatterRegistry::GetFormatter<int>(), nullptr);
    EXPECT_EQ(GeneratedFormatterRegistry::GetFormatter<std::string>(), nullptr);
    const auto* list = GeneratedFormatterRegistry::GetFormatter<ListOf<std::string>>();
    ASSERT_NE(list, nullptr);
    Bytes out;
    list->Serialize(out, 0, ListOf<std::string>{std::string("a"), std::nullopt});
    EXPECT_EQ(Hex(out), "92 A1 61 C0");
    EXPECT_EQ(GeneratedFormatterRegistry::GetFormatter<DramaSex>(), GeneratedFormatterRegistry::GetFormatter<DramaSex>());
}

template <class... T>
struct EndpointTypes {};
// The bodies every endpoint sends and the answers it reads.
using EndpointWireTypes = EndpointTypes<
    UserStatusEnvelope, UserStatusResponse, FailureReportEnvelope, FailureReportResponse, LogReportEnvelope,
    LogReportResponse, LoginEnvelope, LoginResponse, LoginEmptyPart, ShopListEnvelope, ShopListResponse, ShopBuyEnvelope,
    ShopBuyResponse, ExchangeEnvelope, ExchangeResponse, DramaInfoEnvelope, DramaInfoResponse, ManifestListEnvelope,
    ManifestListResponse, ResourceListEnvelope, ResourceListResponse, DramaSearchEnvelope, DramaSearchResponse,
    AppUrlEnvelope, AppUrlResponse, LanguageListEnvelope, LanguageListResponse, LanguageSetEnvelope, LanguageSetResponse,
    I18nEnvelope, I18nResponse, MinigameStartEnvelope, MinigameStartResponse, MinigameAdBonusEnvelope,
    MinigameAdBonusResponse, AiChatEnvelope, AiChatResponse, AssetGrantEnvelope, AssetGrantResponse, Code012002Envelope,
    Code012002Response, Code012001Envelope, Code012001Response, Code012004Envelope, Code012004Response,
    Code011003Envelope, Code011003Response, ProgressSaveEnvelope, ProgressSaveResponse, ProgressLoadEnvelope,
    ProgressLoadResponse, ProgressSlotEnvelope, ProgressSlotResponse, ProgressResetEnvelope, ProgressResetResponse,
    ChapterEndEnvelope, ChapterEndResponse, ChapterJumpEnvelope, ChapterJumpResponse, ChapterRestartEnvelope,
    ChapterRestartResponse, LocalPurchaseEnvelope, LocalPurchaseResponse, PurchaseReceiptEnvelope,
    PurchaseReceiptResponse, ReceiptVerifyEnvelope, ReceiptVerifyResponse, PurchaseConfirmEnvelope,
    PurchaseConfirmResponse, VideoBonusEnvelope, VideoBonusResponse, TicketRefillEnvelope, TicketRefillResponse>;

TEST(GeneratedFormatterRegistryTest, KnowsEveryTypeTheEndpointsUse) {
    []<class... T>(EndpointTypes<T...>) {
        static_assert((RegisteredWireType<T> && ...));
        auto check = [](bool indexed, bool hasFormatter, const std::string& name) {
            EXPECT_TRUE(indexed) << name;
            EXPECT_TRUE(hasFormatter) << name;
        };
        (check(GeneratedFormatterRegistry::IndexOf<T>().has_value(),
               GeneratedFormatterRegistry::GetFormatter<T>() != nullptr, TypeName<T>()),
         ...);
    }(EndpointWireTypes{});
}

// ---- golden examples and edge cases -----------------------------------------------------------------

TEST(WireRecordsTest, UserStatusRequestIsItsNineteenGoldenBytes) {
    EXPECT_EQ(Hex(Encode(UserStatusRequest{})), "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0");
    UserStatusEnvelope envelope;
    EXPECT_EQ(Hex(Encode(envelope)), "92 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0 C0");
    envelope.analytics = AnalyticsEventsRequest{std::string("[1]")};
    EXPECT_EQ(ToJson(envelope), R"([{"id":"050001","011002":null},{"id":"011002","json":"[1]"}])");
}

TEST(WireRecordsTest, EnvelopesAlwaysCarryEveryPosition) {
    EXPECT_EQ(ToJson(LoginEnvelope{}),
              R"([{"id":"010001","account_id":null},{"id":"020001","package_name":null},{"id":"010004"},)"
              R"({"id":"010006","version":null},{"id":"050001","011002":null},{"id":"013003"},)"
              R"({"id":"070001","app_type_id":null},{"id":"060001"},{"id":"060002"},)"
              R"({"id":"010005","package_name":null},{"id":"010007"},{"id":"010008"},null])");
    EXPECT_EQ(Encode(LoginEnvelope{})[0], 0x9D);
    EXPECT_EQ(ToJson(Code011003Envelope{}), R"([{"id":"011003"}])");
    EXPECT_EQ(ToJson(PurchaseConfirmEnvelope{}), R"([{"id":"060008","transaction_ids":null}])");
}

// Map entry counts of the sub-requests: the user-status request always has two entries.
TEST(WireRecordsTest, SubRequestEntryCounts) {
    auto counts = [](const Bytes& bytes) {
        platform::MessagePackReader reader(bytes);
        platform::MessagePackItem item;
        std::vector<uint32_t> out;
        reader.Read(item);
        for (uint32_t i = 0; i < item.count; ++i) {
            platform::MessagePackItem sub;
            size_t at = reader.Offset();
            reader.Read(sub);
            out.push_back(sub.count);
            platform::MessagePackReader skip(bytes, at);
            skip.Skip();
            reader = platform::MessagePackReader(bytes, skip.Offset());
        }
        return out;
    };
    EXPECT_EQ(counts(Encode(ProgressSaveEnvelope{})), (std::vector<uint32_t>{9, 3, 6}));
    EXPECT_EQ(counts(Encode(ChapterEndEnvelope{})), (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_EQ(counts(Encode(TicketRefillEnvelope{})), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(counts(Encode(VideoBonusEnvelope{})), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(counts(Encode(ProgressLoadEnvelope{})), (std::vector<uint32_t>{5, 2, 3, 2, 2}));
}

TEST(WireRecordsTest, NumbersTravelInTheFormEachRequestDeclares) {
    ExchangeRequest exchange;
    exchange.asset_id = "7";
    exchange.asset_num = "10";
    exchange.exchange_asset_group_id = "4";
    exchange.exchange_asset_num = "50";
    EXPECT_EQ(Hex(Encode(exchange)),
              Hex(Cat({{0x85}, Str("id"), Str("060004"), Str("asset_id"), Str("7"), Str("asset_num"), Str("10"),
                       Str("exchange_asset_group_id"), Str("4"), Str("exchange_asset_num"), Str("50")})));
    DramaInfoRequest byText;
    byText.drama_id = "42";
    EXPECT_EQ(ToJson(byText), R"({"id":"020001","drama_id":"42"})");
    ResourceListRequest byInt;
    byInt.drama_id = 42;
    EXPECT_EQ(ToJson(byInt), R"({"id":"020002","drama_id":42,"package_name":null,"hash_list":null})");
    ConversationRequest chat;
    chat.drama_id = 12;
    chat.type = static_cast<int32_t>(AiChatKind::ReportsYesNo);
    chat.affection = 3;
    chat.conversation_id = "c";
    chat.command_id = "9";
    chat.profile_id = "p";
    chat.message = "hi";
    EXPECT_EQ(ToJson(chat),
              R"({"id":"090001","drama_id":12,"conversation_id":"c","command_id":"9","profile_id":"p","type":2,)"
              R"("affection":3,"message":"hi"})");
    AssetGrantRequest grant;
    grant.asset_id = "7";
    grant.asset_num = "2";
    EXPECT_EQ(Hex(Encode(grant)),
              Hex(Cat({{0x83}, Str("id"), Str("012003"), Str("asset_id"), Str("7"), Str("asset_num"), Str("2")})));
    // The language id goes out as text and comes back as a wire int.
    LanguageSetRequest languageSet;
    languageSet.language_id = "3";
    EXPECT_EQ(Hex(Encode(languageSet)),
              Hex(Cat({{0x82}, Str("id"), Str("050007"), Str("language_id"), Str("3")})));
    auto bundle = Deserialize<I18nBundle>(Cat({{0x81}, Str("language_id"), {0x03}}));
    ASSERT_TRUE(bundle.ok) << bundle.error;
    EXPECT_EQ(bundle.value->language_id, 3);
    EXPECT_FALSE(Deserialize<I18nBundle>(Cat({{0x81}, Str("language_id"), Str("3")})).ok);
}

// Decoding edge cases, one row per record and input; `json` is the decoded record re-encoded.
TEST(WireRecordsTest, DecodingEdgeCases) {
    struct Case {
        const char* name;
        std::function<std::string(const Bytes&)> decode;
        Bytes bytes;
        const char* json;  // nullptr: the message is undecodable
    };
    auto as = []<class T>(T*) {
        return std::function<std::string(const Bytes&)>([](const Bytes& bytes) -> std::string {
            auto decoded = Deserialize<T>(bytes);
            if (!decoded.ok) return "";
            if (decoded.readSize != bytes.size()) return "readSize " + std::to_string(decoded.readSize);
            return ToJson(decoded.value);
        });
    };
    Bytes status = Cat({{0x82}, Str("point"), {0x05}, Str("ruby"), {0xCC, 0xC8}});
    Bytes nestedListsMap = Cat({{0x82}, Str("a"), {0x92, 0x91, 0x01, 0x90}, Str("b"), {0x91, 0x80}});
    const Case cases[] = {
        {"UserStatus without identifier and point", as((UserStatus*)nullptr), status,
         R"({"point":5,"ticket":0,"ruby":200,"lang":0,"free_ticket_time_stamp":0,"video_bonus_time_stamp":0,"email":null,"identifier":null})"},
        {"UserStatus keys match by exact case", as((UserStatus*)nullptr),
         Cat({{0x82}, Str("Point"), {0x05}, Str("ruby "), {0x06}}),
         R"({"point":0,"ticket":0,"ruby":0,"lang":0,"free_ticket_time_stamp":0,"video_bonus_time_stamp":0,"email":null,"identifier":null})"},
        {"UserStatusResponse with an unknown key holding a map of lists", as((UserStatusResponse*)nullptr),
         Cat({{0x82}, Str("999999"), nestedListsMap, Str("050001"), {0x80}}),
         R"({"050001":{"point":0,"ticket":0,"ruby":0,"lang":0,"free_ticket_time_stamp":0,"video_bonus_time_stamp":0,"email":null,"identifier":null}})"},
        {"UserStatusResponse with its key twice keeps the second", as((UserStatusResponse*)nullptr),
         Cat({{0x82}, Str("050001"), status, Str("050001"), {0xC0}}), R"({"050001":null})"},
        {"ShopProduct of 7 elements", as((ShopProduct*)nullptr),
         Cat({{0x97, 0x01, 0x02}, Str("t"), Str("d"), Str("ruby_100"), Str("$0.99"), {0x64}}),
         R"([1,2,"t","d","ruby_100","$0.99",100,0,false])"},
        {"ShopProduct of 11 elements", as((ShopProduct*)nullptr),
         Cat({{0x9B, 0x01, 0x05}, Str("t"), Str("d"), Str("p"), Str("$1"), {0x0A, 0x01, 0xC3}, Str("x"), {0x80}}),
         R"([1,5,"t","d","p","$1",10,1,true])"},
        {"ChapterPurchase of 7 elements", as((ChapterPurchase*)nullptr),
         Cat({{0x97, 0x00}, Str("k"), {0x00, 0x0C, 0x03, 0x01, 0x03}}), R"([0,"k",0,12,3,1,3,0,0])"},
        {"ChapterPurchase of 10 elements", as((ChapterPurchase*)nullptr),
         Cat({{0x9A, 0x00}, Str("k"), {0x00, 0x0C, 0x03, 0x01, 0x03, 0x02, 0x01, 0xC0}}), R"([0,"k",0,12,3,1,3,2,1])"},
        {"ResourceFileEntry of 6 elements", as((ResourceFileEntry*)nullptr),
         Cat({{0x96}, Str("u"), Str(""), Str("d"), Str("k"), {0x07}, Str("x")}), R"(["u","","d","k",7])"},
        {"ResourceFileEntry of 3 elements", as((ResourceFileEntry*)nullptr), Cat({{0x93}, Str("u"), {0xC0}, Str("d")}),
         R"(["u",null,"d",null,0])"},
        {"I18nEntry of 1 element", as((I18nEntry*)nullptr), Cat({{0x91}, Str("KEY")}), R"(["KEY",null])"},
        {"I18nEntry of 3 elements", as((I18nEntry*)nullptr), Cat({{0x93}, Str("K"), Str("T"), Str("x")}), R"(["K","T"])"},
        {"I18nBundle keeps both entries of a repeated key in order", as((I18nBundle*)nullptr),
         Cat({{0x81}, Str("i18n"), {0x92, 0x92}, Str("K"), Str("a"), {0x92}, Str("K"), Str("b")}),
         R"({"language_id":0,"version":null,"i18n":[["K","a"],["K","b"]]})"},
        {"DramaSearchResponse from a long array", as((DramaSearchResponse*)nullptr), Cat({{0x93, 0x01, 0x80}, Str("x")}), "[]"},
        {"LoginEmptyPart from an array", as((LoginEmptyPart*)nullptr), Bytes{0x92, 0x01, 0x02}, "[]"},
        {"PurchaseConfirmResponse from a map", as((PurchaseConfirmResponse*)nullptr), Bytes{0x80}, nullptr},
        {"Code012001Response from any map", as((Code012001Response*)nullptr), Cat({{0x81}, Str("a"), {0x91, 0x01}}), "{}"},
        {"Code011003Response from any map", as((Code011003Response*)nullptr), Cat({{0x81}, Str("a"), {0x01}}), "{}"},
        {"FailureReportResponse from a non-empty map", as((FailureReportResponse*)nullptr), Cat({{0x81}, Str("a"), {0x01}}), "{}"},
        {"ProgressSaveResponse from any map", as((ProgressSaveResponse*)nullptr), Cat({{0x81}, Str("a"), {0xC3}}), "{}"},
        {"ProgressResetResponse from any map", as((ProgressResetResponse*)nullptr), Cat({{0x81}, Str("050006"), {0x91, 0x01}}), "{}"},
        {"LogReportResponse from any map", as((LogReportResponse*)nullptr), Cat({{0x81}, Str("a"), {0x80}}), "{}"},
        {"ProgressSaveResponse from a map with integer, nil and nested keys", as((ProgressSaveResponse*)nullptr),
         Cat({{0x83, 0x01, 0xC3, 0xC0}, Str("v"), {0x81, 0x91, 0x02, 0x80, 0xC2}}), "{}"},
        {"Code012001Response from a map with an integer key", as((Code012001Response*)nullptr), Bytes{0x81, 0xCD, 0x01, 0x2C, 0x01},
         "{}"},
        {"Code011003Response from a map with a nil key", as((Code011003Response*)nullptr), Bytes{0x81, 0xC0, 0x90}, "{}"},
        {"a memberless answer cut inside a key", as((ProgressResetResponse*)nullptr), Bytes{0x81, 0xCD, 0x01}, nullptr},
        {"ProgressLoadResponse without its save list", as((ProgressLoadResponse*)nullptr),
         Cat({{0x81}, Str("040002"), {0x81}, Str("ruby"), {0x05}}),
         R"({"050001":null,"050005":null,"050014":null,"080001":null,)"
         R"("040002":{"available":false,"ruby":5,"day":0,"next_ts":0}})"},
        {"CurrencyAmount without ruby", as((CurrencyAmount*)nullptr), Cat({{0x81}, Str("ticket"), {0x02}}),
         R"({"ticket":2,"ruby":0})"},
        {"AdBanner without placements", as((AdBanner*)nullptr), Cat({{0x81}, Str("weight"), {0xFB}}),
         R"({"url":null,"image":null,"package_name":null,"weight":-5,"at":null})"},
        {"DeeplinkBonus without deeplink", as((DeeplinkBonus*)nullptr), Cat({{0x81}, Str("bonus"), {0x02}}),
         R"({"bonus":2,"deeplink":null})"},
        {"ExchangeOffer passes an unnamed asset group", as((ExchangeOffer*)nullptr), Cat({{0x81}, Str("ex_asset_group_id"), {0x05}}),
         R"({"asset_id":0,"asset_group_id":0,"asset_num":0,"ex_asset_group_id":5,"ex_asset_num":0,"title":null,"desc":null})"},
        {"DramaInfo passes sex 0", as((DramaInfo*)nullptr), Cat({{0x81}, Str("sex"), {0x00}}),
         R"({"drama_id":0,"version":null,"serial":0,"title":null,"package_name":null,"comment":null,"desc":null,)"
         R"("drama_type_id":0,"sex":0,"episode_list":null,"chapter_list":null,"manifest_list":null})"},
        {"DramaInfo keeps nil episodes by position", as((DramaInfo*)nullptr),
         Cat({{0x81}, Str("episode_list"), {0x92, 0xC0, 0x81}, Str("episode_id"), {0x07}}),
         R"({"drama_id":0,"version":null,"serial":0,"title":null,"package_name":null,"comment":null,"desc":null,)"
         R"("drama_type_id":0,"sex":0,"episode_list":[null,{"episode_id":7,"key":null,"title":null,"desc":null,)"
         R"("story_id":0,"episode_type":0,"chapter_num":0,"drama_id":0}],"chapter_list":null,"manifest_list":null})"},
        {"ConversationReply without finished", as((ConversationReply*)nullptr), Cat({{0x81}, Str("yesNo"), {0xC3}}),
         R"({"conversation_id":null,"message":null,"emotion":null,"yesNo":true,"finished":false})"},
        {"MinigameStartResult point from a float", as((MinigameStartResult*)nullptr),
         Cat({{0x81}, Str("point"), {0xCB, 0xC0, 0x07, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}}),
         R"({"point":-2,"prize":0,"ad":0,"adnetwork":null,"is_available":false,"available_at":0})"},
        {"VideoBonusResponse with an int for its bool", as((VideoBonusResponse*)nullptr), Cat({{0x81}, Str("050018"), {0x01}}), nullptr},
        {"TicketRefillResponse with true", as((TicketRefillResponse*)nullptr), Cat({{0x81}, Str("050011"), {0xC3}}),
         R"({"050011":true,"050001":null})"},
        {"LoginResponse whose constants map has an int value", as((LoginResponse*)nullptr),
         Cat({{0x81}, Str("010006"), {0x81}, Str("constants_version"), {0x01}}), nullptr},
        {"ChapterEndResponse with a nil bonus", as((ChapterEndResponse*)nullptr),
         Cat({{0x81}, Str("050017"), {0x81}, Str("bonus"), {0xC0}}), R"({"050001":null,"050017":{"bonus":null}})"},
        {"request id read as a string and dropped", as((ShopBuyRequest*)nullptr),
         Cat({{0x82}, Str("id"), Str("999999"), Str("shop_product_id"), Str("3")}), R"({"id":"060003","shop_product_id":"3"})"},
        {"request id of the wrong form", as((ShopBuyRequest*)nullptr), Cat({{0x81}, Str("id"), {0x01}}), nullptr},
    };
    for (const auto& c : cases) {
        std::string got = c.decode(c.bytes);
        if (c.json == nullptr) {
            EXPECT_EQ(got, "") << c.name;
        } else {
            EXPECT_EQ(got, c.json) << c.name;
        }
    }
}

TEST(WireRecordsTest, ConstructorsSetTheirDefaults) {
    EXPECT_EQ(ToJson(AdBanner{}), R"({"url":null,"image":null,"package_name":null,"weight":0,"at":[]})");
    EXPECT_EQ(DeeplinkBonus{}.deeplink, std::string(DeeplinkBonus::DefaultDeeplink));
    EXPECT_EQ(ToJson(LoginEmptyPart{}), "[]");
    EXPECT_EQ(ToJson(DramaSearchResponse{}), "[]");
    EXPECT_EQ(ToJson(PurchaseConfirmResponse{}), "[]");
    EXPECT_EQ(ToJson(ProgressResetResponse{}), "{}");
}

TEST(WireRecordsTest, AMalformedLoginAnswerIsAFailureAtEveryCut) {
    LoginResponse answer;
    answer.userStatus = UserStatus{1, 2, 3, 1, 0, 0, std::string("e"), std::string("user-1")};
    answer.languages = ListOf<LanguageInfo>{LanguageInfo{1, std::string("English"), std::string("3"), std::string("en")}};
    answer.shopProducts = ListOf<ShopProduct>{ShopProduct{1, AssetGroup::Ruby, std::string("t"), std::string("d"),
                                                          std::string("ruby_100"), std::string("$0.99"), 100, 10, true}};
    answer.constants = StringToString{{"constants_version", std::string("1")}};
    Bytes full = Encode(answer);
    ASSERT_TRUE(Deserialize<LoginResponse>(full).ok);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        auto decoded = Deserialize<LoginResponse>(Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(decoded.ok) << "cut at " << cut;
        EXPECT_NE(decoded.error.find("could not decode LoginResponse"), std::string::npos) << decoded.error;
    }
}

}  // namespace
}  // namespace plotwave::server
