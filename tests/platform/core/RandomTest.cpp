#include "platform/core/Guid.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace plotwave::platform;

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a(1234), b(1234), c(99);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesStayInBoundsAndReachBothEnds) {
    Random r(7);
    std::set<int> ints;
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        int x = r.Range(-2, 3);
        ASSERT_GE(x, -2);
        ASSERT_LT(x, 3);
        ints.insert(x);
        float f = r.Range(0.25f, 0.75f);
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.75f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints.size(), 5u);
    EXPECT_LT(lo, 0.26f);
    EXPECT_GT(hi, 0.74f);
    EXPECT_EQ(r.Range(5, 5), 5);  // empty ranges give their minimum
    EXPECT_EQ(r.Range(1.5f, 1.0f), 1.5f);
    int big = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(big, INT32_MAX);
}

TEST(Guid, VersionFourTextForm) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string g = Guid::NewV4();
        ASSERT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
    Random a(5), b(5);
    EXPECT_EQ(Guid::NewV4(a), Guid::NewV4(b));
    EXPECT_TRUE(std::regex_match(Guid::NewV4(a), form));
}
