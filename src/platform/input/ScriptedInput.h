#pragma once
// ScriptedInput: an input source that plays a script, one list of events per frame (tests and demos).
//
//     auto script = std::make_shared<ScriptedInput>(ScriptedInput::Script{
//         {InputEvent::Press(10, 20)},    // frame 1: the button goes down
//         {},                             // frame 2: held
//         {InputEvent::Release(10, 20)},  // frame 3: up
//     });
//     input.SetSource(script);

#include <cstddef>
#include <deque>
#include <vector>

#include "platform/input/Input.h"

namespace plotwave::platform {

class ScriptedInput final : public InputSource {
public:
    using Frame = std::vector<InputEvent>;
    using Script = std::vector<Frame>;

    ScriptedInput() = default;
    explicit ScriptedInput(Script script);

    // Appends a frame after the ones still to play.
    void Add(Frame frame) { frames_.push_back(std::move(frame)); }
    // Frames not played yet.
    size_t Remaining() const { return frames_.size(); }

    // Gives the next frame's events; nothing once the script has run out.
    void Drain(std::vector<InputEvent>& events) override;

private:
    std::deque<Frame> frames_;
};

}  // namespace plotwave::platform
