#pragma once
// AudioMixer: mixes the playing voices into interleaved stereo float frames at the output's rate, with one exposed
// master parameter in decibels.
//
// Two sides:
//   - main thread: AudioSource (and tests) start, stop and adjust voices and read their state. Commands reach the
//     mixer through a bounded queue; when it is full they wait in a main-side backlog, in order, so nothing is lost.
//   - mixer thread (the output's callback, or the frame loop for the software and null outputs): Mix() drains the
//     commands and mixes. It never allocates, locks, logs, decodes or waits; streaming clips are read from the
//     rings their decoder threads fill.
// A voice holds a raw clip pointer; the main side keeps the clip's reference until the mixer reports the voice
// ended, so no clip is ever freed on the mixer thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SpscQueue.h"
#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

// One started voice; empty when the start was refused (no free voice or no clip).
struct VoiceHandle {
    std::uint16_t slot = 0;
    std::uint32_t seq = 0;
    explicit operator bool() const { return seq != 0; }
};

// Where a voice goes: through the master parameter, or past it straight to the output (a video's own sound, whose
// volume already holds the master volume).
enum class VoiceRoute : std::uint8_t { Master, Direct };

class AudioMixer {
public:
    static constexpr std::size_t kMaxVoices = 32;
    static constexpr std::size_t kCommandCapacity = 1024;
    static constexpr int kDefaultRate = 48000;

    // `masterParameter` is the name of the exposed master volume (decibels, 0 at start).
    explicit AudioMixer(std::string masterParameter = "MasterVolume");
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // --- Main thread -------------------------------------------------------------------------------------------

    // Sets the exposed parameter to `decibels` (non-finite: unchanged); false for any other name.
    bool SetFloat(const std::string& name, float decibels);
    bool GetFloat(const std::string& name, float& decibels) const;
    const std::string& MasterParameter() const { return masterName_; }

    // The mixer the sound device plays (OpenAudioOutput installs it), which sound sent straight to the device
    // joins; none before. Process-wide in the form of platform/core/ProcessWide.h.
    static std::shared_ptr<AudioMixer> Current() { return ProcessWide<AudioMixer>::Shared(); }
    static std::shared_ptr<AudioMixer> Replace(std::shared_ptr<AudioMixer> next) {
        return ProcessWide<AudioMixer>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<AudioMixer>;

    // Starts `clip` at frame `startFrame` (clamped into the clip), at `volume` (0..1). Empty for no clip or when
    // every voice is busy.
    VoiceHandle StartVoice(const std::shared_ptr<AudioClip>& clip, bool loop, float volume, std::int64_t startFrame,
                           VoiceRoute route = VoiceRoute::Master);
    // Harmless for an ended or empty handle.
    void StopVoice(VoiceHandle handle);
    void SetVoiceVolume(VoiceHandle handle, float volume);
    void SetVoiceLoop(VoiceHandle handle, bool loop);
    void SeekVoice(VoiceHandle handle, std::int64_t frame);
    // False once the voice has ended (played out, stopped, or never started) as far as the mixer has reported.
    bool VoiceActive(VoiceHandle handle);
    // The frame of its clip the voice plays now, as of the last mix.
    std::int64_t VoicePosition(VoiceHandle handle) const;
    // Voices started and not yet reported ended.
    std::size_t ActiveVoices();

    // Called by the output before mixing starts.
    void SetOutputRate(int framesPerSecond);
    int OutputRate() const { return outputRate_.load(std::memory_order_relaxed); }

    // Any thread: the loudest sample mixed since the last call, 0 for silence (a level meter, for checks from
    // outside the mixer thread that a sound is playing).
    float TakePeak() { return peak_.exchange(0, std::memory_order_relaxed); }

    // --- Mixer thread ------------------------------------------------------------------------------------------

    // Fills `frames` stereo frames (2 × frames floats) at OutputRate().
    void Mix(float* out, std::size_t frames);

private:
    enum class CommandKind : std::uint8_t { Start, Stop, Volume, Loop, Seek, Master };
    struct Command {
        CommandKind kind = CommandKind::Stop;
        std::uint16_t slot = 0;
        std::uint32_t seq = 0;
        bool flag = false;
        VoiceRoute route = VoiceRoute::Master;
        float value = 0;
        std::int64_t frame = 0;
        AudioClip* clip = nullptr;
    };
    // Mixer thread only.
    struct Voice {
        AudioClip* clip = nullptr;
        std::uint32_t seq = 0;
        bool active = false;
        bool loop = false;
        bool direct = false;  // past the master parameter
        float volume = 1;
        std::int64_t readIndex = 0;        // next frame to fetch of a whole clip
        std::int64_t lastIndex = -1;       // index of the frame fetched last (a streaming wrap shows as a drop)
        const AudioClip::Block* block = nullptr;
        std::uint32_t blockOffset = 0;
        float current[2] = {0, 0};
        float next[2] = {0, 0};
        std::int64_t nextIndex = 0;
        double fraction = 1;
        bool endPending = false;
    };
    // Shared between the sides.
    struct SlotState {
        std::atomic<std::uint32_t> endedSeq{0};
        std::atomic<std::int64_t> position{0};
    };
    // Main thread only.
    struct SlotOwner {
        std::uint32_t seq = 0;
        std::shared_ptr<AudioClip> clip;
    };
    enum class Fetch { Frame, End, Stall };

    void Submit(const Command& command);
    // A command for a voice the main side still owns; nothing for an ended or empty handle.
    void SubmitFor(VoiceHandle handle, CommandKind kind, bool flag, float value, std::int64_t frame);
    void FlushBacklog();
    void Collect();
    bool Current(VoiceHandle handle) const;

    void Apply(const Command& command);
    void Restart(Voice& voice, std::int64_t frame);
    void End(Voice& voice, std::size_t slot);
    Fetch FetchFrame(Voice& voice, float frame[2], std::int64_t& index);
    void MixVoice(Voice& voice, std::size_t slot, float* out, std::size_t frames, double step, float gain);

    std::string masterName_;
    float masterDecibels_ = 0;
    std::atomic<int> outputRate_{kDefaultRate};
    std::uint32_t nextSeq_ = 0;
    std::array<SlotOwner, kMaxVoices> owners_;
    std::deque<Command> backlog_;

    SpscQueue<Command> commands_{kCommandCapacity};
    std::array<SlotState, kMaxVoices> shared_;

    std::array<Voice, kMaxVoices> voices_;
    float masterGain_ = 1;
    std::atomic<float> peak_{0};
};

// 10^(decibels / 20), with anything below about −200 dB taken as silence (no denormal arithmetic in the mix).
float DecibelsToGain(float decibels);

}  // namespace plotwave::platform
