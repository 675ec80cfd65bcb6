#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace plotwave::platform {

namespace {
constexpr int kMaxFrequency = 384000;
// Blocks decoded before a streaming clip is handed out, so a play right after the load starts without a gap.
constexpr std::size_t kPrefillBlocks = 8;
constexpr auto kRingFullWait = std::chrono::milliseconds(3);

bool ValidFormat(int frequency, int channels) {
    return frequency >= 1 && frequency <= kMaxFrequency && (channels == 1 || channels == 2);
}
}  // namespace

struct AudioClip::Stream {
    std::unique_ptr<StreamDecoder> decoder;
    SpscQueue<Block> ring{kRingBlocks};
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> seekEpoch{0};
    std::atomic<std::int64_t> seekTarget{0};
    // Decoder thread only.
    std::uint32_t decoderEpoch = 0;
    std::int64_t decodePosition = 0;
    bool failed = false;
    Block scratch;
    // Mixer thread only.
    std::uint32_t readerEpoch = 0;
    Block current;
    // Nothing was read since the decoder was sent to `untouchedFrame` (a fresh clip: frame 0).
    bool untouched = true;
    std::int64_t untouchedFrame = 0;
    bool fed = false;
    std::atomic<bool> feedClosed{false};
    // A fed clip's producer only: the block being filled and the frames fed before it.
    Block filling;
    std::int64_t fedFrames = 0;
};

AudioClip::AudioClip(std::string name, int frequency, int channels, std::int64_t lengthFrames)
    : name_(std::move(name)), frequency_(frequency), channels_(channels), lengthFrames_(lengthFrames) {}

AudioClip::~AudioClip() {
    if (stream_ && stream_->thread.joinable()) {
        stream_->stop.store(true);
        stream_->thread.join();
    }
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples) {
    if (!ValidFormat(frequency, channels) || samples.size() < static_cast<std::size_t>(channels)) return nullptr;
    const auto frames = static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels));
    samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frequency, channels, frames));
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStreaming(std::string name, int frequency, int channels,
                                                      std::int64_t lengthFrames,
                                                      std::unique_ptr<StreamDecoder> decoder) {
    if (!ValidFormat(frequency, channels) || lengthFrames < 1 || !decoder) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frequency, channels, lengthFrames));
    clip->stream_ = std::make_unique<Stream>();
    clip->stream_->decoder = std::move(decoder);
    Stream& stream = *clip->stream_;
    for (std::size_t i = 0; i < kPrefillBlocks && stream.ring.Size() < stream.ring.Capacity(); ++i) {
        if (!clip->DecodeBlock(stream.scratch)) return nullptr;  // not one block: the data is unreadable
        stream.ring.Push(stream.scratch);
    }
    stream.thread = std::thread([raw = clip.get()] { raw->DecodeLoop(); });
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateFed(std::string name, int frequency, int channels) {
    if (!ValidFormat(frequency, channels)) return nullptr;
    std::shared_ptr<AudioClip> clip(
        new AudioClip(std::move(name), frequency, channels, std::numeric_limits<std::int64_t>::max()));
    clip->stream_ = std::make_unique<Stream>();
    clip->stream_->fed = true;
    return clip;
}

bool AudioClip::IsFed() const { return stream_ && stream_->fed; }

std::size_t AudioClip::Feed(const float* samples, std::size_t frames) {
    if (!IsFed()) return 0;
    Stream& stream = *stream_;
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t taken = 0;
    // Whole blocks go into the ring; a partial one waits for more, so the reader never sees a short block.
    while (taken < frames) {
        if (stream.filling.frames == kBlockFrames) {
            if (!stream.ring.Push(stream.filling)) break;
            stream.fedFrames += static_cast<std::int64_t>(kBlockFrames);
            stream.filling.frames = 0;
        }
        if (stream.filling.frames == 0) stream.filling.startFrame = stream.fedFrames;
        const std::size_t count = std::min<std::size_t>(frames - taken, kBlockFrames - stream.filling.frames);
        std::memcpy(stream.filling.samples + stream.filling.frames * channels, samples + taken * channels,
                    count * channels * sizeof(float));
        stream.filling.frames += static_cast<std::uint32_t>(count);
        taken += count;
    }
    if (stream.filling.frames == kBlockFrames && stream.ring.Push(stream.filling)) {
        stream.fedFrames += static_cast<std::int64_t>(kBlockFrames);
        stream.filling.frames = 0;
    }
    return taken;
}

void AudioClip::CloseFeed() {
    if (!IsFed()) return;
    Stream& stream = *stream_;
    // The last partial block goes too; when the ring is full it is dropped (a few milliseconds at the end).
    if (stream.filling.frames > 0 && stream.ring.Push(stream.filling)) stream.fedFrames += stream.filling.frames;
    stream.filling.frames = 0;
    stream.feedClosed.store(true, std::memory_order_release);
}

bool AudioClip::FeedDrained() const {
    if (!IsFed()) return false;
    // The flag first: what was fed before the close is in the ring by the time the flag reads true.
    return stream_->feedClosed.load(std::memory_order_acquire) && stream_->ring.Size() == 0;
}

bool AudioClip::DecodeBlock(Block& block) {
    Stream& stream = *stream_;
    block.epoch = stream.decoderEpoch;
    block.startFrame = stream.decodePosition;
    const std::int64_t left = lengthFrames_ - stream.decodePosition;
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(kBlockFrames)));
    std::size_t got = stream.decoder->Read(block.samples, wanted);
    if (got == 0) {
        // The stream ended early (its header promised more) or failed: the sound is shorter, so loop from here.
        if (stream.decodePosition == 0 || !stream.decoder->Seek(0)) return false;
        stream.decodePosition = 0;
        block.startFrame = 0;
        got = stream.decoder->Read(block.samples, wanted);
        if (got == 0) return false;
    }
    block.frames = static_cast<std::uint32_t>(got);
    stream.decodePosition += static_cast<std::int64_t>(got);
    if (stream.decodePosition >= lengthFrames_) {
        // Decoding runs on from the start, so a looping voice never waits at the seam.
        if (stream.decoder->Seek(0)) {
            stream.decodePosition = 0;
        } else {
            stream.failed = true;
        }
    }
    return true;
}

void AudioClip::DecodeLoop() {
    Stream& stream = *stream_;
    while (!stream.stop.load(std::memory_order_relaxed)) {
        const std::uint32_t epoch = stream.seekEpoch.load(std::memory_order_acquire);
        if (epoch != stream.decoderEpoch) {
            const std::int64_t target = std::clamp<std::int64_t>(stream.seekTarget.load(), 0, lengthFrames_ - 1);
            stream.decoderEpoch = epoch;
            stream.failed = !stream.decoder->Seek(target);
            stream.decodePosition = target;
        }
        if (stream.failed || stream.ring.Size() >= stream.ring.Capacity()) {
            std::this_thread::sleep_for(kRingFullWait);
            continue;
        }
        if (!DecodeBlock(stream.scratch)) {
            stream.failed = true;
            continue;
        }
        stream.ring.Push(stream.scratch);
    }
}

std::size_t AudioClip::BufferedBlocks() const { return stream_ ? stream_->ring.Size() : 0; }

void AudioClip::RequestSeek(std::int64_t frame) {
    if (!stream_ || stream_->fed) return;  // a feed plays on from where it is
    Stream& stream = *stream_;
    if (stream.untouched && stream.untouchedFrame == frame) return;  // keep the blocks decoded ahead
    stream.untouched = true;
    stream.untouchedFrame = frame;
    ++stream.readerEpoch;
    stream.seekTarget.store(frame, std::memory_order_relaxed);
    stream.seekEpoch.store(stream.readerEpoch, std::memory_order_release);
}

bool AudioClip::NextBlock(const Block*& block) {
    if (!stream_) return false;
    Stream& stream = *stream_;
    stream.untouched = false;
    while (stream.ring.Pop(stream.current)) {
        if (stream.current.epoch == stream.readerEpoch && stream.current.frames > 0) {
            block = &stream.current;
            return true;
        }
    }
    return false;
}

}  // namespace plotwave::platform
