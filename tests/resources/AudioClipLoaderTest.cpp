// The audio clip loaders: the route a name takes (address, local path, bytes) for each loader kind, format
// detection, the address extension table, failures that complete with no clip, and what Unload lets go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ManifestTestSupport.h"
#include "platform/audio/SoundFixtures.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/FakeHttpClient.h"
#include "resources/AudioClipLoader.h"
#include "resources/ManifestResourceProvider.h"
#include "resources/WebDownloadRunner.h"
#include "support/TempDir.h"

namespace plotwave::resources {
namespace {

using platform::AudioType;
using platform::FileDataStream;
namespace sound = platform::test;

// Answers paths and bytes from tables, and counts byte reads.
class TableProvider final : public ResourceProvider {
public:
    std::map<std::string, std::string> paths;
    std::map<std::string, ByteArray> bytes;
    int dataReads = 0;

    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
        ++dataReads;
        auto it = bytes.find(name);
        onLoaded(it == bytes.end() ? std::nullopt : std::optional<ByteArray>(it->second));
    }
    bool TryGetPath(const std::string& name, std::string& path) override {
        auto it = paths.find(name);
        path = it == paths.end() ? "" : it->second;
        return true;
    }
};

class AudioClipLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ogg_ = sound::OggBytes(22050, 1, sound::Tone(22050, 1, 0.5));
        wav_ = sound::WavBytes(22050, 1, sound::Tone(22050, 1, 0.5));
        std::ofstream(folder_ / "music.ogg", std::ios::binary).write(reinterpret_cast<const char*>(ogg_.data()), static_cast<std::streamsize>(ogg_.size()));
        std::ofstream(folder_ / "short.ogg", std::ios::binary) << "Ogg";
    }

    // Loads through a loader of kind T and runs frames until it completes.
    template <class T>
    std::shared_ptr<T> LoadWith(const std::string& name, bool* completed = nullptr) {
        auto loader = std::make_shared<T>();
        bool done = false;
        loader->Load({name}, [&done] { done = true; });
        for (int frame = 0; frame < 10 && !done; ++frame) Frame();
        EXPECT_TRUE(done) << name;
        if (completed) *completed = done;
        return loader;
    }
    void Frame() {
        world_->Loop().Step(1.0 / 30);
        http_.Poll();
        runner_->Step();
    }

    platform::ScopedWorld world_;
    platform::FakeHttpClient http_;
    std::shared_ptr<WebDownloadRunner> runner_ = std::make_shared<WebDownloadRunner>(http_);
    WebDownloadRunner::Scoped runnerScope_{runner_};
    std::shared_ptr<TableProvider> provider_ = std::make_shared<TableProvider>();
    ResourceProvider::Scoped providerScope_{provider_};
    plotwave::testing::TempDir folder_{"audio"};
    sound::Bytes ogg_, wav_;
};

TEST_F(AudioClipLoaderTest, EachRouteForEachLoaderKind) {
    provider_->paths["web"] = "https://cdn.test/sounds/theme";  // no extension: requested as Ogg Vorbis
    http_.RouteBody("https://cdn.test/sounds/theme", std::string_view(reinterpret_cast<const char*>(ogg_.data()), ogg_.size()));
    provider_->paths["cached"] = folder_ / "music.ogg";
    provider_->bytes["cached"] = wav_;  // the same name's bytes, so the route taken shows in the clip
    provider_->bytes["plain"] = ogg_;

    const struct {
        const char* name;
        bool streaming;
        bool streamingClip;
        int dataReads;
        const char* clipName;
    } cases[] = {
        {"web", false, false, 0, "https://cdn.test/sounds/theme"},
        {"web", true, false, 0, "https://cdn.test/sounds/theme"},
        {"cached", true, true, 0, "cached"},   // streams the local file
        {"cached", false, false, 1, "cached"},  // decodes the provider's bytes instead
        {"plain", false, false, 1, "plain"},
        {"plain", true, true, 1, "plain"},      // no path: streams from the bytes in memory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.streaming ? " streaming" : " whole"));
        provider_->dataReads = 0;
        AudioClipRef clip = c.streaming ? LoadWith<StreamingAudioClipLoader>(c.name)->value
                                        : LoadWith<AudioClipLoader>(c.name)->value;
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->IsStreaming(), c.streamingClip);
        EXPECT_EQ(clip->Name(), c.clipName);
        EXPECT_EQ(provider_->dataReads, c.dataReads);
    }
    EXPECT_EQ(http_.RequestCount("https://cdn.test/sounds/theme"), 2u);
}

TEST_F(AudioClipLoaderTest, FailuresCompleteWithNoClipAndLogNothing) {
    platform::LogCapture log;
    provider_->paths["missing file"] = folder_ / "nothing.ogg";
    provider_->paths["failed fetch"] = "http://cdn.test/gone.ogg";
    http_.Route("http://cdn.test/gone.ogg", platform::HttpResponse{404, {}, {}, ""});
    provider_->bytes["not a sound"] = {'R', 'I', 'F', 'F', 1, 2, 3};
    provider_->paths["short"] = folder_ / "short.ogg";
    const int openBefore = FileDataStream::OpenCount();
    for (const char* name : {"absent", "missing file", "failed fetch", "not a sound", "short"}) {
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(std::string(name) + (streaming ? " streaming" : " whole"));
            bool completed = false;
            AudioClipRef clip = streaming ? LoadWith<StreamingAudioClipLoader>(name, &completed)->value
                                          : LoadWith<AudioClipLoader>(name, &completed)->value;
            EXPECT_TRUE(completed);
            EXPECT_FALSE(clip);
        }
    }
    EXPECT_EQ(FileDataStream::OpenCount(), openBefore);  // the 3-byte file left no stream open
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioClipLoaderTest, UnloadLetsTheFileGoOnceTheLastHolderDoes) {
    provider_->paths["cached"] = folder_ / "music.ogg";
    const int openBefore = FileDataStream::OpenCount();
    auto loader = LoadWith<StreamingAudioClipLoader>("cached");
    ASSERT_TRUE(loader->value);
    EXPECT_EQ(FileDataStream::OpenCount(), openBefore + 1);
    AudioClipRef playing = loader->value;  // a source still holds it
    loader->Unload();
    EXPECT_FALSE(loader->value);
    EXPECT_EQ(FileDataStream::OpenCount(), openBefore + 1);
    playing.reset();
    EXPECT_EQ(FileDataStream::OpenCount(), openBefore);
    loader->Unload();  // twice: nothing more

    auto empty = std::make_shared<AudioClipLoader>();
    empty->Unload();
    EXPECT_FALSE(empty->value);
}

TEST_F(AudioClipLoaderTest, AnUnloadBeforeAFetchArrivesDropsTheClip) {
    provider_->paths["web"] = "https://cdn.test/a.ogg";
    http_.RouteBody("https://cdn.test/a.ogg", std::string_view(reinterpret_cast<const char*>(ogg_.data()), ogg_.size()));
    auto loader = std::make_shared<AudioClipLoader>();
    bool done = false;
    loader->Load({"web"}, [&done] { done = true; });
    loader->Unload();
    for (int frame = 0; frame < 5 && !done; ++frame) Frame();
    EXPECT_TRUE(done);
    EXPECT_FALSE(loader->value);
}

TEST_F(AudioClipLoaderTest, LoadByAddressReadsLocalAddressesAndNamesTheClipByTheAddress) {
    AudioClipRef clip;
    bool done = false;
    const std::string path = folder_ / "music.ogg";
    AudioClipLoader::LoadByAddress(path, [&](AudioClipRef c) {
        clip = std::move(c);
        done = true;
    });
    EXPECT_FALSE(done);  // in a later frame, as a fetch would be
    Frame();
    ASSERT_TRUE(done);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "file://" + path);
    EXPECT_FALSE(clip->IsStreaming());
}

TEST_F(AudioClipLoaderTest, AStreamingLoadOfAnEntryKeptEncryptedDecodesTheDecryptedBytes) {
    const std::string key = "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe";
    const std::string content(reinterpret_cast<const char*>(ogg_.data()), ogg_.size());
    testing::ScriptedTransport transport;
    transport.immediate = true;
    transport.Serve("https://cdn.test/secret", content);
    ManifestEntry entry = testing::Entry("secret.ogg", content, "https://cdn.test/secret", key);
    entry.encryptLocal = true;
    auto provider = std::make_shared<ManifestResourceProvider>(
        std::vector<ManifestEntry>{entry}, true, std::optional<std::string>(folder_ / "cache"), std::nullopt,
        ManifestCacheSettings{}, std::make_shared<ManifestDownloadRunner>(transport.Bind()));
    ResourceProvider::Replace(provider);  // the fixture's scope puts the previous one back
    ResourceProvider::LoadData("secret.ogg", OnBytes([](std::optional<ByteArray>) {}));  // now cached, sealed

    const int openBefore = FileDataStream::OpenCount();
    auto loader = LoadWith<StreamingAudioClipLoader>("secret.ogg");
    ASSERT_TRUE(loader->value);
    EXPECT_TRUE(loader->value->IsStreaming());
    EXPECT_EQ(FileDataStream::OpenCount(), openBefore);  // from the decrypted bytes, not the sealed file
}

TEST(AudioFormat, DetectFormatByTheFirstFourBytes) {
    const struct {
        std::string bytes;
        AudioFormat format;
    } cases[] = {
        {"OggS\x00\x02", AudioFormat::OggVorbis}, {"RIFF....WAVE", AudioFormat::WAV}, {"FORM....AIFF", AudioFormat::AIFF},
        {"ID3\x03", AudioFormat::MP3},            {"\xFF\xFB\x90\x00", AudioFormat::MP3}, {"Ogg", AudioFormat::MP3},
        {"oggs", AudioFormat::MP3},               {"", AudioFormat::MP3},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(DetectFormat({data, c.bytes.size()}), c.format) << c.bytes;
    }
    EXPECT_EQ(static_cast<int>(AudioFormat::WAV), 0);
    EXPECT_EQ(static_cast<int>(AudioFormat::MP3), 1);
    EXPECT_EQ(static_cast<int>(AudioFormat::AIFF), 2);
    EXPECT_EQ(static_cast<int>(AudioFormat::OggVorbis), 3);
}

TEST(AudioFormat, AddressesChooseTheirTypeByExtension) {
    const struct {
        const char* address;
        AudioType type;
    } cases[] = {
        {"https://a/b.wav", AudioType::Wav},      {"https://a/b.WAV", AudioType::Wav},
        {"https://a/b.aiff", AudioType::Aiff},    {"https://a/b.aif", AudioType::OggVorbis},
        {"https://a/b.mp3", AudioType::Mpeg},     {"https://a/b.ogg", AudioType::OggVorbis},
        {"https://a/b", AudioType::OggVorbis},    {"https://a.wav/b", AudioType::OggVorbis},
        {"file:///c/d.mp3?v=2", AudioType::Mpeg},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressAudioType(c.address), c.type) << c.address;
    EXPECT_TRUE(IsWebAddress("http://x"));
    EXPECT_TRUE(IsWebAddress("https://x"));
    EXPECT_FALSE(IsWebAddress("file://x"));
    EXPECT_FALSE(IsWebAddress("HTTP://x"));
}

}  // namespace
}  // namespace plotwave::resources
