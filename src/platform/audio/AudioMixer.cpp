/*
 * Mixes voices into an interleaved stereo float buffer, resampling each clip to the output rate by
 * linear interpolation. Main-thread calls leave the mixing state alone: they queue Commands, which
 * Mix applies in order before it renders. owners_ is the main thread's view of the slots and
 * voices_ the mixer's; the command queue and some atomics connect them. A voice passes through
 * StartVoice, Apply, MixVoice and End, then Collect frees its slot. A sequence number ties handle,
 * slot and command together, so a late call for a finished voice does nothing.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plotwave::platform {

namespace {
constexpr float kSilenceDecibels = -200;

// NaN and infinities become silence, because std::clamp would let a NaN through into the mix.
float ClampVolume(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
}  // namespace

float DecibelsToGain(float decibels) {
    // Written as a negation so that NaN also gives 0. Otherwise 0 dB gives 1, −20 dB gives 0.1 and
    // +20 dB gives 10.
    if (!(decibels > kSilenceDecibels)) return 0;
    return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

AudioMixer::AudioMixer(std::string masterParameter) : masterName_(std::move(masterParameter)) {}

// --- Main thread -----------------------------------------------------------------------------------------------

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    if (name != masterName_) return false;
    // True only says that the name is known; a value that is not finite leaves the old setting in
    // place.
    if (!std::isfinite(decibels)) return true;
    masterDecibels_ = decibels;
    Command command;
    command.kind = CommandKind::Master;
    command.value = DecibelsToGain(decibels);
    Submit(command);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
    if (name != masterName_) return false;
    decibels = masterDecibels_;
    return true;
}

void AudioMixer::SetOutputRate(int framesPerSecond) {
    // Mix divides by this rate, so zero and negative values are ignored.
    if (framesPerSecond > 0) outputRate_.store(framesPerSecond, std::memory_order_relaxed);
}

void AudioMixer::Submit(const Command& command) {
    FlushBacklog();
    // While older commands wait in the backlog a new one must queue behind them, or a Stop could
    // overtake its own Start. A full queue therefore delays commands but neither drops nor
    // reorders them.
    if (!backlog_.empty() || !commands_.Push(command)) backlog_.push_back(command);
}

void AudioMixer::FlushBacklog() {
    while (!backlog_.empty() && commands_.Push(backlog_.front())) backlog_.pop_front();
}

void AudioMixer::Collect() {
    FlushBacklog();
    for (std::size_t slot = 0; slot < kMaxVoices; ++slot) {
        SlotOwner& owner = owners_[slot];
        // The acquire pairs with the release in End: once the numbers match, the mixer has let go
        // of its raw clip pointer. Dropping the reference here means that, if it is the last one,
        // the clip is destroyed on the main thread and not during mixing.
        if (owner.clip && shared_[slot].endedSeq.load(std::memory_order_acquire) == owner.seq) owner.clip.reset();
    }
}

bool AudioMixer::Current(VoiceHandle handle) const {
    return handle && handle.slot < kMaxVoices && owners_[handle.slot].seq == handle.seq && owners_[handle.slot].clip;
}

VoiceHandle AudioMixer::StartVoice(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                                   std::int64_t startFrame, VoiceRoute route) {
    if (!clip) return {};
    Collect();
    for (std::size_t slot = 0; slot < kMaxVoices; ++slot) {
        SlotOwner& owner = owners_[slot];
        // A slot is free only when its clip has been collected and the mixer has ended the last
        // voice started there.
        if (owner.clip || shared_[slot].endedSeq.load(std::memory_order_acquire) != owner.seq) continue;
        // Zero is skipped on wraparound, so no started voice carries it.
        if (++nextSeq_ == 0) nextSeq_ = 1;
        owner.seq = nextSeq_;
        owner.clip = clip;
        // Needs a clip of at least one frame. For 1000 frames, a start at 5000 becomes 999 and −5
        // becomes 0.
        const std::int64_t frame = std::clamp<std::int64_t>(startFrame, 0, clip->Samples() - 1);
        shared_[slot].position.store(frame, std::memory_order_relaxed);
        Command command;
        command.kind = CommandKind::Start;
        command.slot = static_cast<std::uint16_t>(slot);
        command.seq = owner.seq;
        command.flag = loop;
        command.route = route;
        command.value = ClampVolume(volume);
        command.frame = frame;
        // The command carries a raw pointer; owner.clip keeps the clip alive until Collect sees
        // the voice ended.
        command.clip = clip.get();
        Submit(command);
        return {static_cast<std::uint16_t>(slot), owner.seq};
    }
    return {};
}

void AudioMixer::SubmitFor(VoiceHandle handle, CommandKind kind, bool flag, float value, std::int64_t frame) {
    if (!Current(handle)) return;
    Command command;
    command.kind = kind;
    command.slot = handle.slot;
    command.seq = handle.seq;
    command.flag = flag;
    command.value = value;
    command.frame = frame;
    Submit(command);
}

void AudioMixer::StopVoice(VoiceHandle handle) { SubmitFor(handle, CommandKind::Stop, false, 0, 0); }

void AudioMixer::SetVoiceVolume(VoiceHandle handle, float volume) {
    SubmitFor(handle, CommandKind::Volume, false, ClampVolume(volume), 0);
}

void AudioMixer::SetVoiceLoop(VoiceHandle handle, bool loop) { SubmitFor(handle, CommandKind::Loop, loop, 0, 0); }

void AudioMixer::SeekVoice(VoiceHandle handle, std::int64_t frame) {
    if (!Current(handle)) return;
    const std::int64_t clamped = std::clamp<std::int64_t>(frame, 0, owners_[handle.slot].clip->Samples() - 1);
    // Stored at once so that VoicePosition can answer with the target before the mixer has taken
    // the command.
    shared_[handle.slot].position.store(clamped, std::memory_order_relaxed);
    SubmitFor(handle, CommandKind::Seek, false, 0, clamped);
}

bool AudioMixer::VoiceActive(VoiceHandle handle) {
    Collect();
    // Checked again after Collect, since the mixer may end the voice between the two steps.
    return Current(handle) && shared_[handle.slot].endedSeq.load(std::memory_order_acquire) != handle.seq;
}

std::int64_t AudioMixer::VoicePosition(VoiceHandle handle) const {
    if (!Current(handle)) return 0;
    return shared_[handle.slot].position.load(std::memory_order_relaxed);
}

std::size_t AudioMixer::ActiveVoices() {
    Collect();
    std::size_t count = 0;
    // A voice counts from StartVoice on, even while its Start command is still queued.
    for (std::size_t slot = 0; slot < kMaxVoices; ++slot)
        if (shared_[slot].endedSeq.load(std::memory_order_acquire) != owners_[slot].seq) ++count;
    return count;
}

// --- Mixer thread ----------------------------------------------------------------------------------------------

void AudioMixer::End(Voice& voice, std::size_t slot) {
    voice.active = false;
    voice.clip = nullptr;
    voice.block = nullptr;
    // Must come last: after this store the main thread may release the clip and give the slot to a
    // new voice.
    shared_[slot].endedSeq.store(voice.seq, std::memory_order_release);
}

void AudioMixer::Restart(Voice& voice, std::int64_t frame) {
    voice.readIndex = frame;
    voice.lastIndex = -1;
    // A block kept from before the seek belongs to the old position, so the next fetch has to ask
    // for a new one.
    voice.block = nullptr;
    voice.blockOffset = 0;
    voice.current[0] = voice.current[1] = 0;
    voice.next[0] = voice.next[1] = 0;
    voice.nextIndex = frame;
    voice.fraction = 1;  // the first mixed frame fetches the first frame of the clip
    // A seek during the final fade to zero thus revives the voice.
    voice.endPending = false;
    if (voice.clip->IsStreaming()) voice.clip->RequestSeek(frame);
}

void AudioMixer::Apply(const Command& command) {
    if (command.kind == CommandKind::Master) {
        masterGain_ = command.value;
        return;
    }
    Voice& voice = voices_[command.slot];
    if (command.kind == CommandKind::Start) {
        // A streaming clip has one reader: a voice still reading it lets go first.
        if (command.clip->IsStreaming()) {
            for (std::size_t slot = 0; slot < kMaxVoices; ++slot)
                if (voices_[slot].active && voices_[slot].clip == command.clip) End(voices_[slot], slot);
        }
        // Nothing needs ending in this slot: StartVoice reuses it only after endedSeq has reported
        // the previous voice finished.
        voice.clip = command.clip;
        voice.seq = command.seq;
        voice.active = true;
        voice.loop = command.flag;
        voice.direct = command.route == VoiceRoute::Direct;
        voice.volume = command.value;
        Restart(voice, command.frame);
        return;
    }
    // The voice may have ended by itself while the command was queued; the number also keeps the
    // command from a later voice in the slot.
    if (!voice.active || voice.seq != command.seq) return;
    switch (command.kind) {
        case CommandKind::Stop: End(voice, command.slot); break;
        case CommandKind::Volume: voice.volume = command.value; break;
        case CommandKind::Loop: voice.loop = command.flag; break;
        case CommandKind::Seek: Restart(voice, command.frame); break;
        default: break;
    }
}

AudioMixer::Fetch AudioMixer::FetchFrame(Voice& voice, float frame[2], std::int64_t& index) {
    const AudioClip& clip = *voice.clip;
    const int channels = clip.Channels();
    const float* source = nullptr;
    if (!clip.IsStreaming()) {
        if (voice.readIndex >= clip.Samples()) {
            // The loop flag is looked at only on reaching the end, so SetVoiceLoop can change the
            // outcome until then.
            if (!voice.loop) return Fetch::End;
            voice.readIndex = 0;
        }
        index = voice.readIndex++;
        source = clip.Data().data() + index * channels;
    } else {
        if (voice.block == nullptr || voice.blockOffset >= voice.block->frames) {
            if (!voice.clip->NextBlock(voice.block)) {
                voice.block = nullptr;
                // No block means the end only for a closed, emptied feed; in other cases the data
                // is late and the voice waits.
                return clip.FeedDrained() ? Fetch::End : Fetch::Stall;
            }
            voice.blockOffset = 0;
        }
        // For a sound of 1500 frames, lastIndex reaches 1499 and the next index is 0, which ends a
        // voice that does not loop. Restart sets lastIndex to −1 so that a first frame 0 passes
        // the test.
        index = voice.block->startFrame + voice.blockOffset;
        // The decoder runs on from the start after the end; a voice that does not loop ends there.
        if (index <= voice.lastIndex && !voice.loop) return Fetch::End;
        source = voice.block->samples + voice.blockOffset * static_cast<std::uint32_t>(channels);
        ++voice.blockOffset;
    }
    voice.lastIndex = index;
    frame[0] = source[0];
    // A mono sample goes to both sides.
    frame[1] = channels == 2 ? source[1] : source[0];
    return Fetch::Frame;
}

void AudioMixer::MixVoice(Voice& voice, std::size_t slot, float* out, std::size_t frames, double step, float gain) {
    for (std::size_t i = 0; i < frames; ++i) {
        // `fraction` is the place between `current` and `next`; each whole unit consumes one clip
        // frame. At step 0.5 a new voice puts out 0, f0/2, f0, (f0+f1)/2; at step 2 the loop
        // usually fetches two frames per output frame.
        while (voice.fraction >= 1) {
            if (voice.endPending) {
                End(voice, slot);
                // Leaves without storing the position, because after End the slot may already
                // belong to a new voice whose start frame is stored there.
                return;
            }
            float frame[2];
            std::int64_t index = 0;
            const Fetch fetched = FetchFrame(voice, frame, index);
            if (fetched == Fetch::Stall) break;  // an underrun: hold, and try again next frame
            voice.current[0] = voice.next[0];
            voice.current[1] = voice.next[1];
            if (fetched == Fetch::End) {
                // The end is not abrupt: the last frame is interpolated down to zero first, and
                // the voice ends when the next fetch falls due.
                voice.next[0] = voice.next[1] = 0;
                voice.endPending = true;
            } else {
                voice.next[0] = frame[0];
                voice.next[1] = frame[1];
                voice.nextIndex = index;
            }
            voice.fraction -= 1;
        }
        // During a stall `fraction` stays at 1 or more, so t is held at 1 and `next` repeats.
        const float t = static_cast<float>(std::min(voice.fraction, 1.0));
        out[2 * i] += (voice.current[0] + (voice.next[0] - voice.current[0]) * t) * gain;
        out[2 * i + 1] += (voice.current[1] + (voice.next[1] - voice.current[1]) * t) * gain;
        // Not advanced during a stall, so playback resumes with the frame it was waiting for
        // instead of skipping ahead.
        if (voice.fraction < 1) voice.fraction += step;
    }
    shared_[slot].position.store(voice.nextIndex, std::memory_order_relaxed);
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    Command command;
    while (commands_.Pop(command)) Apply(command);
    if (frames == 0) return;  // an empty buffer may come without storage
    std::memset(out, 0, frames * 2 * sizeof(float));
    // Read once, so all voices in this buffer use the same rate even if the main thread changes it
    // meanwhile.
    const double rate = static_cast<double>(outputRate_.load(std::memory_order_relaxed));
    bool mixed = false;
    for (std::size_t slot = 0; slot < kMaxVoices; ++slot) {
        Voice& voice = voices_[slot];
        if (!voice.active) continue;
        // Clip frames per output frame: 44100 Hz into 48000 Hz gives 0.91875.
        const double step = static_cast<double>(voice.clip->Frequency()) / rate;
        // Direct voices bypass the master gain but keep their own volume.
        MixVoice(voice, slot, out, frames, step, voice.volume * (voice.direct ? 1.0f : masterGain_));
        mixed = true;
    }
    if (!mixed) return;
    float loudest = 0;
    // Voices are summed without clamping, so two at 0.8 can give a peak of 1.6.
    for (std::size_t i = 0; i < frames * 2; ++i) loudest = std::max(loudest, std::fabs(out[i]));
    float seen = peak_.load(std::memory_order_relaxed);
    // Only ever raises the stored peak: a failed exchange reloads `seen`, and the loop stops once
    // that is at least as loud.
    while (loudest > seen && !peak_.compare_exchange_weak(seen, loudest, std::memory_order_relaxed)) {
    }
}

}  // namespace plotwave::platform
