#include "resources/AudioClipLoader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "platform/core/World.h"
#include "resources/ResourceProvider.h"
#include "resources/WebDownloadRunner.h"

namespace plotwave::resources {

namespace {

using platform::AudioType;

constexpr std::string_view kFileScheme = "file://";

bool Begins(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char letter, std::uint8_t byte) { return static_cast<std::uint8_t>(letter) == byte; });
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

AudioClipRef DecodeBytes(ByteArray bytes, AudioType type, const std::string& name, bool streaming) {
    return platform::MakeAudioClip(std::make_unique<platform::MemoryDataStream>(std::move(bytes)), type, name,
                                   streaming);
}

AudioClipRef StreamFile(const std::string& path, const std::string& name) {
    std::unique_ptr<platform::FileDataStream> file = platform::FileDataStream::Open(path);
    if (!file) return nullptr;
    std::array<std::uint8_t, 4> head{};
    if (file->Read(head.data(), head.size()) < head.size() || file->Seek(0, SEEK_SET) != 0) return nullptr;
    return platform::MakeAudioClip(std::move(file), ToAudioType(DetectFormat(head)), name, true);
}

std::optional<ByteArray> ReadLocalFile(const std::string& path) {
    std::unique_ptr<platform::FileDataStream> file = platform::FileDataStream::Open(path);
    if (!file) return std::nullopt;
    const std::int64_t size = file->Size();
    if (size < 0) return std::nullopt;
    ByteArray bytes(static_cast<std::size_t>(size));
    if (file->Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace

AudioFormat DetectFormat(std::span<const std::uint8_t> bytes) {
    if (Begins(bytes, "OggS")) return AudioFormat::OggVorbis;
    if (Begins(bytes, "RIFF")) return AudioFormat::WAV;
    if (Begins(bytes, "FORM")) return AudioFormat::AIFF;
    return AudioFormat::MP3;
}

bool IsWebAddress(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

platform::AudioType ToAudioType(AudioFormat format) {
    switch (format) {
        case AudioFormat::WAV: return AudioType::Wav;
        case AudioFormat::MP3: return AudioType::Mpeg;
        case AudioFormat::AIFF: return AudioType::Aiff;
        case AudioFormat::OggVorbis: return AudioType::OggVorbis;
    }
    return AudioType::Mpeg;
}

platform::AudioType AddressAudioType(std::string_view address) {
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const std::string extension =
        dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? "" : LowerAscii(path.substr(dot));
    if (extension == ".wav") return AudioType::Wav;
    if (extension == ".aiff") return AudioType::Aiff;
    if (extension == ".mp3") return AudioType::Mpeg;
    return AudioType::OggVorbis;
}

void AudioClipLoader::LoadByAddress(std::string_view address, OnClip onLoaded) {
    std::string requested(address);
    if (!IsWebAddress(requested) && !requested.starts_with(kFileScheme)) requested.insert(0, kFileScheme);
    const AudioType type = AddressAudioType(requested);
    auto decode = [requested, type, onLoaded = std::move(onLoaded)](std::optional<ByteArray> bytes) {
        onLoaded(bytes ? DecodeBytes(std::move(*bytes), type, requested, false) : nullptr);
    };
    if (IsWebAddress(requested)) {
        WebDownloadRunner::Current().Download(requested, 0, std::move(decode));
        return;
    }
    // A local address is read now and delivered in the next frame, as a fetched one would be.
    std::optional<ByteArray> bytes = ReadLocalFile(requested.substr(kFileScheme.size()));
    platform::World::Current().MainThread().Post(
        [decode = std::move(decode), bytes = std::move(bytes)]() mutable { decode(std::move(bytes)); });
}

void AudioClipLoader::LoadClip(std::string_view name, bool streaming, OnClip onLoaded) {
    std::string path;
    if (ResourceProvider::TryGetCurrentPath(name, path) && !path.empty()) {
        if (IsWebAddress(path)) {
            LoadByAddress(path, std::move(onLoaded));
            return;
        }
        if (streaming) {
            onLoaded(StreamFile(path, std::string(name)));
            return;
        }
    }
    ResourceProvider::LoadData(name, OnBytes([name = std::string(name), streaming,
                                              onLoaded = std::move(onLoaded)](std::optional<ByteArray> bytes) {
        if (!bytes) {
            onLoaded(nullptr);
            return;
        }
        const AudioType type = ToAudioType(DetectFormat(*bytes));
        onLoaded(DecodeBytes(std::move(*bytes), type, name, streaming));
    }));
}

void AudioClipLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    value = nullptr;
    const std::uint64_t generation = ++generation_;
    if (keys.empty()) {
        onComplete();
        return;
    }
    std::weak_ptr<ResourceLoader> weak = weak_from_this();
    LoadClip(keys[0], Streaming(), [this, weak, generation, onComplete = std::move(onComplete)](AudioClipRef clip) {
        // A loader that is gone, unloaded or loading anew lets the clip go at once.
        if (weak.lock() && generation == generation_) value = std::move(clip);
        onComplete();
    });
}

void AudioClipLoader::Unload() {
    ++generation_;
    value = nullptr;
}

}  // namespace plotwave::resources
