#pragma once
// The named easing curves of particle bundles ("easeOutQuad"). Separate from the story engine's EaseType curves:
// the names, the signature and several formulas differ, so the two are not interchangeable.
//
// A curve f(t, b, c, d) gives the value at time t of a change c from b over duration d: b at t = 0 and b + c at
// t = d; the back, elastic and bounce shapes overshoot between the ends. All arithmetic is in 32-bit floats with
// the constants written below, so the same inputs give the same bits on every run.
//
// Traps:
//   - A duration d <= 0 (or NaN) gives b + c: the curve is over before it began. Particles reach this with a
//     lifetime of 0 or a fade-in or scale-in share of 1, which would otherwise divide 0 by 0.
//   - Names are exact and case-sensitive: "EaseOutQuad" and "" are linear.
//   - The circular curves clamp the root's argument at 0, so t a rounding step beyond d gives the end, not NaN.

#include <span>
#include <string_view>

namespace plotwave::particles {

// (t elapsed time, b start value, c change, d duration) -> value.
using EasingFunction = float (*)(float t, float b, float c, float d);

struct Easing {
    // The curve named exactly `name`, or Linear for any other name and the empty one. Never null.
    static EasingFunction Get(std::string_view name);

    static float Linear(float t, float b, float c, float d);
    static float InQuad(float t, float b, float c, float d);
    static float OutQuad(float t, float b, float c, float d);
    static float InOutQuad(float t, float b, float c, float d);
    static float InCubic(float t, float b, float c, float d);
    static float OutCubic(float t, float b, float c, float d);
    static float InOutCubic(float t, float b, float c, float d);
    static float InQuart(float t, float b, float c, float d);
    static float OutQuart(float t, float b, float c, float d);
    static float InOutQuart(float t, float b, float c, float d);
    static float InQuint(float t, float b, float c, float d);
    static float OutQuint(float t, float b, float c, float d);
    static float InOutQuint(float t, float b, float c, float d);
    static float InSine(float t, float b, float c, float d);
    static float OutSine(float t, float b, float c, float d);
    static float InOutSine(float t, float b, float c, float d);
    static float InExpo(float t, float b, float c, float d);
    static float OutExpo(float t, float b, float c, float d);
    static float InOutExpo(float t, float b, float c, float d);
    static float InCirc(float t, float b, float c, float d);
    static float OutCirc(float t, float b, float c, float d);
    static float InOutCirc(float t, float b, float c, float d);
    static float InElastic(float t, float b, float c, float d);
    static float OutElastic(float t, float b, float c, float d);
    static float InOutElastic(float t, float b, float c, float d);
    static float InBack(float t, float b, float c, float d);
    static float OutBack(float t, float b, float c, float d);
    static float InOutBack(float t, float b, float c, float d);
    static float InBounce(float t, float b, float c, float d);
    static float OutBounce(float t, float b, float c, float d);
    static float InOutBounce(float t, float b, float c, float d);

    struct Named {
        std::string_view name;
        EasingFunction curve;
    };
    // All 31 curves under their bundle names, "linear" first.
    static std::span<const Named> All();
};

}  // namespace plotwave::particles
