/*
 * Finds an easing curve by name and evaluates it from its four arguments alone, with no state kept
 * between calls. Get scans the kCurves table and hands back a plain function pointer, which a
 * caller can keep and call directly. Each curve rules out an unusable duration before anything
 * else, then shapes the elapsed share of d and maps the result onto b and c. InBounce and
 * InOutBounce take their shape from OutBounce. The time itself is never clamped, so a t outside 0
 * to d goes into the formula as it is.
 */
#include "particles/Easing.h"

#include <array>
#include <cmath>

namespace plotwave::particles {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

constexpr float kBack = 1.70158f;
// Must stay kBack + 1: at u = 1 InBack multiplies c by kBackPlusOne - kBack, and only a difference
// of 1 lands on b + c. OutBack needs the same difference to start at b.
constexpr float kBackPlusOne = 2.70158f;
// InOutBack scales each half by c / 2, which would halve the swing past the ends. The larger
// constant brings it back to about a tenth of c, as in InBack and OutBack.
constexpr float kBackInOut = 2.5949094f;  // 1.70158 * 1.525
constexpr float kBackInOutPlusOne = 3.5949094f;

// The guard every curve starts with: a duration that is not positive ends the curve at once.
inline bool Over(float d) { return !(d > 0.0f); }

// The comparison is false for NaN too, so a NaN argument gives 0.
inline float Root(float x) { return std::sqrt(x > 0.0f ? x : 0.0f); }

inline float Pow2(float x) { return std::exp2(x); }

}  // namespace

float Easing::Linear(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    return c * t / d + b;
}

float Easing::InQuad(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    return c * u * u + b;
}

float Easing::OutQuad(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    // The product u * (u - 2) runs from 0 down to -1, hence the subtraction: u = 0.5 gives -0.75
    // and so b + 0.75c.
    return b - c * u * (u - 2.0f);
}

float Easing::InOutQuad(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // s runs from 0 to 2, so each half of the curve has its own formula. Both give b + c / 2 at s
    // = 1, which keeps the switch free of a jump; s = 1.5 gives b + 0.875c.
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * s * s + b;
    return -c / 2.0f * ((s - 1.0f) * (s - 3.0f) - 1.0f) + b;
}

float Easing::InCubic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    return c * u * u * u + b;
}

float Easing::OutCubic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // w runs from -1 to 0. The odd power keeps its sign, so adding 1 gives the rising share: t = d
    // / 2 gives w = -0.5, then -0.125 + 1 = 0.875.
    float w = t / d - 1.0f;
    return c * (w * w * w + 1.0f) + b;
}

float Easing::InOutCubic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * s * s * s + b;
    float w = s - 2.0f;
    return c / 2.0f * (w * w * w + 2.0f) + b;
}

float Easing::InQuart(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    return c * u * u * u * u + b;
}

float Easing::OutQuart(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float w = t / d - 1.0f;
    // The fourth power loses the sign of w, so the term falls from 1 to 0 and has to be
    // subtracted, unlike in the cubic and quintic curves. Halfway, 0.0625 - 1 gives b + 0.9375c.
    return b - c * (w * w * w * w - 1.0f);
}

float Easing::InOutQuart(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * s * s * s * s + b;
    float w = s - 2.0f;
    return -c / 2.0f * (w * w * w * w - 2.0f) + b;
}

float Easing::InQuint(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    return c * u * u * u * u * u + b;
}

float Easing::OutQuint(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float w = t / d - 1.0f;
    return c * (w * w * w * w * w + 1.0f) + b;
}

float Easing::InOutQuint(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * s * s * s * s * s + b;
    float w = s - 2.0f;
    return c / 2.0f * (w * w * w * w * w + 2.0f) + b;
}

float Easing::InSine(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    return c - c * std::cos(t / d * kHalfPi) + b;
}

float Easing::OutSine(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    return c * std::sin(t / d * kHalfPi) + b;
}

float Easing::InOutSine(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // One cosine covers both halves: it falls from 1 to -1 and passes 0 at t = d / 2, where the
    // result is b + c / 2.
    return b - c / 2.0f * (std::cos(kPi * t / d) - 1.0f);
}

float Easing::InExpo(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // The power never reaches 0: at t = 0 it is 2^-10, which would start the curve at b + c /
    // 1024.
    if (t == 0.0f) return b;
    return c * Pow2(10.0f * (t / d - 1.0f)) + b;
}

float Easing::OutExpo(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // The formula ends at 1 - 2^-10, about 0.999 of c, so the exact end is returned here. The test
    // is for equality; a t just short of d still gets the formula's value.
    if (t == d) return b + c;
    float u = t / d;
    return c * (1.0f - Pow2(-10.0f * u)) + b;
}

float Easing::InOutExpo(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // Without this test and the next, the curve would miss each end by c / 2048.
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * Pow2(10.0f * (s - 1.0f)) + b;
    return c / 2.0f * (2.0f - Pow2(-10.0f * (s - 1.0f))) + b;
}

float Easing::InCirc(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    // Follows a quarter circle: u = 0.6 gives a root of 0.8 and so b + 0.2c.
    return b - c * (Root(1.0f - u * u) - 1.0f);
}

float Easing::OutCirc(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float w = t / d - 1.0f;
    return c * Root(1.0f - w * w) + b;
}

float Easing::InOutCirc(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return -c / 2.0f * (Root(1.0f - s * s) - 1.0f) + b;
    float w = s - 2.0f;
    return c / 2.0f * (Root(1.0f - w * w) + 1.0f) + b;
}

// The elastic curves shift their phase by a quarter period whatever c is (0 included), so c = 0 stays at b.
float Easing::InElastic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    if (t == 0.0f) return b;
    float u = t / d;
    if (u == 1.0f) return b + c;
    float p = d * 0.3f;
    float v = u - 1.0f;
    // The quarter-period shift makes the sine -1 at v = 0, so the wave meets b + c at full
    // strength. Going back in time it fades by half for each tenth of d.
    return b - c * Pow2(10.0f * v) * std::sin((v * d - p / 4.0f) * kTwoPi / p);
}

float Easing::OutElastic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    if (t == 0.0f) return b;
    float u = t / d;
    if (u == 1.0f) return b + c;
    float p = d * 0.3f;
    // At u = 0 the sine is -1 and cancels the added c. The first peak lies past the target: u =
    // 0.15 gives 2^-1.5 * 1, so about b + 1.35c.
    return c * Pow2(-10.0f * u) * std::sin((u * d - p / 4.0f) * kTwoPi / p) + c + b;
}

float Easing::InOutElastic(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    if (t == 0.0f) return b;
    float s = t / (d / 2.0f);
    if (s == 2.0f) return b + c;
    float p = d * 0.45000002f;  // 0.3 * 1.5
    // v runs from -1 to 1, twice as fast as t / d, so one period p takes 0.225d of t. At v = 0 the
    // wave is -1 and both branches below give b + c / 2.
    float v = s - 1.0f;
    float wave = std::sin((v * d - p / 4.0f) * kTwoPi / p);
    if (s < 1.0f) return b - c / 2.0f * Pow2(10.0f * v) * wave;
    return c / 2.0f * Pow2(-10.0f * v) * wave + c + b;
}

float Easing::InBack(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    // The bracket is negative until u is about 0.63, so the value first moves away from the
    // target, to about b - 0.1c near u = 0.42.
    return c * u * u * (kBackPlusOne * u - kBack) + b;
}

float Easing::OutBack(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float w = t / d - 1.0f;
    return c * (w * w * (kBackPlusOne * w + kBack) + 1.0f) + b;
}

float Easing::InOutBack(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float s = t / (d / 2.0f);
    if (s < 1.0f) return c / 2.0f * s * s * (kBackInOutPlusOne * s - kBackInOut) + b;
    float w = s - 2.0f;
    return c / 2.0f * (w * w * (kBackInOutPlusOne * w + kBackInOut) + 2.0f) + b;
}

float Easing::InBounce(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // Runs OutBounce backwards in time and upside down. It passes 0 as the start value because b
    // is added once, here.
    return c - OutBounce(d - t, 0.0f, c, d) + b;
}

float Easing::OutBounce(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    float u = t / d;
    // Four arcs of one parabola that meet at the full change. The later ones dip to 0.75, 0.9375
    // and 0.984375 of c at their centres; u = 0.5 gives w of about -0.045 and 0.7656 of c. The
    // limits must be tested in rising order.
    if (u < 0.36363637f) return c * (7.5625f * u * u) + b;
    if (u < 0.72727275f) {
        float w = u - 0.54545456f;
        return c * (7.5625f * w * w + 0.75f) + b;
    }
    if (u < 0.90909094f) {
        float w = u - 0.8181818f;
        return c * (7.5625f * w * w + 0.9375f) + b;
    }
    float w = u - 0.95454544f;
    return c * (7.5625f * w * w + 0.984375f) + b;
}

float Easing::InOutBounce(float t, float b, float c, float d) {
    if (Over(d)) return b + c;
    // Each half plays a whole bounce at double speed and half height: t = d / 4 asks OutBounce for
    // its midpoint and gives (1 - 0.7656) / 2, about 0.117 of c. At t = d / 2 the second half
    // starts from c / 2.
    if (t < d / 2.0f) return (c - OutBounce(d - t * 2.0f, 0.0f, c, d)) * 0.5f + b;
    return OutBounce(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

namespace {

// The size must match the number of rows. A surplus entry would have an empty name and a null
// curve, and Get would return that null for an empty name.
constexpr std::array<Easing::Named, 31> kCurves = {{
    {"linear", &Easing::Linear},
    {"easeInQuad", &Easing::InQuad},
    {"easeOutQuad", &Easing::OutQuad},
    {"easeInOutQuad", &Easing::InOutQuad},
    {"easeInCubic", &Easing::InCubic},
    {"easeOutCubic", &Easing::OutCubic},
    {"easeInOutCubic", &Easing::InOutCubic},
    {"easeInQuart", &Easing::InQuart},
    {"easeOutQuart", &Easing::OutQuart},
    {"easeInOutQuart", &Easing::InOutQuart},
    {"easeInQuint", &Easing::InQuint},
    {"easeOutQuint", &Easing::OutQuint},
    {"easeInOutQuint", &Easing::InOutQuint},
    {"easeInSine", &Easing::InSine},
    {"easeOutSine", &Easing::OutSine},
    {"easeInOutSine", &Easing::InOutSine},
    {"easeInExpo", &Easing::InExpo},
    {"easeOutExpo", &Easing::OutExpo},
    {"easeInOutExpo", &Easing::InOutExpo},
    {"easeInCirc", &Easing::InCirc},
    {"easeOutCirc", &Easing::OutCirc},
    {"easeInOutCirc", &Easing::InOutCirc},
    {"easeInElastic", &Easing::InElastic},
    {"easeOutElastic", &Easing::OutElastic},
    {"easeInOutElastic", &Easing::InOutElastic},
    {"easeInBack", &Easing::InBack},
    {"easeOutBack", &Easing::OutBack},
    {"easeInOutBack", &Easing::InOutBack},
    {"easeInBounce", &Easing::InBounce},
    {"easeOutBounce", &Easing::OutBounce},
    {"easeInOutBounce", &Easing::InOutBounce},
}};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const Easing::Named> Easing::All() { return kCurves; }

EasingFunction Easing::Get(std::string_view name) {
    for (const Named& named : kCurves) {
        if (named.name == name) return named.curve;
    }
    // An unknown name is not reported, so a misspelt one shows up only as linear motion.
    return &Easing::Linear;
}

}  // namespace plotwave::particles
