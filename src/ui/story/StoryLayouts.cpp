/*
 * Turns layout files into working story widgets: the objects are built from JSON, then a Bind
 * method adds the component, fills its fields by path and connects the buttons. The Build methods
 * for single fragments load a packed file and pass its root to the matching Bind method.
 * BuildStoryUI loads the whole layout from disk instead and binds the children it finds there.
 * Paths are relative to the fragment's root, which is why both routes can share the Bind methods.
 */
#include "ui/story/StoryLayouts.h"

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/DialogLayer.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/BuiltInResourceProvider.h"
#include "ui/story/DynamicVScrollText.h"
#include "ui/story/GameModalUI.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/GameUIView.h"
#include "ui/story/GraphicRaycasterFX.h"
#include "ui/story/ModalChapterEnd.h"
#include "ui/story/ModalGameEnd.h"
#include "ui/story/QuestionUI.h"

namespace plotwave::ui {

using platform::SceneObject;

namespace {

constexpr std::string_view kFolder = "ui/story/";
constexpr float kStoryUiDepth = 10;  // above the 2D scene's camera

// The component T on the object at `path` below `root`, or null with a warning.
template <class T>
T* Part(SceneObject& root, std::string_view path) {
    // A missing object and an object without a T give the same warning. For a root named "TextBox"
    // and the path "ReadyIcon" it reads "Story UI: TextBox/ReadyIcon is missing".
    SceneObject* object = root.Find(path);
    T* part = object ? object->GetComponent<T>() : nullptr;
    if (!part) platform::Log::Warning("Story UI: " + root.Name() + "/" + std::string(path) + " is missing");
    return part;
}

// Runs `handler` on the widget when the button at `path` is clicked.
template <class W>
void Wire(SceneObject& root, std::string_view path, W* widget, void (W::*handler)()) {
    // Part logs a missing button, and the widget then simply lacks that click. A button that is
    // both bound to a field and wired is looked up twice, so its absence is logged twice.
    auto* button = Part<platform::ui::Button>(root, path);
    if (!button) return;
    // The listener belongs to the button, not to the widget, so it keeps a Ref and checks it on
    // each click.
    button->onClick.AddListener([self = platform::Ref<W>(widget), handler] {
        if (W* live = self.Get()) (live->*handler)();
    });
}

// Gives null in two cases: the fragment is not packed, which is logged here, or its layout could
// not be instantiated. Callers test the result before binding.
SceneObject* Build(std::string_view file, SceneObject* parent) {
    const std::optional<platform::ui::LayoutTemplate> layout = StoryLayouts::Template(file);
    if (!layout) {
        platform::Log::Error("Story UI: the fragment '" + std::string(file) + "' is not packed");
        return nullptr;
    }
    return layout->Instantiate(parent).root;
}

}  // namespace

std::optional<platform::ui::LayoutTemplate> StoryLayouts::Template(std::string_view file) {
    // "Choice.json" is looked up as "ui/story/Choice.json", while the template itself is given the
    // short name.
    std::optional<std::string> text = BuiltInResourceProvider::FindText(std::string(kFolder) + std::string(file));
    if (!text) return std::nullopt;
    return platform::ui::LayoutTemplate(std::move(*text), std::string(file));
}

GameTextUI* StoryLayouts::BuildTextBox(SceneObject* parent) {
    SceneObject* root = Build("TextBox.json", parent);
    return root ? BindTextBox(*root) : nullptr;
}

// Works on a box built alone and on one included in the whole story layout. The root's own active
// flag is saved, switched off during binding and put back at the end, so a box that the layout
// keeps hidden stays hidden.
GameTextUI* StoryLayouts::BindTextBox(SceneObject& built) {
    SceneObject* root = &built;
    // Bound while inactive, so the box starts with every field in place.
    const bool active = root->ActiveSelf();
    root->SetActive(false);
    auto* box = root->AddComponent<GameTextUI>();
    box->_speakerBox = Part<platform::ui::RectTransform>(*root, "SpeakerBox");
    box->_speakerBg = Part<platform::ui::Image>(*root, "SpeakerBox/SpeakerBg");
    box->_speaker = Part<platform::ui::Text>(*root, "SpeakerBox/SpeakerBg/Speaker");
    if (platform::ui::Text* speaker = box->_speaker.Get())
        speaker->horizontalOverflow = platform::ui::Text::Overflow::Overflow;  // a name stays on one line
    box->_textBg = Part<platform::ui::Image>(*root, "TextBg");
    box->_text = Part<platform::ui::Text>(*root, "TextBg/Text");
    box->_textJp = Part<platform::ui::Text>(*root, "TextBg/TextJp");
    box->_textInputBg = Part<platform::ui::Image>(*root, "TextInputBg");
    box->_textInput = Part<platform::ui::InputField>(*root, "TextInputBg/Input");
    // A fragment included in a bigger layout cannot name its own objects in references: wired here.
    if (platform::ui::InputField* field = box->_textInput.Get()) {
        // Filled only when empty, so a reference that the layout did manage to set is kept.
        if (!field->textComponent) field->textComponent = Part<platform::ui::Text>(*root, "TextInputBg/Input/Text");
        if (!field->placeholder) field->placeholder = Part<platform::ui::Text>(*root, "TextInputBg/Input/Placeholder");
    }
    // Looked up by path rather than taken from the input field, whose own placeholder reference
    // may point to another object.
    box->_textInputPlaceholder = Part<platform::ui::Text>(*root, "TextInputBg/Input/Placeholder");
    box->_submitLabel = Part<platform::ui::Text>(*root, "TextInputBg/BtnSubmit/Label");
    box->_autoOnBtn = Part<platform::ui::RectTransform>(*root, "BtnAutoOn");
    box->_autoOffBtn = Part<platform::ui::RectTransform>(*root, "BtnAutoOff");
    box->_readyIcon = Part<platform::ui::RectTransform>(*root, "ReadyIcon");
    // Both auto buttons call the same handler; the widget gets no hint which of the two was
    // clicked.
    Wire(*root, "BtnAutoOn", box, &GameTextUI::OnAutoBtn);
    Wire(*root, "BtnAutoOff", box, &GameTextUI::OnAutoBtn);
    Wire(*root, "BtnClose", box, &GameTextUI::OnCloseBtn);
    Wire(*root, "TextInputBg/BtnSubmit", box, &GameTextUI::OnSubmitBtn);
    root->SetActive(active);
    return box;
}

QuestionUI* StoryLayouts::BuildChoiceList(SceneObject* parent) {
    SceneObject* root = Build("ChoiceList.json", parent);
    return root ? BindChoiceList(*root) : nullptr;
}

// Does not switch the object off while binding, unlike the text box and the backlog: QuestionUI
// has no start step that would need its fields.
QuestionUI* StoryLayouts::BindChoiceList(SceneObject& built) {
    SceneObject* root = &built;
    auto* list = root->AddComponent<QuestionUI>();
    list->_content = Part<platform::ui::RectTransform>(*root, "Content");
    // When either template is not packed, its field stays empty and nothing is logged here;
    // AddChoice warns later, when it needs that template. A free option needs only this one, a
    // priced option only the next.
    list->_choicePrefab = Template("Choice.json");
    list->_premiumChoicePrefab = Template("PremiumChoice.json");
    return list;
}

BacklogUI* StoryLayouts::BuildBacklog(SceneObject* parent) {
    SceneObject* root = Build("Backlog.json", parent);
    return root ? BindBacklog(*root) : nullptr;
}

// Binds in a fixed order: the scrollbar first, because the scroll view may take it over below,
// then the view, then the line list on the view's object. The active flag is saved and put back as
// in BindTextBox.
BacklogUI* StoryLayouts::BindBacklog(SceneObject& built) {
    SceneObject* root = &built;
    const bool active = root->ActiveSelf();
    root->SetActive(false);
    auto* backlog = root->AddComponent<BacklogUI>();
    // A fragment included in a bigger layout cannot name its own objects in references: wired here.
    backlog->_scrollbar = Part<platform::ui::Scrollbar>(*root, "Scrollbar");
    if (platform::ui::Scrollbar* bar = backlog->_scrollbar.Get(); bar && !bar->handleRect)
        bar->handleRect = Part<platform::ui::RectTransform>(*root, "Scrollbar/Handle");
    if (auto* scroll = Part<platform::ui::ScrollRect>(*root, "View")) {
        if (!scroll->content) scroll->content = Part<platform::ui::RectTransform>(*root, "View/Content");
        // Uses the reference bound above; if the scrollbar was missing, this stays empty too.
        if (!scroll->verticalScrollbar) scroll->verticalScrollbar = backlog->_scrollbar;
    }
    // Looked up separately from the ScrollRect, so the line list is added even when the object
    // lacks that component. Without the line template the list is still created and handed to the
    // backlog, just with no item template set.
    if (SceneObject* view = root->Find("View")) {
        auto* list = view->AddComponent<DynamicVScrollText>();
        if (std::optional<platform::ui::LayoutTemplate> line = Template("BacklogLine.json"))
            list->SetItemTemplate(std::move(*line));
        backlog->_scrollView = list;
    }
    Wire(*root, "BtnClose", backlog, &BacklogUI::OnClose);
    root->SetActive(active);
    return backlog;
}

// Does not switch the object off itself. Within BuildStoryUI the root is already inactive at this
// point, so the dialog has its fields before it starts.
ModalChapterEnd* StoryLayouts::BindChapterEnd(SceneObject& root) {
    auto* dialog = root.AddComponent<ModalChapterEnd>();
    dialog->_message = Part<platform::ui::Text>(root, "Message");
    dialog->_restartFree = Part<platform::ui::Button>(root, "RestartFree");
    dialog->_restartTicket = Part<platform::ui::Button>(root, "RestartTicket");
    dialog->_continue = Part<platform::ui::Button>(root, "Continue");
    dialog->_dramaList = Part<platform::ui::Button>(root, "DramaList");
    // The cost texts lie inside their buttons, so hiding the ticket button hides its cost with it.
    dialog->_restartCost = Part<platform::ui::Text>(root, "RestartTicket/RestartCost");
    dialog->_nextCost = Part<platform::ui::Text>(root, "Continue/NextCost");
    Wire(root, "RestartFree", dialog, &ModalChapterEnd::OnRestart);
    Wire(root, "RestartTicket", dialog, &ModalChapterEnd::OnRestart);
    Wire(root, "Continue", dialog, &ModalChapterEnd::OnContinue);
    Wire(root, "DramaList", dialog, &ModalChapterEnd::OnDramaList);
    return dialog;
}

// Follows BindChapterEnd, with one handler for each button. The button fields are needed besides
// the wiring, because the dialog hides some of its buttons and binds their labels.
ModalGameEnd* StoryLayouts::BindGameEnd(SceneObject& root) {
    auto* dialog = root.AddComponent<ModalGameEnd>();
    dialog->_message = Part<platform::ui::Text>(root, "Message");
    dialog->_restartChapter = Part<platform::ui::Button>(root, "RestartChapter");
    dialog->_restartEpisode = Part<platform::ui::Button>(root, "RestartEpisode");
    dialog->_selectSeason = Part<platform::ui::Button>(root, "SelectSeason");
    dialog->_dramaList = Part<platform::ui::Button>(root, "DramaList");
    Wire(root, "RestartChapter", dialog, &ModalGameEnd::OnRestartChapter);
    Wire(root, "RestartEpisode", dialog, &ModalGameEnd::OnRestartEpisode);
    Wire(root, "SelectSeason", dialog, &ModalGameEnd::OnSelectSeason);
    Wire(root, "DramaList", dialog, &ModalGameEnd::OnDramaList);
    return dialog;
}

// Puts the standard dialog widgets on the layer, then hands them to the stack component. The two
// end dialogs are built as children of the same layer; if one cannot be built, its field stays
// unset and the rest still works.
GameModalUI* StoryLayouts::AttachGameModalUI(SceneObject& layer) {
    const DialogWidgets w = AttachDialogWidgets(layer);
    auto* modal = layer.AddComponent<GameModalUI>();
    modal->_messagePrefab = w.message;
    modal->_confirm = w.confirm;
    modal->_banner = w.ad;
    if (SceneObject* end = Build("ChapterEnd.json", &layer)) modal->_chapterEnd = BindChapterEnd(*end);
    if (SceneObject* end = Build("GameEnd.json", &layer)) modal->_gameEnd = BindGameEnd(*end);
    return modal;
}

// This is "ui", not "ui/story": BuildStoryUI appends "story-ui.json" to it directly.
std::filesystem::path StoryLayouts::DefaultFolder() { return platform::ShaderCatalogue::AssetsFolder() / "ui"; }

GameUIView* StoryLayouts::BuildStoryUI(const std::filesystem::path& uiFolder, SceneObject* parent) {
    // Read from disk, unlike the packed fragments, so a wrong folder shows up here as a load
    // error.
    const platform::ui::LayoutLoadResult layout = platform::ui::LoadLayoutFile(uiFolder / "story-ui.json", parent);
    if (!layout.root) {
        platform::Log::Error("Story UI: " + layout.error);
        return nullptr;
    }
    SceneObject& root = *layout.root;
    // Bound while inactive: every widget has its fields when it starts.
    root.SetActive(false);
    // May be null. The camera and the view are still made then, and the view's canvas field stays
    // empty.
    auto* canvas = root.GetComponent<platform::ui::Canvas>();
    root.AddComponent<GraphicRaycasterFX>();

    SceneObject* eye = platform::World::Current().CreateObject("UICamera", &root);
    eye->GetTransform().SetPosition({0, 0, -10});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->view.depth = kStoryUiDepth;
    camera->view.cullingMask = 0;  // the canvas is all it draws
    camera->view.clear = platform::ClearMode::Nothing;
    // The camera is created after the layout is loaded, so the layout cannot refer to it and the
    // canvas gets it here.
    if (canvas) canvas->worldCamera = camera;

    auto* view = root.AddComponent<GameUIView>();
    view->_camera = camera;
    view->_canvas = canvas;
    // Each part is optional: without its object the view's field stays unset and binding goes on.
    // The absence is reported by the loop further down, which has to list the same four names as
    // these lines.
    if (SceneObject* o = root.FindChild("ChoiceList")) view->_questions = BindChoiceList(*o);
    if (SceneObject* o = root.FindChild("TextBox")) view->_textBox = BindTextBox(*o);
    if (SceneObject* o = root.FindChild("Backlog")) view->_backlog = BindBacklog(*o);
    if (SceneObject* o = root.FindChild("Dialogs")) view->_modal = AttachGameModalUI(*o);
    Wire(root, "BtnBacklog", view, &GameUIView::OnBacklogBtn);
    // Fetched again because Wire does not return the button. The label is the button's child
    // "Text", and a button without one is left as it is.
    if (platform::ui::Button* button = Part<platform::ui::Button>(root, "BtnBacklog")) {
        if (SceneObject* label = button->Owner().FindChild("Text"))
            app::LocalizedText::Bind(label->GetComponent<platform::ui::Text>());
    }
    for (const char* part : {"ChoiceList", "TextBox", "Backlog", "Dialogs"})
        if (!root.FindChild(part)) platform::Log::Warning(std::string("Story UI: the layout has no '") + part + "'");
    // Switched on whatever the layout had stored, unlike in the Bind methods, which put back what
    // they found. It has to come last: widgets may start from here on and rely on the fields set
    // above.
    root.SetActive(true);
    return view;
}

}  // namespace plotwave::ui
