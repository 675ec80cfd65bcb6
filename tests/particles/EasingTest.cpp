/*
 * Checks the easing curves that turn a time, a start, a change and a duration into a value. The
 * general rules run over the whole table from Easing::All: the two ends, a duration that is not
 * positive, and the lookup by name. Chosen points then pin the shapes of single curves, and the
 * last tests cover inputs where an elastic or circular formula could drift or give NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "particles/Easing.h"

using plotwave::particles::Easing;
using plotwave::particles::EasingFunction;

namespace {

// Start 2, change 3 and duration 1.5, so a finished curve stands at 5.
constexpr float kB = 2.0f;
constexpr float kC = 3.0f;
constexpr float kD = 1.5f;

// The curves whose ends come from a cosine, a power of two or the bounce parabolas, and so may miss by rounding.
bool EndsByRounding(std::string_view name) {
    return name.find("Sine") != std::string_view::npos || name.find("Circ") != std::string_view::npos ||
           name.find("Expo") != std::string_view::npos || name.find("Bounce") != std::string_view::npos ||
           name.find("Back") != std::string_view::npos;
}

}  // namespace

TEST(Easing, EveryCurveStartsAtBAndEndsAtBPlusC) {
    ASSERT_EQ(Easing::All().size(), 31u);
    for (const auto& named : Easing::All()) {
        SCOPED_TRACE(std::string(named.name));
        // A tolerance of 0 makes EXPECT_NEAR an exact comparison, so the curves that
        // EndsByRounding does not pick out must hit both ends exactly.
        float tolerance = EndsByRounding(named.name) ? 1e-5f : 0.0f;
        EXPECT_NEAR(named.curve(0, kB, kC, kD), kB, tolerance);
        EXPECT_NEAR(named.curve(kD, kB, kC, kD), kB + kC, tolerance);
        EXPECT_EQ(Easing::Get(named.name), named.curve);
    }
}

TEST(Easing, ADurationOfZeroOrLessEndsTheCurveAtOnce) {
    // NaN fails every ordered comparison: a guard written as d <= 0 lets it through, while !(d >
    // 0) catches it.
    const float durations[] = {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const auto& named : Easing::All()) {
        for (float d : durations) {
            SCOPED_TRACE(std::string(named.name) + " d=" + std::to_string(d));
            EXPECT_EQ(named.curve(0, kB, kC, d), kB + kC);
            EXPECT_EQ(named.curve(0.25f, kB, kC, d), kB + kC);
        }
    }
}

TEST(Easing, NamesAreExactAndCaseSensitive) {
    // A name that does not match exactly falls back to Linear instead of a null pointer; one
    // trailing space is enough.
    const char* linearNames[] = {"", "EaseOutQuad", "easeoutquad", "easeOutQuad ", "ease", "Linear"};
    for (const char* name : linearNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Easing::Get(name), &Easing::Linear);
    }
    EXPECT_EQ(Easing::Get("easeOutQuad"), &Easing::OutQuad);
    EXPECT_EQ(Easing::Get("linear"), &Easing::Linear);
}

TEST(Easing, PointsOfTheShapes) {
    // OutBounce at u = 0.5 is on its second parabola.
    EXPECT_FLOAT_EQ(Easing::OutBounce(1.0f, kB, kC, 2.0f), kB + kC * (7.5625f * (0.5f - 0.54545456f) * (0.5f - 0.54545456f) + 0.75f));
    // InOutQuad is halfway at half time.
    EXPECT_EQ(Easing::InOutQuad(kD / 2, kB, kC, kD), kB + kC / 2);
    // The elastic ends are exact.
    EXPECT_EQ(Easing::InOutElastic(kD, kB, kC, kD), kB + kC);
    EXPECT_EQ(Easing::InElastic(0, kB, kC, kD), kB);
    EXPECT_EQ(Easing::OutElastic(kD, kB, kC, kD), kB + kC);
    // Linear is linear; the back curves overshoot, the quadratic ones do not.
    EXPECT_FLOAT_EQ(Easing::Linear(0.5f, kB, kC, kD), kB + kC / 3);
    EXPECT_LT(Easing::InBack(0.3f, kB, kC, kD), kB);
    EXPECT_GT(Easing::OutBack(1.2f, kB, kC, kD), kB + kC);
    EXPECT_GT(Easing::OutElastic(0.2f, 0, 1, 1), 1.0f);
    // 0.75 is half of the duration, where Linear gives 3.5, OutQuad 4.25 and InQuad 2.75.
    EXPECT_GT(Easing::OutQuad(0.75f, kB, kC, kD), Easing::Linear(0.75f, kB, kC, kD));
    EXPECT_LT(Easing::InQuad(0.75f, kB, kC, kD), Easing::Linear(0.75f, kB, kC, kD));
}

TEST(Easing, AnElasticCurveWithoutChangeStaysAtB) {
    for (EasingFunction curve : {&Easing::InElastic, &Easing::OutElastic, &Easing::InOutElastic}) {
        for (float t = 0; t <= kD; t += 0.1f) {
            EXPECT_EQ(curve(t, kB, 0.0f, kD), kB) << "t=" << t;
        }
    }
}

TEST(Easing, CircularCurvesJustPastTheirDurationGiveTheEndNotNaN) {
    // The next float above 1.5 makes t / d slightly more than 1, where the plain circular formula
    // takes the root of a negative number. The negative time for OutCirc below leads to the same
    // root from the other side.
    float past = std::nextafter(kD, 10.0f);
    EXPECT_FLOAT_EQ(Easing::InCirc(past, kB, kC, kD), kB + kC);
    EXPECT_FLOAT_EQ(Easing::InOutCirc(past * 1.0001f, kB, kC, kD), kB + kC);
    EXPECT_FALSE(std::isnan(Easing::OutCirc(-0.001f, kB, kC, kD)));
}
