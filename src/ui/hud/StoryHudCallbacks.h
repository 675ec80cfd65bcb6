/*
 * Lets plain functions stand in for two virtual interfaces, so a play context can be wired up
 * without writing a subclass. Each override looks at its own function when it is called, then
 * forwards its arguments or takes a fixed fallback. The overrides keep no state between calls, so
 * replacing a function affects the next call. Continuations are moved into the function that
 * receives them, which from then on has to run them.
 */
#pragma once
// StoryHudCallbacks: one action per operation of the story engine's app callbacks and of the presenter's listener,
// implementing both by invoking them. The story HUD fills one for each play context; an action left empty does
// nothing (OnChoice then accepts, PriceOf answers 0, RunPurchase reports a failure, BacklogText none).

#include <functional>
#include <optional>
#include <string>

#include "story/IStoryUI.h"
#include "ui/story/IGameUIListener.h"

namespace plotwave::ui::hud {

// The stored functions are invoked in place, not through a copy. An action must therefore not
// reassign its own member while it runs, since that would destroy the callable being executed.
class StoryHudCallbacks final : public story::IStoryAppCallbacks, public IGameUIListener {
public:
    using StoryAction = story::StoryAction;
    using ChatAction = std::function<void(const std::string& commandId, const std::string& text,
                                          const std::string& profile, int affection, const std::string& name,
                                          EmotionAction onEmotion, StoryAction onDone)>;
    using YesNoChatAction = std::function<void(const std::string& commandId, const std::string& text,
                                               const std::string& profile, int affection, const std::string& name,
                                               EmotionAction onEmotion, ResultAction onResult)>;

    // IStoryAppCallbacks, in slot order.
    std::function<void(const std::string&)> onInput;
    std::function<bool(const std::string&, const std::string&, const std::string&)> onChoice;
    std::function<void(const std::string&)> onChapterEnd;
    std::function<void(const std::string&, const std::string&)> onNextChapter;
    std::function<void(const std::string&)> onEpisodeEnd;
    std::function<void(bool)> onPause;
    // With no function set, neither onEmotion nor onDone is run, so a story command that waits for
    // onDone gets no answer from here. The same goes for aiYesNoChat and its onResult.
    ChatAction aiChat;
    YesNoChatAction aiYesNoChat;
    // IGameUIListener, in slot order.
    std::function<int(const std::string&)> priceOf;
    std::function<void(const std::string&, Action, Action)> runPurchase;
    std::function<std::optional<std::string>()> backlogText;
    std::function<void(bool)> textBoxVisible;
    std::function<void(bool)> choicesVisible;
    std::function<void(bool)> backlogVisible;

    void OnInput(const std::string& nextCommandId) override {
        if (onInput) onInput(nextCommandId);
    }
    bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId) override {
        // The empty test comes first and short-circuits: no function means true, otherwise the
        // function's own answer goes back unchanged, and false refuses the choice.
        return !onChoice || onChoice(commandId, nextCommandId, purchaseId);
    }
    void OnChapterEnd(const std::string& commandId) override {
        if (onChapterEnd) onChapterEnd(commandId);
    }
    void OnNextChapter(const std::string& commandId, const std::string& nextChapterId) override {
        if (onNextChapter) onNextChapter(commandId, nextChapterId);
    }
    void OnEpisodeEnd(const std::string& commandId) override {
        if (onEpisodeEnd) onEpisodeEnd(commandId);
    }
    void OnPause(bool paused) override {
        if (onPause) onPause(paused);
    }
    void AIChat(const std::string& commandId, const std::string& text, const std::string& profile, int affection,
                const std::string& name, EmotionAction onEmotion, StoryAction onDone) override {
        if (aiChat) aiChat(commandId, text, profile, affection, name, std::move(onEmotion), std::move(onDone));
    }
    void AIYesNoChat(const std::string& commandId, const std::string& text, const std::string& profile,
                     int affection, const std::string& name, EmotionAction onEmotion,
                     ResultAction onResult) override {
        if (aiYesNoChat)
            aiYesNoChat(commandId, text, profile, affection, name, std::move(onEmotion), std::move(onResult));
    }

    int PriceOf(const std::string& purchaseId) override { return priceOf ? priceOf(purchaseId) : 0; }
    void RunPurchase(const std::string& purchaseId, Action onSuccess, Action onFailure) override {
        // A purchase gets an answer even with no function set: onFailure then runs before this
        // call returns and onSuccess is dropped. Callers must be ready for that immediate answer.
        if (runPurchase) runPurchase(purchaseId, std::move(onSuccess), std::move(onFailure));
        else if (onFailure) onFailure();
    }
    // No function gives nullopt, which stays distinct from a function that returns an empty
    // string.
    std::optional<std::string> BacklogText() override { return backlogText ? backlogText() : std::nullopt; }
    void TextBoxVisible(bool visible) override {
        if (textBoxVisible) textBoxVisible(visible);
    }
    void ChoicesVisible(bool visible) override {
        if (choicesVisible) choicesVisible(visible);
    }
    void OnBacklogVisible(bool visible) override {
        if (backlogVisible) backlogVisible(visible);
    }
};

}  // namespace plotwave::ui::hud
