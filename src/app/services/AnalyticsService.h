#pragma once
// The app's analytics and push-messaging front, made once by the app controller. It
//   - keeps the app's own analytics events (metric, asset-download and review records) in a queue that survives
//     restarts in the user-data file "anl.dat", written one second after the last change; the API client takes
//     the queue as JSON through IAnalyticsSource and removes what the server acknowledged;
//   - starts the push service and subscribes the device to the topic <prefix>.allDevices.any (prefix "dev" in a
//     debug build, "prod" otherwise), recording its progress in the crash-report key "firebase":
//     "in" asked, "ex <kind>" the ask threw, "cw" answered, "rd" ready, "er <status>" unavailable,
//     "tr" token received, "st" topic subscribed;
//   - starts the social SDK (only with a social app id), reports the app's activation and reads the deferred app
//     link, whose "referrer" query value becomes the install referrer;
//   - reports completed purchases to both SDKs.
//
// Limits. One payload is at most kMaxPayload characters (code points) of JSON. An event whose JSON could never fit
// a payload is dropped with a warning when it is queued or read back, so it cannot hold the queue up; and when the
// queue file would pass kMaxFileSize bytes (past which it is not read back) the oldest events are dropped, with a
// warning, until it fits.
//
// Threads. The push service's token and message notices arrive on its own thread and touch only the crash-report
// metadata, the topic subscription and the log; its dependency answer and every social SDK answer are handed to
// the main thread and dropped when this front is gone. Everything else is main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/IAnalyticsTracker.h"
#include "app/services/IAnalyticsSource.h"
#include "platform/core/Routine.h"
#include "platform/services/SimPushService.h"
#include "platform/services/SimSocialSdk.h"
#include "platform/services/SimStore.h"
#include "storage/StoredRecords.h"

namespace plotwave::app {

class AnalyticsService final : public IAnalyticsSource, public IAnalyticsTracker {
public:
    using Queue = std::vector<std::shared_ptr<storage::AnalyticsData>>;
    using ChoiceMap = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* kFileName = "anl.dat";
    static constexpr int kMaxPayload = 10000;     // characters of one payload
    static constexpr int kMaxFileSize = 100000;   // bytes of a queue file that is still read
    static constexpr double kWriteDelaySeconds = 1.0;
    static constexpr const char* kTopic = "allDevices.any";
    static constexpr const char* kDefaultStore = "googleplay";

    // Reads the queue, then starts the push service and the social SDK.
    AnalyticsService();
    // Writes a pending change of the queue at once.
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // ---- IAnalyticsSource ----
    bool HasPending() override;
    std::string TakePayload() override;
    // Writes the file (one second later) only when something was removed.
    void Acknowledge(const std::set<std::string>& ids) override;
    void Disable() override;
    void Enable();

    // The position new metric and download events carry, and the texts reported for choices (by command id);
    // the game service sets it whenever a chapter starts.
    void SetChapterContext(std::int32_t episodeId, std::int32_t chapterId, std::optional<ChoiceMap> choiceMap) override;

    // ---- IAnalyticsTracker ----
    // A "choice" with one value that the choice map holds is reported by its mapped text.
    void TrackMetric(const std::string& key, const std::vector<std::string>& values) override;
    void TrackReview(int stars) override;
    // These report nothing.
    void TrackChapterMilestone(int chapter) override;
    void TrackChapterEnd(const std::string& chapter) override;
    void TrackEpisodeEnd(const std::string& episode) override;

    void TrackAssetDownload(std::int32_t assetCount, std::int32_t milliseconds);
    void TrackLogin();  // reports nothing
    // A completed purchase: to the push service's analytics when it is ready, to the social SDK when it is
    // initialised. Failures are logged.
    void TrackPurchase(const platform::StoreProduct& product, const std::string& transactionId);

    // The install referrer: the deep link's, else the store's (asked again on every call while it has none);
    // "" when there is none or the store's answer failed (logged).
    std::string GetReferrer();
    // Takes the referrer from a deep link <scheme>://referrer?referrer=<percent-encoded text>; any other host
    // changes nothing. A malformed link, or one giving a key twice, logs "Error parsing deeplink: " + link.
    void ParseLink(std::optional<std::string_view> address);

    // The store the app was installed from: the fourth dot-separated piece of the package identifier, else
    // "googleplay".
    static std::string GetStoreName(std::string_view packageName);
    std::string GetStoreName() const;

    // One event as a JSON object: "id", "type" and the event's fields; strings fully escaped, a missing one null.
    static std::string EventJson(const storage::AnalyticsData& event);
    // {"list":[...]} with the queue's events in order, stopping at the first that does not fit `limit`
    // characters; "" for a limit below 11.
    static std::string Payload(const Queue& queue, int limit);

    // ---- state ----
    const Queue& Events() const { return queue_; }
    bool Enabled() const { return enabled_; }
    bool PushReady() const { return pushReady_; }
    const std::optional<std::string>& Referrer() const { return referrer_; }

private:
    class PushNotices;

    void ReadQueue();
    void Enqueue(std::shared_ptr<storage::AnalyticsData> event);
    void Write();
    platform::Routine WriteAfter1s();
    void WriteNow();
    void InitFirebase();
    void OnDependencies(platform::PushDependencyStatus status);
    void InitFB();
    void ActivateAndFetchLink();

    Queue queue_;
    bool enabled_ = true;
    platform::RoutineHandle writeRoutine_;
    std::int32_t episodeId_ = 0;
    std::int32_t chapterId_ = 0;
    std::optional<ChoiceMap> choiceMap_;
    std::optional<std::string> referrer_;
    bool pushReady_ = false;

    std::shared_ptr<platform::SimPushService> push_;
    std::shared_ptr<platform::SimSocialSdk> social_;
    std::shared_ptr<PushNotices> notices_;  // the push service holds it weakly
    std::shared_ptr<AnalyticsService*> self_;  // answers handed to the main thread hold it weakly
};

}  // namespace plotwave::app
