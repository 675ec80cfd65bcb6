/*
 * Adapts the app's analytics queue to the interface the game service takes: calls go straight to
 * one shared source, and only the acknowledged ids and the choice metrics are unpacked or
 * converted on the way.
 */
#include "app/services/GameServiceAnalytics.h"

namespace plotwave::app {
namespace {

class GameServiceAnalytics final : public server::IAnalyticsSource {
public:
    explicit GameServiceAnalytics(std::shared_ptr<app::IAnalyticsSource> source) : source_(std::move(source)) {}
    bool HasPendingEvents() override { return source_->HasPending(); }
    std::string PendingEventsJson() override { return source_->TakePayload(); }
    void Acknowledge(std::optional<std::set<std::string>> ids) override {
        // An absent list makes no call at all; a present but empty set is still passed on.
        if (ids) source_->Acknowledge(*ids);
    }
    void Reset() override { source_->Disable(); }
    void SetChapterContext(std::int32_t episode, std::int32_t chapter,
                           std::optional<storage::OrderedMap<std::string, std::string>> choiceMap) override {
        std::optional<std::map<std::string, std::string, std::less<>>> metrics;
        // An absent map stays absent and an empty one arrives empty, so the source can tell them
        // apart.
        if (choiceMap) {
            metrics.emplace();
            for (const auto& [key, value] : *choiceMap) metrics->insert_or_assign(key, value);
        }
        source_->SetChapterContext(episode, chapter, std::move(metrics));
    }

private:
    std::shared_ptr<app::IAnalyticsSource> source_;
};

}  // namespace

std::shared_ptr<server::IAnalyticsSource> MakeGameServiceAnalytics(std::shared_ptr<IAnalyticsSource> source) {
    // The adapter's methods use source_ unchecked, so it is never made around a null one.
    if (!source) return nullptr;
    return std::make_shared<GameServiceAnalytics>(std::move(source));
}

}  // namespace plotwave::app
