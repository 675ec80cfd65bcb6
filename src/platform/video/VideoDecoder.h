#pragma once
// VideoDecoder: the picture stream of one video (a file, an "http://" or "https://" address, or bytes in memory)
// decoded with FFmpeg into RGBA frames of a fixed size, rows bottom first as textures store them, and, when asked,
// its first sound stream along with them as interleaved stereo floats at a chosen rate. One thread at a time; the
// engine video player runs it on its decoder thread.
//
// Outside data: a picture size outside 1..kMaxSide is refused before anything is allocated, and a stream whose
// pictures change size mid-way is scaled to the size it opened with, so a frame never outgrows its buffer. A sound
// that cannot be decoded says so once and leaves the pictures alone; sound more than kMaxSoundAhead seconds ahead
// of the pictures, or a gap of more than that in its times, is cut to that. Only MP4 and WebM containers with the
// usual video and sound codecs are read; anything else is refused when it opens.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct SwsContext;
struct SwrContext;

namespace plotwave::platform {

// One decoded picture in the decoder's own format, until it is converted.
class VideoPicture {
public:
    VideoPicture();
    ~VideoPicture();
    VideoPicture(const VideoPicture&) = delete;
    VideoPicture& operator=(const VideoPicture&) = delete;
    double time = 0;  // seconds from the start of the stream

private:
    friend class VideoDecoder;
    AVFrame* frame_;
};

// What converting pictures needs between one picture and the next; each converting thread keeps its own.
class VideoScaler {
public:
    VideoScaler() = default;
    ~VideoScaler() { Reset(); }
    VideoScaler(const VideoScaler&) = delete;
    VideoScaler& operator=(const VideoScaler&) = delete;
    void Reset();

private:
    friend class VideoDecoder;
    SwsContext* context_ = nullptr;
};

class VideoDecoder {
public:
    static constexpr int kMaxSide = 8192;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a path or an address and its best picture stream; false with `error` set. While `abort` (optional)
    // reads true, network waits give up, so another thread can stop a slow open or read.
    bool Open(const std::string& source, std::string& error, const std::atomic<bool>* abort = nullptr);
    // Pictures decoded side by side by libavcodec's own threads (frame threading: more pictures in flight, each
    // still in order); 1 unless set, for the next Open.
    void SetDecodingThreads(int count) { decodingThreads_ = std::max(count, 1); }
    // The same over bytes in memory, which must outlive the decoder.
    bool OpenMemory(std::span<const uint8_t> bytes, std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes of one RGBA frame.
    size_t FrameBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4; }
    // Seconds from one picture to the next (1/25 when the stream does not say).
    double FrameInterval() const { return frameInterval_; }

    enum class Result { Frame, End, Error };
    // The next picture into `rgba` (resized to FrameBytes()) and its time in seconds from the start of the stream.
    Result Next(std::vector<uint8_t>& rgba, double& time, std::string& error);
    // The same in two steps that may run on two threads (one each): the next picture as decoded, then its
    // conversion into `rgba` (which empties the picture). A conversion failure says why in `error`.
    Result NextPicture(VideoPicture& picture, std::string& error);
    bool Convert(VideoPicture& picture, std::vector<uint8_t>& rgba, std::string& error);
    // The conversion with the caller's scaler: several threads may convert pictures at once, one scaler each,
    // while another decodes.
    bool Convert(VideoPicture& picture, std::vector<uint8_t>& rgba, std::string& error, VideoScaler& scaler) const;
    // Back to the first picture; false when the stream cannot seek.
    bool Rewind();
    // Decodes the next picture without converting it (benchmarks compare against this).
    Result NextRaw();

    // --- Sound -------------------------------------------------------------------------------------------------
    static constexpr double kMaxSoundAhead = 8;

    // After Open: decodes the video's first sound stream as well, into stereo frames at `rate` Hz, timed from the
    // first picture (silence before a sound that starts later, sound before it dropped). False, with `error` set
    // for a sound that cannot be decoded, or empty for a video without sound; the pictures go on either way.
    bool OpenSound(int rate, std::string& error);
    bool HasSound() const { return soundCodec_ != nullptr; }
    // Moves the sound decoded so far (interleaved stereo frames, in order from the first picture) to the end of
    // `samples`. Rewind starts the sound again from the first picture too.
    void TakeSound(std::vector<float>& samples);
    // The first decoding failure of the sound since OpenSound, once; "" otherwise. Later packets are still tried.
    std::string TakeSoundError();

private:
    bool OpenStream(std::string& error);
    Result Receive(std::string& error);
    void Close();
    void CloseSound();
    // Sends one sound packet (null: the end) and converts what comes out.
    void DecodeSound(const AVPacket* packet);
    bool ConvertSound(const AVFrame& frame);
    void SoundFailed(const std::string& why);
    void BoundSound();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    VideoPicture picture_;  // Next()'s own
    AVPacket* packet_ = nullptr;
    AVIOContext* memoryIo_ = nullptr;
    VideoScaler scaler_;  // Convert()'s own
    std::span<const uint8_t> memory_;
    int64_t memoryPosition_ = 0;
    int stream_ = -1;
    int width_ = 0;
    int height_ = 0;
    double timeBase_ = 0;
    int64_t startTime_ = 0;
    double frameInterval_ = 1.0 / 25;
    bool draining_ = false;
    const std::atomic<bool>* abort_ = nullptr;

    AVCodecContext* soundCodec_ = nullptr;
    AVFrame* soundFrame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int soundStream_ = -1;
    int soundRate_ = 0;  // of the output
    double soundTimeBase_ = 0;
    int resamplerInRate_ = 0;  // what the resampler was set up for
    int resamplerInFormat_ = -1;
    int resamplerInChannels_ = 0;
    int64_t soundFrames_ = 0;  // output frames since the first picture
    std::vector<float> sound_;
    int decodingThreads_ = 1;
    std::string soundError_;
    bool soundErrorSaid_ = false;

    static int ReadMemory(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekMemory(void* opaque, int64_t offset, int whence);
    static int Interrupted(void* opaque);
};

}  // namespace plotwave::platform
