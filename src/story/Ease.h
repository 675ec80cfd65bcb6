#pragma once
// The easing curves, in single precision. Progress p is normally in [0, 1]; the Back and elastic curves leave
// [0, 1] on the way and Spring overshoots above 1.

#include "story/EaseType.h"

namespace plotwave::story {

// f(p) for the curve `type`; Linear and any value outside 1-22 give p unchanged.
float Ease(EaseType type, float p);

// The bounce shape shared by the three bounce curves, for x in [0, 1].
float Bounce(float x);

}  // namespace plotwave::story
