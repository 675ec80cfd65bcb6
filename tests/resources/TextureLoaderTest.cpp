#include "resources/TextureLoader.h"

#include "platform/core/Log.h"
#include "platform/render/RecordingDevice.h"
#include "resources/PictureFiles.h"
#include "resources/ResourceCache.h"

#include <gtest/gtest.h>

#include <map>

namespace plotwave::resources {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::Texture2D;
using platform::TextureFormat;
using namespace testing;

// Named byte arrays, delivered inside the call or, when deferred, on Deliver().
class MemoryProvider : public ResourceProvider {
public:
    std::map<std::string, Bytes> files;
    bool deferred = false;
    std::vector<std::function<void()>> pending;
    int requests = 0;

    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
        ++requests;
        std::optional<ByteArray> bytes;
        if (auto it = files.find(name); it != files.end()) bytes = it->second;
        if (!deferred) return onLoaded(std::move(bytes));
        pending.push_back([onLoaded, bytes] { onLoaded(bytes); });
    }
    void Deliver() {
        auto calls = std::move(pending);
        for (auto& call : calls) call();
    }
};

class TextureLoaderTest : public ::testing::Test {
protected:
    void TearDown() override { TextureLoader::TextureSizeLimit = nullptr; }
    TextureRef LoadNow(const std::string& name, ResourceProvider* provider = nullptr) {
        TextureRef loaded;
        int calls = 0;
        TextureLoader::Load(name, [&](TextureRef t) { loaded = std::move(t), ++calls; }, provider);
        EXPECT_EQ(calls, 1) << name;
        return loaded;
    }
    std::shared_ptr<MemoryProvider> provider_ = std::make_shared<MemoryProvider>();
    ResourceProvider::Scoped scopedProvider_{provider_};
};

TEST_F(TextureLoaderTest, EveryFormatBecomesANamedTextureForTheGraphicsSideOnly) {
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height;
        TextureFormat format;
        int mips = 1;
    };
    const Case cases[] = {
        {"a.png", ReadFixture("pattern.png"), 13, 7, TextureFormat::RGBA32},
        {"a.jpg", ReadFixture("pattern.jpg"), 13, 7, TextureFormat::RGB24},
        {"a.bmp", ReadFixture("pattern.bmp"), 13, 7, TextureFormat::RGBA32},
        {"a.webp", ReadFixture("pattern-alpha.webp"), 13, 7, TextureFormat::RGBA32},
        {"a.ktx", KtxFile({.glInternalFormat = 0x8D64, .width = 8, .height = 8, .levels = 3},
                          {Counting(32), Counting(8), Counting(8)}),
         8, 8, TextureFormat::ETC_RGB4, 3},
        {"a.dds", DdsFile({.width = 2, .height = 2, .bitCount = 24}, Counting(12)), 2, 2, TextureFormat::RGB24},
        {"a.tga", TgaFile({.depth = 32}, Counting(16)), 2, 2, TextureFormat::BGRA32},
    };
    for (const Case& c : cases) provider_->files[c.name] = c.bytes;
    for (const Case& c : cases) {
        const TextureRef texture = LoadNow(c.name);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->Name(), c.name);
        EXPECT_EQ(texture->Width(), c.width) << c.name;
        EXPECT_EQ(texture->Height(), c.height) << c.name;
        EXPECT_EQ(texture->Format(), c.format) << c.name;
        EXPECT_EQ(texture->MipCount(), c.mips) << c.name;
        EXPECT_FALSE(texture->IsReadable()) << c.name;
        EXPECT_TRUE(texture->HasCpuCopy()) << c.name;  // until a device has uploaded it
    }
    // The bytes are the decoder's: the TGA keeps B, G, R, A, bottom row first.
    const TextureRef tga = LoadNow("a.tga");
    EXPECT_EQ(Bytes(tga->Data().begin(), tga->Data().end()), Counting(16));
}

TEST_F(TextureLoaderTest, FailuresGiveNoTextureAndStillAnswer) {
    provider_->files["short"] = Bytes{0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    provider_->files["heic"] = HeicFile("mif1", Ispe(4032, 3024));
    provider_->files["bad.ktx"] = KtxFile({.glInternalFormat = 0x8058}, {Counting(64)});
    LogCapture log;
    EXPECT_FALSE(LoadNow("missing"));
    EXPECT_FALSE(LoadNow("short"));
    EXPECT_FALSE(LoadNow("heic"));
    EXPECT_FALSE(LoadNow("bad.ktx"));
    EXPECT_EQ(log.Count(LogLevel::Error, "HEIC is not supported on this platform"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Resources: picture 'bad.ktx' refused: KTX: the internal format is not supported"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Resources: picture 'short' refused: 15 bytes or fewer"), 1u);

    // Another provider than the current one.
    MemoryProvider other;
    other.files["only-here.png"] = ReadFixture("pattern.png");
    EXPECT_TRUE(LoadNow("only-here.png", &other));
    EXPECT_FALSE(LoadNow("only-here.png"));
}

TEST_F(TextureLoaderTest, SizeHookShrinksThroughTheGraphicsDevice) {
    platform::RecordingDevice device;
    platform::ScopedDevice scoped(device);
    provider_->files["big.png"] = ReadFixture("pattern.png");
    std::vector<std::string> asked;
    struct Case {
        const char* what;
        int width, height;  // what the hook sets
        int wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"unchanged", 13, 7, 13, 7},
        {"width 0 becomes 1", 0, 7, 1, 7},
        {"only the height lowered", 20, 3, 20, 3},
        {"both halved", 6, 3, 6, 3},
    };
    for (const Case& c : cases) {
        TextureLoader::TextureSizeLimit = [&](const std::string& name, int& width, int& height) {
            asked.push_back(name + " " + std::to_string(width) + "x" + std::to_string(height));
            width = c.width;
            height = c.height;
        };
        const size_t blits = device.BlitCount();
        const TextureRef texture = LoadNow("big.png");
        ASSERT_TRUE(texture) << c.what;
        EXPECT_EQ(texture->Width(), c.wantWidth) << c.what;
        EXPECT_EQ(texture->Height(), c.wantHeight) << c.what;
        EXPECT_EQ(texture->Name(), "big.png") << c.what;
        EXPECT_FALSE(texture->IsReadable()) << c.what;
        EXPECT_EQ(device.BlitCount() - blits, c.wantWidth == 13 && c.wantHeight == 7 ? 0u : 1u) << c.what;
        EXPECT_EQ(device.Pool().LentCount(), 0u) << c.what;
    }
    EXPECT_EQ(asked.front(), "big.png 13x7");
}

TEST_F(TextureLoaderTest, DownscaleDrawsThePictureSmaller) {
    platform::RecordingDevice device;
    platform::ScopedDevice scoped(device);
    // 4 x 4, bottom half red, top half blue.
    TextureRef source = Texture2D::Create(4, 4, TextureFormat::RGBA32);
    Bytes rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Append(rgba, y < 2 ? Bytes{255, 0, 0, 255} : Bytes{0, 0, 255, 255});
    ASSERT_TRUE(source->LoadRawTextureData(rgba));
    source->SetName("quads");
    const TextureRef smaller = TextureLoader::Downscale(source, 2, 2);
    ASSERT_TRUE(smaller);
    EXPECT_NE(smaller, source);
    EXPECT_EQ(smaller->Width(), 2);
    EXPECT_EQ(smaller->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(smaller->Name(), "quads");
    EXPECT_EQ(Bytes(smaller->Data().begin(), smaller->Data().end()),
              (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

TEST_F(TextureLoaderTest, UnloadKeepsTheBuiltInTextures) {
    LogCapture log;
    TextureRef white = Texture2D::White();
    TextureLoader::UnloadTexture(white);
    EXPECT_EQ(white, Texture2D::White());
    EXPECT_EQ(log.Count(LogLevel::Error, "Tried to destroy built-in texture"), 1u);

    TextureRef mine = Texture2D::Solid(2, 2, 1, 2, 3, 4);
    std::weak_ptr<Texture2D> watch = mine;
    TextureLoader::UnloadTexture(mine);
    EXPECT_FALSE(mine);
    EXPECT_TRUE(watch.expired());
    TextureRef none;
    TextureLoader::UnloadTexture(none);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(TextureLoaderTest, AsACacheLoaderItReleasesOnlyItsOwnReference) {
    provider_->files["a.png"] = ReadFixture("pattern.png");
    provider_->files["b.png"] = ReadFixture("pattern.png");
    ResourceCache cache;
    cache.Add<TextureLoader>("a.png", {});
    cache.Add<TextureLoader>(std::vector<std::string>{"b.png", "extra.atlas"});
    cache.Add<TextureLoader>("missing.png", {});
    int done = 0;
    cache.Load([&] { ++done; });
    EXPECT_EQ(done, 1);
    const TextureRef a = cache.Get<TextureRef>("a.png", {});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "a.png");
    EXPECT_TRUE(cache.Get<TextureRef>("b.png", {"extra.atlas"}));
    EXPECT_FALSE(cache.Get<TextureRef>("missing.png", {}));

    // A node still drawing a keeps it alive; b goes with the cache.
    std::weak_ptr<Texture2D> b = cache.Get<TextureRef>("b.png", {"extra.atlas"});
    cache.Unload();
    EXPECT_TRUE(b.expired());
    EXPECT_EQ(a->Width(), 13);
}

TEST_F(TextureLoaderTest, ALateAnswerAfterUnloadIsReleasedAndStillReported) {
    provider_->files["late.png"] = ReadFixture("pattern.png");
    provider_->deferred = true;
    auto loader = std::make_shared<TextureLoader>();
    int done = 0;
    loader->Load({"late.png"}, [&] { ++done; });
    EXPECT_EQ(done, 0);
    loader->Unload();
    provider_->Deliver();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(loader->value);

    // A loader that is gone before the answer arrives is not called back.
    auto gone = std::make_shared<TextureLoader>();
    gone->Load({"late.png"}, [&] { ++done; });
    gone.reset();
    provider_->Deliver();
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace plotwave::resources
