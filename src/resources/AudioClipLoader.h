#pragma once
// Turns a named sound into an audio clip, three ways, by what the current provider answers for the name:
//   a web address            → LoadByAddress (fetched, then decoded), streaming or not
//   a local path, streaming  → the file is opened and the clip streams from it
//   otherwise                → the provider's bytes, decoded by content (DetectFormat), streaming as asked
// It is also the resource-cache loader of clips: AudioClipLoader loads whole (effects and voices),
// StreamingAudioClipLoader streams (music and ambient loops).
//
// Clips are shared: Unload drops the loader's reference, so a source still playing keeps the samples, and a
// streaming clip's file closes when its last holder lets go. Every failure completes with no clip and logs
// nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "resources/ResourceLoader.h"

namespace plotwave::resources {

using AudioClipRef = std::shared_ptr<platform::AudioClip>;
using OnClip = std::function<void(AudioClipRef clip)>;

// The number the decoding package is told; stored files and peers do not see it.
enum class AudioFormat : int { WAV = 0, MP3 = 1, AIFF = 2, OggVorbis = 3 };

// "OggS" → Ogg Vorbis, "RIFF" → WAV, "FORM" → AIFF; anything else (ID3 tags, fewer than 4 bytes) → MP3.
AudioFormat DetectFormat(std::span<const std::uint8_t> bytes);
// Begins with "http://" or "https://".
bool IsWebAddress(std::string_view text);
// The address's extension, lower-cased (query and fragment aside): ".wav" → WAV, ".aiff" → AIFF, ".mp3" → MPEG,
// anything else → Ogg Vorbis.
platform::AudioType AddressAudioType(std::string_view address);
platform::AudioType ToAudioType(AudioFormat format);

class AudioClipLoader : public TypedResourceLoader<AudioClipRef> {
public:
    // Loads `name` through the current provider (see the top of this file); onLoaded runs once, inside the call
    // or, for an address, in a later frame. The clip is named `name`.
    static void LoadClip(std::string_view name, bool streaming, OnClip onLoaded);
    // Fetches and decodes the sound at `address` (no scheme: a "file://" path); "http(s)://" through the shared
    // web download runner, "file://" from the local file. Completes in a later frame, with the clip named by
    // the address as requested.
    static void LoadByAddress(std::string_view address, OnClip onLoaded);

    // Key 0 through LoadClip (further keys are not used).
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    // Drops the clip; a load still on its way is dropped when it arrives. Harmless when repeated.
    void Unload() override;

protected:
    virtual bool Streaming() const { return false; }

private:
    std::uint64_t generation_ = 0;  // a completion of an earlier Load or of one before Unload is ignored
};

class StreamingAudioClipLoader final : public AudioClipLoader {
protected:
    bool Streaming() const override { return true; }
};

}  // namespace plotwave::resources
