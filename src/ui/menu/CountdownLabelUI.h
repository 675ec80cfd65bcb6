#pragma once
// The hours-minutes-seconds countdown text (the shop header's next free ticket, the video button's cooldown) and the
// rewarded-video button around one.
//
// CountdownLabelUI: Timer(s) sets the end to now + s (MenuClock). While the label is active a routine shows the
// seconds left every 0.5 s as "HH:MM:SS", the hours taken modulo 24 (90061 s show "01:01:01"); at zero it hides the
// text and runs the elapsed action. A label whose end has passed (or a negative time) shows nothing. Put the label on
// a parent of its text: hiding the text must not stop the label. On each activation it recomputes from the stored end.
//
// VideoAdsBtnUI: `_on` while a video can be played, `_off` (holding the counter) during the cooldown; a press runs
// the action only once the cooldown is over.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

class CountdownLabelUI : public platform::Component {
public:
    TextRef _text;
    std::function<void()> elapsedAction;

    void Timer(int64_t seconds);
    int64_t SecondsLeft() const;
    void UpdateTimer();
    // "HH:MM:SS" of a number of seconds, the hours part 0 to 23.
    static std::string Format(int64_t seconds);

protected:
    void OnEnable() override { UpdateTimer(); }

private:
    platform::Routine Countdown(int64_t left);
    void ShowText(bool shown);
    int64_t endTime_ = 0;
    platform::RoutineHandle routine_;
};

class VideoAdsBtnUI : public platform::Component {
public:
    platform::Ref<platform::SceneObject> _on;
    platform::Ref<platform::SceneObject> _off;
    platform::Ref<CountdownLabelUI> _counter;
    std::function<void()> pressAction;

    void Timer(int64_t seconds);
    void OnPressed();
};

}  // namespace plotwave::ui
