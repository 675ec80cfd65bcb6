#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace plotwave::platform;

namespace {

Result<int> Parse(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Failure("Test: '" + text + "' is not a number");
    return std::stoi(text);
}

Result<> Check(bool good) {
    if (!good) return Failure("Test: the check failed");
    return {};
}

TEST(Result, CarriesAValueOrTheTextOfTheFailure) {
    const Result<int> good = Parse("42");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);
    EXPECT_TRUE(good.Error().empty());
    const Result<int> bad = Parse("4x");
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error(), "Test: '4x' is not a number");
    EXPECT_EQ(bad.ValueOr(-1), -1);

    EXPECT_TRUE(Check(true));
    EXPECT_EQ(Check(false).Error(), "Test: the check failed");

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);  // move-only values move out
    std::unique_ptr<int> taken = *std::move(owned);
    EXPECT_EQ(*taken, 7);
}

}  // namespace
