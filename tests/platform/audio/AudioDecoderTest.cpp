// The clip-loading package: each container decoded whole and streaming, the expected type enforced, and a table of
// damaged and hostile data that must give no clip.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFixtures.h"

namespace plotwave::platform {
namespace {

using test::Bytes;

// Gives the loader's result unchanged, so a refusal arrives as a null pointer. By default the clip
// is decoded whole under the standard limits.
std::shared_ptr<AudioClip> Decode(const Bytes& bytes, AudioType type, bool streaming = false,
                                  const AudioDecodeLimits& limits = {}) {
    return MakeAudioClip(std::make_unique<MemoryDataStream>(bytes), type, "clip", streaming, limits);
}

struct Container {
    const char* name;
    AudioType type;
    // Encodes samples into the container; called with the rate, the channel count and the
    // interleaved samples.
    Bytes (*make)(int, int, const std::vector<float>&);
    float tolerance;  // lossy codecs only come close
};

const Container kContainers[] = {
    {"WAV", AudioType::Wav, test::WavBytes, 1e-4f},
    {"AIFF", AudioType::Aiff, test::AiffBytes, 1e-4f},
    {"Ogg Vorbis", AudioType::OggVorbis, test::OggBytes, 0.1f},
    {"MP3", AudioType::Mpeg, test::Mp3Bytes, 0.15f},
};

TEST(AudioDecoder, EachContainerDecodesWholeWithItsFigures) {
    const auto tone = test::Tone(44100, 2, 0.5);
    for (const Container& container : kContainers) {
        SCOPED_TRACE(container.name);
        const Bytes bytes = container.make(44100, 2, tone);
        // Tells an encoder that produced nothing apart from a decoder that refused good data.
        ASSERT_FALSE(bytes.empty());
        auto clip = Decode(bytes, container.type);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), "clip");
        EXPECT_EQ(clip->Frequency(), 44100);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_FALSE(clip->IsStreaming());
        // At 44100 Hz the 0.06 s allowance is 2646 frames, room for two MP3 frames of 1152.
        EXPECT_NEAR(clip->Length(), 0.5f, 0.06f);  // MP3 pads its frames
        // Only the uncompressed containers must return the same samples at the same places. The
        // lossy ones are held to length and peak.
        if (container.type == AudioType::Wav || container.type == AudioType::Aiff) {
            ASSERT_EQ(clip->Data().size(), tone.size());
            // The odd step alternates between even and odd indices, so both interleaved channels
            // are sampled.
            for (std::size_t i = 0; i < tone.size(); i += 997) EXPECT_NEAR(clip->Data()[i], tone[i], container.tolerance);
        }
        float peak = 0;
        for (float s : clip->Data()) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, 0.5f, container.tolerance);
    }
}

// Clip and output share one rate, so no resampling affects the peak. A streaming clip exposes no
// samples in Data(), which leaves the mix as the place to check what was decoded.
TEST(AudioDecoder, EachContainerStreamsThroughTheMixer) {
    const auto tone = test::Tone(48000, 1, 1.0);
    for (const Container& container : kContainers) {
        SCOPED_TRACE(container.name);
        auto clip = Decode(container.make(48000, 1, tone), container.type, true);
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->IsStreaming());
        EXPECT_TRUE(clip->Data().empty());
        auto mixer = std::make_shared<AudioMixer>();
        SoftwareAudioOutput output(mixer, 48000);
        AudioSource source(mixer);
        source.SetClip(clip);
        source.Play();
        output.MixFrames(4800);  // within the blocks decoded during the load
        EXPECT_NEAR(output.LastPeak(), 0.5f, container.tolerance);
    }
}

TEST(AudioDecoder, DataOfAnotherKindThanExpectedIsRefused) {
    const Bytes wav = test::WavBytes(8000, 1, test::Tone(8000, 1, 0.1));
    // Shows the bytes are a good WAV, so the refusals that follow come from the expected type
    // alone.
    EXPECT_TRUE(Decode(wav, AudioType::Wav));
    EXPECT_FALSE(Decode(wav, AudioType::OggVorbis));
    EXPECT_FALSE(Decode(wav, AudioType::Aiff));
    EXPECT_FALSE(Decode(test::AiffBytes(8000, 1, test::Tone(8000, 1, 0.1)), AudioType::Wav));
}

// One second of stereo at 8000 Hz is 16000 samples: the cap counts samples across channels, not
// frames, and a clip exactly at the cap still loads. 15998 is one stereo frame too few.
TEST(AudioDecoder, WholeDecodesAreCapped) {
    const Bytes wav = test::WavBytes(8000, 2, test::Tone(8000, 2, 1.0));
    AudioDecodeLimits limits;
    limits.maxWholeSamples = 16000;
    EXPECT_TRUE(Decode(wav, AudioType::Wav, false, limits));
    limits.maxWholeSamples = 15998;
    EXPECT_FALSE(Decode(wav, AudioType::Wav, false, limits));
    EXPECT_TRUE(Decode(wav, AudioType::Wav, true, limits));  // streaming holds no more than its ring
}

TEST(AudioDecoder, DamagedAndHostileDataGivesNoClip) {
    const Bytes wav = test::WavBytes(8000, 1, test::Tone(8000, 1, 0.1));
    Bytes hugeRate = wav;
    // Bytes 24 to 27 of a WAV header hold the sample rate, low byte first, so this claims
    // 0x7FFFFFFF = 2147483647 Hz.
    hugeRate[24] = 0xFF, hugeRate[25] = 0xFF, hugeRate[26] = 0xFF, hugeRate[27] = 0x7F;
    Bytes manyChannels = wav;
    // The channel count sits in bytes 22 and 23; this makes it 65535.
    manyChannels[22] = 0xFF, manyChannels[23] = 0xFF;
    // Keeps the 44 header bytes, whose size fields still announce samples that are not there.
    Bytes noData(wav.begin(), wav.begin() + 44);
    Bytes garbage(4096);
    // A fixed formula, so a failure repeats exactly. Its values stay below 251, so the 0xFF that
    // starts an MPEG frame header never appears.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    const struct {
        const char* name;
        Bytes bytes;
        AudioType type;
    } cases[] = {
        {"empty", {}, AudioType::Wav},
        {"signature only", {'R', 'I', 'F', 'F'}, AudioType::Wav},
        {"header cut short", Bytes(wav.begin(), wav.begin() + 30), AudioType::Wav},
        {"no samples", noData, AudioType::Wav},
        {"absurd rate", hugeRate, AudioType::Wav},
        {"absurd channel count", manyChannels, AudioType::Wav},
        {"Ogg page header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0}, AudioType::OggVorbis},
        {"ID3 tag only", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, AudioType::Mpeg},
        {"noise as MP3", garbage, AudioType::Mpeg},
        {"noise as AIFF", garbage, AudioType::Aiff},
    };
    for (const auto& c : cases) {
        // Both modes must refuse while loading; a streaming clip may not be handed out and fail
        // later in playback.
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (streaming ? " (streaming)" : " (whole)"));
            EXPECT_FALSE(Decode(c.bytes, c.type, streaming));
        }
    }
}

TEST(AudioDecoder, AStreamingClipOwnsItsFileUntilItGoes) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("plotwave-audio-" + std::to_string(::getpid()) + ".wav");
    const Bytes wav = test::WavBytes(8000, 1, test::Tone(8000, 1, 0.5));
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // anything opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    // Later counts are compared with this one, so streams already open elsewhere do not matter.
    const int before = FileDataStream::OpenCount();
    {
        auto clip = MakeAudioClip(FileDataStream::Open(path), AudioType::Wav, "file", true);
        ASSERT_TRUE(clip);
        EXPECT_EQ(FileDataStream::OpenCount(), before + 1);
    }
    // Destroying the clip must close the file it was streaming from.
    EXPECT_EQ(FileDataStream::OpenCount(), before);
    // The whole-decoded clip is a temporary that is gone after this line, and the count must be
    // back where it began.
    EXPECT_TRUE(MakeAudioClip(FileDataStream::Open(path), AudioType::Wav, "file", false));
    EXPECT_EQ(FileDataStream::OpenCount(), before);
    EXPECT_FALSE(FileDataStream::Open(path.string() + ".missing"));
    std::filesystem::remove(path);
}

// A seek returns the new position, or -1 if the target lies outside the data. From position 3,
// five more would be 8, past the 4 bytes.
TEST(MemoryDataStream, SeeksStayInside) {
    MemoryDataStream stream(Bytes{1, 2, 3, 4});
    EXPECT_EQ(stream.Seek(2, SEEK_SET), 2);
    EXPECT_EQ(stream.Seek(-1, SEEK_END), 3);
    EXPECT_EQ(stream.Seek(5, SEEK_CUR), -1);
    EXPECT_EQ(stream.Seek(-10, SEEK_SET), -1);
    std::uint8_t out[8] = {};
    // The refused seeks left the position at 3, so a request for 8 bytes yields just the last one.
    EXPECT_EQ(stream.Read(out, 8), 1u);
    EXPECT_EQ(out[0], 4);
}

}  // namespace
}  // namespace plotwave::platform
