#pragma once
// AudioClip: a named sound of one or two channels at its own sample rate, either decoded whole into memory or
// streamed: a streaming clip owns its data stream and a decoder thread that decodes ahead into a ring of blocks,
// which the mixer reads without waiting. A streaming clip is read by one voice at a time.
// A fed clip is a streaming clip without a decoder: one producer (a video's decoding) appends samples as they come,
// and the voice reading it plays them once, in order, holding while none are there, until the feed is closed.
//
// Clips are shared (std::shared_ptr): a loader's release drops its reference, a voice still playing keeps the
// samples (and a streaming clip's open file) alive until it ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SpscQueue.h"

namespace plotwave::platform {

// Decodes a stream frame by frame for a streaming clip; used on the clip's decoder thread only.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    // Up to `frames` frames of Channels() interleaved samples into `out`; 0 at the end or on a read error.
    virtual std::size_t Read(float* out, std::size_t frames) = 0;
    // To frame `frame` of the sound; false when the stream cannot go there.
    virtual bool Seek(std::int64_t frame) = 0;
};

class AudioClip {
public:
    // Frames per block of a streaming clip's ring, and blocks in the ring (about 1.4 s at 48 kHz).
    static constexpr std::size_t kBlockFrames = 1024;
    static constexpr std::size_t kRingBlocks = 64;

    struct Block {
        std::uint32_t epoch = 0;       // the seek generation it was decoded for
        std::int64_t startFrame = 0;   // where in the sound its first frame lies
        std::uint32_t frames = 0;
        float samples[kBlockFrames * 2] = {};  // interleaved, Channels() per frame
    };

    // A clip of `channels` (1 or 2) interleaved samples at `frequency` Hz; null for no samples, a channel count
    // outside 1..2, or a frequency outside 1..384000.
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples);
    // A clip that streams `lengthFrames` frames from `decoder` (which yields `channels` per frame, 1 or 2); the
    // first blocks are decoded during the call, the rest on the clip's decoder thread. Null for bad figures.
    static std::shared_ptr<AudioClip> CreateStreaming(std::string name, int frequency, int channels,
                                                      std::int64_t lengthFrames,
                                                      std::unique_ptr<StreamDecoder> decoder);
    // A fed clip of `channels` (1 or 2) at `frequency` Hz; null for bad figures. It has no length of its own
    // (Samples() is the largest frame count) and ignores seeks.
    static std::shared_ptr<AudioClip> CreateFed(std::string name, int frequency, int channels);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    // Length in frames (samples per channel).
    std::int64_t Samples() const { return lengthFrames_; }
    float Length() const { return static_cast<float>(static_cast<double>(lengthFrames_) / frequency_); }
    bool IsStreaming() const { return stream_ != nullptr; }
    bool IsFed() const;

    // A whole clip's interleaved samples (empty for a streaming clip).
    const std::vector<float>& Data() const { return samples_; }

    // Blocks decoded ahead and not yet read (a snapshot; 0 for a whole clip).
    std::size_t BufferedBlocks() const;

    // --- The producer of a fed clip (one thread) ----------------------------------------------------------------
    // Appends up to `frames` frames of Channels() interleaved samples; the number taken (fewer when the ring is
    // full, the rest for a later call).
    std::size_t Feed(const float* samples, std::size_t frames);
    // No more samples come: the voice ends once it has played what was fed.
    void CloseFeed();

    // --- The streaming reader (the mixer thread) ---------------------------------------------------------------
    // Asks the decoder to continue from `frame`; blocks of earlier requests are dropped from then on.
    void RequestSeek(std::int64_t frame);
    // The next block of the current seek generation, or false when none is decoded yet (an underrun).
    bool NextBlock(const Block*& block);
    // A closed feed with nothing left to read (false for every other clip).
    bool FeedDrained() const;

private:
    struct Stream;
    AudioClip(std::string name, int frequency, int channels, std::int64_t lengthFrames);
    void DecodeLoop();
    // Decodes one block (wrapping to the start at the end of the sound) into `block`; false on a read failure.
    bool DecodeBlock(Block& block);

    std::string name_;
    int frequency_;
    int channels_;
    std::int64_t lengthFrames_;
    std::vector<float> samples_;
    std::unique_ptr<Stream> stream_;
};

}  // namespace plotwave::platform
