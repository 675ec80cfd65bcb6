#pragma once
// Recording stand-ins for the story UI and the app's story controller. Every call is logged as one entry
// ("SetText(Ann|Hello)", "OnChoice(c1|next|)") and the actions handed over are kept, so a test runs them when the
// player would. `typingDone` is what IsTypingDone answers: SetText clears it, SkipTyping sets it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "story/IStoryUI.h"

namespace plotwave::story::test {

inline std::string JoinLog(const std::vector<std::string>& log) {
    std::string all;
    for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
    return all;
}

class RecordingStoryUI final : public IStoryUI {
public:
    struct ChoiceButton {
        std::string text, purchaseId, label;
        StoryAction onChoice;
    };
    struct Dialog {
        std::string kind;  // "message", "yesno", "banner"
        StoryAction first;   // onOK, onYes
        StoryAction second;  // onNo, onCancel
    };

    std::vector<std::string> log;
    std::vector<ChoiceButton> choices;
    std::vector<Dialog> dialogs;
    bool typingDone = true;
    bool textBoxVisible = false;
    bool readyIconVisible = false;
    bool autoShown = false;
    std::shared_ptr<platform::Texture2D> lastBanner;

    void Clear() { log.clear(); }
    std::string Joined() const { return JoinLog(log); }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& entry : log) n += entry.starts_with(prefix) ? 1 : 0;
        return n;
    }

    void SetTextBoxVisible(bool visible) override {
        textBoxVisible = visible;
        log.push_back(visible ? "TextBox(on)" : "TextBox(off)");
    }
    void SetText(const std::string& speaker, const std::string& text) override {
        typingDone = false;
        log.push_back("SetText(" + speaker + "|" + text + ")");
    }
    void SetTextBackgroundAlpha(float alpha) override { log.push_back("Alpha(" + std::to_string(alpha) + ")"); }
    void SkipTyping() override {
        typingDone = true;
        log.push_back("SkipTyping");
    }
    bool IsTypingDone() override { return typingDone; }
    void SetAuto(bool on) override {
        autoShown = on;
        log.push_back(on ? "Auto(on)" : "Auto(off)");
    }
    void SetReadyIconVisible(bool visible) override {
        readyIconVisible = visible;
        log.push_back(visible ? "Ready(on)" : "Ready(off)");
    }
    void ClearChoices() override {
        choices.clear();
        log.push_back("ClearChoices");
    }
    void AddChoice(const std::string& text, const std::string& purchaseId, const std::string& label,
                   StoryAction onChoice) override {
        choices.push_back({text, purchaseId, label, std::move(onChoice)});
        log.push_back("AddChoice(" + text + "|" + purchaseId + "|" + label + ")");
    }
    void CloseAllModals() override {
        dialogs.clear();
        log.push_back("CloseAllModals");
    }
    void ShowMessage(const std::string& title, const std::string& text, StoryAction onOK) override {
        dialogs.push_back({"message", std::move(onOK), {}});
        log.push_back("ShowMessage(" + title + "|" + text + ")");
    }
    void ShowYesNo(const std::string& title, const std::string& text, StoryAction onYes, StoryAction onNo) override {
        dialogs.push_back({"yesno", std::move(onYes), std::move(onNo)});
        log.push_back("ShowYesNo(" + title + "|" + text + ")");
    }
    void ShowBanner(std::shared_ptr<platform::Texture2D> image, StoryAction onOK, StoryAction onCancel) override {
        lastBanner = image;
        log.push_back(image ? "ShowBanner(picture)" : "ShowBanner(none)");
        if (!image) {
            if (onCancel) onCancel();
            return;
        }
        dialogs.push_back({"banner", std::move(onOK), std::move(onCancel)});
    }
};

class RecordingAppCallbacks final : public IStoryAppCallbacks {
public:
    struct Chat {
        std::string commandId;
        int affection = 0;
        EmotionAction onEmotion;
        StoryAction onDone;      // AIChat
        ResultAction onResult;   // AIYesNoChat
    };

    std::vector<std::string> log;
    std::vector<Chat> chats;
    bool acceptChoices = true;
    std::function<void()> duringChoice;  // runs inside OnChoice (a test stops the engine there)

    void Clear() { log.clear(); }
    std::string Joined() const { return JoinLog(log); }

    void OnInput(const std::string& nextCommandId) override { log.push_back("OnInput(" + nextCommandId + ")"); }
    bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId) override {
        log.push_back("OnChoice(" + commandId + "|" + nextCommandId + "|" + purchaseId + ")");
        if (duringChoice) duringChoice();
        return acceptChoices;
    }
    void OnChapterEnd(const std::string& commandId) override { log.push_back("OnChapterEnd(" + commandId + ")"); }
    void OnNextChapter(const std::string& commandId, const std::string& nextChapterId) override {
        log.push_back("OnNextChapter(" + commandId + "|" + nextChapterId + ")");
    }
    void OnEpisodeEnd(const std::string& commandId) override { log.push_back("OnEpisodeEnd(" + commandId + ")"); }
    void OnPause(bool paused) override { log.push_back(paused ? "OnPause(on)" : "OnPause(off)"); }
    void AIChat(const std::string& commandId, const std::string& text, const std::string& profile, int affection,
                const std::string& name, EmotionAction onEmotion, StoryAction onDone) override {
        chats.push_back({commandId, affection, std::move(onEmotion), std::move(onDone), {}});
        log.push_back("AIChat(" + commandId + "|" + text + "|" + profile + "|" + std::to_string(affection) + "|" +
                      name + ")");
    }
    void AIYesNoChat(const std::string& commandId, const std::string& text, const std::string& profile,
                     int affection, const std::string& name, EmotionAction onEmotion,
                     ResultAction onResult) override {
        chats.push_back({commandId, affection, std::move(onEmotion), {}, std::move(onResult)});
        log.push_back("AIYesNoChat(" + commandId + "|" + text + "|" + profile + "|" + std::to_string(affection) +
                      "|" + name + ")");
    }
};

}  // namespace plotwave::story::test
