#pragma once
// What the story HUD and the main menu report to the analytics front (app/services/AnalyticsService). They hold it
// through this interface, may hold none (then every report is skipped), and tests give them a recording one
// (tests/support/RecordingAnalytics.h). Main thread only.

#include <string>
#include <vector>

namespace plotwave::app {

class IAnalyticsTracker {
public:
    virtual ~IAnalyticsTracker() = default;
    // A metric event: "choice" with the picked choice's command id, "click" with what was clicked, and so on; the
    // values travel joined with ";".
    virtual void TrackMetric(const std::string& key, const std::vector<std::string>& values) = 0;
    // The review prompt's answer, 1 to 5 stars.
    virtual void TrackReview(int stars) = 0;
    // Chapter and episode milestones (the chapter or episode number as decimal text, or the chapter number).
    virtual void TrackChapterMilestone(int chapter) = 0;
    virtual void TrackChapterEnd(const std::string& chapter) = 0;
    virtual void TrackEpisodeEnd(const std::string& episode) = 0;
};

}  // namespace plotwave::app
