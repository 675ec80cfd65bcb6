// The story HUD's character chats: the text box becomes an input field, each entry goes to the server, each answer
// shows as the character's line, and a tap after it either opens the next turn or, when the server said the chat
// is over, hands the outcome back to the story. The conversation id lives in the settings store per command and
// profile until the finished turn's tap, so a chat left midway resumes the same server conversation.
#include <string>

#include "app/text/LocalizedText.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/prefs/Settings.h"
#include "story/Engine.h"
#include "ui/hud/StoryHud.h"

namespace plotwave::ui::hud {

struct StoryHud::Conversation {
    std::string commandID;
    std::string text;
    std::string profile;
    server::AiChatKind type = server::AiChatKind::EndsCommand;
    int affection = 0;
    std::string name;
    story::IStoryAppCallbacks::EmotionAction onEmotion;
    story::IStoryAppCallbacks::ResultAction onResult;
    std::string idPerf;
    std::string conversationId;
};

namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void SaveSettings() {
    if (!platform::Settings::Current().Save()) platform::Log::Error("Story HUD: could not write the settings store");
}

}  // namespace

void StoryHud::ProcessAIChat(const ContextPtr& c, server::AiChatKind type, const std::string& commandId,
                             const std::string& text, const std::string& profile, int affection,
                             const std::string& name, story::IStoryAppCallbacks::EmotionAction onEmotion,
                             story::IStoryAppCallbacks::ResultAction onResult) {
    auto chat = std::make_shared<Conversation>();
    chat->commandID = commandId;
    chat->text = text;
    chat->profile = profile;
    chat->type = type;
    chat->affection = affection;
    chat->name = name;
    chat->onEmotion = std::move(onEmotion);
    chat->onResult = std::move(onResult);
    chat->idPerf = std::string(kChatKeyPrefix) + commandId + "_" + profile;
    platform::Settings& settings = platform::Settings::Current();
    chat->conversationId = settings.GetString(chat->idPerf);
    if (chat->conversationId.empty()) {
        std::string id = platform::Guid::NewV4();
        std::erase(id, '-');
        chat->conversationId = id;
        settings.SetString(chat->idPerf, id);
        SaveSettings();
    }
    ShowInput(c, chat);
}

void StoryHud::ShowInput(const ContextPtr& c, const ConversationPtr& chat) {
    c->overrideTextBoxVisible = true;
    presenter_->SetInputHandler(Bound<const std::string&>(
        [c, chat](StoryHud& hud, const std::string& entry) { hud.Submit(c, chat, entry); }));
    presenter_->SetTextBoxVisible(true);
    presenter_->SetText("", chat->text);  // the prompt is the empty field's placeholder
}

void StoryHud::Submit(const ContextPtr& c, const ConversationPtr& chat, const std::string& entry) {
    if (entry.empty()) {
        if (loading_.showMessage)
            loading_.showMessage(std::nullopt, app::LocalizedText::Resolve(app::LocalizedText("TXT_INPUT_REQUIRED")),
                                 nullptr);
        return;
    }
    Hud(true);
    auto failed = Bound<std::string>([c](StoryHud& hud, std::string text) {
        hud.Hud(false);
        hud.NetworkError(c, std::move(text), nullptr);  // the input stays open for another try
    });
    if (!c->_client) return failed("NETWORK_DEFAULT_ERROR");
    c->_client->RequestAIChat(chat->conversationId, chat->commandID, chat->profile, chat->type, chat->affection, entry,
                              Bound<server::AiChatReply>([c, chat](StoryHud& hud, server::AiChatReply reply) {
                                  hud.ShowAnswer(c, chat, reply);
                              }),
                              std::move(failed));
}

void StoryHud::ShowAnswer(const ContextPtr& c, const ConversationPtr& chat, const server::AiChatReply& reply) {
    Hud(false);
    if (!IsCurrent(c)) return;  // the chapter was left meanwhile: the stored id resumes the chat next time
    std::string answer = reply.message;
    if (!answer.empty()) {
        const story::StoryVariables& variables = story::Engine::Instance().Variables();
        const auto player = variables.find("player");
        if (player != variables.end() && player->second) ReplaceAll(answer, "[MC]", *player->second);
    }
    presenter_->SetInputHandler(nullptr);
    presenter_->SetTextBoxVisible(true);
    presenter_->SetText(chat->name, answer);
    if (!reply.emotion.empty() && chat->onEmotion) chat->onEmotion(reply.emotion);

    DropTapStep();
    auto token = std::make_shared<int>(0);
    const bool finished = reply.finished;
    const bool yesNo = reply.yesNo;
    tapToken_ = story::Engine::Instance().RegisterExtraInput(
        [weak = std::weak_ptr<Token>(token_), c, chat, finished, yesNo, token](int, int, int, int) {
            const auto hud = weak.lock();
            if (!hud) {
                story::Engine::Instance().UnregisterExtraInput(*token);
                return false;
            }
            return hud->hud->OnTapAfterAnswer(c, chat, finished, yesNo, *token);
        });
    *token = tapToken_;
    if (tapToken_ == 0) platform::Log::Error("Story HUD: the story engine took no tap step for the chat's answer");
}

bool StoryHud::OnTapAfterAnswer(ContextPtr c, ConversationPtr chat, bool finished, bool yesNo, int token) {
    story::Engine::Instance().UnregisterExtraInput(token);
    if (tapToken_ == token) tapToken_ = 0;
    if (!IsCurrent(c) || !c->overrideTextBoxVisible) return false;  // the play context was reset meanwhile
    if (finished) {
        platform::Settings::Current().SetString(chat->idPerf, "");
        SaveSettings();
        c->overrideTextBoxVisible = false;
        if (chat->onResult) chat->onResult(yesNo);
        return true;
    }
    ShowInput(c, chat);
    return true;
}

void StoryHud::DropTapStep() {
    if (tapToken_ == 0) return;
    story::Engine::Instance().UnregisterExtraInput(tapToken_);
    tapToken_ = 0;
}

}  // namespace plotwave::ui::hud
