// The stand-in server through the real ApiClient: each operation once, the saves by drama, episode, slot and
// language, every fault switch, the token checks and the content store.

#include "tools/sim-server/SimServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/codec/MessagePackWriter.h"
#include "resources/ManifestResourceProvider.h"
#include "tools/sim-server/SimWorld.h"

namespace plotwave::tools::sim {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

SaveUpload Upload(std::int32_t episode, std::int32_t story, std::int32_t chapter, std::int32_t command,
                  std::string data) {
    return SaveUpload{kDrama, episode, story, chapter, command, 1, std::move(data)};
}

// ---- login and what comes before it ----------------------------------------------------------------------------

TEST(SimServer, LoginAnswersEveryPartAndMakesTheAccountOnFirstSight) {
    SimWorld world;
    auto login = world.Login();
    ASSERT_TRUE(login.answer) << login.failure.value_or("");
    const LoginResponse& answer = *login.answer;
    ASSERT_TRUE(answer.loginBonus && answer.loginBonus->bonus);
    EXPECT_TRUE(answer.loginBonus->isNewUser);
    EXPECT_EQ(answer.loginBonus->bonus->ruby, 10);
    ASSERT_TRUE(answer.dramaInfo && answer.dramaInfo->manifest_list && !answer.dramaInfo->manifest_list->empty());
    const ManifestInfo& manifest = *answer.dramaInfo->manifest_list->front();
    EXPECT_EQ(*manifest.url, world.Server().ContentUrl(*manifest.hash));
    EXPECT_EQ(answer.dramaInfo->chapter_list->size(), 4u);
    ASSERT_TRUE(answer.adBanners && answer.adBanners->dramas);
    EXPECT_THAT(*answer.adBanners->dramas->front()->image, StartsWith(world.Server().BaseUrl() + "/content/"));
    ASSERT_TRUE(answer.constants);
    EXPECT_EQ(*FindLast(*answer.constants, "constants_version"), "1");
    ASSERT_TRUE(answer.minigameStatus);
    EXPECT_TRUE(answer.minigameStatus->is_available);
    ASSERT_TRUE(answer.shopProducts && answer.exchangeOffers && answer.languages && answer.announcements);
    EXPECT_EQ(*answer.shopProducts->front()->storeProductId, "ruby_100");
    ASSERT_TRUE(answer.userStatus);
    EXPECT_EQ(answer.userStatus->ruby, 60);  // 50 to start with and the day's login bonus
    EXPECT_EQ(answer.userStatus->lang, 1);

    auto again = world.Login();
    ASSERT_TRUE(again.answer);
    EXPECT_FALSE(again.answer->loginBonus->isNewUser);
    EXPECT_FALSE(again.answer->loginBonus->bonus) << "one login bonus a day";
    EXPECT_EQ(world.Server().TokenRequests(), 1);
    EXPECT_TRUE(world.Server().Rejections().empty());
}

TEST(SimServer, LanguagesAndTextsWithTheSecondLanguageBehindItsSwitch) {
    SimWorld world;
    auto list = world.Call<LanguageListResponse>(
        [&](auto ok, auto fail) { world.Client().SendLanguageList(kPackage, ok, fail); });
    ASSERT_TRUE(list.answer && list.answer->languages);
    EXPECT_EQ(list.answer->languages->size(), 1u);
    auto refused = world.Call<LanguageSetResponse>(
        [&](auto ok, auto fail) { world.Client().SendLanguageSet(2, ok, fail); });
    EXPECT_TRUE(refused.failure) << "Japanese is not offered without the switch";

    world.Server().SetSecondLanguage(true);
    list = world.Call<LanguageListResponse>(
        [&](auto ok, auto fail) { world.Client().SendLanguageList(kPackage, ok, fail); });
    ASSERT_EQ(list.answer->languages->size(), 2u);
    EXPECT_EQ(*list.answer->languages->back()->iso, "ja");
    auto set = world.Call<LanguageSetResponse>([&](auto ok, auto fail) { world.Client().SendLanguageSet(2, ok, fail); });
    ASSERT_TRUE(set.answer && set.answer->userStatus);
    EXPECT_EQ(set.answer->userStatus->lang, 2);
    auto texts = world.Call<I18nResponse>([&](auto ok, auto fail) { world.Client().SendI18n(2, ok, fail); });
    ASSERT_TRUE(texts.answer && texts.answer->bundle && texts.answer->bundle->i18n);
    EXPECT_EQ(texts.answer->bundle->language_id, 2);
    EXPECT_EQ(*texts.answer->bundle->version, "3");
    EXPECT_EQ(*texts.answer->bundle->i18n->front()->text, "アレックス");
}

TEST(SimServer, ResourceListNamesTheRequestedFilesWithAddressesAndKeys) {
    SimWorld world;
    auto all = world.Call<ResourceListResponse>([&](auto ok, auto fail) {
        world.Client().SendResourceList(kDrama, kPackage, {}, ok, fail);
    });
    ASSERT_TRUE(all.answer && all.answer->files);
    ASSERT_EQ(all.answer->files->size(), 3u);
    const ResourceFileEntry& keyed = *(*all.answer->files)[1];
    EXPECT_EQ(*keyed.key, kContentKey);
    EXPECT_EQ(*keyed.url, world.Server().ContentUrl(*keyed.digest));
    auto one = world.Call<ResourceListResponse>([&](auto ok, auto fail) {
        world.Client().SendResourceList(kDrama, kPackage, {*keyed.digest}, ok, fail);
    });
    ASSERT_EQ(one.answer->files->size(), 1u);
    auto wrongDrama = world.Call<ResourceListResponse>([&](auto ok, auto fail) {
        world.Client().SendResourceList(99, kPackage, {}, ok, fail);
    });
    EXPECT_TRUE(wrongDrama.failure);
    EXPECT_EQ(world.Server().Rejections().back().reason, "unknown drama 99");
}

// ---- progress ---------------------------------------------------------------------------------------------------

TEST(SimServer, SavesRoundTripByDramaEpisodeSlotAndLanguage) {
    SimWorld world;
    world.Server().SetSecondLanguage(true);
    auto save = [&](SaveUpload upload) {
        auto out = world.Call<ProgressSaveResponse>([&](auto ok, auto fail) {
            world.Client().SendProgressSave(upload, "Mia", 1.0f, 0.5f, ok, fail);
        });
        EXPECT_TRUE(out.answer) << out.failure.value_or("");
    };
    save(Upload(kEpisode1, 1, 2, 8, R"({"nickName":"Mia","commandId":"c8"})"));
    save(Upload(kEpisode2, 2, 1, 3, R"({"nickName":"Mia"})"));
    world.Call<LanguageSetResponse>([&](auto ok, auto fail) { world.Client().SendLanguageSet(2, ok, fail); });
    save(Upload(kEpisode1, 1, 1, 4, R"({"nickName":"ミア"})"));
    save(Upload(kEpisode1, 1, 2, 9, R"({"nickName":"Mia","commandId":"c9"})"));  // replaces the Japanese one

    auto load = world.Call<ProgressLoadResponse>([&](auto ok, auto fail) {
        world.Client().SendProgressLoad(kDrama, kEpisode1, 1, 1, ok, fail);
    });
    ASSERT_TRUE(load.answer && load.answer->saves) << load.failure.value_or("");
    struct Key {
        std::int32_t episode, language, chapter, command;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    for (const auto& record : *load.answer->saves)
        keys.push_back({record->episode_id, record->language_id, record->chapter_id, record->command_id});
    EXPECT_THAT(keys, UnorderedElementsAre(Key{kEpisode1, 1, 2, 8}, Key{kEpisode2, 1, 1, 3}, Key{kEpisode1, 2, 2, 9}));
    for (const auto& record : *load.answer->saves) {
        if (record->episode_id == kEpisode1 && record->language_id == 1) {
            EXPECT_EQ(*record->data, R"({"nickName":"Mia","commandId":"c8"})");
        }
    }
    ASSERT_TRUE(load.answer->nicknames && !load.answer->nicknames->empty());
    EXPECT_EQ(*load.answer->nicknames->front()->nickname, "Mia");
    ASSERT_TRUE(load.answer->purchases && !load.answer->purchases->empty());
    EXPECT_EQ(*load.answer->purchases->front()->key, "premium-choice-1");
    ASSERT_EQ(world.Server().VolumeReports().size(), 4u);
    EXPECT_EQ(*world.Server().VolumeReports().front().appvol, "0.5");
}

TEST(SimServer, ASaveOutsideTheDramaIsRefusedAndChangesNothing) {
    SimWorld world;
    auto out = world.Call<ProgressSaveResponse>([&](auto ok, auto fail) {
        world.Client().SendProgressSave(Upload(kEpisode1, 1, 7, 1, "{}"), "Mia", 1, 1, ok, fail);
    });
    EXPECT_THAT(out.failure.value_or(""), HasSubstr("ServerError"));
    EXPECT_EQ(world.Server().Rejections().back().reason, "no chapter 7 in episode 345");
    EXPECT_TRUE(world.Server().Account(kUuid)->saves.empty());
    EXPECT_TRUE(world.Server().Account(kUuid)->nicknames.empty()) << "the nickname of the refused call is dropped too";
}

TEST(SimServer, ChapterEndJumpRestartAndReset) {
    SimWorld world;
    auto end = world.Call<ChapterEndResponse>([&](auto ok, auto fail) {
        world.Client().SendChapterEnd(Upload(kEpisode1, 1, 1, 12, "{}"), ok, fail);
    });
    ASSERT_TRUE(end.answer && end.answer->bonus && end.answer->bonus->bonus) << end.failure.value_or("");
    EXPECT_EQ(end.answer->bonus->bonus->ticket, 1);
    EXPECT_EQ(end.answer->userStatus->ticket, 6);
    EXPECT_EQ(world.Server().Account(kUuid)->saves.at(0).command_id, 12);

    auto jump = world.Call<ChapterJumpResponse>([&](auto ok, auto fail) {
        world.Client().SendChapterJump(kDrama, kEpisode1, 2, 1, ok, fail);
    });
    ASSERT_TRUE(jump.answer && jump.answer->saves);
    ASSERT_EQ(jump.answer->saves->size(), 1u);
    EXPECT_EQ(jump.answer->saves->front()->chapter_id, 2);
    EXPECT_EQ(jump.answer->saves->front()->command_id, 0);

    auto saved = world.Call<ProgressSaveResponse>([&](auto ok, auto fail) {
        world.Client().SendProgressSave(Upload(kEpisode1, 1, 2, 5, "{}"), "Mia", 1, 1, ok, fail);
    });
    ASSERT_TRUE(saved.answer);
    auto restart = world.Call<ChapterRestartResponse>([&](auto ok, auto fail) {
        world.Client().SendChapterRestart(kDrama, kEpisode1, 2, 1, ok, fail);
    });
    ASSERT_TRUE(restart.answer && restart.answer->saves && !restart.answer->saves->empty());
    EXPECT_EQ(restart.answer->saves->front()->command_id, 0);

    auto reset = world.Call<ProgressResetResponse>([&](auto ok, auto fail) {
        world.Client().SendProgressReset(kDrama, kEpisode1, 1, ok, fail);
    });
    ASSERT_TRUE(reset.answer);
    EXPECT_TRUE(world.Server().Account(kUuid)->saves.empty());
}

// ---- shop, bonuses, minigame, chat ------------------------------------------------------------------------------

TEST(SimServer, ExchangeAndInStoryPurchaseMoveTheBalances) {
    SimWorld world;
    auto exchange = world.Call<ExchangeResponse>([&](auto ok, auto fail) {
        world.Client().SendExchange(1, 2, static_cast<std::int32_t>(AssetGroup::Ruby), 20, ok, fail);
    });
    ASSERT_TRUE(exchange.answer && exchange.answer->userStatus) << exchange.failure.value_or("");
    EXPECT_EQ(exchange.answer->userStatus->ruby, 30);
    EXPECT_EQ(exchange.answer->userStatus->ticket, 7);

    auto buy = world.Call<LocalPurchaseResponse>([&](auto ok, auto fail) {
        world.Client().SendLocalPurchase("premium-choice-1", 1, kDrama, kEpisode1, 1, ok, fail);
    });
    ASSERT_TRUE(buy.answer && buy.answer->purchases && !buy.answer->purchases->empty()) << buy.failure.value_or("");
    EXPECT_EQ(buy.answer->userStatus->ruby, 0);
    EXPECT_EQ(buy.answer->purchases->front()->bought, 1);

    auto poor = world.Call<LocalPurchaseResponse>([&](auto ok, auto fail) {
        world.Client().SendLocalPurchase("premium-choice-1", 1, kDrama, kEpisode1, 1, ok, fail);
    });
    EXPECT_TRUE(poor.failure);
    EXPECT_EQ(world.Server().Rejections().back().reason, "not enough ruby");
    EXPECT_EQ(world.Server().Account(kUuid)->bought.at("premium-choice-1"), 1);
}

TEST(SimServer, AReceiptIsCreditedOnceAndConfirmed) {
    SimWorld world;
    const std::string receipt = R"({"Store":"Sim","TransactionID":"txn-1","ProductID":"ruby_100"})";
    for (int round = 0; round < 2; ++round) {
        auto paid = world.Call<PurchaseReceiptResponse>([&](auto ok, auto fail) {
            world.Client().SendPurchaseReceipt(receipt, "USD", 0.99, ok, fail);
        });
        ASSERT_TRUE(paid.answer && paid.answer->transactionIds) << paid.failure.value_or("");
        EXPECT_EQ(*paid.answer->transactionIds->front(), "txn-1");
        EXPECT_EQ(paid.answer->userStatus->ruby, 160) << "round " << round;
    }
    auto confirmed = std::make_shared<bool>(false);
    world.Client().SendPurchaseConfirm(ListOf<std::string>{"txn-1"}, [confirmed] { *confirmed = true; },
                                       [](std::string) {});
    ASSERT_TRUE(world.RunUntil([&] { return *confirmed; }));
    EXPECT_EQ(world.Server().Account(kUuid)->confirmed.count("txn-1"), 1u);
    EXPECT_TRUE(world.Server().Account(kUuid)->paying);
}

TEST(SimServer, RefillAndVideoBonusFollowTheVirtualClock) {
    SimWorld world;
    auto refill = [&] {
        return world.Call<TicketRefillResponse>([&](auto ok, auto fail) { world.Client().SendTicketRefill(ok, fail); });
    };
    auto first = refill();
    ASSERT_TRUE(first.answer);
    EXPECT_TRUE(first.answer->refilled);
    EXPECT_EQ(first.answer->userStatus->ticket, 8);
    EXPECT_EQ(first.answer->userStatus->free_ticket_time_stamp, world.Server().Now() + 3600);
    EXPECT_FALSE(refill().answer->refilled);
    world.Server().Advance(3600);
    EXPECT_TRUE(refill().answer->refilled);

    auto video = world.Call<VideoBonusResponse>([&](auto ok, auto fail) { world.Client().SendVideoBonus(ok, fail); });
    ASSERT_TRUE(video.answer);
    EXPECT_TRUE(video.answer->granted);
    EXPECT_EQ(video.answer->userStatus->video_bonus_time_stamp, world.Server().Now() + 1800);
}

TEST(SimServer, ScriptedSpinThenAdBonusThenCooldown) {
    SimWorld world;
    MinigameStartResult scripted;
    scripted.point = 50;
    scripted.prize = 3;
    scripted.ad = 2;
    scripted.adnetwork = "net";
    world.Server().ScriptSpins({scripted});
    auto spin = world.Call<MinigameStartResponse>([&](auto ok, auto fail) { world.Client().SendMinigameStart(ok, fail); });
    ASSERT_TRUE(spin.answer && spin.answer->result) << spin.failure.value_or("");
    EXPECT_EQ(spin.answer->result->point, 50);
    EXPECT_EQ(spin.answer->result->prize, 3);
    EXPECT_FALSE(spin.answer->result->is_available);
    EXPECT_EQ(spin.answer->result->available_at, world.Server().Now() + 3600);
    auto bonus = world.Call<MinigameAdBonusResponse>([&](auto ok, auto fail) {
        world.Client().SendMinigameAdBonus(ok, fail);
    });
    ASSERT_TRUE(bonus.answer && bonus.answer->pointBalance);
    EXPECT_EQ(bonus.answer->pointBalance->point, 100);
    auto early = world.Call<MinigameStartResponse>([&](auto ok, auto fail) { world.Client().SendMinigameStart(ok, fail); });
    EXPECT_TRUE(early.failure) << "the next spin waits for the cooldown";
}

TEST(SimServer, AiChatRepliesAndFailureReportsAreRecorded) {
    SimWorld world;
    auto chat = world.Call<AiChatResponse>([&](auto ok, auto fail) {
        world.Client().SendAiChat(kDrama, "", "cmd-1", "profile-1", AiChatKind::ReportsYesNo, 3, "yes, bye", ok, fail);
    });
    ASSERT_TRUE(chat.answer && chat.answer->reply) << chat.failure.value_or("");
    EXPECT_TRUE(chat.answer->reply->yesNo);
    EXPECT_TRUE(chat.answer->reply->finished);
    EXPECT_FALSE(chat.answer->reply->conversation_id->empty());

    world.Client().ReportFailure(R"(["050001"])", "X_RESPONSE_STATUS: ServerError");
    ASSERT_TRUE(world.RunUntil([&] { return !world.Server().FailureReports().empty(); }));
    EXPECT_EQ(*world.Server().FailureReports().front().response, "X_RESPONSE_STATUS: ServerError");
}

// ---- faults -----------------------------------------------------------------------------------------------------

struct FaultRow {
    const char* name;
    SimFault fault;
    const char* failure;  // a part of the client's failure text
};

TEST(SimServer, EachFaultSwitchProducesWhatItSays) {
    auto forever = [](SimFault f) { return f.Times(0); };
    SimFault missing = SimFault::Of(SimFaultKind::MissingPart, "050001");
    missing.part = "050001";
    const std::vector<FaultRow> rows = {
        {"status 2", SimFault::Status("2"), "X_RESPONSE_STATUS: ServerError"},
        {"status 4", SimFault::Status("4"), "X_RESPONSE_STATUS: Unauthorized"},
        {"status 5", SimFault::Status("5"), "Incorrect X_RESPONSE_STATUS: 5"},
        {"status abc", SimFault::Status("abc"), "Incorrect X_RESPONSE_STATUS: abc"},
        {"http 500", forever(SimFault::Of(SimFaultKind::Http500)), "500"},
        {"reset", forever(SimFault::Of(SimFaultKind::ResetConnection)), ""},
        {"truncated", SimFault::Of(SimFaultKind::TruncatedBody), "unable to decode server response"},
        {"garbage", SimFault::Of(SimFaultKind::GarbageBody), "unable to decode server response"},
        {"wrong type", SimFault::Of(SimFaultKind::WrongTypedMember), "unable to decode server response"},
        {"missing part", missing, "incomplete server response: no"},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        SimWorld world(SimWorld::DefaultOptions(), nullptr, std::chrono::milliseconds(1000));
        world.Server().AddFault(row.fault);
        auto out = world.UserStatus();
        ASSERT_TRUE(out.failure) << "the call passed";
        EXPECT_THAT(*out.failure, HasSubstr(row.failure));
        world.Server().ClearFaults();
        EXPECT_TRUE(world.UserStatus().answer) << "the next call passes";
    }
}

TEST(SimServer, ForceUpdateAndMaintenanceReachTheirHandlers) {
    SimWorld world;
    auto updates = std::make_shared<int>(0);
    auto till = std::make_shared<std::int32_t>(0);
    auto fb = std::make_shared<NullableString>();
    world.Client().SetForceUpdateHandler([updates] { ++*updates; });
    world.Client().SetMaintenanceHandler([till, fb](std::int32_t t, NullableString f, NullableString) {
        *till = t;
        *fb = f;
    });
    world.Server().AddFault(SimFault::Status("3"));
    world.Client().SendUserStatus([](auto) {}, [](auto) {});
    ASSERT_TRUE(world.RunUntil([&] { return *updates == 1; }));

    SimFault maintenance = SimFault::Status("100", "050001");
    maintenance.maintenanceTill = 1767229200;
    maintenance.maintenanceFb = "https://fb.example.test/news";
    world.Server().AddFault(maintenance);
    world.Client().SendUserStatus([](auto) {}, [](auto) {});
    ASSERT_TRUE(world.RunUntil([&] { return *till != 0; }));
    EXPECT_EQ(*till, 1767229200);
    EXPECT_EQ(fb->value_or(""), "https://fb.example.test/news");
}

TEST(SimServer, AStallIsOutwaitedByTheClientsRetry) {
    SimWorld world(SimWorld::DefaultOptions(), nullptr, std::chrono::milliseconds(500));
    world.Server().AddFault(SimFault::Of(SimFaultKind::Stall).AtCall(1));
    auto out = world.UserStatus();
    ASSERT_TRUE(out.answer) << out.failure.value_or("");
    EXPECT_EQ(world.Server().Calls().size(), 2u) << "the stalled call timed out and was sent again";
}

TEST(SimServer, ALoginWithoutOnePartFailsAsIncomplete) {
    SimWorld world;
    SimFault fault = SimFault::Of(SimFaultKind::MissingPart, "010001");
    fault.part = "020001";
    world.Server().AddFault(fault);
    auto out = world.Login();
    ASSERT_TRUE(out.failure);
    EXPECT_THAT(*out.failure, HasSubstr("incomplete server response"));
}

// ---- token checks, raw envelopes -------------------------------------------------------------------------------

TEST(SimServer, TokenFormFieldsAreCheckedAndTokensCanBeInvalidated) {
    SimWorld world;
    auto stranger = world.NewClient("not-the-secret");
    auto refused = world.Call<UserStatusResponse>([&](auto ok, auto fail) { stranger->SendUserStatus(ok, fail); });
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(world.Server().Rejections().back().reason, "wrong or missing form field client_secret");
    int refusedTokens = world.Server().TokenRequests();

    ASSERT_TRUE(world.UserStatus().answer);
    world.Server().InvalidateTokens();
    auto dropped = world.UserStatus();
    EXPECT_THAT(dropped.failure.value_or(""), HasSubstr("Unauthorized"));
    EXPECT_TRUE(world.UserStatus().answer) << "a new token is fetched after X-Status 4";
    EXPECT_EQ(world.Server().TokenRequests(), refusedTokens + 2);

    world.Server().SetTokenErrorMode(true);
    world.Server().InvalidateTokens();
    world.UserStatus();  // drops the token
    EXPECT_THAT(world.UserStatus().failure.value_or(""), HasSubstr("Oauth failed"));
}

struct RawAnswer {
    int status = 0;
    std::string xStatus;
    std::string xAnalytics;
    std::string body;
};

RawAnswer PostRaw(SimWorld& world, const std::string& body) {
    httplib::Client http("127.0.0.1", world.Server().Port());
    auto token = http.Post("/oauth/token",
                           std::string("grant_type=password&client_id=2&client_secret=") + kSecret +
                               "&username=" + kUuid + "&password=" + kGuid + "&package_name=" + kPackage +
                               "&app_type_id=1&scope=%2A",
                           "application/x-www-form-urlencoded");
    EXPECT_TRUE(token && token->status == 200);
    if (!token || token->status != 200) return {};
    auto access = nlohmann::json::parse(token->body)["access_token"].get<std::string>();
    httplib::Headers headers{{"Authorization", "Bearer " + access}};
    auto answer = http.Post("/api", headers, body, "application/x-msgpack");
    if (!answer) return {};
    return {answer->status, answer->get_header_value("X-Status"), answer->get_header_value("X-analytics"),
            answer->body};
}

// One operation map in an envelope: "id" and then one member with an int value, when named.
std::string Envelope(const std::string& code, const std::string& intMember = {}) {
    std::vector<std::uint8_t> out;
    platform::MessagePackWriter w(out);
    w.WriteArrayHeader(1);
    w.WriteMapHeader(intMember.empty() ? 1 : 2);
    w.WriteString("id");
    w.WriteString(code);
    if (!intMember.empty()) {
        w.WriteString(intMember);
        w.WriteInt(1);
    }
    return std::string(out.begin(), out.end());
}

TEST(SimServer, UndecodableEnvelopesAnswerStatus2AndAreRecorded) {
    SimWorld world;
    struct Row {
        const char* name;
        std::string body;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"not an array", Envelope("050001").substr(1), "the body is not a MessagePack array"},
        {"element without id", std::string("\x91\x80", 2), "position 0 is no operation: no \"id\""},
        {"truncated", Envelope("050001").substr(0, 6), "position 0 is no operation"},
        {"wrong member form", Envelope("050007", "language_id"), "LanguageSetRequest.language_id"},
        {"unknown operation", Envelope("999999"), "unknown operation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawAnswer answer = PostRaw(world, row.body);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.xStatus, "2");
        ASSERT_FALSE(world.Server().Rejections().empty());
        EXPECT_THAT(world.Server().Rejections().back().reason, HasSubstr(row.reason));
    }
}

TEST(SimServer, AUserStatusWithAnalyticsRecordsThemAndClearsTheQueue) {
    SimWorld world;
    UserStatusEnvelope envelope;
    envelope.analytics = AnalyticsEventsRequest{R"([{"id":"ab12cd34","type":"metrics"}])"};
    std::vector<std::uint8_t> bytes = Encode(envelope);
    RawAnswer answer = PostRaw(world, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(answer.xStatus, "1");
    EXPECT_EQ(answer.xAnalytics, "0");
    EXPECT_THAT(world.Server().AnalyticsPayloads(), ElementsAre(R"([{"id":"ab12cd34","type":"metrics"}])"));
}

// ---- content store ----------------------------------------------------------------------------------------------

TEST(SimServer, ContentStoreServesByNameWithTheHashHeaderAndChecksCustomerKeys) {
    SimWorld world;
    httplib::Client http("127.0.0.1", world.Server().Port());
    std::string open = platform::Md5::HexOf(std::string_view("banner picture"));
    std::string keyed = platform::Md5::HexOf(std::string_view("keyed bytes"));

    auto got = http.Get(("/content/" + open).c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "banner picture");
    EXPECT_EQ(got->get_header_value("x-amz-meta-customhash"), open);

    EXPECT_EQ(http.Get(("/content/" + keyed).c_str())->status, 403);
    httplib::Headers keyHeaders;
    for (const auto& [name, value] : resources::ManifestResourceProvider::CustomerKeyHeaders(kContentKey))
        keyHeaders.emplace(name, value);
    auto unlocked = http.Get(("/content/" + keyed).c_str(), keyHeaders);
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->status, 200);
    EXPECT_EQ(unlocked->body, "keyed bytes");

    EXPECT_EQ(http.Get("/content/../../etc/passwd")->status, 404);
    EXPECT_EQ(http.Get(("/content/" + open + "0").c_str())->status, 404);
    EXPECT_EQ(http.Get("/content/0123456789abcdef0123456789abcdee")->status, 404);

    world.Server().AddFault(SimFault::Of(SimFaultKind::ContentNotFound, open));
    EXPECT_EQ(http.Get(("/content/" + open).c_str())->status, 404);
    world.Server().AddFault(SimFault::Of(SimFaultKind::ContentCorrupt));
    auto corrupt = http.Get(("/content/" + open).c_str());
    EXPECT_NE(corrupt->body, "banner picture");
    EXPECT_EQ(corrupt->get_header_value("x-amz-meta-customhash"), open);
    EXPECT_EQ(http.Get(("/content/" + open).c_str())->body, "banner picture");
    EXPECT_EQ(world.Server().ContentRequests(open), 4);
}

TEST(SimServer, ContentThatDoesNotMatchItsNameStopsTheStart) {
    ScratchFolder folder;
    SimFixture fixture = SmallFixture(folder.Path());
    std::ofstream(folder.Path() / fixture.content.front().md5, std::ios::binary) << "other bytes";
    SimServer server(std::move(fixture), SimWorld::DefaultOptions());
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_THAT(error, HasSubstr("does not hold bytes of that MD5"));
}

}  // namespace
}  // namespace plotwave::tools::sim
