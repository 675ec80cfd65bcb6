// The analytics and push-messaging front: its queue and "anl.dat", the payload, deep links and the referrer,
// the push service's start from its own thread, the social SDK and purchase reports.

#include "app/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/services/ServicesFixture.h"
#include "platform/codec/Json.h"
#include "platform/core/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/UserDataStore.h"

namespace plotwave::app {
namespace {

using platform::JsonValue;
using platform::LogCapture;
using storage::BinarySerializer;
using storage::UserDataStore;
using Queue = AnalyticsService::Queue;

// Steps AnalyticsService through frames with simulated push, social and referrer services and a
// real queue file in UserDataStore. Tracked events join a queue that is written a second after the
// last change; payloads copy events from its front, and Acknowledge removes them by id. Push
// answers cross from another thread to the main one, so tests let that thread finish and then run
// a frame, which SettleUntil repeats. The fixture records the values of the "firebase" crash key
// so that whole sequences can be compared.
struct AnalyticsServiceTest : testing::ServicesFixture {
    AnalyticsServiceTest() {
        auto config = std::make_shared<BuildConfig>(testing::ConfigWith("", ""));
        // The prefix shows up in the subscribed topic "prod.allDevices.any", and the fourth piece
        // of the package name below gives the store name "amazon".
        config->pushTopicPrefix = "prod";
        config->packageName = "com.plotwave.sample.amazon";
        BuildConfig::Replace(config);
        // The reporter is process-wide and calls this from whichever thread sets a key, so the
        // list is changed under the mutex.
        platform::CrashReporter::Process().SetObserver([this](std::string_view key, std::string_view value) {
            if (key != "firebase") return;
            std::lock_guard lock(firebaseMutex);
            firebase.emplace_back(value);
        });
    }
    // The observer captures this fixture, so it is taken off before the mutex and the list are
    // destroyed.
    ~AnalyticsServiceTest() override { platform::CrashReporter::Process().SetObserver(nullptr); }

    // Counts 30 frames to a second. Adding 0.5 before the cast rounds to the nearest frame, so 0.4
    // seconds are 12 frames even if the product lands just below 12.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 30 + 0.5)); }
    static bool FileExists(const std::string& name) { return std::filesystem::exists(UserDataStore::GetPath(name)); }
    static bool Written() { return FileExists(AnalyticsService::kFileName); }
    // A second write keeps the first as the backup.
    static bool WrittenTwice() { return FileExists(std::string(AnalyticsService::kFileName) + ".backup"); }
    // A missing file and an unreadable one both give an empty queue, so a size check on the result
    // covers both.
    static Queue Stored() {
        auto bytes = UserDataStore::Read(AnalyticsService::kFileName);
        if (!bytes) return {};
        return BinarySerializer::DeserializeValue<Queue>(*bytes).value_or(Queue{});
    }
    // Writes a queue file as if left by an earlier run. No AnalyticsService need exist yet, so the
    // event records are registered here before serialising. A failed assertion ends this helper
    // but not the test that called it.
    static void Store(const Queue& queue) {
        storage::RegisterStorageRecords();
        auto bytes = BinarySerializer::Serialize(queue, {false, storage::BinaryCompression::Deflate});
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(UserDataStore::Write(AnalyticsService::kFileName, *bytes));
    }
    // Builds an event without a service: it already has an id, but no chapter context has been
    // applied.
    static std::shared_ptr<storage::MetricsAnalyticsData> Metric(std::string value) {
        auto event = std::make_shared<storage::MetricsAnalyticsData>();
        event->key = "click";
        event->value = std::move(value);
        return event;
    }
    // The seed fixes the text, so a test can build the same one again to compare. Random letters
    // also compress badly, which keeps files large in spite of the compression.
    static std::string Noise(std::size_t length, unsigned seed) {
        std::mt19937 random(seed);
        std::string text(length, ' ');
        for (char& c : text) c = static_cast<char>('a' + random() % 26);
        return text;
    }
    // Returns a copy made under the lock, so the caller can compare it while the push thread goes
    // on.
    std::vector<std::string> FirebaseHistory() {
        std::lock_guard lock(firebaseMutex);
        return firebase;
    }
    // Frames and push-thread turns until the crash key reads `value` (at most `frames`).
    bool SettleUntil(const std::string& value, int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            // First the push thread finishes its work, then the key is checked, and the step after
            // that lets the main thread handle what was queued for it.
            platform::SimPushService::Current().WaitIdle();
            if (CrashKey("firebase") == value) return true;
            Step();
        }
        // The last step may be the one that brings the value, so it is compared once more.
        return CrashKey("firebase") == value;
    }
    // The payload's "list" as parsed JSON; fails the test when the text is no valid JSON.
    static std::vector<JsonValue> PayloadList(const std::string& payload) {
        platform::JsonParsed parsed = platform::ParseJson(payload);
        EXPECT_TRUE(parsed.ok) << parsed.error << "\n" << payload;
        const JsonValue* list = parsed.ok ? parsed.value.Find("list") : nullptr;
        // Returns an empty list in place of following a null pointer; the caller's size check then
        // fails as well.
        if (!list || !list->IsArray()) return {};
        return list->AsArray();
    }

    // Guards the list below, which the observer fills and the tests read.
    std::mutex firebaseMutex;
    std::vector<std::string> firebase;
};

// ---- the queue file --------------------------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, EventsWithinOneSecondAreWrittenOnceASecondAfterTheLast) {
    AnalyticsService analytics;
    analytics.TrackMetric("click", {"a"});
    StepSeconds(0.4);
    analytics.TrackReview(5);
    StepSeconds(0.4);
    analytics.TrackAssetDownload(12, 3400);
    // The events came at 0, 0.4 and 0.8 seconds, and each restarts the wait. At 1.7 seconds the
    // write is still due; it comes at about 1.8.
    StepSeconds(0.9);
    EXPECT_FALSE(Written()) << "not before a second after the last event";
    StepSeconds(0.2);
    ASSERT_TRUE(Written());
    // No backup exists, so the three events cost a single write.
    EXPECT_FALSE(WrittenTwice());
    Queue stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]->TypeName(), "metrics");
    EXPECT_EQ(stored[1]->TypeName(), "review");
    EXPECT_EQ(stored[2]->TypeName(), "asset_download");
    StepSeconds(3);
    EXPECT_FALSE(WrittenTwice());
}

TEST_F(AnalyticsServiceTest, AcknowledgeRemovesOnlyKnownIdsAndWritesOnlyThen) {
    AnalyticsService analytics;
    analytics.TrackMetric("click", {"a"});
    analytics.TrackMetric("click", {"b"});
    // Lets the first write happen, so that a later one can be told apart by the backup it leaves.
    StepSeconds(1.5);
    ASSERT_TRUE(Written());

    // Neither unknown ids nor an empty set change the queue, so they must not cause a write
    // either.
    analytics.Acknowledge({"zzzzzzzz", "00000000"});
    analytics.Acknowledge({});
    StepSeconds(2);
    EXPECT_EQ(analytics.Events().size(), 2u);
    EXPECT_FALSE(WrittenTwice()) << "nothing removed, nothing written";

    // Copied as text, because acknowledging removes the event that owns the id.
    const std::string first = *analytics.Events()[0]->id;
    analytics.Acknowledge({first, "zzzzzzzz"});
    ASSERT_EQ(analytics.Events().size(), 1u);
    // The file still holds both events here, as the deferred write has not run; its second entry
    // is the survivor.
    EXPECT_EQ(analytics.Events()[0]->id, Stored()[1]->id);
    StepSeconds(1.5);
    EXPECT_TRUE(WrittenTwice());
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(AnalyticsServiceTest, TheQueueSurvivesARestartAndAPendingChangeIsWrittenAtTheEnd) {
    std::vector<std::optional<std::string>> ids;
    {
        // The inner scope ends the first run; its destructor has to write the change that is still
        // waiting.
        AnalyticsService analytics;
        analytics.TrackMetric("click", {"a"});
        analytics.TrackReview(4);
        StepSeconds(0.3);  // the end of the run comes before the deferred write
        for (const auto& event : analytics.Events()) ids.push_back(event->id);
    }
    AnalyticsService next;
    ASSERT_EQ(next.Events().size(), 2u);
    EXPECT_EQ(next.Events()[0]->id, ids[0]);
    EXPECT_EQ(next.Events()[1]->id, ids[1]);
    EXPECT_TRUE(next.HasPending());
}

TEST_F(AnalyticsServiceTest, CorruptOrOversizedStoredQueuesStartEmptyAndAreReplacedAtTheNextWrite) {
    struct Case {
        const char* name;
        // Prepares the stored file for one case and runs before the service is created, since the
        // queue is read at construction.
        std::function<void()> store;
    };
    const Case cases[] = {
        {"corrupt bytes", [] { ASSERT_TRUE(UserDataStore::Write(AnalyticsService::kFileName, std::vector<uint8_t>{1, 2, 3, 4, 5, 6})); }},
        {"not a list",
         [] {
             // A valid record, but a single one where a list is expected.
             auto bytes = BinarySerializer::Serialize(storage::ReviewAnalyticsData{});
             ASSERT_TRUE(UserDataStore::Write(AnalyticsService::kFileName, *bytes));
         }},
        {"over 100000 bytes",
         [] {
             Queue big;
             // A random letter carries about 4.7 bits, so 9000 of them need some 5300 bytes even
             // when compressed, and 20 such events about 106,000.
             for (unsigned i = 0; i < 20; ++i) big.push_back(Metric(Noise(9000, i)));
             Store(big);
             // Confirms the premise; a file below the limit would be read normally and the case
             // would test nothing.
             ASSERT_GT(UserDataStore::Read(AnalyticsService::kFileName)->size(), 100000u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case's service wrote.
        UserDataStore::Delete(AnalyticsService::kFileName);
        c.store();
        AnalyticsService analytics;
        EXPECT_TRUE(analytics.Events().empty());
        EXPECT_FALSE(analytics.HasPending());
        // A new event is needed to bring about the write that replaces the unusable file.
        analytics.TrackReview(3);
        StepSeconds(1.5);
        ASSERT_EQ(Stored().size(), 1u);
        EXPECT_EQ(Stored()[0]->id, analytics.Events()[0]->id);
    }
}

TEST_F(AnalyticsServiceTest, TheFileStaysUnderTheReadLimitByDroppingTheOldest) {
    LogCapture log;
    std::vector<std::optional<std::string>> ids;
    {
        AnalyticsService analytics;
        for (unsigned i = 0; i < 20; ++i) analytics.TrackMetric("click", {Noise(9000, i)});
        // The trimming shows once the deferred write has run, so the sizes are checked after this
        // wait.
        StepSeconds(1.5);
        // Some events must go and some must stay; either extreme would make the later comparisons
        // empty.
        ASSERT_LT(analytics.Events().size(), 20u);
        ASSERT_FALSE(analytics.Events().empty());
        // Seed 19 belongs to the last event tracked, so finding it at the back shows that the cut
        // was made at the front.
        EXPECT_EQ(dynamic_cast<storage::MetricsAnalyticsData&>(*analytics.Events().back()).value, Noise(9000, 19)) << "the newest stay";
        for (const auto& event : analytics.Events()) ids.push_back(event->id);
    }
    // Exactly 100000 bytes is still allowed; the oversized case in the test above starts beyond
    // that.
    EXPECT_LE(UserDataStore::Read(AnalyticsService::kFileName)->size(), 100000u);
    AnalyticsService next;
    ASSERT_EQ(next.Events().size(), ids.size()) << "read back whole at the next start";
    EXPECT_TRUE(log.Contains("oldest events dropped"));
}

// ---- the payload -----------------------------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, APayloadIsTheLongestPrefixThatFitsAndLeavesTheQueueAlone) {
    AnalyticsService analytics;
    // Texts of 200 to 347 letters add up to 13,675, so 50 events cannot fit into one payload of
    // 10000 bytes.
    for (unsigned i = 0; i < 50; ++i) analytics.TrackMetric("click", {Noise(200 + i * 3, i)});
    const std::string payload = analytics.TakePayload();
    EXPECT_LE(payload.size(), 10000u);
    const std::vector<JsonValue> list = PayloadList(payload);
    // Brute force: the longest prefix whose whole text fits.
    std::size_t expected = 0;
    // Rebuilds the whole text for each length, slow but independent of how the service counts. The
    // closing "]}" is included, as those two bytes can decide whether the last event fits.
    for (std::size_t k = 1; k <= analytics.Events().size(); ++k) {
        std::string text = "{\"list\":[";
        for (std::size_t i = 0; i < k; ++i) text += (i ? "," : "") + AnalyticsService::EventJson(*analytics.Events()[i]);
        if ((text + "]}").size() > 10000) break;
        expected = k;
    }
    // With none or all 50 events expected, the test would not show where the cut is made.
    ASSERT_GT(expected, 0u);
    ASSERT_LT(expected, 50u);
    EXPECT_EQ(list.size(), expected);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Comparing ids position by position proves a prefix in queue order, not just the right
        // number of events.
        const JsonValue* id = list[i].Find("id");
        ASSERT_TRUE(id && id->IsString());
        EXPECT_EQ(id->AsString(), *analytics.Events()[i]->id);
    }
    EXPECT_EQ(analytics.Events().size(), 50u);
    EXPECT_EQ(analytics.TakePayload(), payload) << "taking changes nothing";

    std::set<std::string> sent;
    for (std::size_t i = 0; i < expected; ++i) sent.insert(*analytics.Events()[i]->id);
    // Acknowledging is what moves the queue on: the next payload starts with the first event that
    // was not sent.
    analytics.Acknowledge(sent);
    EXPECT_EQ(analytics.Events().size(), 50u - expected);
    EXPECT_NE(analytics.TakePayload(), payload) << "the rest goes with the next request";
}

TEST_F(AnalyticsServiceTest, PayloadLimitsAtTheirEdges) {
    Queue queue = {Metric("a"), Metric("b")};
    const std::string one = AnalyticsService::EventJson(*queue[0]);
    const std::string two = AnalyticsService::EventJson(*queue[1]);
    struct Case {
        int limit;
        std::string expected;
    };
    // The opening {"list":[ has 9 characters, the comma 1 and the closing ]} 2.
    const int both = static_cast<int>(9 + one.size() + 1 + two.size() + 2);
    // The empty envelope takes 9 + 2 = 11 characters, so a limit of 10 gives no text at all in
    // place of broken JSON. For one and two events the exact size is accepted, and one less leaves
    // out the last event whole.
    const Case cases[] = {
        {10, ""},
        {11, "{\"list\":[]}"},
        {static_cast<int>(9 + one.size() + 2) - 1, "{\"list\":[]}"},
        {static_cast<int>(9 + one.size() + 2), "{\"list\":[" + one + "]}"},
        {both - 1, "{\"list\":[" + one + "]}"},
        {both, "{\"list\":[" + one + "," + two + "]}"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnalyticsService::Payload(queue, c.limit), c.expected) << "limit " << c.limit;
    EXPECT_EQ(AnalyticsService::Payload({}, 10000), "{\"list\":[]}");
}

TEST_F(AnalyticsServiceTest, AnEventTooLargeForAnyPayloadNoLongerHoldsUpTheOthers) {
    LogCapture log;
    {
        AnalyticsService analytics;
        // The value alone uses up the 10000 bytes, leaving no room for the envelope, so the event
        // is refused when tracked.
        analytics.TrackMetric("click", {std::string(10000, 'x')});
        analytics.TrackMetric("click", {"after"});
        ASSERT_EQ(analytics.Events().size(), 1u);
        EXPECT_EQ(PayloadList(analytics.TakePayload()).size(), 1u);
        EXPECT_TRUE(log.Contains("too large for any payload"));
    }
    // A stored queue written before the limit was kept: its first event goes, the rest are sent.
    Queue stored = {Metric(std::string(10000, 'y')), Metric("b"), Metric("c")};
    Store(stored);
    AnalyticsService analytics;
    // The same rule applies on loading: the oversized first event is dropped and the two behind it
    // keep their order.
    ASSERT_EQ(analytics.Events().size(), 2u);
    EXPECT_EQ(analytics.Events()[0]->id, stored[1]->id);
    EXPECT_EQ(PayloadList(analytics.TakePayload()).size(), 2u);
}

TEST_F(AnalyticsServiceTest, TextsWithQuotesLineFeedsAndNonAsciiSurviveAsValidJson) {
    AnalyticsService analytics;
    // The explicit length 8 keeps the text after the zero byte; built from the literal alone, the
    // string would end at "nul".
    const std::vector<std::string> texts = {"say \"hi\"", "line\nfeed\r\ttab", "back\\slash", "日本語 é 🙂",
                                            std::string("nul\0byte", 8), "\x01\x1f control", "</script>"};
    // Each text serves as key and value, so both fields are put through the escaping.
    for (const std::string& text : texts) analytics.TrackMetric(text, {text});
    const std::vector<JsonValue> list = PayloadList(analytics.TakePayload());
    ASSERT_EQ(list.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const JsonValue* key = list[i].Find("key");
        const JsonValue* value = list[i].Find("value");
        ASSERT_TRUE(key && value && key->IsString() && value->IsString());
        EXPECT_EQ(key->AsString(), texts[i]);
        EXPECT_EQ(value->AsString(), texts[i]);
        EXPECT_EQ(list[i].Find("type")->AsString(), "metrics");
    }
}

TEST_F(AnalyticsServiceTest, EventsCarryTheirFieldsTypeAndId) {
    AnalyticsService analytics;
    // The context applies to events tracked from here on, which is why the download below carries
    // 3 and 4.
    analytics.SetChapterContext(3, 4, std::nullopt);
    analytics.TrackAssetDownload(12, 3400);
    analytics.TrackReview(5);
    auto missing = Metric("v");
    missing->key = std::nullopt;
    // An absent key is written as JSON null and not left out. The zeros appear because this event
    // was built without a service to give it a context.
    EXPECT_EQ(AnalyticsService::EventJson(*missing),
              "{\"id\":\"" + *missing->id + "\",\"type\":\"metrics\",\"episode_id\":0,\"chapter_id\":0,\"key\":null,"
              "\"value\":\"v\"}");
    EXPECT_EQ(AnalyticsService::EventJson(*analytics.Events()[0]),
              "{\"id\":\"" + *analytics.Events()[0]->id +
                  "\",\"type\":\"asset_download\",\"episode_id\":3,\"chapter_id\":4,\"asset_num\":12,\"ms\":3400}");
    // A review carries no episode or chapter, even though the service has a context.
    EXPECT_EQ(AnalyticsService::EventJson(*analytics.Events()[1]),
              "{\"id\":\"" + *analytics.Events()[1]->id + "\",\"type\":\"review\",\"star\":5}");
}

// ---- metrics, context and switching off ------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, MetricsMapChoicesThroughTheChoiceMapAndJoinValues) {
    AnalyticsService analytics;
    // The map turns the choice id "c12" into the readable text that is reported instead.
    analytics.SetChapterContext(2, 7, AnalyticsService::ChoiceMap{{"c12", "kiss him"}});
    struct Case {
        std::string key;
        std::vector<std::string> values;
        std::string reported;
    };
    // Several values are joined with ";" and an empty list gives empty text, so a metric always
    // has some value here.
    const Case cases[] = {
        {"choice", {"c12"}, "kiss him"},   // mapped
        {"choice", {"c13"}, "c13"},        // not in the map
        {"choice", {"c12", "x"}, "c12;x"}, // only a single value is mapped
        {"click", {"c12"}, "c12"},         // only choices are mapped
        {"click", {"a", "b", "c"}, "a;b;c"},
        {"click", {}, ""},
    };
    for (const Case& c : cases) analytics.TrackMetric(c.key, c.values);
    ASSERT_EQ(analytics.Events().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto* metric = dynamic_cast<storage::MetricsAnalyticsData*>(analytics.Events()[i].get());
        // The cast gives null for another event type; the assertion ends the test before the
        // pointer is used.
        ASSERT_NE(metric, nullptr);
        EXPECT_EQ(metric->key, cases[i].key);
        EXPECT_EQ(metric->value, cases[i].reported) << cases[i].key << " " << i;
        EXPECT_EQ(metric->episode_id, 2);
        EXPECT_EQ(metric->chapter_id, 7);
    }
    // Setting a context without a map also drops the earlier map, so "c12" is reported as it
    // stands.
    analytics.SetChapterContext(2, 8, std::nullopt);
    analytics.TrackMetric("choice", {"c12"});
    EXPECT_EQ(dynamic_cast<storage::MetricsAnalyticsData&>(*analytics.Events().back()).value, "c12");
}

TEST_F(AnalyticsServiceTest, AfterDisableNothingIsQueuedOrPendingButTheQueueAndFileStay) {
    AnalyticsService analytics;
    analytics.TrackMetric("click", {"a"});
    StepSeconds(1.5);
    ASSERT_TRUE(analytics.HasPending());
    // From here all tracking calls are ignored, and HasPending is false even though one event is
    // still queued.
    analytics.Disable();
    analytics.TrackMetric("click", {"b"});
    analytics.TrackReview(5);
    analytics.TrackAssetDownload(1, 2);
    analytics.TrackLogin();
    analytics.TrackChapterEnd("3");
    analytics.TrackEpisodeEnd("1");
    analytics.TrackChapterMilestone(5);
    EXPECT_FALSE(analytics.HasPending());
    EXPECT_EQ(analytics.Events().size(), 1u);
    StepSeconds(2);
    EXPECT_EQ(Stored().size(), 1u);
    // No second write took place, so the file on disk is the one from before switching off.
    EXPECT_FALSE(WrittenTwice());
    // The event kept in the queue counts as pending again at once; it does not have to be tracked
    // anew.
    analytics.Enable();
    EXPECT_TRUE(analytics.HasPending());
}

// ---- deep links, referrer, store name --------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, DeepLinksSetTheReferrerOnlyFromTheReferrerHostAndMalformedOnesAreLogged) {
    struct Case {
        std::optional<std::string> link;
        std::optional<std::string> referrer;
        bool error;
    };
    // The query is split before it is decoded. In the first row %3D and %26 therefore become "="
    // and "&" inside the value and do not start new pairs.
    const Case cases[] = {
        {"plotwave://referrer?referrer=utm_source%3Dmail%26c%3D%E6%97%A5", "utm_source=mail&c=日", false},
        {"https://referrer/path?x=1&referrer=abc#frag", "abc", false},
        {"plotwave://REFERRER?referrer=abc", "abc", false},  // hosts are case-blind
        {"plotwave://elsewhere?referrer=abc", std::nullopt, false},
        {"plotwave://referrer?other=abc", std::nullopt, false},
        {"plotwave://referrer", std::nullopt, false},         // no query
        {"plotwave://referrer?", std::nullopt, false},        // empty query
        {"plotwave://referrer?referrer", std::nullopt, false}, // a key without a value
        {"plotwave://referrer?referrer=a=b", "a", false},     // the second piece only
        {"plotwave://referrer?referrer=100%", "100%", false}, // a broken escape stays as written
        {"plotwave://referrer?referrer=日本", "日本", false},
        {"plotwave://referrer?referrer=%FF", "\xEF\xBF\xBD", false},  // not UTF-8: U+FFFD
        {"plotwave://referrer?referrer=a&referrer=b", std::nullopt, true},  // a key given twice
        {"not a link", std::nullopt, true},
        {"referrer?referrer=abc", std::nullopt, true},        // no scheme
        {"plotwave:///?referrer=abc", std::nullopt, true},    // no host
        {"plotwave://refer rer?referrer=abc", std::nullopt, true},
        {"", std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("<none>"));
        LogCapture log;
        // A new service per row, since a referrer found by one link would otherwise still be held
        // in the next.
        AnalyticsService analytics;
        analytics.ParseLink(c.link);
        // Referrer shows what is held without asking the store, so a link that set nothing reads
        // as no value and not as empty text.
        EXPECT_EQ(analytics.Referrer(), c.referrer);
        // Compared with the expected flag, so links that are merely ignored must also stay out of
        // the log.
        EXPECT_EQ(log.Contains("Error parsing deeplink: " + c.link.value_or("")), c.error);
    }
}

TEST_F(AnalyticsServiceTest, TheReferrerComesFromTheLinkElseTheStoreAndAFailureGivesEmpty) {
    platform::InstallReferrer& store = platform::InstallReferrer::Current();
    {
        AnalyticsService analytics;
        EXPECT_EQ(analytics.GetReferrer(), "");
        EXPECT_EQ(analytics.GetReferrer(), "");
        EXPECT_EQ(store.Calls(), 2) << "asked again while it has none";
        store.Policy().referrer = "utm_source=store";
        // The third request is the first to bring a text; from then on it is kept, and the count
        // stays at 3.
        EXPECT_EQ(analytics.GetReferrer(), "utm_source=store");
        store.Policy().referrer = "changed";
        EXPECT_EQ(analytics.GetReferrer(), "utm_source=store") << "kept once known";
        EXPECT_EQ(store.Calls(), 3);
    }
    {
        AnalyticsService analytics;
        analytics.ParseLink("plotwave://referrer?referrer=from_link");
        EXPECT_EQ(analytics.GetReferrer(), "from_link");
        // The count has not moved: with a referrer from a link the store is not asked.
        EXPECT_EQ(store.Calls(), 3);
    }
    {
        LogCapture log;
        // A failing store is logged and answered with empty text, so a caller needs no special
        // case for it.
        store.Policy().fails = true;
        AnalyticsService analytics;
        EXPECT_EQ(analytics.GetReferrer(), "");
        EXPECT_TRUE(log.Contains("the install referrer could not be read"));
    }
}

TEST_F(AnalyticsServiceTest, TheStoreNameIsThePackagesFourthPiece) {
    // Empty pieces count: "a.b.c." has an empty fourth piece, and "a..b.c" splits into "a", "",
    // "b" and "c". With fewer than four pieces the name is "googleplay".
    const std::pair<const char*, const char*> cases[] = {
        {"com.plotwave.sample.amazon", "amazon"}, {"com.plotwave.sample.samsung.extra", "samsung"},
        {"com.plotwave.sample", "googleplay"},    {"", "googleplay"},
        {"a.b.c.", ""},                           {"a..b.c", "c"},
    };
    for (const auto& [package, store] : cases) EXPECT_EQ(AnalyticsService::GetStoreName(package), store) << package;
    AnalyticsService analytics;
    // Without an argument the package name comes from the configuration set up by the fixture.
    EXPECT_EQ(analytics.GetStoreName(), "amazon");
}

// ---- push service ----------------------------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, ThePushTokenFromItsOwnThreadEndsWithTheTopicSubscribed) {
    AnalyticsService analytics;
    // The first value is set while the constructor runs, before any answer from the push service.
    EXPECT_EQ(CrashKey("firebase"), "in");
    EXPECT_FALSE(analytics.PushReady()) << "the answer is handed to the main thread";
    ASSERT_TRUE(SettleUntil("st"));
    EXPECT_TRUE(analytics.PushReady());
    // Compares the whole sequence, so a skipped, repeated or reordered step fails even if the last
    // value is right.
    EXPECT_EQ(FirebaseHistory(), (std::vector<std::string>{"in", "cw", "rd", "tr", "st"}));
    platform::SimPushService& push = platform::SimPushService::Current();
    EXPECT_EQ(push.SubscribedTopics(), (std::vector<std::string>{"prod.allDevices.any"}));
    EXPECT_TRUE(push.CollectionEnabled());

    LogCapture log;
    // The message is delivered from the push thread, hence the wait before the log is checked.
    push.SendMessage("sender-7");
    push.WaitIdle();
    EXPECT_TRUE(log.Contains("Received a new message from: sender-7"));
}

TEST_F(AnalyticsServiceTest, APushServiceThatIsNotAvailableIsRecordedAndTheQueueStillWorks) {
    struct Case {
        const char* name;
        platform::SimPushPolicy policy;
        std::vector<std::string> history;
        const char* error;
    };
    platform::SimPushPolicy missing;
    missing.dependencies = platform::PushDependencyStatus::Missing;
    platform::SimPushPolicy throws;
    throws.checkThrows = true;
    const Case cases[] = {
        {"missing", missing, {"in", "cw", "er Missing"}, "Could not resolve all Firebase dependencies: Missing"},
        {"throws", throws, {"in", "ex plotwave::platform::PushServiceUnavailable"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before the front is built, because the front starts the push service in its
        // constructor.
        platform::SimPushService::Scoped push(std::make_shared<platform::SimPushService>(c.policy));
        {
            // The inner block frees the mutex before the front is built; its first key change
            // calls the observer, which takes the same mutex on this thread.
            std::lock_guard lock(firebaseMutex);
            firebase.clear();
        }
        LogCapture log;
        AnalyticsService analytics;
        SettleUntil(c.history.back());
        EXPECT_EQ(FirebaseHistory(), c.history);
        EXPECT_FALSE(analytics.PushReady());
        // The throwing case has no log text to look for and holds null here, which must not be
        // passed to Contains.
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error));
        }
        EXPECT_TRUE(push->SubscribedTopics().empty());
        // Tracking does not depend on push, so an event is still queued after a failed start.
        analytics.TrackReview(2);
        EXPECT_TRUE(analytics.HasPending());
    }
}

TEST_F(AnalyticsServiceTest, AFrontGoneBeforeThePushAnswerHearsNothing) {
    {
        AnalyticsService analytics;
        platform::SimPushService::Current().WaitIdle();  // the answer waits in the main-thread queue
    }
    // Runs the waiting answer after its front has been destroyed; it must neither touch the dead
    // object nor move the crash key on.
    Step(3);
    EXPECT_EQ(CrashKey("firebase"), "in");
    EXPECT_TRUE(platform::SimPushService::Current().SubscribedTopics().empty());
}

// ---- social SDK ------------------------------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, TheSocialSdkStartsOnlyWithAnAppIdAndHandsItsLinkOn) {
    struct Case {
        const char* name;
        std::string appId;
        platform::SimSocialPolicy policy;
        // The exact calls the SDK should see, in order; an empty list means it is left alone.
        std::vector<std::string> calls;
        std::optional<std::string> referrer;
        bool failureLogged;
    };
    platform::SimSocialPolicy link;
    link.deferredAppLink = "plotwave://referrer?referrer=ad%20campaign";
    // Built on the policy with a link, so the rows differ in how the SDK starts and not in what it
    // offers.
    platform::SimSocialPolicy ready = link;
    ready.alreadyInitialized = true;
    platform::SimSocialPolicy fails = link;
    fails.initFails = true;
    const Case cases[] = {
        {"no app id", "", link, {}, std::nullopt, false},
        {"a link", "fb-app", link, {"Init fb-app", "ActivateApp", "FetchDeferredAppLink"}, "ad campaign", false},
        {"no link", "fb-app", {}, {"Init fb-app", "ActivateApp", "FetchDeferredAppLink"}, std::nullopt, false},
        {"already initialised", "fb-app", ready, {"ActivateApp", "FetchDeferredAppLink"}, "ad campaign", false},
        {"initialisation fails", "fb-app", fails, {"Init fb-app"}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes a copy and swaps it in, so the configuration object shared with others is not
        // altered.
        auto config = std::make_shared<BuildConfig>(BuildConfig::Current());
        config->socialAppId = c.appId;
        BuildConfig::Replace(config);
        platform::SimSocialSdk::Scoped social(std::make_shared<platform::SimSocialSdk>(c.policy));
        LogCapture log;
        AnalyticsService analytics;
        // The SDK's answers arrive over frames, so a few must pass before the calls and the
        // referrer are complete.
        Step(3);
        EXPECT_EQ(social->Calls(), c.calls);
        // The deferred link takes the same path as a deep link: "ad%20campaign" is decoded to "ad
        // campaign". If the start fails, the link is never fetched.
        EXPECT_EQ(analytics.Referrer(), c.referrer);
        EXPECT_EQ(log.Contains("Failed to Initialize the Facebook SDK"), c.failureLogged);
    }
}

// ---- purchases -------------------------------------------------------------------------------------------------

TEST_F(AnalyticsServiceTest, APurchaseGoesToEachSdkThatIsReadyAndFailuresAreLogged) {
    platform::StoreProduct product;
    product.id = "ruby_100";
    product.title = "100 rubies";
    product.currencyCode = "JPY";
    product.price = 120.5;
    auto config = std::make_shared<BuildConfig>(BuildConfig::Current());
    config->socialAppId = "fb-app";
    BuildConfig::Replace(config);
    {
        AnalyticsService analytics;
        // Sent before either SDK is ready, this purchase is not kept for later: "T-2" is the one
        // report found below.
        analytics.TrackPurchase(product, "T-1");  // neither SDK ready yet
        ASSERT_TRUE(SettleUntil("st"));
        analytics.TrackPurchase(product, "T-2");
        // The affiliation is the store name taken from the package, and the item name is the
        // product's title rather than its id.
        const auto events = platform::SimPushService::Current().PurchaseEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].affiliation, "amazon");
        EXPECT_EQ(events[0].itemName, "100 rubies");
        EXPECT_EQ(events[0].currency, "JPY");
        EXPECT_EQ(events[0].transactionId, "T-2");
        EXPECT_DOUBLE_EQ(events[0].value, 120.5);
        const auto& social = platform::SimSocialSdk::Current().Purchases();
        ASSERT_EQ(social.size(), 1u);
        // The social report carries the price in single precision; 120.5 is exact in both formats.
        EXPECT_FLOAT_EQ(social[0].amount, 120.5f);
        EXPECT_EQ(social[0].currency, "JPY");
    }
    platform::SimPushPolicy refusing;
    refusing.purchaseEventFails = true;
    // The refusing service replaces the earlier one before the second front starts, so that front
    // registers with it.
    platform::SimPushService::Scoped push(std::make_shared<platform::SimPushService>(refusing));
    platform::SimSocialSdk::Current().Policy().purchaseFails = true;
    LogCapture log;
    AnalyticsService analytics;
    ASSERT_TRUE(SettleUntil("st"));
    // Both SDKs refuse, and both messages must appear: a failure in one does not keep the report
    // from the other, and neither reaches the caller.
    analytics.TrackPurchase(product, "T-3");
    EXPECT_TRUE(log.Contains("Error - RegisterFirebasePurchaseEvent: the analytics service refused the event"));
    EXPECT_TRUE(log.Contains("Error.FB.LogPurchase: the social network refused the purchase report"));
}

}  // namespace
}  // namespace plotwave::app
