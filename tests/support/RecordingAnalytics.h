#pragma once
// An analytics front that records what it was told, for the story HUD's and the main menu's tests.
//
//   RecordingAnalytics analytics;
//   hud.ChooseSomething();
//   EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"metric choice c12"}));
//
// Each report is one line: "metric <key> <values joined with ;>", "review <stars>", "milestone <chapter>",
// "chapter_end <chapter>", "episode_end <episode>".

#include <string>
#include <vector>

#include "app/core/IAnalyticsTracker.h"

namespace plotwave::testing {

class RecordingAnalytics final : public app::IAnalyticsTracker {
public:
    void TrackMetric(const std::string& key, const std::vector<std::string>& values) override {
        std::string joined;
        for (size_t i = 0; i < values.size(); ++i) joined += (i ? ";" : "") + values[i];
        events_.push_back("metric " + key + " " + joined);
    }
    void TrackReview(int stars) override { events_.push_back("review " + std::to_string(stars)); }
    void TrackChapterMilestone(int chapter) override { events_.push_back("milestone " + std::to_string(chapter)); }
    void TrackChapterEnd(const std::string& chapter) override { events_.push_back("chapter_end " + chapter); }
    void TrackEpisodeEnd(const std::string& episode) override { events_.push_back("episode_end " + episode); }

    const std::vector<std::string>& Events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<std::string> events_;
};

}  // namespace plotwave::testing
