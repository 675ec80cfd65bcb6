#pragma once
// Audio: the story module that plays a chapter's sound: music and an ambient loop on looping channels with fades
// and cross-fades, effects and voices as one-shots, and the player's main volume on the mixer's master parameter
// (and on every video player).
//
// A component: it registers with the Engine while enabled (order 0, after the modules before it) as module,
// settings listener and stoppable. Its four sources and the mixer come with it (AudioSetup), as a scene assigns
// them; a source not given is made on the mixer.
//
// Music and ambient clips are streaming loaders; the playing ones are requested again at every Preload, so the
// next state's cache keeps them and a state change neither reloads nor restarts them. Main thread only.

#include <memory>
#include <set>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "story/AudioChannel.h"
#include "story/IEngineModule.h"

namespace plotwave::story {

struct AudioSetup {
    std::shared_ptr<platform::AudioMixer> mixer;  // required
    std::string mixerMaster = "MasterVolume";     // the mixer's exposed volume parameter
    std::shared_ptr<platform::AudioSource> ambient, bgm, sfx, voice;
};

class Audio final : public platform::Component, public IEngineModule, public ISettingsListener, public IStoppable {
public:
    explicit Audio(AudioSetup setup);

    // --- IEngineModule -----------------------------------------------------------------------------------------
    // Activates or deactivates the component's object.
    void SetEnabled(bool enabled) override;
    // Forgets the one-shots played; a streaming loader per music or ambient command, a whole loader per other
    // sound command, and streaming loaders for the clips the two channels hold.
    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override;
    // One event per audio command at its start time, under its id. A one-shot runs at most once per command until
    // the next Preload or Stop, and not at all when its event is reached later than the sound lasts.
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
    // The ambient channel, then the music channel.
    void Restore(Timeline& timeline, const CommandList& commands, resources::IResourceSource& resources) override;
    void UpdateModule(Timeline& timeline, float dt) override;

    // The master parameter to 20·log10(v) dB, v = mainVolume clamped to [smallest positive float, 1] (0 gives
    // about −897 dB; a non-finite volume counts as 1); then every video player's master volume, unclamped.
    void ApplySettings(const storage::PlaybackSettings& settings) override;
    // Forgets the one-shots played, stops both channels at once and both one-shot sources.
    void Stop() override;

    AudioChannel& BgmChannel() { return *bgmChannel_; }
    AudioChannel& AmbientChannel() { return *ambientChannel_; }
    OneShotChannel& SfxChannel() { return *sfxChannel_; }
    OneShotChannel& VoiceChannel() { return *voiceChannel_; }
    platform::AudioMixer& Mixer() const { return *_mixer; }
    const std::string& MixerMaster() const { return _mixerMaster; }

protected:
    void OnCreated() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Runs `after` unless this command's one-shot already ran.
    template <class F>
    void Once(const Command* command, F&& after);

    std::shared_ptr<platform::AudioSource> _ambientAudioSource, _bgmAudioSource, _sfxAudioSource, _voiceAudioSource;
    std::shared_ptr<platform::AudioMixer> _mixer;
    std::string _mixerMaster;
    std::unique_ptr<AudioChannel> bgmChannel_, ambientChannel_;
    std::unique_ptr<OneShotChannel> sfxChannel_, voiceChannel_;
    std::set<const Command*> playedOnce_;
};

}  // namespace plotwave::story
