#include "platform/core/Log.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

TEST(TextureTest, LevelSizesCoverEveryFormat) {
    struct Case {
        TextureFormat format;
        int w, h;
        size_t bytes;
    } cases[] = {
        {TextureFormat::Alpha8, 3, 2, 6},       {TextureFormat::RGB565, 3, 2, 12},
        {TextureFormat::ARGB4444, 3, 2, 12},    {TextureFormat::RGB24, 5, 2, 30},
        {TextureFormat::RGBA32, 2, 2, 16},      {TextureFormat::DXT1, 256, 128, 16384},
        {TextureFormat::DXT1, 1, 1, 8},         {TextureFormat::DXT5, 5, 4, 32},
        {TextureFormat::ETC_RGB4, 8, 8, 32},    {TextureFormat::ETC2_RGBA8, 4, 4, 16},
        {TextureFormat::PVRTC_RGBA4, 4, 4, 32}, {TextureFormat::PVRTC_RGB2, 16, 8, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureLevelSize(c.format, c.w, c.h), c.bytes) << TextureFormatName(c.format) << " " << c.w << "x" << c.h;
}

TEST(TextureTest, CreateRefusesBadSizesAndMipCounts) {
    LogCapture log;
    EXPECT_EQ(Texture2D::Create(0, 4, TextureFormat::RGBA32), nullptr);
    EXPECT_EQ(Texture2D::Create(4, 20000, TextureFormat::RGBA32), nullptr);
    EXPECT_EQ(Texture2D::Create(64, 64, TextureFormat::RGBA32, 1, 32), nullptr);
    EXPECT_EQ(Texture2D::Create(4, 4, TextureFormat::RGBA32, 4), nullptr);  // 4x4 has 3 levels
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    auto mipped = Texture2D::Create(4, 4, TextureFormat::RGBA32, 3);
    ASSERT_NE(mipped, nullptr);
    EXPECT_EQ(mipped->DataSize(), 64u + 16u + 4u);
}

TEST(TextureTest, RawDataOfTheWrongSizeLeavesTheTextureUnchanged) {
    LogCapture log;
    auto t = Texture2D::Create(2, 1, TextureFormat::RGB24);
    std::vector<uint8_t> good{1, 2, 3, 4, 5, 6}, bad{1, 2, 3};
    ASSERT_TRUE(t->LoadRawTextureData(good));
    uint64_t version = t->Version();
    EXPECT_FALSE(t->LoadRawTextureData(bad));
    EXPECT_EQ(t->Version(), version);
    EXPECT_EQ(t->GetPixel(1, 0)->r, 4 / 255.0f);
    EXPECT_TRUE(log.Contains("does not fit texture"));
}

TEST(TextureTest, PixelsReadBackInEveryUncompressedLayout) {
    struct Case {
        TextureFormat format;
        std::vector<uint8_t> bytes;
        Color expected;
    } cases[] = {
        {TextureFormat::RGBA32, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}},
        {TextureFormat::ARGB32, {102, 255, 0, 51}, {1, 0, 0.2f, 0.4f}},
        {TextureFormat::BGRA32, {51, 0, 255, 102}, {1, 0, 0.2f, 0.4f}},
        {TextureFormat::RGB24, {255, 0, 51}, {1, 0, 0.2f, 1}},
        {TextureFormat::Alpha8, {51}, {1, 1, 1, 0.2f}},
        {TextureFormat::RGB565, {0x1F, 0xF8}, {1, 0, 1, 1}},           // 0xF81F: red and blue full
        {TextureFormat::ARGB4444, {0x30, 0xF0}, {0, 0.2f, 0, 1}},       // 0xF030: A=F R=0 G=3 B=0
        {TextureFormat::RGBA4444, {0x0F, 0xF0}, {1, 0, 0, 1}},          // 0xF00F: R=F A=F
    };
    for (const auto& c : cases) {
        auto t = Texture2D::Create(1, 1, c.format);
        ASSERT_TRUE(t->LoadRawTextureData(c.bytes)) << TextureFormatName(c.format);
        auto p = t->GetPixel(0, 0);
        ASSERT_TRUE(p.has_value()) << TextureFormatName(c.format);
        EXPECT_NEAR(p->r, c.expected.r, 1e-3) << TextureFormatName(c.format);
        EXPECT_NEAR(p->g, c.expected.g, 1e-3) << TextureFormatName(c.format);
        EXPECT_NEAR(p->b, c.expected.b, 1e-3) << TextureFormatName(c.format);
        EXPECT_NEAR(p->a, c.expected.a, 1e-3) << TextureFormatName(c.format);
    }
    auto compressed = Texture2D::Create(4, 4, TextureFormat::DXT1);
    EXPECT_FALSE(compressed->GetPixel(0, 0).has_value());
}

TEST(TextureTest, ACpuCopyIsOnlyGivenWhenReadable) {
    auto t = Texture2D::Solid(2, 2, 10, 20, 30, 40);
    EXPECT_TRUE(t->GetPixel(0, 0).has_value());
    t->Apply(true);
    EXPECT_FALSE(t->IsReadable());
    EXPECT_FALSE(t->GetPixel(0, 0).has_value());
    EXPECT_TRUE(t->HasCpuCopy());  // kept until a device has uploaded it
    t->DropCpuCopy();
    EXPECT_FALSE(t->HasCpuCopy());
}

TEST(TextureTest, BuiltInsAreWhiteAndOpaqueBlackAndKeepTheirBytes) {
    EXPECT_EQ(Texture2D::White()->Name(), "white");
    EXPECT_EQ(*Texture2D::White()->GetPixel(1, 1), (Color{1, 1, 1, 1}));
    EXPECT_EQ(*Texture2D::Black()->GetPixel(1, 1), (Color{0, 0, 0, 1}));
    EXPECT_TRUE(Texture2D::White()->IsBuiltIn());
    Texture2D::White()->DropCpuCopy();
    EXPECT_TRUE(Texture2D::White()->HasCpuCopy());
}

TEST(TextureTest, PointSamplingHonoursTheWrapMode) {
    auto t = Texture2D::Create(2, 1, TextureFormat::RGB24);
    ASSERT_TRUE(t->LoadRawTextureData(std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    t->SetWrap(WrapMode::Repeat);
    EXPECT_EQ(t->SamplePoint({1.25f, 0.5f})->r, 0.0f);
    t->SetWrap(WrapMode::Clamp);
    EXPECT_EQ(t->SamplePoint({1.25f, 0.5f})->r, 1.0f);
    t->SetWrap(WrapMode::Mirror);
    EXPECT_EQ(t->SamplePoint({1.25f, 0.5f})->r, 1.0f);
}

TEST(RenderTexturePoolTest, ReusesFreedTexturesAndRefusesDoubleRelease) {
    LogCapture log;
    RenderTexturePool pool;
    auto a = pool.GetTemporary(64, 32);
    auto b = pool.GetTemporary(64, 32, 0, RenderTextureFormat::RGB565);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.LentCount(), 2u);
    EXPECT_TRUE(pool.Release(a));
    EXPECT_FALSE(pool.Release(a));
    EXPECT_EQ(pool.RefusedReleases(), 1u);
    EXPECT_TRUE(log.Contains("not on loan"));
    EXPECT_EQ(pool.GetTemporary(64, 32), a);                                   // same size and format: reused
    EXPECT_NE(pool.GetTemporary(64, 32, 0, RenderTextureFormat::ARGB4444), a);  // another format: new
    auto stranger = RenderTexture::Create(8, 8);
    EXPECT_FALSE(pool.Release(stranger));
    EXPECT_TRUE(pool.Release(nullptr));
    EXPECT_EQ(pool.LentCount(), 3u);
    EXPECT_EQ(pool.RefusedReleases(), 2u);
}

TEST(RenderTexturePoolTest, RefusesSizesPastTheDeviceLimit) {
    LogCapture log;
    RenderTexturePool pool;
    pool.SetMaxSide(1024);
    EXPECT_EQ(pool.GetTemporary(2048, 16), nullptr);
    EXPECT_EQ(pool.GetTemporary(0, 16), nullptr);
    EXPECT_EQ(pool.LentCount(), 0u);
}
