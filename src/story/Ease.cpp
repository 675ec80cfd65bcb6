#include "story/Ease.h"

#include <cmath>

namespace plotwave::story {

namespace {

// Single-precision arguments and results; the function itself is evaluated in double and rounded once,
// which keeps the curves reproducible across math libraries.
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Pow(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }
float Pow2(float x) { return Pow(2.0f, x); }

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kBack = 1.70158f;
constexpr float kBackPlus1 = 2.70158f;
constexpr float kBackInOut = 2.5949094f;
constexpr float kBackInOutPlus1 = 3.5949094f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticShift = 0.075f;

}  // namespace

float Bounce(float x) {
    constexpr float k = 7.5625f;
    if (x < 0.36363637f) return k * x * x;
    if (x < 0.72727275f) {
        const float u = x - 0.54545456f;
        return k * u * u + 0.75f;
    }
    if (x < 0.90909094f) {
        const float u = x - 0.8181818f;
        return k * u * u + 0.9375f;
    }
    const float u = x - 0.95454544f;
    return k * u * u + 0.984375f;
}

float Ease(EaseType type, float p) {
    switch (type) {
        case EaseType::Linear: return p;
        case EaseType::InQuad: return p * p;
        case EaseType::OutQuad: return (2.0f - p) * p;
        case EaseType::InOutQuad: return p < 0.5f ? 2.0f * p * p : (4.0f - 2.0f * p) * p - 1.0f;
        case EaseType::InCubic: return p * p * p;
        case EaseType::OutCubic: {
            const float u = p - 1.0f;
            return u * u * u + 1.0f;
        }
        case EaseType::InOutCubic: {
            if (p < 0.5f) return 4.0f * p * p * p;
            const float u = p - 1.0f;
            return 4.0f * u * u * u + 1.0f;
        }
        case EaseType::InExpo: return Pow2(10.0f * (p - 1.0f));
        case EaseType::OutExpo: return 1.0f - Pow2(-10.0f * p);
        case EaseType::InOutExpo: {
            const float a = 2.0f * p - 1.0f;
            return p < 0.5f ? 0.5f * Pow2(10.0f * a) : 0.5f * (2.0f - Pow2(-10.0f * a));
        }
        case EaseType::InBack: return p * p * (kBackPlus1 * p - kBack);
        case EaseType::OutBack: {
            const float u = p - 1.0f;
            return u * u * (kBackPlus1 * u + kBack) + 1.0f;
        }
        case EaseType::InOutBack: {
            const float v = 2.0f * p;
            if (v <= 1.0f) return 0.5f * v * v * (kBackInOutPlus1 * v - kBackInOut);
            const float w = v - 2.0f;
            return 0.5f * (w * w * (kBackInOutPlus1 * w + kBackInOut) + 2.0f);
        }
        case EaseType::InSine: return 1.0f - Cos(p * kPi / 2.0f);
        case EaseType::OutSine: return Sin(p * kPi / 2.0f);
        case EaseType::InOutSine: return 0.5f * (1.0f - Cos(p * kPi));
        case EaseType::InElastic: {
            const float u = p - 1.0f;
            return Pow2(10.0f * u) * Sin((u - kElasticShift) * -kTwoPi / kElasticPeriod);
        }
        case EaseType::OutElastic:
            return Pow2(-10.0f * p) * Sin((p - kElasticShift) * kTwoPi / kElasticPeriod) + 1.0f;
        case EaseType::InOutElastic: {
            const float v = 2.0f * p - 1.0f;
            const float angle = (v - kElasticShift) * kTwoPi / kElasticPeriod;
            if (v < 0.0f) return -0.5f * Pow2(10.0f * v) * Sin(angle);
            return 0.5f * Pow2(-10.0f * v) * Sin(angle) + 1.0f;
        }
        case EaseType::InBounce: return 1.0f - Bounce(1.0f - p);
        case EaseType::OutBounce: return Bounce(p);
        case EaseType::InOutBounce:
            return p < 0.5f ? 0.5f * (1.0f - Bounce(1.0f - 2.0f * p)) : 0.5f * Bounce(2.0f * p - 1.0f) + 0.5f;
        case EaseType::Spring: {
            const float c = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
            return (Sin(c * kPi * (0.2f + 2.5f * c * c * c)) * Pow(1.0f - c, 2.2f) + c) * (1.0f + 1.2f * (1.0f - c));
        }
    }
    return p;
}

}  // namespace plotwave::story
