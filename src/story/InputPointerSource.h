#pragma once
// The story engine's pointer source read from the process-wide input state (platform::Input): the primary button
// going down this frame is a tap at the pointer position; "over the UI" is the UI event system's answer (the
// pointer or a touch begun this frame over a widget), so a tap on a widget never reaches the story.
//
//     Engine::Instance().SetPointerSource(InputPointerSource());

#include "story/Engine.h"

namespace plotwave::story {

PointerSource InputPointerSource();

}  // namespace plotwave::story
