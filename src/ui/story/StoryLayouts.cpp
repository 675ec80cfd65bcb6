#include "ui/story/StoryLayouts.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/BuiltInResourceProvider.h"
#include "ui/story/DynamicVScrollText.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/QuestionUI.h"

namespace plotwave::ui {

using platform::SceneObject;

namespace {

constexpr std::string_view kFolder = "ui/story/";

// The component T on the object at `path` below `root`, or null with a warning.
template <class T>
T* Part(SceneObject& root, std::string_view path) {
    SceneObject* object = root.Find(path);
    T* part = object ? object->GetComponent<T>() : nullptr;
    if (!part) platform::Log::Warning("Story UI: " + root.Name() + "/" + std::string(path) + " is missing");
    return part;
}

// Runs `handler` on the widget when the button at `path` is clicked.
template <class W>
void Wire(SceneObject& root, std::string_view path, W* widget, void (W::*handler)()) {
    auto* button = Part<platform::ui::Button>(root, path);
    if (!button) return;
    button->onClick.AddListener([self = platform::Ref<W>(widget), handler] {
        if (W* live = self.Get()) (live->*handler)();
    });
}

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
    std::optional<std::string> text = BuiltInResourceProvider::FindText(std::string(kFolder) + std::string(file));
    if (!text) return std::nullopt;
    return platform::ui::LayoutTemplate(std::move(*text), std::string(file));
}

GameTextUI* StoryLayouts::BuildTextBox(SceneObject* parent) {
    SceneObject* root = Build("TextBox.json", parent);
    if (!root) return nullptr;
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
    box->_textInputPlaceholder = Part<platform::ui::Text>(*root, "TextInputBg/Input/Placeholder");
    box->_submitLabel = Part<platform::ui::Text>(*root, "TextInputBg/BtnSubmit/Label");
    box->_autoOnBtn = Part<platform::ui::RectTransform>(*root, "BtnAutoOn");
    box->_autoOffBtn = Part<platform::ui::RectTransform>(*root, "BtnAutoOff");
    box->_readyIcon = Part<platform::ui::RectTransform>(*root, "ReadyIcon");
    Wire(*root, "BtnAutoOn", box, &GameTextUI::OnAutoBtn);
    Wire(*root, "BtnAutoOff", box, &GameTextUI::OnAutoBtn);
    Wire(*root, "BtnClose", box, &GameTextUI::OnCloseBtn);
    Wire(*root, "TextInputBg/BtnSubmit", box, &GameTextUI::OnSubmitBtn);
    root->SetActive(active);
    return box;
}

QuestionUI* StoryLayouts::BuildChoiceList(SceneObject* parent) {
    SceneObject* root = Build("ChoiceList.json", parent);
    if (!root) return nullptr;
    auto* list = root->AddComponent<QuestionUI>();
    list->_content = Part<platform::ui::RectTransform>(*root, "Content");
    list->_choicePrefab = Template("Choice.json");
    list->_premiumChoicePrefab = Template("PremiumChoice.json");
    return list;
}

BacklogUI* StoryLayouts::BuildBacklog(SceneObject* parent) {
    SceneObject* root = Build("Backlog.json", parent);
    if (!root) return nullptr;
    const bool active = root->ActiveSelf();
    root->SetActive(false);
    auto* backlog = root->AddComponent<BacklogUI>();
    if (SceneObject* view = root->Find("View")) {
        auto* list = view->AddComponent<DynamicVScrollText>();
        if (std::optional<platform::ui::LayoutTemplate> line = Template("BacklogLine.json"))
            list->SetItemTemplate(std::move(*line));
        backlog->_scrollView = list;
    }
    backlog->_scrollbar = Part<platform::ui::Scrollbar>(*root, "Scrollbar");
    Wire(*root, "BtnClose", backlog, &BacklogUI::OnClose);
    root->SetActive(active);
    return backlog;
}

}  // namespace plotwave::ui
