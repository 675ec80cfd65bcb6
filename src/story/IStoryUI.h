#pragma once
// IStoryUI: what the Content module asks of the story UI (implemented by the UI's presenter), and
// IStoryAppCallbacks: what it tells the app's story controller. Operations in slot order.
//
// Content never waits on either. Actions handed over (onChoice, onOK, ...) may be run later from the UI's own
// input handling on the main thread, or at once inside the call; each is meant to run once (a yes/no pair or a
// banner's onOK/onCancel: exactly one of the two). Content makes them safe to run late or twice: after the
// module is gone, after a later state restored it, or a second time, they do nothing.

#include <functional>
#include <memory>
#include <string>

namespace plotwave::platform {
class Texture2D;
}  // namespace plotwave::platform

namespace plotwave::story {

using StoryAction = std::function<void()>;

class IStoryUI {
public:
    virtual ~IStoryUI() = default;
    // 1. Shows or hides the text box (speaker plate and text).
    virtual void SetTextBoxVisible(bool visible) = 0;
    // 2. Shows the speaker name (none when empty) and starts revealing the text.
    virtual void SetText(const std::string& speaker, const std::string& text) = 0;
    // 3. Opacity of the text box backgrounds; the view clamps it to 0..1.
    virtual void SetTextBackgroundAlpha(float alpha) = 0;
    // 4. Shows the whole current text at once.
    virtual void SkipTyping() = 0;
    // 5. True when no text is being revealed.
    virtual bool IsTypingDone() = 0;
    // 6. Shows the auto-mode state on the auto button.
    virtual void SetAuto(bool on) = 0;
    // 7. Shows or hides the indicator that the story waits for a tap.
    virtual void SetReadyIconVisible(bool visible) = 0;
    // 8. Removes every choice button and hides the choice list.
    virtual void ClearChoices() = 0;
    // 9. Adds a choice button and shows the list. `purchaseId` names the paid offer whose price it shows (empty:
    //    free). `onChoice` runs when the player picks it and any purchase it needs has succeeded.
    virtual void AddChoice(const std::string& text, const std::string& purchaseId, const std::string& label,
                           StoryAction onChoice) = 0;
    // 10. Closes every open story dialog; runs none of their actions.
    virtual void CloseAllModals() = 0;
    // 11. A message dialog; `onOK` when it is closed.
    virtual void ShowMessage(const std::string& title, const std::string& text, StoryAction onOK) = 0;
    // 12. A yes/no dialog; exactly one of the two when it is closed.
    virtual void ShowYesNo(const std::string& title, const std::string& text, StoryAction onYes,
                           StoryAction onNo) = 0;
    // 13. The picture as a banner dialog: `onOK` when accepted, `onCancel` otherwise; with no picture, `onCancel`
    //     at once.
    virtual void ShowBanner(std::shared_ptr<platform::Texture2D> image, StoryAction onOK, StoryAction onCancel) = 0;
};

class IStoryAppCallbacks {
public:
    using EmotionAction = std::function<void(const std::string& emotion)>;
    using ResultAction = std::function<void(bool yes)>;

    virtual ~IStoryAppCallbacks() = default;
    // 1. Right before the story continues from a tap at `nextCommandId` (the app saves the progress there).
    virtual void OnInput(const std::string& nextCommandId) = 0;
    // 2. The player picked a choice: true lets the story jump to `nextCommandId`; false refuses it (nothing
    //    happens).
    virtual bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                          const std::string& purchaseId) = 0;
    // 3. The chapter ends here; the app ends it.
    virtual void OnChapterEnd(const std::string& commandId) = 0;
    // 4. The story continues in chapter `nextChapterId`; the app loads it.
    virtual void OnNextChapter(const std::string& commandId, const std::string& nextChapterId) = 0;
    // 5. The episode ends here.
    virtual void OnEpisodeEnd(const std::string& commandId) = 0;
    // 6. The story was paused or resumed through the Content module.
    virtual void OnPause(bool paused) = 0;
    // 7. A character chat: `onEmotion` any number of times, then `onDone` once when it is over.
    virtual void AIChat(const std::string& commandId, const std::string& text, const std::string& profile,
                        int affection, const std::string& name, EmotionAction onEmotion, StoryAction onDone) = 0;
    // 8. A yes/no character chat: `onEmotion` any number of times, then `onResult` once with the answer.
    virtual void AIYesNoChat(const std::string& commandId, const std::string& text, const std::string& profile,
                             int affection, const std::string& name, EmotionAction onEmotion,
                             ResultAction onResult) = 0;
};

}  // namespace plotwave::story
