#include "platform/input/ScriptedInput.h"

namespace plotwave::platform {

ScriptedInput::ScriptedInput(Script script) {
    for (Frame& frame : script) frames_.push_back(std::move(frame));
}

void ScriptedInput::Drain(std::vector<InputEvent>& events) {
    if (frames_.empty()) return;
    events.insert(events.end(), frames_.front().begin(), frames_.front().end());
    frames_.pop_front();
}

}  // namespace plotwave::platform
