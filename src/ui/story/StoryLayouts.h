#pragma once
// The story UI's layout fragments (assets/ui/story/, packed into the program) built under a parent and bound to
// their widgets. The presenter assembles them into the story UI.
//
//   TextBox.json       GameTextUI        the box, speaker plate, text, Japanese text, input field, buttons
//   ChoiceList.json    QuestionUI        the list and its container; Choice.json and PremiumChoice.json are
//                                        the button templates
//   Backlog.json       BacklogUI         panel, list (DynamicVScrollText), scrollbar, close button; BacklogLine.json
//                                        is the line template
//   ChapterEnd.json    ModalChapterEnd   message, RestartFree, RestartTicket/RestartCost, Continue/NextCost, DramaList
//   GameEnd.json       ModalGameEnd      message, RestartChapter, RestartEpisode, SelectSeason, DramaList
//
// The whole story UI is assets/ui/story-ui.json (read from the assets folder, as its includes are): the canvas
// "StoryUI" (world space, with its scaler) holding the choice list, the text box, the backlog button
// "BtnBacklog", the backlog and the dialog layer (Dialogs.json). BuildStoryUI adds what a layout cannot hold: the
// UI camera "UICamera" below the canvas (it draws nothing of the scene: culling mask 0, no clear), the tap-effect
// raycaster, the widgets bound to their objects, the chapter-end and game-end dialogs in the dialog layer, and
// the view with its fields. Only controls are raycast targets, so a tap elsewhere on the story UI reaches the
// story.
//
// A fragment that cannot be read or built gives null (the layout loader logs why); a missing part of a built
// fragment leaves its field empty, which the widget skips.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Tree.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::ui {

class BacklogUI;
class GameModalUI;
class GameTextUI;
class GameUIView;
class ModalChapterEnd;
class ModalGameEnd;
class QuestionUI;

struct StoryLayouts {
    static GameTextUI* BuildTextBox(platform::SceneObject* parent);
    static QuestionUI* BuildChoiceList(platform::SceneObject* parent);
    static BacklogUI* BuildBacklog(platform::SceneObject* parent);

    // The widgets on already built fragments (the fragment's root object).
    static GameTextUI* BindTextBox(platform::SceneObject& root);
    static QuestionUI* BindChoiceList(platform::SceneObject& root);
    static BacklogUI* BindBacklog(platform::SceneObject& root);
    static ModalChapterEnd* BindChapterEnd(platform::SceneObject& root);
    static ModalGameEnd* BindGameEnd(platform::SceneObject& root);
    // The story's dialog stack on the dialog layer: its standard widgets, and the chapter-end and game-end
    // dialogs built into it.
    static GameModalUI* AttachGameModalUI(platform::SceneObject& layer);

    // The story UI of `uiFolder`/story-ui.json under `parent` (null: a root); null when the layout is refused
    // (logged).
    static GameUIView* BuildStoryUI(const std::filesystem::path& uiFolder = DefaultFolder(),
                                    platform::SceneObject* parent = nullptr);
    // The assets folder's "ui".
    static std::filesystem::path DefaultFolder();

    // A packed fragment by file name ("Choice.json") as a template; none when it is not packed.
    static std::optional<platform::ui::LayoutTemplate> Template(std::string_view file);
};

}  // namespace plotwave::ui
