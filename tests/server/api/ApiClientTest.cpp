// The API client over the real transport: the envelope and headers of every send method, the routing of every
// status, failure reports, analytics piggy-back and acknowledgement, undecodable and incomplete answers, and a
// full login exchange against a loopback server.

#include "server/api/ApiClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/MessagePackJson.h"
#include "platform/codec/MessagePackWriter.h"
#include "platform/core/Log.h"
#include "server/api/TransportHarness.h"

namespace plotwave::server {
namespace {

using platform::FindHeader;
using platform::HttpHeaders;
using platform::LogCapture;
using platform::LogLevel;
using platform::MessagePackWriter;
using namespace testing;

constexpr const char* kAccessToken = "tok-access-7";
constexpr const char* kPackage = "com.example.drama";

// The lifetime is a JSON string here, not a number, so the token reader has to accept that form.
std::string TokenJson() {
    return std::string(R"({"access_token":")") + kAccessToken + R"(","token_type":"bearer","expires_in":"3600"})";
}

// Bytes that do not decode come back as "<error>". That can equal none of the expected JSON texts,
// so a comparison fails and shows the reason.
std::string Json(const std::string& bytes) {
    auto rendered = platform::MessagePackToJson(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return rendered.ok ? rendered.json : "<" + rendered.error + ">";
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The "X-" headers of a request, by name.
std::map<std::string, std::string> ProtocolHeaders(const HttpHeaders& headers) {
    // Keeps names that start with "X-" and so leaves out Authorization and Content-Type, which the
    // tests look at separately. Were a name sent twice, the map would hold the later value.
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : headers) {
        if (name.rfind("X-", 0) == 0) out[name] = value;
    }
    return out;
}

// ---- answers built with our writer -----------------------------------------------------------------------------

void WriteUserStatus(MessagePackWriter& w, const std::string& identifier) {
    // MessagePack states the number of pairs before the pairs, so this 3 has to change with the
    // keys written below it.
    w.WriteMapHeader(3);
    w.WriteString("ticket");
    w.WriteInt(5);
    w.WriteString("ruby");
    w.WriteInt(120);
    w.WriteString("identifier");
    w.WriteString(identifier);
}

// The flags switch single parts of a login answer off. For the acknowledged ids there are three
// states: no value leaves the key out, an empty list writes an empty array, and an entry without
// value becomes nil inside the array.
struct LoginAnswerParts {
    bool bonus = true;
    bool drama = true;
    bool manifest = true;
    bool banners = true;
    bool userStatus = true;
    std::optional<std::vector<std::optional<std::string>>> acknowledged;
};

// A login answer as the server records it, with one key the client does not know.
std::string LoginAnswer(const LoginAnswerParts& parts = {}) {
    std::vector<uint8_t> out;
    MessagePackWriter w(out);
    // One for the unknown key plus one per part that is switched on: 1 + 4 + 0 = 5 by default. The
    // manifest flag is not counted, since it only changes the list inside "020001". A wrong count
    // would make the whole answer undecodable or cut it short.
    uint32_t count = 1 + parts.bonus + parts.drama + parts.banners + parts.userStatus + parts.acknowledged.has_value();
    w.WriteMapHeader(count);
    if (parts.bonus) {
        w.WriteString("010001");
        w.WriteMapHeader(3);
        w.WriteString("bonus");
        w.WriteMapHeader(2);
        w.WriteString("ticket");
        w.WriteInt(2);
        w.WriteString("ruby");
        w.WriteInt(300);
        w.WriteString("isNewUser");
        w.WriteBool(true);
        w.WriteString("isPayingUser");
        w.WriteBool(false);
    }
    if (parts.drama) {
        w.WriteString("020001");
        w.WriteMapHeader(4);
        w.WriteString("drama_id");
        w.WriteInt(12);
        w.WriteString("serial");
        w.WriteInt(70000);
        w.WriteString("sex");
        w.WriteInt(2);
        w.WriteString("manifest_list");
        // Without a manifest the key stays and its list is empty, so the client has to notice a
        // list with nothing in it, not an absent field.
        if (parts.manifest) {
            w.WriteArrayHeader(1);
            w.WriteMapHeader(3);
            w.WriteString("url");
            w.WriteString("https://cdn.example.test/m.xml");
            w.WriteString("hash");
            w.WriteString("0123456789abcdef0123456789abcdef");
            w.WriteString("serial");
            w.WriteInt(3);
        } else {
            w.WriteArrayHeader(0);
        }
    }
    if (parts.banners) {
        w.WriteString("010004");
        w.WriteMapHeader(1);
        w.WriteString("dramas");
        w.WriteArrayHeader(0);
    }
    w.WriteString("999999");  // a part this client does not know: skipped whole
    w.WriteMapHeader(1);
    w.WriteString("nested");
    w.WriteArrayHeader(2);
    w.WriteInt(1);
    w.WriteArrayHeader(0);
    if (parts.userStatus) {
        w.WriteString("050001");
        WriteUserStatus(w, "user-77");
    }
    if (parts.acknowledged) {
        w.WriteString("011002");
        w.WriteArrayHeader(static_cast<uint32_t>(parts.acknowledged->size()));
        for (const auto& id : *parts.acknowledged) {
            if (id) {
                w.WriteString(*id);
            } else {
                w.WriteNil();
            }
        }
    }
    return Text(out);
}

// An answer that carries only the user status: enough for most operations.
std::string UserStatusAnswer() {
    std::vector<uint8_t> out;
    MessagePackWriter w(out);
    w.WriteMapHeader(1);
    w.WriteString("050001");
    WriteUserStatus(w, "user-77");
    return Text(out);
}

// ---- a client on the harness -----------------------------------------------------------------------------------

class FakeQueue final : public IAnalyticsQueue {
public:
    // Taking the payload does not change this flag; only a test does. While it is true the queue
    // keeps offering events, so a batch sent twice at once would show up in the count of takes.
    bool pending = true;
    std::string payload = R"({"list":[{"id":"e1","type":"MetricsAnalyticsData"}]})";
    int takes = 0;
    int resets = 0;
    // One entry for each Acknowledge call. The outer optional tells a call without an id list from
    // one with an empty list.
    std::vector<std::optional<std::vector<std::string>>> acknowledged;

    bool HasPending() override { return pending; }
    std::string TakePayload() override {
        ++takes;
        return payload;
    }
    void Acknowledge(std::optional<std::vector<std::string>> ids) override { acknowledged.push_back(std::move(ids)); }
    void Reset() override { ++resets; }
};

struct Outcome {
    int results = 0;
    std::vector<std::string> failures;
    // Results and failures together, so a test can wait for whichever callback comes and then
    // check that no second one followed.
    int Calls() const { return results + static_cast<int>(failures.size()); }
};

struct Maintenance {
    std::int32_t till;
    NullableString fb;
    NullableString vk;
};

class ClientWorld {
public:
    // Answers for the token address are scripted first, because the client fetches a token before
    // its first call; the API address stays without a script until a test gives it one. The queue
    // is null by default, which leaves analytics out.
    explicit ClientWorld(BackendKind kind = BackendKind::Fake, std::shared_ptr<FakeQueue> queue = nullptr,
                         std::string appVersion = "1.2.3")
        : world_(kind), queue_(std::move(queue)) {
        world_.Server().Script("/token", {Body(TokenJson())});
        client_ = std::make_unique<ApiClient>(kPackage, world_.Server().Url("/api"), world_.Server().Url("/token"), "2",
                                              "client-secret", "device-uuid", "device-guid", std::move(appVersion),
                                              queue_, ClientAppKind{0});
    }

    ApiClient& Client() { return *client_; }
    // Destroys the client while its requests may still be under way. Client() must not be used
    // after this.
    void DropClient() { client_.reset(); }
    TransportWorld& World() { return world_; }
    // Requests for a token go to another address and are not among these, so counts and indexes
    // cover API calls alone.
    std::vector<Received> Requests() { return world_.Server().ReceivedAt("/api"); }
    // A single scripted answer can serve several requests: OneBatchInFlightAtATime sends three
    // calls against one.
    void Answer(std::vector<ScriptedAnswer> answers) { world_.Server().Script("/api", std::move(answers)); }
    bool RunUntil(const std::function<bool()>& done) { return world_.RunUntil(done); }
    bool RunUntilRequests(size_t count) { return RunUntil([&] { return Requests().size() >= count; }); }

    // Callbacks that count into `outcome`.
    template <class Response>
    ApiResult<Response> Result(const std::shared_ptr<Outcome>& outcome,
                               std::shared_ptr<std::optional<Response>> keep = nullptr) {
        // The callback holds shared pointers by value, so an answer that arrives late, even after
        // the client was dropped, still has a place to write to.
        return [outcome, keep](Response answer) {
            ++outcome->results;
            if (keep) *keep = std::move(answer);
        };
    }
    static ApiFailure Failure(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](std::string text) { outcome->failures.push_back(std::move(text)); };
    }

    void Login(const std::shared_ptr<Outcome>& outcome,
               std::shared_ptr<std::optional<LoginResponse>> keep = nullptr) {
        // The values reappear in the expected login envelope and headers: the account in "010001",
        // the version in "010006", and the rest in X-referrer, X-deviceName and X-countryCode.
        client_->SendLogin("account-9", kPackage, "utm_source=x", "4", "Pixel 7", "JP", Result<LoginResponse>(outcome, keep),
                           Failure(outcome));
    }
    void UserStatus(const std::shared_ptr<Outcome>& outcome) {
        client_->SendUserStatus(Result<UserStatusResponse>(outcome), Failure(outcome));
    }

private:
    // Members are destroyed in reverse order, so the client goes before the queue and the
    // transport it was built on.
    TransportWorld world_;
    std::shared_ptr<FakeQueue> queue_;
    std::unique_ptr<ApiClient> client_;
};

std::string FirstCode(const Received& request) {
    std::vector<uint8_t> bytes(request.body.begin(), request.body.end());
    std::string codes = EnvelopeOperationCodes(bytes);
    // Cuts the first code out of the list, quotes included. In ["010001","020001"] the first comma
    // is at index 9, so 8 characters from index 1 give "010001" with its quotes. The closing
    // bracket ends a list of one, and an empty list comes back as it is.
    return codes.size() > 2 ? codes.substr(1, codes.find_first_of(",]") - 1) : codes;
}

size_t Reports(const std::vector<Received>& requests) {
    size_t count = 0;
    // Adds 1 for each request whose first operation is the failure report. The quotes belong to
    // the compared text, as FirstCode keeps them.
    for (const auto& r : requests) count += FirstCode(r) == "\"011004\"";
    return count;
}

// ---- envelopes and headers of every send method ----------------------------------------------------------------

struct EnvelopeRow {
    const char* name;
    std::function<void(ApiClient&)> send;
    std::string json;
    std::map<std::string, std::string> headers;
};

std::vector<EnvelopeRow> EnvelopeRows() {
    // A generic lambda, so one empty callback fits the response type of whichever method it is
    // passed to.
    auto none = [](auto) {};
    auto fail = [](std::string) {};
    // The expected "050004" part holds 2 both as story_id and as point, while this upload contains
    // a single 2. Its last member is JSON text, which travels as an escaped string and not as a
    // nested map.
    SaveUpload upload{12, 345, 2, 3, 8, 1, R"({"nickName":"Mia"})"};
    const std::map<std::string, std::string> noHeaders;
    const std::map<std::string, std::string> signedHeaders{
        {"X-appVersion", "1.2.3"}, {"X-osType", "2"}, {"X-versionCheck", "1"}};
    // Login and user status end in null: that position is kept for analytics, and these clients
    // have no queue. Most numbers are sent as strings, such as "drama_id":"12", but "020002" and
    // "090001" send drama_id as a number. Progress load includes X-referrer even though it is
    // empty. The float 1.0 is written as "1" and the price 1.99 as "1.99", without trailing
    // digits.
    return {
        {"login",
         [=](ApiClient& c) { c.SendLogin("account-9", kPackage, "utm_source=x", "4", "Pixel 7", "JP", none, fail); },
         R"j([{"id":"010001","account_id":"account-9"},{"id":"020001","package_name":"com.example.drama"},{"id":"010004"},{"id":"010006","version":"4"},{"id":"050001","011002":null},{"id":"013003"},{"id":"070001","app_type_id":"1"},{"id":"060001"},{"id":"060002"},{"id":"010005","package_name":"com.example.drama"},{"id":"010007"},{"id":"010008"},null])j",
         {{"X-versionCheck", "1"}, {"X-appVersion", "1.2.3"}, {"X-osType", "2"}, {"X-countryCode", "JP"},
          {"X-deviceName", "Pixel 7"}, {"X-referrer", "utm_source=x"}, {"X-appType", "1"},
          {"X-packagename", kPackage}}},
        {"user status", [=](ApiClient& c) { c.SendUserStatus(none, fail); }, R"j([{"id":"050001","011002":null},null])j", noHeaders},
        {"language list", [=](ApiClient& c) { c.SendLanguageList("com.other.app", none, fail); }, R"j([{"id":"070001","app_type_id":"1"}])j",
         {{"X-versionCheck", "1"}, {"X-appType", "1"}, {"X-packagename", "com.other.app"}}},
        {"language set", [=](ApiClient& c) { c.SendLanguageSet(3, none, fail); }, R"j([{"id":"050007","language_id":"3"},{"id":"050001","011002":null}])j", {{"X-appType", "1"}}},
        {"texts", [=](ApiClient& c) { c.SendI18n(3, none, fail); }, R"j([{"id":"070002","language_id":"3"}])j", noHeaders},
        {"resource list", [=](ApiClient& c) { c.SendResourceList(12, kPackage, {"aa11", "bb22"}, none, fail); }, R"j([{"id":"020002","drama_id":12,"package_name":"com.example.drama","hash_list":["aa11","bb22"]}])j",
         {{"X-ignoreError", "1"}}},
        {"progress load", [=](ApiClient& c) { c.SendProgressLoad(12, 345, 1, 1, none, fail); }, R"j([{"id":"050008","drama_id":"12","episode_id":"345","chapter_id":"1","save_slot":"1"},{"id":"050001","011002":null},{"id":"080001","drama_id":"12","episode_id":"0"},{"id":"050005","drama_id":"12"},{"id":"050014","drama_id":"12"}])j",
         {{"X-appVersion", "1.2.3"}, {"X-osType", "2"}, {"X-referrer", ""}, {"X-versionCheck", "1"}}},
        {"progress save", [=](ApiClient& c) { c.SendProgressSave(upload, "Mia", 1.0f, 0.5f, none, fail); }, R"j([{"id":"050004","drama_id":"12","episode_id":"345","story_id":"2","chapter_id":"3","command_id":"8","point":"2","save_slot":"1","data":"{\"nickName\":\"Mia\"}"},{"id":"050015","drama_id":"12","nickname":"Mia"},{"id":"011006","drama_id":"12","episode_id":"345","chapter_id":"3","systemvol":"1","appvol":"0.5"}])j",
         {{"X-ignoreError", "1"}}},
        {"progress reset", [=](ApiClient& c) { c.SendProgressReset(12, 345, 1, none, fail); }, R"j([{"id":"050006","drama_id":"12","episode_id":"345","save_slot":"1"}])j", noHeaders},
        {"chapter end", [=](ApiClient& c) { c.SendChapterEnd(upload, none, fail); }, R"j([{"id":"050017","drama_id":"12","episode_id":"345","chapter_id":"3"},{"id":"050004","drama_id":"12","episode_id":"345","story_id":"2","chapter_id":"3","command_id":"8","point":"2","save_slot":"1","data":"{\"nickName\":\"Mia\"}"},{"id":"050001","011002":null}])j", noHeaders},
        {"chapter jump", [=](ApiClient& c) { c.SendChapterJump(12, 345, 2, 1, none, fail); }, R"j([{"id":"050019","drama_id":"12","episode_id":"345","chapter_id":"2","save_slot":"1"},{"id":"050001","011002":null},{"id":"050005","drama_id":"12","episode_id":"345"},{"id":"050014","drama_id":"12"}])j", signedHeaders},
        {"chapter restart", [=](ApiClient& c) { c.SendChapterRestart(12, 345, 2, 1, none, fail); }, R"j([{"id":"050009","drama_id":"12","episode_id":"345","chapter_id":"2","save_slot":"1"},{"id":"050001","011002":null},{"id":"050005","drama_id":"12"},{"id":"050014","drama_id":"12"}])j", noHeaders},
        {"local purchase", [=](ApiClient& c) { c.SendLocalPurchase("choice_7", 1, 12, 345, 2, none, fail); }, R"j([{"id":"080002","product_key":"choice_7","drama_id":"12","episode_id":"345","chapter_id":"2","product_num":"1"},{"id":"080001","drama_id":"12","episode_id":"345"},{"id":"050001","011002":null}])j",
         noHeaders},
        {"exchange", [=](ApiClient& c) { c.SendExchange(7, 10, 4, 50, none, fail); }, R"j([{"id":"060004","asset_id":"7","asset_num":"10","exchange_asset_group_id":"4","exchange_asset_num":"50"},{"id":"050001","011002":null}])j", noHeaders},
        {"purchase receipt", [=](ApiClient& c) { c.SendPurchaseReceipt("receipt-text", "EUR", 1.99, none, fail); },
         R"j([{"id":"060006","receipt":"receipt-text","currency_code":"EUR","localized_price":"1.99"},{"id":"050001","011002":null}])j", signedHeaders},
        {"purchase confirm",
         [=](ApiClient& c) { c.SendPurchaseConfirm(ListOf<std::string>{"tx1", std::nullopt}, [] {}, fail); }, R"j([{"id":"060008","transaction_ids":["tx1",null]}])j",
         noHeaders},
        {"purchase confirm without ids", [=](ApiClient& c) { c.SendPurchaseConfirm(std::nullopt, [] {}, fail); },
         R"j([{"id":"060008","transaction_ids":null}])j", noHeaders},
        {"video bonus", [=](ApiClient& c) { c.SendVideoBonus(none, fail); }, R"j([{"id":"050018"},{"id":"050001","011002":null}])j", noHeaders},
        {"ticket refill", [=](ApiClient& c) { c.SendTicketRefill(none, fail); }, R"j([{"id":"050011"},{"id":"050001","011002":null}])j", noHeaders},
        {"minigame start", [=](ApiClient& c) { c.SendMinigameStart(none, fail); }, R"j([{"id":"013001"},{"id":"050001","011002":null}])j", noHeaders},
        {"minigame ad bonus", [=](ApiClient& c) { c.SendMinigameAdBonus(none, fail); }, R"j([{"id":"013002"},{"id":"050001","011002":null}])j", noHeaders},
        {"AI chat",
         [=](ApiClient& c) {
             // The affection is negative and stays a signed number in the envelope, next to the
             // chat kind, which is sent as 2.
             c.SendAiChat(12, "conv-1", "cmd-4", "prof-2", AiChatKind::ReportsYesNo, -3, "hello", none, fail);
         },
         R"j([{"id":"090001","drama_id":12,"conversation_id":"conv-1","command_id":"cmd-4","profile_id":"prof-2","type":2,"affection":-3,"message":"hello"}])j", noHeaders},
        {"shop list", [=](ApiClient& c) { c.SendShopList(none, fail); }, R"j([{"id":"060001"},{"id":"060002"}])j", noHeaders},
        {"shop buy", [=](ApiClient& c) { c.SendShopBuy(9, none, fail); }, R"j([{"id":"060003","shop_product_id":"9"},{"id":"050001","011002":null}])j", noHeaders},
        {"log report", [=](ApiClient& c) { c.SendLogReport("cond", "Error", "trace", none, fail); }, R"j([{"id":"011005","condition":"cond","type":"Error","trace":"trace"}])j",
         {{"X-ignoreError", "1"}, {"X-report", "1"}}},
        {"failure report", [=](ApiClient& c) { c.ReportFailure(R"([{"id":"050001"}])", "boom"); }, R"j([{"id":"011004","request":"[{\"id\":\"050001\"}]","response":"boom"}])j",
         {{"X-ignoreError", "1"}, {"X-report", "1"}}},
    };
}

TEST(ApiClientTest, EverySendMethodPostsItsEnvelopeWithItsHeaders) {
    for (const EnvelopeRow& row : EnvelopeRows()) {
        SCOPED_TRACE(row.name);
        // Each row has a client of its own, so the first API request is the one under test and
        // nothing carries over from the row before.
        ClientWorld world;  // the API path has no script: the request is held where the test can read it
        row.send(world.Client());
        ASSERT_TRUE(world.RunUntilRequests(1));
        Received request = world.Requests().front();
        EXPECT_EQ(Json(request.body), row.json);
        EXPECT_EQ(ProtocolHeaders(request.headers), row.headers);
        const std::string* bearer = FindHeader(request.headers, "Authorization");
        // The token was fetched in an exchange of its own before the request went out; the
        // assertion guards the dereference below.
        ASSERT_NE(bearer, nullptr);
        EXPECT_EQ(*bearer, std::string("Bearer ") + kAccessToken);
    }
}

TEST(ApiClientTest, UserStatusEnvelopeBytesAreExact) {
    ClientWorld world;
    world.UserStatus(std::make_shared<Outcome>());
    ASSERT_TRUE(world.RunUntilRequests(1));
    // 92 opens an array of two and 82 a map of two; A2 and A6 start strings of 2 and 6 bytes. The
    // first C0 is the nil under "011002", the second the empty analytics position. The literal is
    // split because a hex escape takes in all hex digits after it, so A6 followed directly by
    // 050001 would be read as one number.
    const std::string expected = "\x92\x82\xA2id\xA6" "050001" "\xA6" "011002" "\xC0\xC0";
    EXPECT_EQ(world.Requests().front().body, expected);
}

TEST(ApiClientTest, RequiredHeadersWithoutValueAreSentEmptyAndLogged) {
    LogCapture log;
    ClientWorld world(BackendKind::Fake, nullptr, /*appVersion=*/"");
    // Account, referrer, device name and country are absent, and the client was built with an
    // empty version.
    world.Client().SendLogin(std::nullopt, kPackage, std::nullopt, "0", std::nullopt, std::nullopt,
                             [](LoginResponse) {}, [](std::string) {});
    ASSERT_TRUE(world.RunUntilRequests(1));
    auto headers = ProtocolHeaders(world.Requests().front().headers);
    for (const char* name : {"X-appVersion", "X-deviceName", "X-countryCode", "X-referrer"}) {
        ASSERT_EQ(headers.count(name), 1u) << name;
        EXPECT_EQ(headers[name], "") << name;
    }
    EXPECT_EQ(headers["X-packagename"], kPackage);
    // Four headers go out empty but only three are logged: a missing referrer is accepted without
    // a message.
    EXPECT_EQ(log.Count(LogLevel::Error, "was not set while was required"), 3u);
    for (const char* name : {"X-appVersion", "X-deviceName", "X-countryCode"}) {
        EXPECT_EQ(log.Count(LogLevel::Error, std::string("Header ") + name + " was not set while was required"), 1u);
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "X-referrer"), 0u);
    // A missing account id is written as null under its key; the key itself is not left out.
    EXPECT_EQ(Json(world.Requests().front().body).rfind(R"([{"id":"010001","account_id":null},)", 0), 0u);

    // A name the header builder does not know is left out and logged.
    log.Clear();
    const std::array<std::string_view, 3> names = {"X-langId", "X-adid", "X-analytics"};
    // None of the three gets a header, but only X-langId is reported. X-adid and X-analytics are
    // skipped in silence, which is why the log holds exactly one entry.
    EXPECT_TRUE(world.Client().FillHeaders(names).empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "Header X-langId was not set while was required"), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(ApiClientTest, AppTypeFollowsTheClientKind) {
    EXPECT_EQ(AppTypeValue(AppTypeOf(ClientAppKind{0})), 1);
    EXPECT_EQ(AppTypeValue(AppTypeOf(ClientAppKind{2})), 3);
    // Kinds outside the known range, on either side, map to 0 and not to a neighbouring type.
    EXPECT_EQ(AppTypeValue(AppTypeOf(ClientAppKind{3})), 0);
    EXPECT_EQ(AppTypeValue(AppTypeOf(ClientAppKind{-1})), 0);
}

// ---- failure routing -------------------------------------------------------------------------------------------

ScriptedAnswer Status(std::string value, HttpHeaders more = {}) {
    // The body is a complete user status whatever the status says, so the header alone decides
    // which way the answer goes.
    ScriptedAnswer answer = WithStatusHeader(std::move(value), UserStatusAnswer());
    for (auto& header : more) answer.headers.push_back(std::move(header));
    return answer;
}

// One answer and the callbacks it must lead to. Fields left out mean "not called", and the token
// answer is replaced only where the token exchange itself has to fail.
struct RouteRow {
    const char* name;
    std::vector<ScriptedAnswer> api;
    bool handlers;
    std::string failure;  // empty: no failure callback
    int results = 0;
    int forceUpdates = 0;
    std::optional<Maintenance> maintenance = std::nullopt;
    size_t reports = 0;
    std::vector<ScriptedAnswer> token = {Body(TokenJson())};
};

TEST(ApiClientTest, EveryStatusReachesItsHandlerOrTheFailureCallback) {
    const HttpHeaders links = {{"X-MaintenanceFb", "https://fb.example.test/p"},
                               {"X-MaintenanceVk", "https://vk.example.test/p"}};
    HttpHeaders withTill = links;
    withTill.emplace_back("X-MaintenanceTill", "1767225600");
    // The two links are sent here as well, yet the row expects none of them: without a readable
    // time the handler gets 0 and no links.
    HttpHeaders badTill = links;
    badTill.emplace_back("X-MaintenanceTill", "soon");
    const std::string decode = "Error: unable to decode server response: ";
    // The failure text is compared as a prefix, so decoder details after it are free to vary. The
    // truncated row keeps 12 bytes: 1 for the map, 7 for "050001", 1 for the inner map, 1 for the
    // string header and "ti" of "ticket". The wrong form row has the number 5 where the user
    // status map belongs. An empty map decodes well and fails later, as incomplete.
    const RouteRow rows[] = {
        {"no status", {Body(UserStatusAnswer())}, true, "", 1},
        {"1 Ok", {Status("1")}, true, "", 1},
        {"2 ServerError is reported", {Status("2")}, true, "X_RESPONSE_STATUS: ServerError", 0, 0, {}, 1},
        {"3 ForceUpdate with handler", {Status("3")}, true, "", 0, 1},
        {"3 ForceUpdate without handler", {Status("3")}, false, "X_RESPONSE_STATUS: ForceUpdate"},
        {"4 Unauthorized", {Status("4")}, true, "X_RESPONSE_STATUS: Unauthorized"},
        {"100 with till and links", {Status("100", withTill)}, true, "", 0, 0,
         Maintenance{1767225600, "https://fb.example.test/p", "https://vk.example.test/p"}},
        {"100 with unreadable till", {Status("100", badTill)}, true, "", 0, 0, Maintenance{0, {}, {}}},
        {"100 without till", {Status("100", links)}, true, "", 0, 0, Maintenance{0, {}, {}}},
        {"100 without handler", {Status("100", withTill)}, false, "X_RESPONSE_STATUS: Maintenance"},
        {"126 as status", {Status("126")}, true, "X_RESPONSE_STATUS: NetworkError"},
        {"127 as status", {Status("127")}, true, "X_RESPONSE_STATUS: InvalidResponse"},
        {"undefined status", {Status("5")}, true, "Incorrect X_RESPONSE_STATUS: 5"},
        {"network failure on every attempt", {HttpFailure(500)}, true, "HTTP 500"},
        {"no token", {Body(UserStatusAnswer())}, true, "Oauth failed", 0, 0, {}, 0, {Body(R"({"error":"x"})")}},
        {"empty body", {Body("")}, true, decode + "could not decode UserStatusResponse: "},
        {"not MessagePack", {Body("\xC1")}, true, decode + "could not decode UserStatusResponse: "},
        {"truncated", {Body(UserStatusAnswer().substr(0, 12))}, true, decode + "could not decode UserStatusResponse: "},
        {"wrong form", {Body("\x81\xA6" "050001" "\x05")}, true, decode + "could not decode UserStatusResponse: "},
        {"nil answer", {Body("\xC0")}, true, decode + "the answer is nil"},
        {"answer without the user status", {Body("\x80")}, true, "Error: incomplete server response: no 050001"},
    };
    for (const RouteRow& row : rows) {
        SCOPED_TRACE(row.name);
        ClientWorld world;
        // Replaces the token answer scripted by ClientWorld. This is early enough, since no call
        // has been made that would need a token.
        world.World().Server().Script("/token", row.token);
        world.Answer(row.api);
        int forceUpdates = 0;
        std::vector<Maintenance> maintenance;
        // Without handlers the same two statuses have to end in the failure callback, so that a
        // caller is told in either case.
        if (row.handlers) {
            world.Client().SetForceUpdateHandler([&] { ++forceUpdates; });
            world.Client().SetMaintenanceHandler([&](std::int32_t till, NullableString fb, NullableString vk) {
                maintenance.push_back({till, std::move(fb), std::move(vk)});
            });
        }
        auto outcome = std::make_shared<Outcome>();
        world.UserStatus(outcome);
        // Stops at the first sign of any route: a result, a failure, a force update or a
        // maintenance call.
        ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() + forceUpdates + maintenance.size() > 0; }));
        world.World().Frames(40);  // no late second callback, and time for a report

        EXPECT_EQ(outcome->results, row.results);
        if (row.failure.empty()) {
            // GoogleTest evaluates the streamed text only when the expectation fails, so front()
            // is not reached on an empty list.
            EXPECT_TRUE(outcome->failures.empty()) << outcome->failures.front();
        } else {
            ASSERT_EQ(outcome->failures.size(), 1u);
            EXPECT_EQ(outcome->failures.front().rfind(row.failure, 0), 0u) << outcome->failures.front();
        }
        EXPECT_EQ(forceUpdates, row.forceUpdates);
        // An assertion and not an expectation, because the lines below read element 0.
        ASSERT_EQ(maintenance.size(), row.maintenance ? 1u : 0u);
        if (row.maintenance) {
            EXPECT_EQ(maintenance[0].till, row.maintenance->till);
            EXPECT_EQ(maintenance[0].fb, row.maintenance->fb);
            EXPECT_EQ(maintenance[0].vk, row.maintenance->vk);
        }
        // Of these rows only ServerError expects a report; network failures, a refused token and
        // undecodable answers send none.
        EXPECT_EQ(Reports(world.Requests()), row.reports);
    }
}

TEST(ApiClientTest, MaintenanceTillReadsOnlyPlainIntegers) {
    EXPECT_EQ(ParseMaintenanceTill("1767225600"), 1767225600);
    EXPECT_EQ(ParseMaintenanceTill("-5"), -5);
    EXPECT_EQ(ParseMaintenanceTill("+7"), 7);
    // 2147483648 is one more than a 32 bit signed integer holds and gives no value, where a plain
    // conversion might wrap. One sign is accepted, but it needs digits right after it; spaces,
    // fractions and hex are refused.
    for (const char* bad : {"", "+", "-", " 1", "1 ", "1.5", "2147483648", "0x10", "--1", "+-1"}) {
        EXPECT_EQ(ParseMaintenanceTill(bad), std::nullopt) << bad;
    }
}

TEST(ApiClientTest, ServerErrorOnLoginSendsOneReportAndLogsOperationCodesOnly) {
    LogCapture log;
    ClientWorld world;
    world.Answer({Status("2")});  // the report fails the same way: it must not be reported again
    auto outcome = std::make_shared<Outcome>();
    world.Login(outcome);
    ASSERT_TRUE(world.RunUntilRequests(2));
    // Waiting for two requests does not show that there is no third, so the world runs on before
    // they are counted.
    world.World().Frames(40);

    auto requests = world.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(outcome->failures, std::vector<std::string>{"X_RESPONSE_STATUS: ServerError"});
    EXPECT_EQ(FirstCode(requests[0]), R"("010001")");
    const Received& report = requests[1];
    std::string expected;
    expected += R"([{"id":"011004","request":)";
    // The report holds the failed request as JSON text inside a JSON string, so its quotes have to
    // be escaped once more.
    platform::AppendJsonString(expected, Json(requests[0].body));
    expected += R"(,"response":"X_RESPONSE_STATUS: ServerError"}])";
    EXPECT_EQ(Json(report.body), expected);
    EXPECT_EQ(ProtocolHeaders(report.headers),
              (std::map<std::string, std::string>{{"X-ignoreError", "1"}, {"X-report", "1"}}));

    // The report's own failure adds no second entry to the log.
    EXPECT_EQ(log.Count(LogLevel::Error, "Request error: "), 1u);
    // The log names the operations by code and leaves out their arguments. The final null is the
    // analytics position of a client without a queue.
    EXPECT_TRUE(log.Contains("Request error: X_RESPONSE_STATUS: ServerError\nwith request:\n"
                             R"(["010001","020001","010004","010006","050001","013003","070001","060001",)"
                             R"("060002","010005","010007","010008",null])"));
    // Looks through the whole log, not just the error entry, for the account, package, token and
    // device id.
    for (const auto& entry : log.Entries()) {
        for (const char* secret : {"account-9", kPackage, kAccessToken, "device-guid"}) {
            EXPECT_EQ(entry.text.find(secret), std::string::npos) << "logged: " << entry.text;
        }
    }
}

TEST(ApiClientTest, ReceiptOfAFailedPurchaseStaysOutOfTheLog) {
    LogCapture log;
    ClientWorld world;
    world.Answer({Status("2")});
    auto outcome = std::make_shared<Outcome>();
    world.Client().SendPurchaseReceipt("secret-receipt-data", "EUR", 4.99, world.Result<PurchaseReceiptResponse>(outcome),
                                       ClientWorld::Failure(outcome));
    ASSERT_TRUE(world.RunUntilRequests(2));
    world.World().Frames(10);
    EXPECT_EQ(outcome->failures.size(), 1u);
    // The two codes of the purchase envelope are logged; the receipt is an argument of the first
    // and must not appear.
    EXPECT_TRUE(log.Contains(R"(["060006","050001"])"));
    EXPECT_NE(Json(world.Requests()[1].body).find("secret-receipt-data"), std::string::npos);  // the report has it
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("secret-receipt-data"), std::string::npos);
}

TEST(ApiClientTest, PurchaseConfirmationAnswerIsNeverDecoded) {
    // Neither body would decode as a user status, as the routing table shows. A confirmation
    // succeeds with both, because the answer's arrival is the whole result.
    for (const std::string& body : {std::string(), std::string("\xC1\xFF garbage")}) {
        ClientWorld world;
        world.Answer({Body(body)});
        int results = 0;
        auto outcome = std::make_shared<Outcome>();
        world.Client().SendPurchaseConfirm(ListOf<std::string>{"tx1"}, [&] { ++results; },
                                           ClientWorld::Failure(outcome));
        ASSERT_TRUE(world.RunUntil([&] { return results + outcome->Calls() > 0; }));
        EXPECT_EQ(results, 1);
        EXPECT_TRUE(outcome->failures.empty());
    }
}

TEST(ApiClientTest, LoginAnswerWithoutAPartTheGameServiceNeedsIsInvalid) {
    struct Row {
        const char* name;
        LoginAnswerParts parts;
        std::string missing;
    };
    // Starts from a complete answer and lets the caller switch one part off, so each row differs
    // from the complete one in a single respect.
    auto without = [](auto change) {
        LoginAnswerParts parts;
        change(parts);
        return parts;
    };
    const Row rows[] = {
        {"complete", {}, ""},
        {"no login bonus", without([](auto& p) { p.bonus = false; }), "010001"},
        {"no drama info", without([](auto& p) { p.drama = false; }), "020001"},
        {"no manifest", without([](auto& p) { p.manifest = false; }), "020001 manifest"},
        {"no banners", without([](auto& p) { p.banners = false; }), "010004"},
        {"no user status", without([](auto& p) { p.userStatus = false; }), "050001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClientWorld world;
        world.Answer({Body(LoginAnswer(row.parts))});
        auto outcome = std::make_shared<Outcome>();
        world.Login(outcome);
        ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
        if (row.missing.empty()) {
            EXPECT_EQ(outcome->results, 1);
        } else {
            // The message names the first missing code. Since the list is compared whole, this
            // also shows that the failure callback ran exactly once.
            EXPECT_EQ(outcome->failures,
                      std::vector<std::string>{"Error: incomplete server response: no " + row.missing});
        }
    }
}

// ---- analytics piggy-back ---------------------------------------------------------------------------------------

constexpr const char* kAnalyticsPart = R"({"id":"011002","json":"{\"list\":[{\"id\":\"e1\",\"type\":\"MetricsAnalyticsData\"}]}"})";

// Gives the text of the envelope's last position. The pattern includes the opening of the map, so
// the key "011002" inside the user status is not mistaken for an analytics part. For
// [{"id":"050001","011002":null},null] the search falls back to ",null" and returns null; the
// inner null follows a colon and does not match. If neither is found the whole JSON comes back.
std::string LastPosition(const Received& request) {
    std::string json = Json(request.body);
    auto end = json.rfind(']');
    auto start = json.rfind(",{\"id\":\"011002\"");
    if (start == std::string::npos) start = json.rfind(",null");
    return start == std::string::npos ? json : json.substr(start + 1, end - start - 1);
}

bool CarriesAnalyticsHeader(const Received& request) {
    const std::string* flag = FindHeader(request.headers, "X-analytics");
    return flag && *flag == "1";
}

TEST(ApiClientTest, LoginCarriesPendingEventsAndTheAnswerAcknowledgesThem) {
    auto queue = std::make_shared<FakeQueue>();
    ClientWorld world(BackendKind::Fake, queue);
    LoginAnswerParts parts;
    // The entry without value is written as nil in the answer and must be skipped: the queue is
    // given e1 and e2 only.
    parts.acknowledged = std::vector<std::optional<std::string>>{"e1", std::nullopt, "e2"};
    world.Answer({Body(LoginAnswer(parts))});

    auto outcome = std::make_shared<Outcome>();
    world.Login(outcome);
    // Set as soon as the call is made, before anything was sent, so that another call in the same
    // frame already sees the batch as taken.
    EXPECT_TRUE(world.Client().AnalyticsInFlight());
    ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
    EXPECT_EQ(outcome->results, 1);
    ASSERT_EQ(world.Requests().size(), 1u);
    EXPECT_EQ(LastPosition(world.Requests()[0]), kAnalyticsPart);
    EXPECT_TRUE(CarriesAnalyticsHeader(world.Requests()[0]));
    ASSERT_EQ(queue->acknowledged.size(), 1u);
    EXPECT_EQ(queue->acknowledged[0], (std::vector<std::string>{"e1", "e2"}));
    // Acknowledging by id and clearing the queue are separate: the answer had no X-analytics
    // header, so there is no reset.
    EXPECT_EQ(queue->resets, 0);
    EXPECT_FALSE(world.Client().AnalyticsInFlight());
}

// A login sent while the user status still carries the batch goes without it, as does a second one.
TEST(ApiClientTest, OneBatchInFlightAtATime) {
    auto queue = std::make_shared<FakeQueue>();
    ClientWorld world(BackendKind::Fake, queue);
    world.Answer({Body(LoginAnswer())});  // holds "050001" too, so it also answers the user status
    auto status = std::make_shared<Outcome>();
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    // The order matters: the first call that can carry the batch takes it, and here that is the
    // user status.
    world.UserStatus(status);
    world.Login(first);   // same frame: the batch is already on its way
    world.Login(second);
    ASSERT_TRUE(world.RunUntilRequests(3));
    ASSERT_TRUE(world.RunUntil([&] { return first->Calls() + second->Calls() + status->Calls() == 3; }));

    int carrying = 0;
    for (const auto& request : world.Requests()) {
        bool carries = LastPosition(request) == kAnalyticsPart;
        EXPECT_EQ(carries, CarriesAnalyticsHeader(request));
        carrying += carries;
        // The carrier is recognised by its first operation, not by its index, so the test does not
        // depend on the order in which the requests arrive.
        EXPECT_EQ(carries, FirstCode(request) == R"("050001")") << Json(request.body);
    }
    EXPECT_EQ(carrying, 1);
    // The queue still says it has events, so a single take shows that the client holds the others
    // back while a batch is under way.
    EXPECT_EQ(queue->takes, 1);
    EXPECT_TRUE(queue->acknowledged.empty()) << "the user-status answer acknowledges nothing by id";
    EXPECT_FALSE(world.Client().AnalyticsInFlight());
}

// The user status carries a pending batch as its second position. Its answer lists no ids: the server clears
// the queue with "X-analytics" "0", and without that header the events stay queued for the next carrier.
TEST(ApiClientTest, UserStatusCarriesPendingEventsAndItsAnswerClearsThemByHeader) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "answer with X-analytics 0" : "answer without X-analytics");
        auto queue = std::make_shared<FakeQueue>();
        ClientWorld world(BackendKind::Fake, queue);
        ScriptedAnswer answer = Body(UserStatusAnswer());
        if (cleared) answer.headers.emplace_back("X-analytics", "0");
        world.Answer({answer});

        auto status = std::make_shared<Outcome>();
        world.UserStatus(status);
        EXPECT_TRUE(world.Client().AnalyticsInFlight());
        ASSERT_TRUE(world.RunUntil([&] { return status->Calls() == 1; }));
        EXPECT_EQ(status->results, 1);
        const std::vector<Received> requests = world.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(Json(requests[0].body), std::string(R"([{"id":"050001","011002":null},)") + kAnalyticsPart + "]");
        EXPECT_TRUE(CarriesAnalyticsHeader(requests[0]));
        EXPECT_FALSE(world.Client().AnalyticsInFlight());
        EXPECT_EQ(queue->takes, 1);
        EXPECT_EQ(queue->resets, cleared ? 1 : 0);
        EXPECT_TRUE(queue->acknowledged.empty()) << "the user-status answer acknowledges nothing by id";

        // The fake queue does not empty itself on Reset, so the test plays the effect: after a
        // clearing answer nothing is pending, otherwise the events are still there.
        queue->pending = !cleared;
        world.Answer({Body(UserStatusAnswer())});
        world.UserStatus(std::make_shared<Outcome>());
        ASSERT_TRUE(world.RunUntilRequests(2));
        // With the events still queued the second status carries the same batch again; after the
        // reset its last position is null.
        EXPECT_EQ(LastPosition(world.Requests()[1]) == kAnalyticsPart, !cleared);
    }
}

TEST(ApiClientTest, FailedOrUnreadableAnswersReleaseTheBatchWithoutAcknowledging) {
    struct Row {
        const char* name;
        ScriptedAnswer answer;
        size_t acknowledged;  // an incomplete answer still acknowledges what it lists
    };
    LoginAnswerParts incomplete;
    // Two things at once: the answer lacks its bonus part, so the login fails, but it lists an id
    // that the server has taken in. That id must be acknowledged, or the event would be sent
    // twice.
    incomplete.bonus = false;
    incomplete.acknowledged = std::vector<std::optional<std::string>>{"e1"};
    const Row rows[] = {
        {"server error", Status("2"), 0},
        {"maintenance", Status("100"), 0},
        {"undecodable", Body("\xC1"), 0},
        {"incomplete", Body(LoginAnswer(incomplete)), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto queue = std::make_shared<FakeQueue>();
        ClientWorld world(BackendKind::Fake, queue);
        world.Client().SetMaintenanceHandler([](std::int32_t, NullableString, NullableString) {});
        world.Answer({row.answer});
        world.Login(std::make_shared<Outcome>());
        // Waits for the batch to be released and not for a callback, because the maintenance row
        // ends in its handler and calls neither result nor failure.
        ASSERT_TRUE(world.RunUntil([&] { return !world.Client().AnalyticsInFlight(); }));
        EXPECT_EQ(queue->acknowledged.size(), row.acknowledged);

        auto retry = std::make_shared<Outcome>();
        // Read from the server and not assumed to be 1, since a server error also sends a report.
        size_t before = world.Requests().size();
        world.Login(retry);
        ASSERT_TRUE(world.RunUntilRequests(before + 1));
        EXPECT_EQ(LastPosition(world.Requests()[before]), kAnalyticsPart);
        // The second login asks the queue for its payload again; the client does not send a kept
        // copy of the first one.
        EXPECT_EQ(queue->takes, 2);
    }
}

TEST(ApiClientTest, AnswerHeaderAnalyticsZeroResetsTheQueue) {
    for (bool login : {false, true}) {
        SCOPED_TRACE(login ? "login" : "user status");
        auto queue = std::make_shared<FakeQueue>();
        ClientWorld world(BackendKind::Fake, queue);
        ScriptedAnswer answer = Body(login ? LoginAnswer() : UserStatusAnswer());
        answer.headers.emplace_back("X-analytics", "0");
        world.Answer({answer});
        auto outcome = std::make_shared<Outcome>();
        if (login) {
            world.Login(outcome);
        } else {
            world.UserStatus(outcome);
        }
        ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
        EXPECT_EQ(outcome->results, 1);
        EXPECT_EQ(queue->resets, 1);
        // This login answer lists no ids, yet a login that carried a batch still calls Acknowledge
        // once. The user status makes no such call, and the reset by header works for both.
        EXPECT_EQ(queue->acknowledged.size(), login ? 1u : 0u);
    }
}

TEST(ApiClientTest, NoPendingEventsNoAnalytics) {
    auto queue = std::make_shared<FakeQueue>();
    queue->pending = false;
    ClientWorld world(BackendKind::Fake, queue);
    // No answer is scripted, so the request stays held and only what was sent is checked.
    world.Login(std::make_shared<Outcome>());
    ASSERT_TRUE(world.RunUntilRequests(1));
    EXPECT_EQ(LastPosition(world.Requests()[0]), "null");
    EXPECT_FALSE(CarriesAnalyticsHeader(world.Requests()[0]));
    // With nothing pending the payload must not be fetched at all: a take counts as a batch on its
    // way.
    EXPECT_EQ(queue->takes, 0);
    EXPECT_FALSE(world.Client().AnalyticsInFlight());
}

// ---- lifetime and the real transport ----------------------------------------------------------------------------

TEST(ApiClientTest, CallsInProgressFinishWhenTheClientIsGone) {
    auto queue = std::make_shared<FakeQueue>();
    ClientWorld world(BackendKind::Fake, queue);
    world.Answer({Body(LoginAnswer())});
    auto outcome = std::make_shared<Outcome>();
    world.Login(outcome);
    // The client goes in the same frame as the call, before an answer can arrive. The call
    // therefore has to own what it needs: the callbacks and its share of the queue.
    world.DropClient();
    ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
    EXPECT_EQ(outcome->results, 1);
    EXPECT_EQ(queue->acknowledged.size(), 1u);
}

TEST(ApiClientTest, HandlersOfAClientThatIsGoneAreNotCalled) {
    // The handlers capture their owner, which goes with the client: a late maintenance or force-update answer
    // must reach the caller's failure callback instead.
    for (const char* status : {"3", "100"}) {
        SCOPED_TRACE(status);
        ClientWorld world;
        world.Answer({Status(status)});
        // The count is shared, so it stays readable even after the client and the handlers it held
        // are destroyed.
        auto handlerCalls = std::make_shared<int>(0);
        world.Client().SetForceUpdateHandler([handlerCalls] { ++*handlerCalls; });
        world.Client().SetMaintenanceHandler(
            [handlerCalls](std::int32_t, NullableString, NullableString) { ++*handlerCalls; });
        auto outcome = std::make_shared<Outcome>();
        world.UserStatus(outcome);
        // The answer is handled after this point. The status must be routed as if no handler had
        // been set, which gives the same failure as a client without handlers.
        world.DropClient();
        ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
        world.World().Frames(10);
        EXPECT_EQ(*handlerCalls, 0);
        ASSERT_EQ(outcome->failures.size(), 1u);
        // Only the start is compared, because the status name after it differs between the two
        // values.
        EXPECT_EQ(outcome->failures[0].rfind("X_RESPONSE_STATUS: ", 0), 0u) << outcome->failures[0];
    }
}

TEST(ApiClientTest, LoginExchangeOverLoopbackDecodesTheRecordedAnswer) {
    // Goes through real sockets to a server on this machine instead of the fake back-end, so the
    // headers and the body below have passed through the whole transport.
    ClientWorld world(BackendKind::Loopback);
    LoginAnswerParts parts;
    world.Answer({Body(LoginAnswer(parts))});
    auto outcome = std::make_shared<Outcome>();
    auto answer = std::make_shared<std::optional<LoginResponse>>();
    world.Login(outcome, answer);
    ASSERT_TRUE(world.RunUntil([&] { return outcome->Calls() > 0; }));
    ASSERT_EQ(outcome->results, 1) << (outcome->failures.empty() ? "" : outcome->failures.front());

    ASSERT_TRUE(answer->has_value());
    // The first star goes through the shared pointer, the second through the optional that was
    // checked just above.
    const LoginResponse& login = **answer;
    ASSERT_TRUE(login.loginBonus && login.loginBonus->bonus);
    EXPECT_EQ(login.loginBonus->bonus->ticket, 2);
    EXPECT_EQ(login.loginBonus->bonus->ruby, 300);
    EXPECT_TRUE(login.loginBonus->isNewUser);
    ASSERT_TRUE(login.dramaInfo);
    EXPECT_EQ(login.dramaInfo->drama_id, 12);
    EXPECT_EQ(login.dramaInfo->serial, 70000);
    // The number 2 in the answer arrives as a named value.
    EXPECT_EQ(login.dramaInfo->sex, DramaSex::Male);
    ASSERT_TRUE(login.dramaInfo->manifest_list && login.dramaInfo->manifest_list->at(0));
    EXPECT_EQ(login.dramaInfo->manifest_list->at(0)->hash, "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(login.adBanners && login.adBanners->dramas);
    // The banner list was sent with no entries and must come out present but empty; a missing list
    // would count as an incomplete answer.
    EXPECT_TRUE(login.adBanners->dramas->empty());
    ASSERT_TRUE(login.userStatus);
    // In the answer this part comes after the unknown "999999", so reading it correctly shows that
    // the unknown part was skipped to its exact end.
    EXPECT_EQ(login.userStatus->identifier, "user-77");
    EXPECT_EQ(login.userStatus->ruby, 120);
    // The answer has no language part, and that alone does not make a login invalid: the field is
    // simply without value.
    EXPECT_FALSE(login.languages.has_value());

    ASSERT_EQ(world.World().Server().Count("/token"), 1u);
    auto requests = world.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const Received& sent = requests[0];
    EXPECT_EQ(Json(sent.body).rfind(R"([{"id":"010001","account_id":"account-9"},)", 0), 0u);
    auto header = [&](const char* name) {
        const std::string* value = FindHeader(sent.headers, name);
        // An absent header is given a text of its own, which keeps it apart from one that was sent
        // empty.
        return value ? *value : std::string("<none>");
    };
    EXPECT_EQ(header("Authorization"), std::string("Bearer ") + kAccessToken);
    EXPECT_EQ(header("Content-Type"), "application/x-msgpack");
    EXPECT_EQ(header("X-deviceName"), "Pixel 7");
    EXPECT_EQ(header("X-appType"), "1");
    EXPECT_EQ(header("X-adid"), "<none>");
    // The client has no queue, so the header is missing altogether and is not sent as "0".
    EXPECT_EQ(header("X-analytics"), "<none>");
}

}  // namespace
}  // namespace plotwave::server
