#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace plotwave::platform {

SoftwareAudioOutput::SoftwareAudioOutput(std::shared_ptr<AudioMixer> mixer, int rate)
    : mixer_(std::move(mixer)), rate_(rate > 0 ? rate : AudioMixer::kDefaultRate) {
    mixer_->SetOutputRate(rate_);
}

void SoftwareAudioOutput::Step(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    const double exact = seconds * rate_ + carry_;
    const double whole = std::floor(exact);
    carry_ = exact - whole;
    MixFrames(static_cast<std::size_t>(whole));
}

void SoftwareAudioOutput::MixFrames(std::size_t frames) {
    buffer_.resize(frames * 2);
    mixer_->Mix(buffer_.data(), frames);
    framesMixed_ += static_cast<std::int64_t>(frames);
}

float SoftwareAudioOutput::LastPeak() const {
    float peak = 0;
    for (float sample : buffer_) peak = std::max(peak, std::fabs(sample));
    return peak;
}

NullAudioOutput::NullAudioOutput(std::shared_ptr<AudioMixer> mixer, World& world)
    : mix_(std::move(mixer)), world_(world) {
    poller_ = world_.Loop().AddPoller([this] { mix_.Step(world_.GetTime().UnscaledDeltaTime()); });
}

NullAudioOutput::~NullAudioOutput() { world_.Loop().RemovePoller(poller_); }

std::unique_ptr<AudioOutput> OpenAudioOutput(std::shared_ptr<AudioMixer> mixer, World& world) {
    AudioMixer::Replace(mixer);  // the device's mixer, for sound sent straight to the device
    std::string why;
    if (auto device = SdlAudioOutput::Open(mixer, why)) return device;
    Log::Info("Audio: no sound device (" + why + "), playing silently");
    return std::make_unique<NullAudioOutput>(std::move(mixer), world);
}

}  // namespace plotwave::platform
