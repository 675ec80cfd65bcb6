#include "platform/image/DecodedPicture.h"

#include <gtest/gtest.h>

namespace plotwave::platform {
namespace {

TEST(DecodedPictureTest, FlipRowsSwapsRowsAroundTheMiddle) {
    std::vector<uint8_t> odd = {1, 1, 2, 2, 3, 3};
    FlipRows(odd, 2, 3);
    EXPECT_EQ(odd, (std::vector<uint8_t>{3, 3, 2, 2, 1, 1}));
    std::vector<uint8_t> even = {1, 2, 3, 4};
    FlipRows(even, 1, 4);
    EXPECT_EQ(even, (std::vector<uint8_t>{4, 3, 2, 1}));
    std::vector<uint8_t> one = {7, 8};
    FlipRows(one, 2, 1);
    EXPECT_EQ(one, (std::vector<uint8_t>{7, 8}));
}

TEST(DecodedPictureTest, LevelSizesRoundBlocksUp) {
    EXPECT_EQ(PictureLevelSize(PictureFormat::RGB24, 5, 2), 30u);
    EXPECT_EQ(PictureLevelSize(PictureFormat::DXT1, 5, 5), 32u);
    EXPECT_EQ(PictureLevelSize(PictureFormat::DXT5, 1, 1), 16u);
    EXPECT_EQ(PictureLevelSize(PictureFormat::PVRTC_RGB4, 1, 1), 32u);
    EXPECT_EQ(PictureLevelSize(PictureFormat::PVRTC_RGBA2, 16, 8), 32u);
    EXPECT_EQ(MaxMipCount(256, 128), 9);
    EXPECT_EQ(MaxMipCount(1, 1), 1);
}

TEST(DecodedPictureTest, SizeCeiling) {
    EXPECT_TRUE(PictureSizeAllowed(1, 1));
    EXPECT_TRUE(PictureSizeAllowed(16384, 4096));
    EXPECT_FALSE(PictureSizeAllowed(16385, 1));
    EXPECT_FALSE(PictureSizeAllowed(16384, 4097));
    EXPECT_FALSE(PictureSizeAllowed(0, 5));
    EXPECT_FALSE(PictureSizeAllowed(5, -1));
}

}  // namespace
}  // namespace plotwave::platform
