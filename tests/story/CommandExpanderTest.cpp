#include "story/CommandExpander.h"

#include <gtest/gtest.h>

#include "story/EngineTestSupport.h"

namespace plotwave::story {
namespace {

using namespace test;

// "Kind@time:id>next" per command; Text shows its text instead of its (fresh) id.
std::string Describe(const std::vector<std::shared_ptr<Command>>& list) {
    std::string out;
    for (const auto& command : list) {
        if (!out.empty()) out += ' ';
        char time[16];
        std::snprintf(time, sizeof time, "%g", command->startTime);
        if (auto* text = dynamic_cast<cmd::ui::Text*>(command.get())) {
            out += "Text@" + std::string(time) + ":" + text->text.value_or("") + "/" + text->speaker.value_or("");
        } else if (auto* wait = dynamic_cast<cmd::ui::WaitInput*>(command.get())) {
            out += "Wait@" + std::string(time) + ":" + wait->id.value_or("") + ">" + wait->nextID.value_or("-");
        } else {
            out += "Cmd@" + std::string(time) + ":" + command->id.value_or("");
        }
    }
    return out;
}

TEST(CommandExpanderTest, DialogueLinesBecomeATextAndAWait) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Command>> commands;
        storage::Text next;
        std::string expected;
    };
    auto narration = LineAt("n", 0, "quiet");
    narration->speaker.reset();
    const Case cases[] = {
        {"a last line continues at the next state", {SfxAt("s", 0.5f, "x"), LineAt("c", 1, "hi")}, "B",
         "Text@0.5:hi/Ann Cmd@0.5:s Wait@1:c>B"},
        {"a last line of the last state continues nowhere", {LineAt("c", 1, "hi")}, std::nullopt,
         "Text@1:hi/Ann Wait@1:c>-"},
        {"two lines in a row",
         {SfxAt("s", 0, "x"), LineAt("c1", 1, "one"), LineAt("c2", 2, "two"), SfxAt("t", 3, "y")},
         "B",
         "Text@0:one/Ann Cmd@0:s Wait@1:c1>c2 Text@2:two/Ann Wait@2:c2>t Cmd@3:t"},
        {"a line after an input point shows from there",
         {WaitAt("w", 0, "s"), SfxAt("s", 4, "x"), LineAt("c", 5, "late")},
         "B",
         "Wait@0:w>s Text@4:late/Ann Cmd@4:s Wait@5:c>B"},
        {"absent entries are left out", {LineAt("c", 1, "hi"), nullptr, SfxAt("s", 2, "x"), nullptr}, "B",
         "Text@1:hi/Ann Wait@1:c>s Cmd@2:s"},
        {"a line without a speaker is narration", {narration}, std::nullopt, "Text@0:quiet/ Wait@0:n>-"},
        {"nothing", {}, "B", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(CommandExpander::Expand(c.commands, c.next)), c.expected);
    }
}

TEST(CommandExpanderTest, TheOriginalListIsLeftAsItWas) {
    std::vector<std::shared_ptr<Command>> commands{LineAt("c", 0, "hi")};
    auto expanded = CommandExpander::Expand(commands, std::nullopt);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NE(dynamic_cast<cmd::Content*>(commands[0].get()), nullptr);
    EXPECT_EQ(expanded.size(), 2u);
}

TEST(CommandExpanderTest, LegacyCommandsAreConverted) {
    auto transition = std::make_shared<cmd::scene::ObjectTransition>();
    transition->type = cmd::scene::ObjectTransitionType::FadeOut;
    CommandExpander::Expand({transition}, std::nullopt);
    EXPECT_EQ(transition->type, cmd::scene::ObjectTransitionType::Fade);
    EXPECT_TRUE(transition->outTransition);
}

}  // namespace
}  // namespace plotwave::story
