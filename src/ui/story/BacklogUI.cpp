#include "ui/story/BacklogUI.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"

namespace plotwave::ui {

using platform::Ref;
using platform::ui::Text;

namespace {

constexpr int kMaxTagsExamined = 1024;

bool IsTrimmedSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimmedSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmedSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsStrippedTag(std::string_view name) {
    return name == "i" || name == "b" || name.starts_with("size") || name.starts_with("color");
}

}  // namespace

std::string BacklogUI::StripTags(std::string_view text) {
    std::string out(text);
    if (out.empty()) return out;
    size_t from = 0;  // where the search for the next "<" begins
    for (int examined = 0; examined < kMaxTagsExamined; ++examined) {
        const size_t open = out.find('<', from);
        if (open == std::string::npos) break;
        const size_t close = out.find('>', open + 1);
        if (close == std::string::npos) break;
        std::string_view name = std::string_view(out).substr(open + 1, close - open - 1);
        if (name.starts_with('/')) name.remove_prefix(1);
        if (IsStrippedTag(Trim(name))) {
            out.erase(open, close - open + 1);
            from = open;  // the text that moved up is searched from the same place
        } else {
            from = close;
        }
    }
    return out;
}

void BacklogUI::Start() {
    started_ = true;
    if (pending_) {
        std::string text = std::move(*pending_);
        pending_.reset();
        SetText(std::move(text));
    }
}

bool BacklogUI::IsVisible() const { return Owner().ActiveSelf(); }

void BacklogUI::SetVisible(bool visible) {
    Owner().SetActive(visible);
    if (visible) {
        ScrollToEnd();
    } else if (onClose_) {
        const std::function<void()> onClose = onClose_;  // the action may set a new one
        onClose();
    }
}

void BacklogUI::SetText(std::string text) {
    if (!started_) {
        pending_ = std::move(text);
        return;
    }
    if (DynamicVScrollText* list = _scrollView.Get()) list->Load(StripTags(text));
    ScrollToEnd();
    EqualizeFontSize();
}

void BacklogUI::ScrollToEnd() {
    if (!Owner().ActiveInHierarchy()) return;
    StopRoutine(scrolling_);
    scrolling_ = StartRoutine([](Ref<platform::ui::Scrollbar> bar) -> platform::Routine {
        if (bar) bar->SetValue(1);
        co_await platform::NextFrame{};
        if (bar) bar->SetValue(0);
    }(_scrollbar));
}

void BacklogUI::EqualizeFontSize() {
    DynamicVScrollText* list = _scrollView.Get();
    if (!list) return;
    platform::ui::Canvas::ForceUpdateCanvases();
    const std::vector<Text*> texts = platform::ui::FindTexts(list->Owner(), false);
    if (texts.empty()) return;
    float size = texts.front()->resizeTextMaxSize;
    for (Text* text : texts) {
        if (text->GetText().empty()) continue;
        platform::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(text->Rect());
        const float width = text->Rect().GetRect().width;
        text->resizeTextForBestFit = false;
        float tried = size;
        for (; tried > text->resizeTextMinSize; tried -= 1) {
            text->fontSize = tried;
            if (text->PreferredWidth() < width) break;
        }
        size = std::min(size, std::max(tried, text->resizeTextMinSize));
    }
    for (Text* text : texts) {
        text->resizeTextForBestFit = false;
        text->fontSize = size;
        text->SetVerticesDirty();
    }
    sharedSize_ = size;
}

}  // namespace plotwave::ui
