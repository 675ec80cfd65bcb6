#pragma once
// The story engine's pointer source read from the process-wide input state (platform::Input): the primary button
// going down this frame is a tap at the pointer position. "Over the UI" stays false until the UI toolkit supplies
// its own source.
//
//     Engine::Instance().SetPointerSource(InputPointerSource());

#include "story/Engine.h"

namespace plotwave::story {

PointerSource InputPointerSource();

}  // namespace plotwave::story
