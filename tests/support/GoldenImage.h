#pragma once
// Compares a rendered picture with its golden PNG, with room for rasteriser differences: few pixels may differ
// noticeably (by more than 16 in a channel: at most one in a hundred), none by much (96). With the environment
// variable PLOTWAVE_UPDATE_GOLDENS=1 it writes the picture as the new golden instead and marks the test skipped.
//
//     testing::ExpectMatchesGolden(image, fixtures / "ui/menu/main-menu.png");

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/PngFile.h"

namespace plotwave::testing {

inline void ExpectMatchesGolden(const platform::RgbaImage& image, const std::filesystem::path& golden) {
    std::string error;
    if (const char* update = std::getenv("PLOTWAVE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(platform::WritePng(golden, image, &error)) << error;
        GTEST_SKIP() << "golden written to " << golden;
    }
    platform::RgbaImage expected;
    ASSERT_TRUE(platform::ReadPng(golden, expected, &error)) << error;
    ASSERT_EQ(expected.width, image.width) << golden;
    ASSERT_EQ(expected.height, image.height) << golden;
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(image.pixels[i + k] - expected.pixels[i + k]));
        if (d > 16) ++differing;
        worst = std::max(worst, d);
    }
    EXPECT_LE(differing, image.pixels.size() / 4 / 100)
        << golden.filename() << ": pixels off by more than 16 (worst " << worst << ")";
    EXPECT_LE(worst, 96) << golden.filename();
}

}  // namespace plotwave::testing
