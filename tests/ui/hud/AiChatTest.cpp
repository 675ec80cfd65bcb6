// The story HUD's character chats: the conversation id kept per command and profile, the input field and its
// submit, the answer as the character's line with the player's name, the tap after it, and a tap step left over
// from an earlier play context.
#include <gtest/gtest.h>

#include <regex>

#include "story/Engine.h"
#include "story/IEngineModule.h"
#include "ui/hud/HudFixture.h"

namespace plotwave::ui::hud {
namespace {

using test::HudFixture;

constexpr const char* kInput = "StoryUI/TextBox/TextInputBg/Input";
constexpr const char* kSubmit = "StoryUI/TextBox/TextInputBg/BtnSubmit";

// Plays the story's side of a chat. StartChat passes in callbacks that write to `story`, Send
// types and submits, and the request then stays open until a test calls Ok or Fail on the service,
// so the state in between can be checked.
struct AiChatTest : HudFixture {
    std::vector<std::string> story;  // what the story was handed back: emotions and results

    void SetUp() override {
        HudFixture::SetUp();
        Init();
    }
    void StartChat(const std::string& command = "chat1", bool yesNo = false) {
        auto emotion = [this](const std::string& e) { story.push_back("emotion(" + e + ")"); };
        if (yesNo) {
            Callbacks().AIYesNoChat(command, "Say something", "mia", 7, "Mia", emotion,
                                    [this](bool yes) { story.push_back(yes ? "yes" : "no"); });
        } else {
            Callbacks().AIChat(command, "Say something", "mia", 7, "Mia", emotion, [this] { story.push_back("done"); });
        }
    }
    bool Send(const std::string& entry) {
        // An empty entry skips the typing and only presses submit. False from either step lets the
        // caller report the driver's last error.
        if (!entry.empty() && !ui->TypeText(kInput, entry)) return false;
        return ui->Click(kSubmit);
    }
    bool InputMode() { return Shown("StoryUI/TextBox/TextInputBg"); }
    std::string Line() { return TextAt("StoryUI/TextBox/TextBg/Text"); }
    // Offers a tap to the engine's extra input module, as the engine does with a tap its own modules leave.
    std::optional<bool> Tap() {
        // Null means that no extra input module is registered, which is different from a module
        // that returns false. The tests use it to check that a tap step is gone. The tap lands in
        // the middle of a 1080 by 1920 screen.
        for (story::IEngineModule* module : story::Engine::Instance().Modules())
            if (auto* extra = dynamic_cast<story::ExtraInputModule*>(module)) return extra->OnInput(540, 960, 1080, 1920);
        return std::nullopt;
    }
    std::string StoredId(const std::string& command = "chat1") {
        // The three states can be told apart: "(none)" if no id was written, an empty string after
        // a finished chat, otherwise the id. For "chat1" the key is "acht_chat1_mia".
        return platform::Settings::Current().GetString("acht_" + command + "_mia", "(none)");
    }
};

TEST_F(AiChatTest, AConversationIdIsCreatedReusedAndClearedByTheFinishedTurn) {
    StartChat();
    const std::string id = StoredId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_TRUE(InputMode());
    EXPECT_TRUE(Context().overrideTextBoxVisible);
    ASSERT_TRUE(Send("Hello")) << ui->LastError();
    EXPECT_EQ(service->Joined(), "Chat(" + id + "|chat1|mia|1|7|Hello)");

    StartChat();  // the same command and profile again, as after leaving the app midway
    EXPECT_EQ(StoredId(), id) << "reused";
    service->reply = {"Bye then", "", true, true};
    // Answers the "Hello" sent before the second StartChat, as nothing was sent after it. The two
    // flags at the end of the reply finish the conversation and carry a yes; with both false, the
    // tap leads to another turn.
    service->Ok();
    ASSERT_EQ(Tap(), true);
    EXPECT_EQ(StoredId(), "") << "a finished chat forgets its id";
    EXPECT_EQ(story, std::vector<std::string>{"done"}) << "the plain chat ignores the yes or no";
    EXPECT_FALSE(Context().overrideTextBoxVisible);
    EXPECT_EQ(Tap(), std::nullopt) << "the tap step went with its tap";

    StartChat();
    EXPECT_NE(StoredId(), id) << "a new conversation after the finished one";
}

TEST_F(AiChatTest, AnAnswerTypesAsTheCharactersLineWithThePlayersName) {
    struct Case {
        const char* name;
        std::optional<std::string> player;
        std::string reply;
        std::string shown;
    };
    // Each [MC] in a reply is replaced by the player variable. Without that variable the marker
    // stays in the line as it is.
    const Case cases[] = {
        {"with a name", std::string("Kai"), "Hi [MC], and [MC] again", "Hi Kai, and Kai again"},
        {"without the variable", std::nullopt, "Hi [MC]", "Hi [MC]"},
    };
    for (const Case& c : cases) {
        auto& variables = story::Engine::Instance().EditVariables();
        // Erased first, so that the second case doesn't take over "Kai" from the first.
        variables.erase("player");
        if (c.player) variables["player"] = *c.player;
        story.clear();
        // Each case uses its own command and therefore its own stored conversation id.
        StartChat("chat-" + std::string(c.player ? "a" : "b"), true);
        ASSERT_TRUE(Send("Hey")) << ui->LastError();
        service->reply = {c.reply, c.player ? "smile" : "", false, false};
        service->Ok();
        EXPECT_FALSE(hudOn);
        EXPECT_FALSE(InputMode()) << c.name;
        // The answer is typed out over time; skipping to the end lets the whole line be compared.
        hud->Presenter().SkipTyping();
        EXPECT_EQ(Line(), c.shown) << c.name;
        EXPECT_EQ(TextAt("StoryUI/TextBox/SpeakerBox/SpeakerBg/Speaker"), "Mia") << c.name;
        EXPECT_EQ(story, c.player ? std::vector<std::string>{"emotion(smile)"} : std::vector<std::string>{})
            << "an empty emotion calls nothing: " << c.name;

        ASSERT_EQ(Tap(), true) << c.name;
        EXPECT_TRUE(InputMode()) << "the next turn: " << c.name;
        ASSERT_TRUE(Send("Well?")) << ui->LastError();
        service->reply = {"Yes.", "", true, true};
        service->Ok();
        ASSERT_EQ(Tap(), true);
        EXPECT_EQ(story.back(), "yes") << "the yes/no chat passes its result on: " << c.name;
    }
}

TEST_F(AiChatTest, AnEmptyEntryAsksForTextAndAFailedSendKeepsTheInput) {
    StartChat();
    ASSERT_TRUE(Send("")) << ui->LastError();
    EXPECT_EQ(test::Join(loadingLog), "Message(TXT_INPUT_REQUIRED)");
    EXPECT_EQ(service->Joined(), "") << "nothing sent";
    EXPECT_TRUE(InputMode());

    ASSERT_TRUE(Send("Hello")) << ui->LastError();
    EXPECT_TRUE(hudOn);
    // Unlike the chapter end request, a failed chat message offers no retry. The input stays open
    // instead, and no tap step is registered because there is no answer to tap away.
    service->Fail("NO_NET");
    EXPECT_FALSE(hudOn);
    EXPECT_EQ(app.Joined(), "error(NO_NET)") << "no retry";
    EXPECT_TRUE(InputMode()) << "the player can send again";
    EXPECT_EQ(Tap(), std::nullopt);
    ASSERT_TRUE(Send("Hello again")) << ui->LastError();
    // "Hello" and "Hello again"; the empty entry never became a request.
    EXPECT_EQ(service->log.size(), 2u);
}

TEST_F(AiChatTest, WhileAChatHoldsTheTextBoxTheStoryCannotHideIt) {
    StartChat();
    // The running chat has set overrideTextBoxVisible, which must win over the story's request to
    // hide the box.
    hud->Presenter().SetTextBoxVisible(false);
    EXPECT_TRUE(Shown("StoryUI/TextBox"));
    EXPECT_EQ(menu->buttons, true);
}

TEST_F(AiChatTest, ATapStepLeftFromAnEarlierContextDoesNotBlockTheNextConversation) {
    StartChat();
    ASSERT_TRUE(Send("Hello")) << ui->LastError();
    service->Ok();
    // A token other than 0 stands for a registered tap step. Init has to remove the step and reset
    // the token, or the next conversation could be left without a working one.
    ASSERT_NE(hud->TapStepToken(), 0);

    Init();  // the next chapter starts before the answer was tapped away
    EXPECT_EQ(hud->TapStepToken(), 0);
    EXPECT_EQ(Tap(), std::nullopt) << "the old tap step is gone";
    StartChat("chat2");
    ASSERT_TRUE(Send("Hi")) << ui->LastError();
    service->reply = {"Hello you", "", false, false};
    service->Ok();
    ASSERT_NE(hud->TapStepToken(), 0) << "the engine took the new conversation's tap step";
    ASSERT_EQ(Tap(), true);
    EXPECT_TRUE(InputMode()) << "the conversation goes on";
}

TEST_F(AiChatTest, AnAnswerForAReplacedContextOnlyEndsTheLoadingIndicator) {
    StartChat();
    ASSERT_TRUE(Send("Hello")) << ui->LastError();
    Init();
    // The answer belongs to the context that Init replaced. It must still switch off the loading
    // indicator, which was turned on by the send, but it may not register a tap step. The stored
    // id stays, so the conversation can be picked up again.
    service->Ok();
    EXPECT_FALSE(hudOn);
    EXPECT_EQ(hud->TapStepToken(), 0);
    EXPECT_FALSE(InputMode()) << "Init ended the input mode";
    EXPECT_NE(StoredId(), "") << "the chat resumes next time";
}

}  // namespace
}  // namespace plotwave::ui::hud
