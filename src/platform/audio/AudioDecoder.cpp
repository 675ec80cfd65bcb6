/*
 * Opens a DataStream through libsndfile callbacks, checks that it holds the expected kind of sound
 * and turns it into an AudioClip. MakeAudioClip drives the work: Open pairs the stream with its
 * SNDFILE in an OpenSound, which is either read to the end here or moved into a
 * SndfileStreamDecoder that the clip keeps. Ownership travels by unique_ptr, so a null return on
 * the way also closes the file and the stream. Calls share no state but the callback table and the
 * count of open file streams.
 */
#include "platform/audio/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace plotwave::platform {

namespace {

std::atomic<int> openFiles{0};

constexpr int kMaxFrequency = 384000;
constexpr sf_count_t kReadChunkFrames = 4096;

// The most samples a header may make us allocate up front for `bytes` of data (no codec here packs more than
// 64 samples into a byte of real sound); beyond that the buffer grows only as samples are really decoded.
std::size_t PlausibleSamples(std::int64_t bytes) {
    // A failed Size() of −1 counts as 0 bytes and still leaves the 2^20 floor. For 1000 bytes the
    // limit is 64000 + 1048576 = 1112576 samples.
    return static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)) * 64 + (std::size_t{1} << 20);
}

// --- Virtual I/O over a DataStream -----------------------------------------------------------------------------

sf_count_t StreamLength(void* user) { return static_cast<DataStream*>(user)->Size(); }
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
    return static_cast<DataStream*>(user)->Seek(offset, whence);
}
sf_count_t StreamRead(void* out, sf_count_t count, void* user) {
    // A negative count would become a huge size_t in the cast below.
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(static_cast<DataStream*>(user)->Read(out, static_cast<std::size_t>(count)));
}
// Sounds are opened with SFM_READ, so this just fills the table's write slot and reports nothing
// written.
sf_count_t StreamWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t StreamTell(void* user) { return static_cast<DataStream*>(user)->Tell(); }

// The entries follow the field order of SF_VIRTUAL_IO: length, seek, read, write, tell. It is not
// const because sf_open_virtual takes a plain pointer.
SF_VIRTUAL_IO kVirtualIo = {StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};

bool MatchesType(int format, AudioType type) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64: return type == AudioType::Wav;
        case SF_FORMAT_AIFF: return type == AudioType::Aiff;
        // Ogg also carries other codecs, such as Opus, so the container alone does not prove
        // Vorbis.
        case SF_FORMAT_OGG: return type == AudioType::OggVorbis && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
        case SF_FORMAT_MPEG: return type == AudioType::Mpeg;
        default: return false;
    }
}

// An open sound and the stream under it; closes both.
struct OpenSound {
    std::unique_ptr<DataStream> data;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    std::vector<float> scratch;  // all channels of a chunk, before the first two are kept

    // The body runs before the members are destroyed, so `data` is still there if sf_close calls
    // back into it. `file` is null when opening failed.
    ~OpenSound() {
        if (file) sf_close(file);
    }
    int KeptChannels() const { return std::min(info.channels, 2); }

    // Up to `frames` frames of KeptChannels() samples into `out`.
    std::size_t Read(float* out, std::size_t frames) {
        if (info.channels <= 2) return static_cast<std::size_t>(sf_readf_float(file, out, static_cast<sf_count_t>(frames)));
        const auto channels = static_cast<std::size_t>(info.channels);
        // libsndfile writes every channel of a frame, which would overrun an `out` sized for two.
        // With 6 channels, frame 1 of `out` (samples 2 and 3) comes from scratch samples 6 and 7.
        scratch.resize(frames * channels);
        const auto got = static_cast<std::size_t>(sf_readf_float(file, scratch.data(), static_cast<sf_count_t>(frames)));
        for (std::size_t i = 0; i < got; ++i) {
            out[2 * i] = scratch[i * channels];
            out[2 * i + 1] = scratch[i * channels + 1];
        }
        return got;
    }
};

std::unique_ptr<OpenSound> Open(std::unique_ptr<DataStream> data, AudioType type) {
    auto sound = std::make_unique<OpenSound>();
    sound->data = std::move(data);
    if (type == AudioType::Mpeg) sound->info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    sound->file = sf_open_virtual(&kVirtualIo, SFM_READ, &sound->info, sound->data.get());
    if (sound->file == nullptr && type == AudioType::Mpeg) {
        // The second try starts with cleared info, so libsndfile identifies the data by itself,
        // and from byte 0, since the first try may have moved the stream.
        sound->info = {};
        sound->data->Seek(0, SEEK_SET);
        sound->file = sf_open_virtual(&kVirtualIo, SFM_READ, &sound->info, sound->data.get());
    }
    if (sound->file == nullptr) return nullptr;
    const SF_INFO& info = sound->info;
    // One channel at least is also what lets MakeAudioClip divide by the channel count. Returning
    // null here destroys `sound`, closing file and stream.
    if (!MatchesType(info.format, type) || info.channels < 1 || info.samplerate < 1 ||
        info.samplerate > kMaxFrequency)
        return nullptr;
    return sound;
}

class SndfileStreamDecoder final : public StreamDecoder {
public:
    explicit SndfileStreamDecoder(std::unique_ptr<OpenSound> sound) : sound_(std::move(sound)) {}
    std::size_t Read(float* out, std::size_t frames) override { return sound_->Read(out, frames); }
    // sf_seek gives the new frame offset or −1, so landing anywhere else than `frame` counts as a
    // failure.
    bool Seek(std::int64_t frame) override { return sf_seek(sound_->file, frame, SEEK_SET) == frame; }

private:
    std::unique_ptr<OpenSound> sound_;
};

}  // namespace

const char* AudioTypeName(AudioType type) {
    switch (type) {
        case AudioType::Wav: return "WAV";
        case AudioType::Mpeg: return "MPEG";
        case AudioType::Aiff: return "AIFF";
        case AudioType::OggVorbis: return "OGGVORBIS";
    }
    return "?";
}

// --- Streams ---------------------------------------------------------------------------------------------------

std::int64_t MemoryDataStream::Seek(std::int64_t offset, int whence) {
    const std::int64_t size = Size();
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = position_;
    if (whence == SEEK_END) base = size;
    // With 100 bytes and the position at 40, SEEK_CUR takes offsets −40 to 60; 61 gives −1 and
    // leaves the position alone. The end itself is a valid position, where Read returns 0.
    if (offset < -base || offset > size - base) return -1;  // stays inside [0, size] without overflow
    position_ = base + offset;
    return position_;
}

std::size_t MemoryDataStream::Read(void* out, std::size_t count) {
    // Cannot go negative: Seek keeps the position within the data and Read advances it by no more
    // than what is left.
    const auto left = static_cast<std::size_t>(Size() - position_);
    const std::size_t n = std::min(count, left);
    // An empty vector may have a null data(), which memcpy must not get even for zero bytes.
    if (n > 0) std::memcpy(out, bytes_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

std::unique_ptr<FileDataStream> FileDataStream::Open(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    // Counted only once fopen has succeeded, so each increment is matched by one destructor. The
    // constructor is private, hence `new` instead of make_unique.
    ++openFiles;
    return std::unique_ptr<FileDataStream>(new FileDataStream(file));
}

FileDataStream::~FileDataStream() {
    std::fclose(file_);
    --openFiles;
}

int FileDataStream::OpenCount() { return openFiles.load(); }

std::int64_t FileDataStream::Size() {
    const long here = std::ftell(file_);
    // The size is found by going to the end and back, so a caller in the middle of reading keeps
    // its place.
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return size;
}

std::int64_t FileDataStream::Seek(std::int64_t offset, int whence) {
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) return -1;
    return std::ftell(file_);
}

std::int64_t FileDataStream::Tell() { return std::ftell(file_); }

std::size_t FileDataStream::Read(void* out, std::size_t count) { return std::fread(out, 1, count, file_); }

// --- Clips -----------------------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> MakeAudioClip(std::unique_ptr<DataStream> data, AudioType type, std::string name,
                                         bool streaming, const AudioDecodeLimits& limits) {
    if (!data) return nullptr;
    std::unique_ptr<OpenSound> sound = Open(std::move(data), type);
    if (!sound) return nullptr;
    const int channels = sound->KeptChannels();
    const int frequency = sound->info.samplerate;
    if (streaming) {
        // A stream that cannot seek cannot loop; a length the header does not give cannot be streamed.
        if (!sound->info.seekable || sound->info.frames < 1 || sound->info.frames == SF_COUNT_MAX) return nullptr;
        // Copied out, like channels and frequency above, because `sound` is moved away within the
        // call's arguments, whose evaluation order is not fixed.
        const std::int64_t frames = sound->info.frames;
        return AudioClip::CreateStreaming(std::move(name), frequency, channels, frames,
                                          std::make_unique<SndfileStreamDecoder>(std::move(sound)));
    }
    // The header's frame count is only a hint: read until the data ends, within the cap.
    const auto perFrame = static_cast<std::size_t>(channels);
    // The cap counts samples, the loop below counts frames: the default 57600000 samples allow
    // 28800000 stereo frames. A negative limit acts as 0.
    const auto maxFrames = static_cast<std::size_t>(std::max<std::int64_t>(limits.maxWholeSamples, 0)) / perFrame;
    if (sound->info.frames > 0 && static_cast<std::uint64_t>(sound->info.frames) > maxFrames) return nullptr;
    std::vector<float> samples;
    std::size_t frames = 0;
    const auto promised = static_cast<std::size_t>(std::max<sf_count_t>(sound->info.frames, 0));
    // The product cannot overflow, as `promised` is already within maxFrames. A promise too large
    // for the data's size skips this step and leaves everything to the chunked loop.
    if (promised > 0 && promised * perFrame <= PlausibleSamples(sound->data->Size())) {
        // The frames the header promises, in one read into their final place.
        samples.resize(promised * perFrame);
        frames = sound->Read(samples.data(), promised);
        // A short read means the data has ended. A full one proves nothing, since the header may
        // promise too little, so the loop below looks for more.
        if (frames < promised) {
            samples.resize(frames * perFrame);
            return AudioClip::Create(std::move(name), frequency, channels, std::move(samples));
        }
    }
    for (;;) {
        // Asks for at most one frame beyond the cap, to tell a sound that just fits from one that
        // is too long. With maxFrames 5000 the chunks are 4096 and 905: getting 904 ends at
        // exactly 5000, getting 905 makes 5001 and fails.
        const std::size_t chunk = std::min<std::size_t>(kReadChunkFrames, maxFrames + 1 - frames);
        samples.resize((frames + chunk) * perFrame);
        const std::size_t got = sound->Read(samples.data() + frames * perFrame, chunk);
        frames += got;
        if (frames > maxFrames) return nullptr;
        if (got < chunk) break;
    }
    // Drops the part of the last chunk that was not filled. If nothing was decoded the vector is
    // empty, and Create answers null.
    samples.resize(frames * perFrame);
    return AudioClip::Create(std::move(name), frequency, channels, std::move(samples));
}

}  // namespace plotwave::platform
