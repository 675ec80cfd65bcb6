/*
 * Turns a state's audio commands into timeline events that drive two looping channels and two
 * one-shot channels. Preload requests each clip by name, Apply looks it up under the same name and
 * binds it into an action, and the timeline later runs that action with its lateness. UpdateModule
 * then moves the looping channels on by the frame time. OnCreated has to run before any of these,
 * because it makes the channels they use. Preload, the one-shot actions and Stop share the set of
 * commands already played.
 */
#include "story/Audio.h"

#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "resources/AudioClipLoader.h"
#include "story/Commands.h"
#include "story/Engine.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::story {

namespace {

namespace audio = commands::audio;
using resources::AudioClipLoader;
using resources::StreamingAudioClipLoader;

// Requests and lookups both pass this same empty list, so a clip is sought with the same name and
// keys it was requested with.
const std::vector<std::string> kNoExtraKeys;

std::shared_ptr<platform::AudioSource> OrMade(std::shared_ptr<platform::AudioSource> source,
                                              const std::shared_ptr<platform::AudioMixer>& mixer) {
    return source ? std::move(source) : std::make_shared<platform::AudioSource>(mixer);
}

}  // namespace

// The mixer is initialised before the parameter name, following the member order in the class, so
// it reads the name before that string is moved away. Swapping the two members would hand it a
// moved-from string.
Audio::Audio(AudioSetup setup)
    : _mixer(setup.mixer ? std::move(setup.mixer) : std::make_shared<platform::AudioMixer>(setup.mixerMaster)),
      _mixerMaster(std::move(setup.mixerMaster)) {
    _ambientAudioSource = OrMade(std::move(setup.ambient), _mixer);
    _bgmAudioSource = OrMade(std::move(setup.bgm), _mixer);
    _sfxAudioSource = OrMade(std::move(setup.sfx), _mixer);
    _voiceAudioSource = OrMade(std::move(setup.voice), _mixer);
}

void Audio::OnCreated() {
    bgmChannel_ = std::make_unique<AudioChannel>(*this, _bgmAudioSource);
    ambientChannel_ = std::make_unique<AudioChannel>(*this, _ambientAudioSource);
    sfxChannel_ = std::make_unique<OneShotChannel>(_sfxAudioSource);
    voiceChannel_ = std::make_unique<OneShotChannel>(_voiceAudioSource);
}

void Audio::OnEnable() { Engine::Instance().RegisterModule(this, false, 0); }

void Audio::OnDisable() { Engine::Instance().UnregisterModule(this); }

void Audio::SetEnabled(bool enabled) { Owner().SetActive(enabled); }

void Audio::Preload(const CommandList& commands, resources::IResourceRequests& requests) {
    // The set holds bare addresses. Without this clear, a new command allocated where a freed one
    // stood would count as already played.
    playedOnce_.clear();
    for (const auto& command : commands) {
        const auto* play = dynamic_cast<const audio::PlayCommand*>(command.get());
        if (play == nullptr) continue;
        const std::string name = play->name.value_or("");
        // The loader type chosen here follows the command type: looping sounds stream, all other
        // play commands load whole.
        if (dynamic_cast<const audio::PlayBGM*>(play) || dynamic_cast<const audio::PlayAmbient*>(play)) {
            requests.Add<StreamingAudioClipLoader>(name, kNoExtraKeys);
        } else {
            requests.Add<AudioClipLoader>(name, kNoExtraKeys);
        }
    }
    requests.Add<StreamingAudioClipLoader>(ambientChannel_->ClipName().value_or(""), kNoExtraKeys);
    requests.Add<StreamingAudioClipLoader>(bgmChannel_->ClipName().value_or(""), kNoExtraKeys);
}

template <class F>
void Audio::Once(const Command* command, F&& after) {
    // The command is marked before its action runs, so a one-shot skipped for a missing clip or
    // for lateness is used up too and stays silent if its event runs again.
    if (!playedOnce_.insert(command).second) return;
    after();
}

bool Audio::Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource& resources) {
    // The state's cache is loaded before it is applied, so each clip is looked up now and kept by its event.
    auto clipOf = [&resources](const audio::PlayCommand& play) {
        return resources.Get<AudioClipRef>(play.name.value_or(""), kNoExtraKeys);
    };
    // A one-shot reached later than the sound lasts (a jump into the middle of a state) is not played.
    auto playLate = [](OneShotChannel& channel, const AudioClipRef& clip, float late) {
        // For a clip of length 2, a lateness of 1.5 still plays it, with no offset passed on,
        // while 2 or more skips it. A null clip plays nothing.
        if (clip && late < clip->Length()) channel.Play(clip);
    };
    // The address serves only as an identity in the played set; the actions never dereference it,
    // so they need not keep the command alive.
    const Command* key = command.get();
    Timeline::Action action;
    if (auto bgm = std::dynamic_pointer_cast<audio::PlayBGM>(command)) {
        // Music and ambient actions ignore their lateness and do not go through Once: a jump past
        // their start still changes what is playing, and a repeated event calls the channel again.
        action = [this, clip = clipOf(*bgm), fade = bgm->fadeTime](float) { bgmChannel_->Play(clip, fade); };
    } else if (auto ambient = std::dynamic_pointer_cast<audio::PlayAmbient>(command)) {
        action = [this, clip = clipOf(*ambient), fade = ambient->fadeTime](float) { ambientChannel_->Play(clip, fade); };
    } else if (auto stopBgm = std::dynamic_pointer_cast<audio::StopBGM>(command)) {
        action = [this, fade = stopBgm->fadeTime](float) { bgmChannel_->Stop(fade); };
    } else if (auto stopAmbient = std::dynamic_pointer_cast<audio::StopAmbient>(command)) {
        action = [this, fade = stopAmbient->fadeTime](float) { ambientChannel_->Stop(fade); };
    } else if (auto sfx = std::dynamic_pointer_cast<audio::PlaySFX>(command)) {
        action = [this, key, playLate, clip = clipOf(*sfx)](float late) {
            Once(key, [&] { playLate(*sfxChannel_, clip, late); });
        };
    } else if (auto voice = std::dynamic_pointer_cast<audio::PlayVoice>(command)) {
        action = [this, key, playLate, clip = clipOf(*voice)](float late) {
            Once(key, [&] { playLate(*voiceChannel_, clip, late); });
        };
    } else if (std::dynamic_pointer_cast<audio::StopAllSFX>(command)) {
        // Stopping is limited to once per command as well, so a repeated event does not cut off
        // effects started since.
        action = [this, key](float) { Once(key, [this] { sfxChannel_->Stop(); }); };
    } else if (std::dynamic_pointer_cast<audio::StopAllVoices>(command)) {
        action = [this, key](float) { Once(key, [this] { voiceChannel_->Stop(); }); };
    } else {
        // A command of any other type adds no event, and false tells the caller that it was not
        // taken.
        return false;
    }
    timeline.AddEvent(command->id, command->startTime, std::move(action));
    return true;
}

void Audio::Restore(Timeline&, const CommandList&, resources::IResourceSource&) {
    ambientChannel_->Restore();
    bgmChannel_->Restore();
}

// Only the looping channels receive frame time; the one-shot channels are not ticked.
void Audio::UpdateModule(Timeline&, float dt) {
    ambientChannel_->Tick(dt);
    bgmChannel_->Tick(dt);
}

void Audio::ApplySettings(const storage::PlaybackSettings& settings) {
    // NaN would pass through std::clamp unchanged, since every comparison with it is false, so it
    // is replaced first.
    const float volume = std::isfinite(settings.mainVolume) ? settings.mainVolume : 1.0f;
    // The lower bound stays above zero because log10(0) is minus infinity. For example, a volume
    // of 1 gives 0 dB and 0.5 gives about -6 dB.
    const float clamped = std::clamp(volume, std::numeric_limits<float>::denorm_min(), 1.0f);
    _mixer->SetFloat(_mixerMaster, static_cast<float>(20.0 * std::log10(static_cast<double>(clamped))));
    video::NativeVideoPlayer::SetMasterVolume(settings.mainVolume);
}

void Audio::Stop() {
    // With the set emptied, the same commands can sound again if their events run once more
    // without a new Preload.
    playedOnce_.clear();
    ambientChannel_->Stop(0);
    bgmChannel_->Stop(0);
    sfxChannel_->Stop();
    voiceChannel_->Stop();
}

}  // namespace plotwave::story
