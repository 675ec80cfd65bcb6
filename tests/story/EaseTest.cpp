#include "story/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotwave::story {
namespace {

// The curves written again in double precision, straight from their definitions, as an oracle for the shapes.
double Reference(EaseType type, double p) {
    const double pi = 3.14159265358979323846;
    auto bounce = [](double x) {
        if (x < 1 / 2.75) return 7.5625 * x * x;
        if (x < 2 / 2.75) return 7.5625 * (x - 1.5 / 2.75) * (x - 1.5 / 2.75) + 0.75;
        if (x < 2.5 / 2.75) return 7.5625 * (x - 2.25 / 2.75) * (x - 2.25 / 2.75) + 0.9375;
        return 7.5625 * (x - 2.625 / 2.75) * (x - 2.625 / 2.75) + 0.984375;
    };
    const double s = 1.70158;
    const double s2 = s * 1.525;
    switch (type) {
        case EaseType::Linear: return p;
        case EaseType::InQuad: return p * p;
        case EaseType::OutQuad: return -p * (p - 2);
        case EaseType::InOutQuad: return p < 0.5 ? 2 * p * p : -2 * p * p + 4 * p - 1;
        case EaseType::InCubic: return p * p * p;
        case EaseType::OutCubic: return std::pow(p - 1, 3) + 1;
        case EaseType::InOutCubic: return p < 0.5 ? 4 * p * p * p : 4 * std::pow(p - 1, 3) + 1;
        case EaseType::InExpo: return std::pow(2, 10 * (p - 1));
        case EaseType::OutExpo: return 1 - std::pow(2, -10 * p);
        case EaseType::InOutExpo:
            return p < 0.5 ? 0.5 * std::pow(2, 10 * (2 * p - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * p - 1)));
        case EaseType::InBack: return p * p * ((s + 1) * p - s);
        case EaseType::OutBack: return (p - 1) * (p - 1) * ((s + 1) * (p - 1) + s) + 1;
        case EaseType::InOutBack: {
            const double v = 2 * p;
            if (v <= 1) return 0.5 * v * v * ((s2 + 1) * v - s2);
            const double w = v - 2;
            return 0.5 * (w * w * ((s2 + 1) * w + s2) + 2);
        }
        case EaseType::InSine: return 1 - std::cos(p * pi / 2);
        case EaseType::OutSine: return std::sin(p * pi / 2);
        case EaseType::InOutSine: return 0.5 * (1 - std::cos(p * pi));
        case EaseType::InElastic:
            return std::pow(2, 10 * (p - 1)) * std::sin((p - 1 - 0.075) * (-2 * pi) / 0.3);
        case EaseType::OutElastic: return std::pow(2, -10 * p) * std::sin((p - 0.075) * 2 * pi / 0.3) + 1;
        case EaseType::InOutElastic: {
            const double v = 2 * p - 1;
            const double angle = (v - 0.075) * 2 * pi / 0.3;
            if (v < 0) return -0.5 * std::pow(2, 10 * v) * std::sin(angle);
            return 0.5 * std::pow(2, -10 * v) * std::sin(angle) + 1;
        }
        case EaseType::InBounce: return 1 - bounce(1 - p);
        case EaseType::OutBounce: return bounce(p);
        case EaseType::InOutBounce: return p < 0.5 ? 0.5 * (1 - bounce(1 - 2 * p)) : 0.5 * bounce(2 * p - 1) + 0.5;
        case EaseType::Spring:
            return (std::sin(p * pi * (0.2 + 2.5 * p * p * p)) * std::pow(1 - p, 2.2) + p) * (1 + 1.2 * (1 - p));
    }
    return p;
}

TEST(EaseTest, EveryCurveFollowsItsShapeAtSamplePoints) {
    const float points[] = {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (int value = 0; value < kEaseTypeCount; ++value) {
        const auto type = static_cast<EaseType>(value);
        for (const float p : points) {
            EXPECT_NEAR(Ease(type, p), Reference(type, p), 2e-5) << EaseTypeName(type) << " at " << p;
        }
    }
}

TEST(EaseTest, EndpointsAreExactExceptExponentialAndElasticWithinTwoToMinusTen) {
    const float slack = std::ldexp(1.0f, -10);
    for (int value = 0; value < kEaseTypeCount; ++value) {
        const auto type = static_cast<EaseType>(value);
        const bool approximate = (value >= 7 && value <= 9) || (value >= 16 && value <= 18);
        if (approximate) {
            EXPECT_LE(std::fabs(Ease(type, 0.0f)), slack) << EaseTypeName(type);
            EXPECT_LE(std::fabs(Ease(type, 1.0f) - 1.0f), slack) << EaseTypeName(type);
        } else {
            EXPECT_EQ(Ease(type, 0.0f), 0.0f) << EaseTypeName(type);
            EXPECT_EQ(Ease(type, 1.0f), 1.0f) << EaseTypeName(type);
        }
    }
    EXPECT_EQ(Ease(EaseType::InExpo, 0.0f), slack);
    EXPECT_EQ(Ease(EaseType::OutExpo, 1.0f), 1.0f - slack);
}

TEST(EaseTest, SinglePrecisionValuesArePinned) {
    struct Case {
        EaseType type;
        float p;
        float expected;
    };
    const Case cases[] = {
        {EaseType::InOutQuad, 0.25f, 0.125f},
        {EaseType::InOutQuad, 0.75f, 0.875f},
        {EaseType::InCubic, 0.5f, 0.125f},
        {EaseType::InOutCubic, 0.25f, 0.0625f},
        {EaseType::InExpo, 0.5f, 0.03125f},
        {EaseType::InOutExpo, 0.5f, 0.5f},
        {EaseType::OutBounce, 0.25f, 7.5625f * 0.25f * 0.25f},
        {EaseType::InOutSine, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ease(c.type, c.p), c.expected) << EaseTypeName(c.type) << " at " << c.p;
    }
}

TEST(EaseTest, BackElasticAndSpringLeaveTheUnitRange) {
    EXPECT_LT(Ease(EaseType::InBack, 0.2f), 0.0f);
    EXPECT_GT(Ease(EaseType::OutBack, 0.8f), 1.0f);
    EXPECT_GT(Ease(EaseType::OutElastic, 0.1f), 1.0f);
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, Ease(EaseType::Spring, static_cast<float>(i) / 100.0f));
    EXPECT_GT(peak, 1.0f);
    // Spring clamps its input first.
    EXPECT_EQ(Ease(EaseType::Spring, 1.5f), 1.0f);
    EXPECT_EQ(Ease(EaseType::Spring, -0.5f), 0.0f);
}

TEST(EaseTest, ValuesOutsideTheEnumerationAreLinear) {
    EXPECT_EQ(Ease(static_cast<EaseType>(23), 0.3f), 0.3f);
    EXPECT_EQ(Ease(static_cast<EaseType>(-1), 0.3f), 0.3f);
}

TEST(EaseTest, NamesFollowTheStoredValues) {
    EXPECT_EQ(EaseTypeName(EaseType::Linear), "Linear");
    EXPECT_EQ(EaseTypeName(EaseType::InOutElastic), "InOutElastic");
    EXPECT_EQ(EaseTypeName(EaseType::Spring), "Spring");
    EXPECT_EQ(EaseTypeName(static_cast<EaseType>(40)), "");
    for (int value = 0; value < kEaseTypeCount; ++value) {
        const auto type = static_cast<EaseType>(value);
        EXPECT_EQ(EaseTypeFromName(EaseTypeName(type)), type);
    }
    EXPECT_FALSE(EaseTypeFromName("Bouncy").has_value());
}

}  // namespace
}  // namespace plotwave::story
