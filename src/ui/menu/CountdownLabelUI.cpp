/*
 * Keeps an absolute end time and derives every shown value from the clock, so late steps cannot
 * make the countdown drift. Timer stores the end and hands over to UpdateTimer, which swaps any
 * running routine for a new one; that routine redraws the text until the end is reached. The video
 * button drives such a label and uses its elapsed action to switch itself on again.
 */
#include "ui/menu/CountdownLabelUI.h"

#include <chrono>
#include <cstdio>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "ui/menu/MenuClock.h"

namespace plotwave::ui {

int64_t MenuClock::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void CountdownLabelUI::Timer(int64_t seconds) {
    endTime_ = MenuClock::Current().Now() + seconds;
    UpdateTimer();
}

int64_t CountdownLabelUI::SecondsLeft() const { return endTime_ - MenuClock::Current().Now(); }

std::string CountdownLabelUI::Format(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void CountdownLabelUI::ShowText(bool shown) {
    if (platform::ui::Text* text = _text.Get()) text->Owner().SetActive(shown);
}

void CountdownLabelUI::UpdateTimer() {
    // An inactive label keeps just its end time; OnEnable calls this again and starts the routine
    // then.
    if (!IsActiveAndEnabled()) return;
    // Without this stop, a second Timer call would leave two routines running, each of them
    // calling the elapsed action.
    StopRoutine(routine_);
    routine_ = {};
    const int64_t left = SecondsLeft();
    ShowText(left > 0);
    if (left > 0) routine_ = StartRoutine(Countdown(left));
}

platform::Routine CountdownLabelUI::Countdown(int64_t left) {
    for (;;) {
        if (left > 0) left = SecondsLeft();
        // A step that finds the end passed hides the text at once rather than showing a negative time.
        if (left <= 0) {
            ShowText(false);
            if (elapsedAction) {
                // Run from a copy, so the action may replace elapsedAction without destroying
                // itself.
                std::function<void()> action = elapsedAction;
                action();
            }
            co_return;
        }
        if (platform::ui::Text* text = _text.Get()) text->SetText(Format(left));
        co_await platform::WaitSeconds{0.5};
    }
}

void VideoAdsBtnUI::Timer(int64_t seconds) {
    if (CountdownLabelUI* counter = _counter.Get()) {
        counter->Timer(seconds);
        counter->elapsedAction = [on = _on] {
            if (platform::SceneObject* object = on.Get()) object->SetActive(true);
        };
    }
    // The two tests are complementary for whole seconds: 0 shows _on, 1 shows _off.
    if (platform::SceneObject* on = _on.Get()) on->SetActive(seconds < 1);
    if (platform::SceneObject* off = _off.Get()) off->SetActive(seconds > 0);
}

void VideoAdsBtnUI::OnPressed() {
    const CountdownLabelUI* counter = _counter.Get();
    if (counter && counter->SecondsLeft() > 0) return;
    if (pressAction) {
        std::function<void()> action = pressAction;
        action();
    }
}

}  // namespace plotwave::ui
