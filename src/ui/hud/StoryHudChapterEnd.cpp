// The story HUD's chapter ends: the end-of-chapter request and its dialogs, the replay and continue buttons, the
// chapter jump, the main menu's restart, and the milestones reported once per episode and chapter number.
#include <string>

#include "app/core/IAnalyticsTracker.h"
#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/prefs/Settings.h"
#include "ui/hud/StoryHud.h"

namespace plotwave::ui::hud {
namespace {

std::string Translate(const std::string& key) { return app::LocalizedText::Resolve(app::LocalizedText(key)); }

// Null when the context has no save object. The menu code below then works with unset episode and
// chapter ids instead of stopping.
server::SavePtr CurrentSave(const PlayContext& c) { return c._save ? c._save->GetSaveData() : nullptr; }

// The (episode, chapter) indexes of a chapter in the drama, or (-1, -1).
std::pair<int, int> IndexOf(const story::DramaData* drama, const storage::Text& chapterId) {
    // An unset id is turned away before the search, because two unset optionals compare equal and
    // the search could otherwise stop at a chapter without an id.
    if (!drama || !chapterId) return {-1, -1};
    for (size_t e = 0; e < drama->episodes.size(); ++e) {
        const auto& episode = drama->episodes[e];
        // Empty entries are skipped but still counted, so the result remains a valid index into
        // the drama's own vectors, as GetNextChapterID needs.
        if (!episode) continue;
        for (size_t ch = 0; ch < episode->chapters.size(); ++ch) {
            const auto& chapter = episode->chapters[ch];
            if (chapter && chapter->id == chapterId) return {static_cast<int>(e), static_cast<int>(ch)};
        }
    }
    return {-1, -1};
}

// A failed write is logged and nothing more, so the end-of-chapter flow goes on without the
// milestone being stored on disk.
void StoreSetting(std::string_view key, int value) {
    platform::Settings& settings = platform::Settings::Current();
    settings.SetInt(key, value);
    if (!settings.Save()) platform::Log::Error("Story HUD: could not write the settings store");
}

}  // namespace

// ---- positions in the drama -------------------------------------------------------------------------------------

std::pair<int, int> StoryHud::LegacyNumbers(const story::DramaData* drama, const storage::Text& chapterId) {
    // Turns zero-based indexes into the one-based numbers used for reports: indexes (1, 2) become
    // {2, 3}. An unknown chapter gives {0, 0}, which no real position can produce.
    const auto [episode, chapter] = IndexOf(drama, chapterId);
    if (episode < 0) return {0, 0};
    return {episode + 1, chapter + 1};
}

// Answers true whenever the position is unknown, be it a missing drama or an episode that is not
// listed, so ChapterEndMenuStep falls back to the episode-end menu rather than offering a next
// chapter.
bool StoryHud::IsLastChapter(const story::DramaData* drama, const storage::Text& episodeId,
                             const storage::Text& chapterId) {
    if (!drama) return true;
    for (const auto& episode : drama->episodes) {
        if (!episode || episode->id != episodeId) continue;
        if (episode->chapters.empty() || !episode->chapters.back()) return true;  // nothing follows
        return episode->chapters.back()->id == chapterId;
    }
    return true;
}

// Here a missing drama answers false, the opposite default of IsLastChapter, so the episode-end
// menu still offers the season selection.
bool StoryHud::IsLastEpisode(const story::DramaData* drama, const storage::Text& episodeId) {
    return drama && !drama->episodes.empty() && drama->episodes.back() && drama->episodes.back()->id == episodeId;
}

// Looks only inside the chapter's own episode. With five chapters, index 4 gives next = 5, which
// is past the end, so the result is unset even if another episode follows.
storage::Text StoryHud::GetNextChapterID(const story::DramaData* drama, const storage::Text& chapterId) {
    const auto [episode, chapter] = IndexOf(drama, chapterId);
    if (episode < 0) return std::nullopt;
    // IndexOf gives a non-negative episode only after testing both the drama and that episode for
    // null, so neither needs another test here.
    const auto& chapters = drama->episodes[static_cast<size_t>(episode)]->chapters;
    const size_t next = static_cast<size_t>(chapter) + 1;
    if (next >= chapters.size() || !chapters[next]) return std::nullopt;
    return chapters[next]->id;
}

// ---- the end of a chapter ---------------------------------------------------------------------------------------

void StoryHud::OnChapterEnd(const ContextPtr& c, const std::string& commandId) {
    c->chapterEndVisible = true;
    UpdateHomeButtonVisible(c);
    if (c->_save) {
        // The callback holds the backlog taken at this moment, so a later change of the context's
        // backlog does not redirect the write.
        c->_save->SetCommandId(commandId, false, [backlog = c->_backlog] {
            if (backlog) backlog->Save();
        });
    }
    ProcessEndChapter(c);
}

void StoryHud::ProcessEndChapter(const ContextPtr& c) {
    Hud(true);
    // Retrying enters the whole method again, so every attempt reads the save and the client
    // afresh instead of resending what the first attempt captured.
    auto retry = Bound<>([c](StoryHud& hud) { hud.ProcessEndChapter(c); });
    if (!c->_client) {
        NetworkError(c, "NETWORK_DEFAULT_ERROR", retry);
        return;
    }
    c->_client->EndChapter(
        CurrentSave(*c),
        Bound<server::ChapterReward, server::UserState>(
            [c](StoryHud& hud, server::ChapterReward reward, server::UserState user) {
                hud.Hud(false);
                if (c->_ui) {
                    c->_ui->SetRubyHeaderVisible(reward.ruby > 0);
                    c->_ui->SetTicketHeaderVisible(true);  // the replay and continue prices are in tickets
                }
                if (c->_updateUserStatus) c->_updateUserStatus(user);
                // Only a weak reference goes into the callback handed to the UI, so a bonus dialog
                // left open does not keep the play context alive. If the context is gone, no menu
                // follows.
                auto then = hud.Bound<>([weak = std::weak_ptr<PlayContext>(c)](StoryHud& self) {
                    if (const ContextPtr context = weak.lock()) self.ChapterEndMenuStep(context);
                });
                if (c->_ui) c->_ui->ShowEpisodeBonus(reward.ticket, reward.ruby, std::move(then));
                else then();
            }),
        // The indicator stays on: confirming the error sends the request again, as often as needed.
        Bound<std::string>([c, retry](StoryHud& hud, std::string text) { hud.NetworkError(c, std::move(text), retry); }));
}

// Opens the matching menu first and reports the milestone afterwards. The settings store holds
// just the last reported number: ending episode 2 twice in a row reports once, while episodes 1,
// 2, 1 report three times.
void StoryHud::ChapterEndMenuStep(const ContextPtr& c) {
    const server::SavePtr save = CurrentSave(*c);
    const storage::Text episodeId = save ? save->episodeId : std::nullopt;
    const storage::Text chapterId = save ? save->chapterId : std::nullopt;
    const auto [ep, ch] = LegacyNumbers(c->drama.get(), chapterId);
    platform::Settings& settings = platform::Settings::Current();
    if (IsLastChapter(c->drama.get(), episodeId, chapterId)) {
        // No callback is passed because the menu does not wait for the review: it is opened by the
        // next statement, whatever the player answers.
        if (c->_ui) c->_ui->ShowReview(nullptr);
        ShowEpisodeEndMenu(c, !IsLastEpisode(c->drama.get(), episodeId));
        if (ep != settings.GetInt(kLastEpisodeKey, -1)) {
            if (analytics_) analytics_->TrackEpisodeEnd(std::to_string(ep));
            StoreSetting(kLastEpisodeKey, ep);
        }
        return;
    }
    ShowChapterEndMenu(c);
    // The number within the episode: chapter 3 of episode 2 right after chapter 3 of episode 1 reports nothing.
    if (ch != settings.GetInt(kLastChapterKey, -1)) {
        if (analytics_) {
            analytics_->TrackChapterEnd(std::to_string(ch));
            // The numbers are one-based, so this means the fifth and tenth chapters of the first
            // episode. Chapter 5 of episode 2 can still count as a chapter end but gives no
            // milestone.
            if (ep == 1 && (ch == 5 || ch == 10)) analytics_->TrackChapterMilestone(ch);
        }
        // Stored even without a tracker, so a chapter finished while there was none is not
        // reported on an immediate replay.
        StoreSetting(kLastChapterKey, ch);
    }
}

// An empty result means there is no list to open. ShowChapterEnd and ShowGameEnd rely on that to
// leave the action empty.
StoryHud::Action StoryHud::DramaListAction(const ContextPtr& c) const {
    if (!c->_ui || !c->_ui->HasMoreStories()) return nullptr;
    return [ui = c->_ui] { ui->OpenMoreStories(); };
}

void StoryHud::ShowChapterEndMenu(const ContextPtr& c) {
    const server::SavePtr save = CurrentSave(*c);
    const storage::Text chapterId = save ? save->chapterId : std::nullopt;
    const storage::Text nextId = GetNextChapterID(c->drama.get(), chapterId);
    const int restartCost = c->_client ? c->_client->GetChapterCost(chapterId.value_or("")) : 1;
    const int nextCost = c->_client ? c->_client->GetChapterCost(nextId.value_or("")) : 1;
    // The costs shown on the buttons are the same values that Process checks on a press, so keep
    // them in step. The replay asks for confirmation first; the continue passes no text key and
    // starts at once.
    ShowChapterEnd(restartCost, nextCost,
                   Process(c, restartCost, "RESTART_EPISODE", "RESTART_CONFIRM_MESSAGE", RestartChapterRequest(c)),
                   Process(c, nextCost, std::nullopt, std::nullopt, NextChapterRequest(c)),
                   DramaListAction(c));
}

void StoryHud::ShowEpisodeEndMenu(const ContextPtr& c, bool withSeasons) {
    Action selectSeason;
    if (withSeasons && c->_ui) selectSeason = [ui = c->_ui] { ui->ShowSeasonSelection(true); };
    // The keys as the texts have them: "RESTART_EPISODE" titles the chapter's replay, "RESTART_CHAPTER" the
    // episode's.
    ShowGameEnd(Process(c, 1, "RESTART_EPISODE", "RESTART_FINAL_CHAPTER", RestartChapterRequest(c)),
                Process(c, 1, "RESTART_CHAPTER", "RESTART_FROM_FIRST", RestartEpisodeRequest(c)),
                std::move(selectSeason), DramaListAction(c));
}

void StoryHud::ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList) {
    // An empty action must stay empty. Wrapping it regardless would hand the presenter a callable
    // that looks usable and throws std::bad_function_call when it reaches list().
    if (dramaList) {
        dramaList = [analytics = analytics_, list = std::move(dramaList)] {
            if (analytics) analytics->TrackMetric(StoryHudEvents::Click, {StoryHudEvents::ChapterEndUrl});
            list();
        };
    }
    presenter_->ShowChapterEnd(restartCost, nextCost, std::move(restart), std::move(next), std::move(dramaList));
}

void StoryHud::ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason, Action dramaList) {
    if (dramaList) {
        dramaList = [analytics = analytics_, list = std::move(dramaList)] {
            if (analytics) analytics->TrackMetric(StoryHudEvents::Click, {StoryHudEvents::DramaEndUrl});
            list();
        };
    }
    presenter_->ShowGameEnd(std::move(restartChapter), std::move(restartEpisode), std::move(selectSeason),
                            std::move(dramaList));
}

// ---- replays and continues --------------------------------------------------------------------------------------

StoryHud::Action StoryHud::Process(const ContextPtr& c, int tickets, std::optional<std::string> titleKey,
                                   std::optional<std::string> textKey, Request request) {
    // Building the action checks and requests nothing. Balance, texts and save are all looked up
    // when the button is pressed, so an action made long before still works with current values.
    return Bound<>([c, tickets, titleKey, textKey, request](StoryHud& hud) {
        if (!c->_ui || !c->_ui->CheckRequiredAssets(0, tickets, 0, std::nullopt)) return;
        // The text key alone decides whether a question is asked; a title key without a text key
        // has no effect.
        if (!textKey) {
            hud.ConfirmedProcess(c, request);
            return;
        }
        std::optional<std::string> title;
        if (titleKey) title = Translate(*titleKey);
        auto answer = hud.Bound<bool>([weak = std::weak_ptr<PlayContext>(c), request](StoryHud& self, bool yes) {
            if (const ContextPtr context = weak.lock(); context && yes) self.ConfirmedProcess(context, request);
        });
        c->_ui->ShowConfirm(std::move(title), Translate(*textKey), std::move(answer));
    });
}

void StoryHud::ConfirmedProcess(const ContextPtr& c, const Request& request) {
    c->chapterEndVisible = false;
    UpdateHomeButtonVisible(c);
    Hud(true);
    // The save is read at confirmation, not when the menu was built, so progress stored in between
    // is what the server receives.
    request(CurrentSave(*c),
            Bound<server::SavePtr, std::optional<server::UserState>>(
                [c](StoryHud& hud, server::SavePtr save, std::optional<server::UserState> user) {
                    hud.Replay(c, std::move(save), std::move(user));
                }),
            Bound<std::string>([c](StoryHud& hud, std::string text) {
                hud.Hud(false);
                // The end dialog stays open: its floating buttons come back with it.
                c->chapterEndVisible = true;
                hud.UpdateHomeButtonVisible(c);
                hud.NetworkError(c, std::move(text), nullptr);
            }));
}

// Common landing point of replays, continues, jumps and restarts. The order matters: the new save
// goes in, the old backlog is emptied and the dialogs are closed before play starts, because
// playFromSave has to find the new save in place.
void StoryHud::Replay(const ContextPtr& c, server::SavePtr save, std::optional<server::UserState> user) {
    Hud(false);
    // A reset brings no user state, and the balances shown so far then stay as they are.
    if (user && c->_updateUserStatus) c->_updateUserStatus(*user);
    if (c->_save) c->_save->SetSaveData(std::move(save));
    if (c->_backlog) {
        c->_backlog->Clear();
        if (!c->_backlog->Save()) platform::Log::Error("Story HUD: could not write the emptied backlog");
    }
    presenter_->CloseAllModals();
    if (c->playFromSave) c->playFromSave();
}

namespace {
// A request that fails at once: no game service (or its context is gone).
void NoService(const server::GameService::Failure& failure) {
    if (failure) failure("NETWORK_DEFAULT_ERROR");
}
}  // namespace

StoryHud::Request StoryHud::RestartChapterRequest(const ContextPtr& context) const {
    // The client is looked up when the request runs. If the context or its client is gone by then,
    // failure is called before this returns, so the caller's indicator is still switched off.
    return [weak = std::weak_ptr<PlayContext>(context)](server::SavePtr save, auto done,
                                                        server::GameService::Failure failure) {
        const ContextPtr c = weak.lock();
        if (!c || !c->_client) return NoService(failure);
        c->_client->RestartChapter(std::move(save), std::move(done), std::move(failure));
    };
}

StoryHud::Request StoryHud::NextChapterRequest(const ContextPtr& context) const {
    return [weak = std::weak_ptr<PlayContext>(context)](server::SavePtr save, auto done,
                                                        server::GameService::Failure failure) {
        const ContextPtr c = weak.lock();
        if (!c || !c->_client) return NoService(failure);
        // Adapts the server's answer, which always has a user state, to the common done callback,
        // where that state is optional.
        c->_client->NextChapter(
            std::move(save), [done](server::SavePtr next, server::UserState user) { done(std::move(next), user); },
            std::move(failure));
    };
}

StoryHud::Request StoryHud::RestartEpisodeRequest(const ContextPtr& context) const {
    return [weak = std::weak_ptr<PlayContext>(context)](server::SavePtr save, auto done,
                                                        server::GameService::Failure failure) {
        const ContextPtr c = weak.lock();
        // Cleared before the client test, so it takes effect even if the request fails at once. A
        // chat step still waiting for a tap sees the flag and declines the tap.
        if (c) c->overrideTextBoxVisible = false;
        if (!c || !c->_client) return NoService(failure);
        c->_client->ResetGameProgress(
            std::move(save), [done](server::SavePtr first) { done(std::move(first), std::nullopt); },
            std::move(failure));
    };
}

// ---- jumps and the main menu's restart --------------------------------------------------------------------------

void StoryHud::OnNextChapter(const ContextPtr& c, const std::string& nextChapterId) {
    Hud(true);
    auto failed = Bound<std::string>([c](StoryHud& hud, std::string text) {
        hud.Hud(false);
        hud.NetworkError(c, std::move(text), nullptr);
    });
    // Uses the same failure handler as a server error, so the indicator turned on above goes off
    // again. Unlike ProcessEndChapter, no retry is attached.
    if (!c->_client) return NoService(failed);
    c->_client->JumpToChapter(nextChapterId, CurrentSave(*c),
                              Bound<server::SavePtr, server::UserState>(
                                  [c](StoryHud& hud, server::SavePtr save, server::UserState user) {
                                      hud.Replay(c, std::move(save), user);
                                  }),
                              std::move(failed));
}

void StoryHud::RestartGame(const ContextPtr& c) {
    Hud(true);
    auto failed = Bound<std::string>([c](StoryHud& hud, std::string text) {
        hud.Hud(false);
        hud.NetworkError(c, std::move(text), nullptr);
    });
    if (!c->_client) return NoService(failed);
    c->_client->ResetGameProgress(
        CurrentSave(*c),
        Bound<server::SavePtr>([c](StoryHud& hud, server::SavePtr save) { hud.Replay(c, std::move(save), std::nullopt); }),
        std::move(failed));
}

}  // namespace plotwave::ui::hud
