#pragma once
// The backlog panel: the dialogue of the current chapter (the transcript, one "speaker: text" line per shown
// line) in a scrolling list that opens at its end, every visible line at one font size.
//
//   SetVisible(true)   shows the panel and scrolls to the end; SetVisible(false) hides it and runs the close action
//   SetText(text)      before the component's start the text waits (the start applies it); then: StripTags, the
//                      list's Load, scroll to the end, and the equal font size (below)
//   StripTags          drops the tags i, b, size... and color... (opening and closing), keeps every other tag and
//                      all text; names are case-sensitive ("I" and "B" stay); at most 1024 tags are examined and a
//                      "<" without a ">" after it ends the stripping
// Scrolling to the end takes two frames: the scrollbar goes to 1 at once and to 0 (the end) in the next frame,
// once the list has laid out its new content.
// Equal font size: the largest size, from the first line's best-fit maximum down to each line's best-fit minimum,
// at which every visible line is narrower than its rectangle; every visible line then uses it, best fit off.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScrollRect.h"
#include "ui/story/DynamicVScrollText.h"

namespace plotwave::ui {

class BacklogUI : public platform::Component {
public:
    platform::Ref<DynamicVScrollText> _scrollView;
    platform::Ref<platform::ui::Scrollbar> _scrollbar;

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetText(std::string text);
    // Run on every switch-off (the view sets it each time it opens the backlog); empty: nothing.
    void SetCloseAction(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    // The close button.
    void OnClose() { SetVisible(false); }

    static std::string StripTags(std::string_view text);
    // The font size the visible lines share after the last SetText (0 before one).
    float SharedFontSize() const { return sharedSize_; }

protected:
    void Start() override;

private:
    void ScrollToEnd();
    void EqualizeFontSize();

    std::function<void()> onClose_;
    bool started_ = false;
    std::optional<std::string> pending_;
    platform::RoutineHandle scrolling_;
    float sharedSize_ = 0;
};

}  // namespace plotwave::ui
