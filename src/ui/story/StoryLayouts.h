#pragma once
// The story UI's layout fragments (assets/ui/story/, packed into the program) built under a parent and bound to
// their widgets. The presenter assembles them into the story UI.
//
//   TextBox.json       GameTextUI        the box, speaker plate, text, Japanese text, input field, buttons
//   ChoiceList.json    QuestionUI        the list and its container; Choice.json and PremiumChoice.json are
//                                        the button templates
//   Backlog.json       BacklogUI         panel, list (DynamicVScrollText), scrollbar, close button; BacklogLine.json
//                                        is the line template
//
// A fragment that cannot be read or built gives null (the layout loader logs why); a missing part of a built
// fragment leaves its field empty, which the widget skips.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Tree.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::ui {

class BacklogUI;
class GameTextUI;
class QuestionUI;

struct StoryLayouts {
    static GameTextUI* BuildTextBox(platform::SceneObject* parent);
    static QuestionUI* BuildChoiceList(platform::SceneObject* parent);
    static BacklogUI* BuildBacklog(platform::SceneObject* parent);

    // A packed fragment by file name ("Choice.json") as a template; none when it is not packed.
    static std::optional<platform::ui::LayoutTemplate> Template(std::string_view file);
};

}  // namespace plotwave::ui
