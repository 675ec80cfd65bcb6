#pragma once
// StoryHud: joins a playing chapter to the rest of the app. It owns the story UI presenter and, each time the app
// controller is about to play a chapter, takes that play's collaborators as a play context (Init). It then
// answers the story engine's app callbacks and the presenter's listener: it saves progress as the player
// advances, prices and buys paid choices, keeps the hub's floating buttons in step with what the story shows,
// routes the back key and hides the hub while the story is paused; it ends chapters (the end dialogs, replays,
// continues, chapter jumps, the main menu's restart) and runs character chats in the text box.
//
// Index: play context · analytics names · the HUD · chapter ends (StoryHudChapterEnd.cpp) · chats
// (StoryHudChat.cpp)
//
// Play contexts are shared, not copied into the HUD: every handler and pending server answer holds the context it
// was made in and acts on that one only, never on a context that replaced it. A character chat's answer that
// comes after its context was replaced only turns the loading indicator off.
//
// Paid choices: only the ruby price makes a choice paid (a ruby price of 0 with a ticket price is free). A purchase
// runs once per product at a time: RunPurchase for an id whose purchase is in flight sends nothing and reports a
// failure. RunPurchase always ends in exactly one of its two actions.
//
// The engine keeps one extra input handler at a time, so Init removes a chat's tap step left over from the
// previous context. The settings store keeps "lreid" and "lrcid" (the last episode and chapter-in-episode whose
// end was reported) and "acht_<command>_<profile>" (a chat's conversation id).
//
// Main thread only. The HUD clears the presenter's listener and the engine's app callbacks (where they are still
// its own) when it goes; answers arriving after that do nothing but end the purchase they belong to.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/api/GameService.h"
#include "storage/SaveStore.h"
#include "story/DramaData.h"
#include "story/Transcript.h"
#include "ui/hud/IHudGameService.h"
#include "ui/hud/IHudMenu.h"
#include "ui/hud/StoryHudCallbacks.h"
#include "ui/story/GameUIPresenter.h"

namespace plotwave::app {
class IAnalyticsTracker;
}  // namespace plotwave::app

namespace plotwave::ui::hud {

using NetworkErrorAction = std::function<void(std::string textOrKey, std::function<void()> retry)>;
using UserStatusAction = std::function<void(const server::UserState& user)>;

// ---- play context ---------------------------------------------------------------------------------------------

struct PlayContext {
    std::shared_ptr<story::DramaData> drama;
    std::function<void()> uploadSave;
    std::function<void()> playFromSave;
    std::shared_ptr<IHudGameService> _client;  // null: no game service (every request fails)
    std::shared_ptr<IHudMenu> _ui;
    std::shared_ptr<storage::SaveStore> _save;
    std::shared_ptr<story::Transcript> _backlog;
    UserStatusAction _updateUserStatus;
    NetworkErrorAction _showNetworkError;
    // The chapter's purchasable choices; none until the game service answered (or when it failed).
    std::optional<std::vector<server::LocalProduct>> localProducts;
    bool textboxVisible = false;
    bool choicesVisible = false;
    bool chapterEndVisible = false;
    bool backlogVisible = false;
    bool overrideTextBoxVisible = false;  // a chat holds the text box open
};
using ContextPtr = std::shared_ptr<PlayContext>;

// ---- analytics names ------------------------------------------------------------------------------------------

struct StoryHudEvents {
    static constexpr const char* Click = "click";
    static constexpr const char* Choice = "choice";
    static constexpr const char* ChapterEndUrl = "ch_end_url";
    static constexpr const char* DramaEndUrl = "dr_end_url";
};

// ---- the HUD --------------------------------------------------------------------------------------------------

class StoryHud {
public:
    using Action = std::function<void()>;
    // The server operation a replay or continue button runs: (save, result(new save, user state or none), failure).
    using Request = std::function<void(server::SavePtr, std::function<void(server::SavePtr, std::optional<server::UserState>)>,
                                       server::GameService::Failure)>;

    // The loading screen's busy indicator and message dialog; by default the LoadingUI front.
    struct LoadingFront {
        std::function<void(bool)> setHudVisible;
        std::function<void(std::optional<std::string> caption, std::string text, std::function<void()> onOK)> showMessage;
        static LoadingFront Default();
    };

    static constexpr std::string_view kLastEpisodeKey = "lreid";
    static constexpr std::string_view kLastChapterKey = "lrcid";
    static constexpr std::string_view kChatKeyPrefix = "acht_";
    static constexpr std::string_view kJapanese = "日本語";

    // `analytics` may be null (every report is skipped). Creates the presenter, which registers with the engine.
    explicit StoryHud(app::IAnalyticsTracker* analytics, LoadingFront loading = LoadingFront::Default());
    ~StoryHud();
    StoryHud(const StoryHud&) = delete;
    StoryHud& operator=(const StoryHud&) = delete;

    // Japanese mode of the story UI on exactly for "日本語".
    void SetLanguage(const std::string& language);
    bool IsJapaneseMode() const;

    // Starts a play context (replacing the previous one): closes the story dialogs, hides the balance headers,
    // installs the restart and back-key handlers on the menu, loads the in-story products, and installs this
    // context's callbacks as the engine's app callbacks and the presenter's listener.
    void Init(std::shared_ptr<story::DramaData> drama, std::function<void()> uploadSave,
              std::function<void()> playFromSave, std::shared_ptr<IHudGameService> client,
              std::shared_ptr<IHudMenu> ui, std::shared_ptr<storage::SaveStore> save,
              std::shared_ptr<story::Transcript> backlog, UserStatusAction updateUserStatus,
              NetworkErrorAction showNetworkError);

    // The chapter-end dialog; the drama-list action (may be empty) reports the "click" metric first.
    void ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList);
    // The end-of-episode or end-of-game dialog (no select-season action: its button is hidden).
    void ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason, Action dramaList);

    // Episode and chapter numbers of a chapter (index + 1 in the drama; 0 and 0 for a chapter it does not hold).
    static std::pair<int, int> LegacyNumbers(const story::DramaData* drama, const storage::Text& chapterId);
    // Whether the save's chapter is the last of its episode (true when the episode is not in the drama).
    static bool IsLastChapter(const story::DramaData* drama, const storage::Text& episodeId,
                              const storage::Text& chapterId);
    static bool IsLastEpisode(const story::DramaData* drama, const storage::Text& episodeId);
    // The chapter after this one in its episode; none for the last one or an unknown id.
    static storage::Text GetNextChapterID(const story::DramaData* drama, const storage::Text& chapterId);

    // --- Inspection ---
    const ContextPtr& Context() const { return context_; }
    GameUIPresenter& Presenter() const { return *presenter_; }
    const std::shared_ptr<StoryHudCallbacks>& Callbacks() const { return callbacks_; }
    // The chat's tap step registered with the engine (0: none).
    int TapStepToken() const { return tapToken_; }

private:
    struct Token {
        StoryHud* hud;
    };
    struct Conversation;
    using ConversationPtr = std::shared_ptr<Conversation>;

    // An action that runs `fn(hud, args...)` while this HUD lives.
    template <class... A, class F>
    std::function<void(A...)> Bound(F fn) const;
    void Hud(bool visible) const;
    void NetworkError(const ContextPtr& c, std::string text, Action retry) const;
    void Metric(const std::string& key, std::vector<std::string> values) const;
    bool IsCurrent(const ContextPtr& c) const { return c == context_; }
    StoryHudCallbacks MakeCallbacks(const ContextPtr& c);

    // Story HUD controller.
    void UpdateVariables(const ContextPtr& c) const;
    void UpdateHomeButtonVisible(const ContextPtr& c) const;
    void OnInput(const ContextPtr& c, const std::string& nextCommandId);
    bool OnChoice(const ContextPtr& c, const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId);
    int PriceOf(const ContextPtr& c, const std::string& purchaseId) const;
    void RunPurchase(const ContextPtr& c, const std::string& purchaseId, Action onSuccess, Action onFailure);
    void TextBoxVisible(const ContextPtr& c, bool visible);
    void BacklogVisible(const ContextPtr& c, bool visible);
    bool OnBackKey(const ContextPtr& c);

    // Chapter end, replays and jumps.
    void OnChapterEnd(const ContextPtr& c, const std::string& commandId);
    void ProcessEndChapter(const ContextPtr& c);
    void ChapterEndMenuStep(const ContextPtr& c);
    void ShowChapterEndMenu(const ContextPtr& c);
    void ShowEpisodeEndMenu(const ContextPtr& c, bool withSeasons);
    Action Process(const ContextPtr& c, int tickets, std::optional<std::string> titleKey,
                   std::optional<std::string> textKey, Request request);
    void ConfirmedProcess(const ContextPtr& c, const Request& request);
    void Replay(const ContextPtr& c, server::SavePtr save, std::optional<server::UserState> user);
    Request RestartChapterRequest(const ContextPtr& c) const;
    Request NextChapterRequest(const ContextPtr& c) const;
    Request RestartEpisodeRequest(const ContextPtr& c) const;
    void OnNextChapter(const ContextPtr& c, const std::string& nextChapterId);
    void RestartGame(const ContextPtr& c);
    // The menu's more-stories list, when it has one.
    Action DramaListAction(const ContextPtr& c) const;

    // Character chats.
    void ProcessAIChat(const ContextPtr& c, server::AiChatKind type, const std::string& commandId,
                       const std::string& text, const std::string& profile, int affection, const std::string& name,
                       story::IStoryAppCallbacks::EmotionAction onEmotion,
                       story::IStoryAppCallbacks::ResultAction onResult);
    void ShowInput(const ContextPtr& c, const ConversationPtr& chat);
    void Submit(const ContextPtr& c, const ConversationPtr& chat, const std::string& entry);
    void ShowAnswer(const ContextPtr& c, const ConversationPtr& chat, const server::AiChatReply& reply);
    // Takes its context and chat by value: unregistering the tap step destroys the handler holding them.
    bool OnTapAfterAnswer(ContextPtr c, ConversationPtr chat, bool finished, bool yesNo, int token);
    void DropTapStep();

    app::IAnalyticsTracker* analytics_;
    LoadingFront loading_;
    std::shared_ptr<GameUIPresenter> presenter_;
    std::shared_ptr<Token> token_;
    ContextPtr context_;
    std::shared_ptr<StoryHudCallbacks> callbacks_;
    std::set<std::string> purchasesInFlight_;
    int tapToken_ = 0;
};

template <class... A, class F>
std::function<void(A...)> StoryHud::Bound(F fn) const {
    return [weak = std::weak_ptr<Token>(token_), fn = std::move(fn)](A... args) {
        if (const auto token = weak.lock()) fn(*token->hud, std::forward<A>(args)...);
    };
}

}  // namespace plotwave::ui::hud
