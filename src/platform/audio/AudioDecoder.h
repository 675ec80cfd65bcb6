#pragma once
// The clip-loading package: decodes WAV, AIFF, Ogg Vorbis and MP3 data with libsndfile (virtual I/O over a data
// stream the call takes), whole or streaming. Damaged or hostile data gives no clip, never a crash; a whole
// decode is capped, so a header cannot make it allocate without bound.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace plotwave::platform {

// The container a caller expects; the data must hold that kind of sound.
enum class AudioType { Wav, Mpeg, Aiff, OggVorbis };

const char* AudioTypeName(AudioType type);

// A readable, seekable source of bytes.
class DataStream {
public:
    virtual ~DataStream() = default;
    virtual std::int64_t Size() = 0;
    // Like fseek (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or −1 when it cannot go there.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t Tell() = 0;
    // Up to `count` bytes; fewer at the end or on a failure.
    virtual std::size_t Read(void* out, std::size_t count) = 0;
};

// Over bytes it owns.
class MemoryDataStream final : public DataStream {
public:
    explicit MemoryDataStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Seek(std::int64_t offset, int whence) override;
    std::int64_t Tell() override { return position_; }
    std::size_t Read(void* out, std::size_t count) override;

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Over an open file, closed when the stream goes.
class FileDataStream final : public DataStream {
public:
    // Null when the file cannot be opened for reading.
    static std::unique_ptr<FileDataStream> Open(const std::filesystem::path& path);
    ~FileDataStream() override;
    FileDataStream(const FileDataStream&) = delete;
    FileDataStream& operator=(const FileDataStream&) = delete;
    // File streams open in the process now (tests check that nothing is left open).
    static int OpenCount();

    std::int64_t Size() override;
    std::int64_t Seek(std::int64_t offset, int whence) override;
    std::int64_t Tell() override;
    std::size_t Read(void* out, std::size_t count) override;

private:
    explicit FileDataStream(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

struct AudioDecodeLimits {
    // Samples (frames × channels) of a whole decode: 10 minutes of 48 kHz stereo.
    std::int64_t maxWholeSamples = 10LL * 60 * 48000 * 2;
};

// A clip named `name` from `data` (positioned at the start of the sound), which must hold a sound of `type`.
// Whole: every sample is decoded during the call and the stream is closed. Streaming: the clip takes the stream
// and reads from it while it plays, closing it when the clip goes. More than two channels keep the first two.
// Null for unreadable data, another kind of sound than `type`, no samples, or a whole decode over the cap.
std::shared_ptr<AudioClip> MakeAudioClip(std::unique_ptr<DataStream> data, AudioType type, std::string name,
                                         bool streaming, const AudioDecodeLimits& limits = {});

}  // namespace plotwave::platform
