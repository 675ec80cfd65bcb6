/*
 * Decodes small clips and checks the pictures, their times and their sound, as well as the refusal
 * of bad input. Each test opens a decoder from a path or from bytes and calls Next() until it
 * returns something other than a frame. Where sound is wanted, OpenSound() follows Open(), and
 * TakeSound() is called between pictures to collect what has been decoded so far. Rewind() takes
 * both pictures and sound back to the start.
 */
#include "platform/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fs/Files.h"
#include "video/VideoClips.h"

namespace plotwave::platform {
namespace {

TEST(VideoDecoderTest, FramesComeAsUprightRgbaWithTheirTimes) {
    // Declares clip as the path of the named file, or skips the test if the clip is not to be had.
    PLOTWAVE_CLIP_OR_SKIP(clip, "orient.mp4");
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(clip, error)) << error;
    EXPECT_EQ(decoder.Width(), 32);
    EXPECT_EQ(decoder.Height(), 16);
    EXPECT_NEAR(decoder.FrameInterval(), 0.1, 1e-6);
    std::vector<uint8_t> rgba;
    std::vector<double> times;
    double time = 0;
    while (decoder.Next(rgba, time, error) == VideoDecoder::Result::Frame) times.push_back(time);
    ASSERT_EQ(times.size(), 5u);
    EXPECT_NEAR(times.front(), 0, 1e-6);
    EXPECT_NEAR(times.back(), 0.4, 1e-6);
    // The call that ended the loop left the last picture's buffer in place, so the pixels below
    // belong to the frame at 0.4 s.
    ASSERT_EQ(rgba.size(), 32u * 16 * 4);
    // Rows are 32 pixels of 4 bytes with the bottom row first, so (5, 2) starts at byte (2 × 32 +
    // 5) × 4 = 276. The colour limits are loose because video coding is lossy.
    const auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4]; };
    EXPECT_GT(at(5, 2)[2], 200) << "row 0 is the bottom: blue";
    EXPECT_LT(at(5, 2)[0], 40);
    EXPECT_GT(at(5, 13)[0], 200) << "the top: red";
    EXPECT_EQ(at(5, 13)[3], 255);
    ASSERT_TRUE(decoder.Rewind());
    ASSERT_EQ(decoder.Next(rgba, time, error), VideoDecoder::Result::Frame);
    EXPECT_NEAR(time, 0, 1e-6);
}

TEST(VideoDecoderTest, ANarrowPictureKeepsEveryRowInPlace) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "narrow.mp4");
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(clip, error)) << error;
    std::vector<uint8_t> rgba;
    double time = 0;
    ASSERT_EQ(decoder.Next(rgba, time, error), VideoDecoder::Result::Frame) << error;
    // Rows of 6 × 4 = 24 bytes with nothing between them. Padding left over from a wider decoder
    // row would shift the rows after it, which the check of each pixel would show.
    ASSERT_EQ(rgba.size(), 6u * 4 * 4);
    for (size_t y = 0; y < 4; ++y) {
        for (size_t x = 0; x < 6; ++x) {
            const uint8_t* pixel = &rgba[(y * 6 + x) * 4];
            const bool blue = y < 2;  // the bottom half, first
            // Index 2 is the blue byte and index 0 the red one, so the lower rows must be strong
            // in the first and weak in the second, and the upper rows the reverse.
            EXPECT_GT(pixel[blue ? 2 : 0], 180) << x << "," << y;
            EXPECT_LT(pixel[blue ? 0 : 2], 80) << x << "," << y;
        }
    }
}

TEST(VideoDecoderTest, BytesInMemoryDecodeLikeTheFile) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "red.mp4");
    // Declared before the decoder, so the bytes outlive it.
    const auto bytes = Files::Read(clip);
    ASSERT_TRUE(bytes);
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.OpenMemory(*bytes, error)) << error;
    std::vector<uint8_t> rgba;
    double time = 0;
    ASSERT_EQ(decoder.Next(rgba, time, error), VideoDecoder::Result::Frame) << error;
    EXPECT_GT(rgba[0], 200);
}

TEST(VideoDecoderTest, DamagedOrOversizedInputIsRefusedWithAReason) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "red.mp4");
    PLOTWAVE_CLIP_OR_SKIP(wide, "wide.mp4");
    const auto whole = Files::Read(clip);
    ASSERT_TRUE(whole);
    const auto wideBytes = Files::Read(wide);
    ASSERT_TRUE(wideBytes);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> garbage(4096);
    // A fixed formula instead of random numbers, so a failure can be repeated.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    // A still picture FFmpeg could read as a one-frame video: not a format a story video comes in.
    const auto picture = Files::Read(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern-8x8.png");
    ASSERT_TRUE(picture);
    std::vector<uint8_t> flipped = *whole;
    // The first half stays intact, so the damage may show up only after the clip has opened.
    for (size_t i = flipped.size() / 2; i < flipped.size(); ++i) flipped[i] ^= 0x5a;
    const std::vector<Case> cases = {
        {"empty", {}, "cannot read"},
        {"garbage", garbage, ""},
        {"cut to a tenth", std::vector<uint8_t>(whole->begin(), whole->begin() + whole->size() / 10), ""},
        {"wider than the cap", *wideBytes, "unsupported picture size 8200x16"},
        {"corrupt second half", flipped, ""},
        {"a PNG picture", *picture, "cannot read"},
    };
    for (const Case& c : cases) {
        VideoDecoder decoder;
        std::string error;
        // Both outcomes are allowed here. A refusal must come with a reason, while damaged input
        // that opens goes on to the decoding loop.
        const bool opened = decoder.OpenMemory(c.bytes, error);
        if (!opened) {
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
            continue;
        }
        // What opens must decode to its end, an error, or frames of the size it opened with, never more.
        std::vector<uint8_t> rgba;
        double time = 0;
        // The limit keeps a decoder that never reports an end from hanging the test.
        for (int frame = 0; frame < 50; ++frame) {
            const VideoDecoder::Result result = decoder.Next(rgba, time, error);
            if (result != VideoDecoder::Result::Frame) break;
            EXPECT_EQ(rgba.size(), decoder.FrameBytes()) << c.name;
        }
    }
}

// The loudest sample of stereo frames [from, to) of `sound`.
float PeakOf(const std::vector<float>& sound, size_t from, size_t to) {
    float peak = 0;
    // Frame i holds samples 2i and 2i + 1, left and right. The end is clamped to the sound there
    // is, and an empty range gives 0, so a check for silence passes on missing sound; test the
    // length first.
    for (size_t i = from * 2; i < std::min(to * 2, sound.size()); ++i) peak = std::max(peak, std::fabs(sound[i]));
    return peak;
}

TEST(VideoDecoderTest, TheSoundComesAsStereoAtTheAskedRateAlongTheTimeLineOfThePictures) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "tone.mp4");  // a second: a tone for half of it (AAC, mono, 44.1 kHz), then silence
    // One rate above the clip's own 44.1 kHz and one below it, so the sound is resampled both
    // ways.
    for (int rate : {48000, 22050}) {
        VideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(clip, error)) << error;
        ASSERT_TRUE(decoder.OpenSound(rate, error)) << error;
        EXPECT_TRUE(decoder.HasSound());
        std::vector<uint8_t> rgba;
        std::vector<float> sound;
        double time = 0;
        size_t pictures = 0;
        while (decoder.Next(rgba, time, error) == VideoDecoder::Result::Frame) {
            ++pictures;
            // TakeSound appends, so sound.size() / 2 / rate is the sound's position in seconds
            // since the start. It may trail the picture by 0.1 s, the length of one picture.
            decoder.TakeSound(sound);
            // Sound is never handed out far behind the pictures it goes with.
            EXPECT_GE(static_cast<double>(sound.size() / 2) / rate, time - 0.1) << rate;
        }
        // Picks up the sound that the final call to Next() may have decoded after the last
        // picture.
        decoder.TakeSound(sound);
        EXPECT_EQ(pictures, 10u);
        EXPECT_EQ(decoder.TakeSoundError(), "");
        const auto frames = sound.size() / 2;
        // Half the samples over the rate gives seconds. The length has to be right before the
        // silence check further down means anything.
        EXPECT_NEAR(static_cast<double>(frames) / rate, 1.0, 0.03) << rate;
        const auto at = [rate](double seconds) { return static_cast<size_t>(seconds * rate); };
        // Both ranges stay 0.05 s away from the edge at 0.5 s, where the coder blurs tone into
        // silence.
        EXPECT_GT(PeakOf(sound, at(0.05), at(0.45)), 0.4f) << "the tone, on both sides at its own level";
        // A mono source must reach both channels equally. At 48,000 Hz, 0.2 s is frame 9,600, so
        // samples 19,200 and 19,201 are compared.
        EXPECT_NEAR(sound[at(0.2) * 2], sound[at(0.2) * 2 + 1], 1e-6);
        EXPECT_LT(PeakOf(sound, at(0.55), frames), 0.02f) << "then silence";
        // Back to the start, the sound starts again with the pictures.
        ASSERT_TRUE(decoder.Rewind());
        // Needed because TakeSound appends; the first pass would otherwise count towards the
        // position.
        sound.clear();
        for (int picture = 0; picture < 3; ++picture) {
            ASSERT_EQ(decoder.Next(rgba, time, error), VideoDecoder::Result::Frame);
            decoder.TakeSound(sound);
        }
        // The third picture is at 0.2 s, so about 0.2 s of sound should have come with it.
        EXPECT_NEAR(static_cast<double>(sound.size() / 2) / rate, time, 0.1) << rate;
        EXPECT_GT(PeakOf(sound, 0, sound.size() / 2), 0.4f);
    }
    PLOTWAVE_CLIP_OR_SKIP(silent, "red.mp4");
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(silent, error));
    EXPECT_FALSE(decoder.OpenSound(48000, error));
    EXPECT_EQ(error, "") << "no sound is not an error";
    EXPECT_FALSE(decoder.HasSound());
}

TEST(VideoDecoderTest, ScrambledSoundSaysSoOnceWhileThePicturesDecode) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "broken-sound.mp4");
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(clip, error)) << error;
    ASSERT_TRUE(decoder.OpenSound(48000, error)) << error;
    std::vector<uint8_t> rgba;
    std::vector<float> sound;
    double time = 0;
    size_t pictures = 0, errors = 0;
    // Next() keeps returning frames although the sound fails; the failure is reported only through
    // TakeSoundError().
    while (decoder.Next(rgba, time, error) == VideoDecoder::Result::Frame) {
        ++pictures;
        decoder.TakeSound(sound);
        // TakeSoundError hands its message over once and is empty afterwards, so ten pictures give
        // a single error.
        if (!decoder.TakeSoundError().empty()) ++errors;
    }
    EXPECT_EQ(pictures, 10u);
    EXPECT_EQ(errors, 1u);
    // At most 1.1 s, or 52,800 frames: the broken track must not produce more sound than the clip
    // has time for.
    EXPECT_LE(sound.size() / 2, 48000u * 11 / 10);
}

TEST(VideoDecoderTest, AMissingFileOrAddressSaysWhy) {
    VideoDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open("/no/such/video.mp4", error));
    EXPECT_NE(error.find("/no/such/video.mp4"), std::string::npos) << error;
    // Raised before the call, so Open has to give up instead of waiting for the connection. The
    // address is on this machine, so no outside network is involved.
    std::atomic<bool> abort{true};
    EXPECT_FALSE(decoder.Open("http://127.0.0.1:1/v.mp4", error, &abort));
}

}  // namespace
}  // namespace plotwave::platform
