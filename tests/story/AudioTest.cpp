// The Audio module on the software mixer with a 30 fps virtual clock: fades and cross-fades with volume = level³,
// the same track continuing, the state-change handshake (also mid-fade), one-shots and their lateness, the
// preload requests, the master volume in decibels, and stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <limits>
#include <map>

#include "platform/audio/AudioOutput.h"
#include "platform/core/World.h"
#include "resources/AudioClipLoader.h"
#include "story/Audio.h"
#include "story/Commands.h"
#include "story/Engine.h"
#include "story/EngineHost.h"
#include "EngineTestSupport.h"
#include "platform/audio/SoundFixtures.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::story {
namespace {

namespace cmd = commands::audio;
using platform::AudioClip;
using resources::AudioClipLoader;
using resources::StreamingAudioClipLoader;

// At 48000 samples a second, one frame mixes 1600 samples; several position checks below rest on
// this.
constexpr float kFrame = 1.0f / 30;
constexpr int kRate = 48000;

// Mono, with each sample at 0.25, so a clip that is being mixed at an audible volume gives a
// non-zero peak. Two seconds make 96000 samples.
AudioClipRef MakeClip(const std::string& name, float seconds) {
    return AudioClip::Create(name, kRate, 1, std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.25f));
}

// Clips by name, as a loaded state cache gives them.
class ClipSource final : public resources::IResourceSource {
public:
    // Fills the loader's value directly, so no loading takes place. Putting a clip under a name
    // already present replaces its loader, which is how a test simulates a reload.
    void Put(const AudioClipRef& clip) {
        auto loader = std::make_shared<AudioClipLoader>();
        loader->value = clip;
        loaders_[clip->Name()] = loader;
    }

protected:
    // The map keeps ownership and the caller gets a borrowed pointer; an unknown key gives null,
    // which stands for a clip that was not loaded.
    resources::ResourceLoader* FindLoader(const std::string& key) override {
        auto it = loaders_.find(key);
        return it == loaders_.end() ? nullptr : it->second.get();
    }

private:
    std::map<std::string, std::shared_ptr<AudioClipLoader>> loaders_;
};

// What a preload asked for, by key and loader type.
class RequestLog final : public resources::IResourceRequests {
public:
    std::map<std::string, std::type_index> added;

protected:
    void AddLoader(const std::vector<std::string>& keys, std::type_index type, resources::ResourceLoaderFactory) override {
        const std::string key = resources::MakeKey(keys);
        // Uses emplace because type_index has no default constructor, which operator[] would need.
        // If a key is asked for twice, the first type stays.
        if (!key.empty()) added.emplace(key, type);
    }
    void SetCapacityFor(std::type_index, int) override {}
};

// Sets a name or a fade time just where the command type has one, so a single helper serves play,
// stop and one-shot commands. An argument the type cannot hold is silently ignored, like the empty
// name given to StopBGM.
template <class T>
std::shared_ptr<T> Make(const std::string& name, float startTime = 0, float fadeTime = 0) {
    auto command = std::make_shared<T>();
    if constexpr (std::is_base_of_v<cmd::PlayCommand, T>) command->name = name;
    if constexpr (requires { command->fadeTime; }) command->fadeTime = fadeTime;
    command->startTime = startTime;
    return command;
}

class AudioModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_ = world_->CreateObject("Audio")->AddComponent<Audio>(AudioSetup{mixer_, "Master", {}, {}, {}, {}});
        for (const auto& clip : {trackA_, trackB_, sfx_}) resources_.Put(clip);
    }
    void TearDown() override {
        // The component unregisters as it goes: from this engine, not a fresh one made after it.
        world_->Destroy(&audio_->Owner());
        world_->Loop().Step(0);
    }

    // One frame: the world (routines), the module's step and the mix.
    void Frame() {
        world_->Loop().Step(kFrame);
        audio_->UpdateModule(timeline_, kFrame);
        // Mixing last means the output hears the volume set in this frame; it also moves the
        // playing position on by 1600 samples.
        output_.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Applies the command on a fresh timeline and fires it, `late` seconds late.
    void Run(const std::shared_ptr<story::Command>& command, float late = 0) {
        timeline_.Clear();
        // A failed ASSERT leaves this helper but not the test that called it, so the test carries
        // on.
        ASSERT_TRUE(audio_->Apply(timeline_, command, resources_));
        timeline_.AddEvent(std::nullopt, 60, [](float) {});  // the state lasts long enough to be late in
        // Jumps straight to `late`, so a command placed at 0 is reached that many seconds after
        // its time. With the default of 0 it fires at once, before a frame has run.
        timeline_.Advance(late);
    }
    void PlayBgm(const std::string& name, float fadeTime) {
        Run(Make<cmd::PlayBGM>(name, 0, fadeTime));
    }
    // A new state's timeline starts: the module is restored, then its music events run.
    void EnterState(const std::vector<std::shared_ptr<story::Command>>& commands) {
        timeline_.Clear();
        // Restoring comes first because it asks the current music to stop; a PlayBGM fired by the
        // Advance below, before the next frame, lets the music go on instead.
        audio_->Restore(timeline_, {}, resources_);
        for (const auto& command : commands) ASSERT_TRUE(audio_->Apply(timeline_, command, resources_));
        timeline_.Advance(0);
    }
    AudioChannel& Bgm() { return audio_->BgmChannel(); }
    float Volume() { return Bgm().Source().Volume(); }

    // Declared before the world, so it is destroyed after it and is still there when the audio
    // component unregisters.
    Engine::Scoped engine_;
    platform::ScopedWorld world_;
    std::shared_ptr<platform::AudioMixer> mixer_ = std::make_shared<platform::AudioMixer>("Master");
    platform::SoftwareAudioOutput output_{mixer_, kRate};
    Audio* audio_ = nullptr;
    Timeline timeline_;
    ClipSource resources_;
    AudioClipRef trackA_ = MakeClip("a.ogg", 30), trackB_ = MakeClip("b.ogg", 30), sfx_ = MakeClip("hit.wav", 2);
};

TEST_F(AudioModuleTest, ACrossFadeFollowsTheCubeOfALinearLevelAndNeverOvershoots) {
    PlayBgm("a.ogg", 0);
    Frames(3);
    ASSERT_EQ(Bgm().ClipName(), "a.ogg");
    ASSERT_FLOAT_EQ(Volume(), 1);

    PlayBgm("b.ogg", 2);  // 1 s out, then 1 s in
    int framesOut = 0, framesIn = 0;
    float previous = 1;
    // Ninety frames are three seconds, one more than the cross-fade takes, so the loop also covers
    // the settled state after it.
    for (int i = 0; i < 90; ++i) {
        // The level moves linearly and the volume is its cube: a level of 0.5 gives a volume of
        // 0.125.
        EXPECT_NEAR(Volume(), std::pow(Bgm().Level(), 3.0f), 1e-6) << "frame " << i;
        EXPECT_GE(Bgm().Level(), 0.0f);
        EXPECT_LE(Bgm().Level(), 1.0f);
        if (Bgm().ClipName() == "a.ogg") {
            ++framesOut;
            // While the old clip is still set the level may hold or fall, but not rise.
            EXPECT_LE(Bgm().Level(), previous);
        } else if (Bgm().Fading()) {
            ++framesIn;
        }
        previous = Bgm().Level();
        Frame();
    }
    // Each half of the two-second fade is one second, or 30 frames; the tolerance allows for a
    // step falling on either side of the switch.
    EXPECT_NEAR(framesOut, 30, 2);
    EXPECT_NEAR(framesIn, 30, 2);
    EXPECT_EQ(Bgm().ClipName(), "b.ogg");
    EXPECT_FLOAT_EQ(Volume(), 1);
    EXPECT_TRUE(Bgm().Source().IsPlaying());
}

TEST_F(AudioModuleTest, TheSameTrackGoesOnAndANewClipObjectOfItContinuesAtTheSameSample) {
    PlayBgm("a.ogg", 0);
    Frames(15);
    const auto position = Bgm().Source().TimeSamples();
    // Fifteen frames are about 24000 samples, so a third of a second, 16000, leaves room to spare.
    EXPECT_GT(position, kRate / 3);
    PlayBgm("a.ogg", 2);  // at full level: nothing changes
    EXPECT_EQ(Bgm().Source().Clip(), trackA_);
    EXPECT_FALSE(Bgm().Fading());

    // The same name and length but another object, as a reloaded cache would give. The source must
    // take the new object, so that it no longer depends on the old one, yet keep its position.
    auto reloaded = MakeClip("a.ogg", 30);
    resources_.Put(reloaded);
    const auto before = Bgm().Source().TimeSamples();
    PlayBgm("a.ogg", 2);
    EXPECT_EQ(Bgm().Source().Clip(), reloaded);
    EXPECT_EQ(Bgm().Source().TimeSamples(), before);
    Frame();
    EXPECT_NEAR(static_cast<double>(Bgm().Source().TimeSamples()), static_cast<double>(before + kRate / 30), 2);
    EXPECT_FLOAT_EQ(Volume(), 1);
}

TEST_F(AudioModuleTest, AFadeUnderTheMinimumSwitchesAtOnceAtFullVolume) {
    PlayBgm("a.ogg", 0);
    Frame();
    // Slightly longer than one frame of 0.033 s, yet treated as no fade: the checks below run
    // without a Frame in between, so the switch has to happen while the command fires.
    PlayBgm("b.ogg", 0.04f);
    EXPECT_EQ(Bgm().ClipName(), "b.ogg");
    EXPECT_FLOAT_EQ(Volume(), 1);
    EXPECT_FALSE(Bgm().Fading());
}

TEST_F(AudioModuleTest, StopAtOnceClearsTheClipSoTheNextPlayFadesInOverHalfItsTime) {
    PlayBgm("a.ogg", 0);
    Frame();
    Run(Make<cmd::StopBGM>("", 0, 0));
    EXPECT_FALSE(Bgm().ClipName());
    EXPECT_FALSE(Bgm().Playing());

    PlayBgm("a.ogg", 2);
    // One step of 1/30 on the level, cubed, is about 0.000037. With no old clip to fade out, just
    // the fade-in half of the two seconds is used.
    EXPECT_FLOAT_EQ(Volume(), std::pow(1.0f / 30, 3.0f));  // the first step ran at once
    // Starts at 1 to count the step already taken; the bound of 100 ends the loop if the fade does
    // not finish.
    int frames = 1;
    while (Bgm().Fading() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 31, 1);  // 1 s
    EXPECT_FLOAT_EQ(Volume(), 1);
}

TEST_F(AudioModuleTest, ALoopCommandWithoutItsClipFadesOutOverHalfItsFadeTime) {
    PlayBgm("a.ogg", 0);
    Frame();
    // The source has no loader for this name, but Apply still accepts the command, and the channel
    // fades the old track out instead of cutting it.
    PlayBgm("not loaded.ogg", 2);
    EXPECT_TRUE(Bgm().FadingOut());
    // Half of two seconds is 30 frames, and two more cover rounding. Once silent, the clip is
    // cleared.
    Frames(32);
    EXPECT_FALSE(Bgm().ClipName());
    EXPECT_FALSE(Bgm().FadingOut());
}

TEST_F(AudioModuleTest, AStateChangeKeepsMusicItAlsoPlaysAndStopsOtherMusicOnTheNextFrame) {
    PlayBgm("a.ogg", 0);
    Frames(5);
    const auto position = Bgm().Source().TimeSamples();

    // The new state plays the same track, so its command cancels the stop asked for by the restore
    // before a frame can carry it out.
    EnterState({Make<cmd::PlayBGM>("a.ogg", 0, 1)});
    Frame();
    EXPECT_TRUE(Bgm().Source().IsPlaying());
    EXPECT_GT(Bgm().Source().TimeSamples(), position);  // no restart, no gap

    // No command withdraws the request this time, but it takes effect in the next frame, not at
    // once.
    EnterState({});
    EXPECT_TRUE(Bgm().StopRequested());
    Frame();
    EXPECT_FALSE(Bgm().Source().IsPlaying());
    EXPECT_EQ(Bgm().ClipName(), "a.ogg");  // kept, so the next state's cache holds it
}

TEST_F(AudioModuleTest, AStateChangeMidFadeStopsTheFadeAndStillStopsMusicTheNewStateDoesNotPlay) {
    const struct {
        const char* name;
        bool fromSilence;  // a fade-in, else a cross-fade
        bool newStatePlays;
    } cases[] = {
        {"fade-in, state without music", true, false},
        {"cross-fade, state without music", false, false},
        {"fade-in, state with the same music", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the clip and any fade left by the previous case, so the cases marked fromSilence
        // really start without music.
        audio_->Stop();
        Frame();
        if (!c.fromSilence) {
            PlayBgm("a.ogg", 0);
            Frame();
        }
        PlayBgm("b.ogg", 2);
        // Ten frames are a third of a one-second half, so the fade is under way in all three
        // cases; in the cross-fade, "a.ogg" is still the clip.
        Frames(10);
        ASSERT_TRUE(Bgm().Fading());
        const float level = Bgm().Level();
        EnterState(c.newStatePlays ? std::vector<std::shared_ptr<story::Command>>{Make<cmd::PlayBGM>("b.ogg", 0, 2)}
                                   : std::vector<std::shared_ptr<story::Command>>{});
        if (!c.newStatePlays) {
            EXPECT_FALSE(Bgm().Fading());
            // The fade is dropped where it stands: the level neither jumps to full nor falls to
            // zero.
            EXPECT_FLOAT_EQ(Bgm().Level(), level);
            Frame();
            EXPECT_FALSE(Bgm().Source().IsPlaying());
            // The cross-fade would have switched clips about 20 frames from here, so 40 frames are
            // enough to show it if it were still pending.
            Frames(40);
            EXPECT_FALSE(Bgm().Source().IsPlaying());  // the dropped cross-fade does not bring its clip later
        } else {
            // The same music goes on to full volume: about 20 frames of its fade-in remain, and 40
            // cover them.
            Frames(40);
            EXPECT_TRUE(Bgm().Source().IsPlaying());
            EXPECT_EQ(Bgm().ClipName(), "b.ogg");
            EXPECT_FLOAT_EQ(Volume(), 1);
        }
    }
}

TEST_F(AudioModuleTest, AFadeOutStartedByStopFinishesAcrossAStateChange) {
    PlayBgm("a.ogg", 0);
    Frame();
    Run(Make<cmd::StopBGM>("", 0, 1));
    Frames(5);
    // Restoring drops a fade begun by a play command but leaves this one alone, because its end is
    // already the silence that the new state wants.
    EnterState({});
    EXPECT_TRUE(Bgm().FadingOut());
    // With the five frames before, 35 have passed, more than the one second asked for; the clip is
    // then cleared, unlike after a stop caused by a state change.
    Frames(30);
    EXPECT_FALSE(Bgm().ClipName());
}

TEST_F(AudioModuleTest, OneShotsReachedLaterThanTheyLastAreSkippedAndEachRunsOncePerEntry) {
    const struct {
        // The effect lasts two seconds: reached 5 s late it would already be over and is skipped,
        // while at 0.5 s or 1.9 s late part of it should still be heard, so it is started.
        float late;
        std::size_t playing;
    } cases[] = {{5.0f, 0}, {0.5f, 1}, {1.9f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late);
        audio_->Stop();
        Run(Make<cmd::PlaySFX>("hit.wav", 0), c.late);
        EXPECT_EQ(audio_->SfxChannel().Source().OneShotsPlaying(), c.playing);
    }

    audio_->Stop();
    auto shot = Make<cmd::PlayVoice>("hit.wav", 0);
    RequestLog requests;
    // Preloading marks the start of an entry into a state and makes the command ready to sound
    // once.
    audio_->Preload({shot}, requests);
    for (int entry = 0; entry < 3; ++entry) {  // replayed: a seek back, a re-entry without preload
        Run(shot);
    }
    // Three runs give one sound: the module remembers that this command has played until the next
    // preload.
    EXPECT_EQ(audio_->VoiceChannel().Source().OneShotsPlaying(), 1u);
    audio_->Preload({shot}, requests);
    timeline_.Clear();
    Run(shot);
    // The new preload lets it sound again. No frame has been mixed since the first shot, so that
    // one is still playing and the count is two.
    EXPECT_EQ(audio_->VoiceChannel().Source().OneShotsPlaying(), 2u);

    timeline_.Clear();
    Run(Make<cmd::StopAllVoices>("", 0));
    EXPECT_EQ(audio_->VoiceChannel().Source().OneShotsPlaying(), 0u);
}

TEST_F(AudioModuleTest, PreloadAsksForStreamingMusicWholeEffectsAndThePlayingClips) {
    PlayBgm("a.ogg", 0);
    RequestLog requests;
    audio_->Preload({Make<cmd::PlayBGM>("b.ogg"), Make<cmd::PlayAmbient>("rain.ogg"),
                     Make<cmd::PlaySFX>("hit.wav"), Make<cmd::PlayVoice>("line1.ogg"), Make<cmd::StopBGM>("")},
                    requests);
    // Music and ambience are streamed, effects and voices loaded whole, and StopBGM asks for
    // nothing. "a.ogg" appears although no command names it.
    const std::map<std::string, std::type_index> expected = {
        {"b.ogg", typeid(StreamingAudioClipLoader)}, {"rain.ogg", typeid(StreamingAudioClipLoader)},
        {"hit.wav", typeid(AudioClipLoader)},        {"line1.ogg", typeid(AudioClipLoader)},
        {"a.ogg", typeid(StreamingAudioClipLoader)},  // playing: stays in the next state's cache
    };
    EXPECT_EQ(requests.added, expected);
    // A command that is not an audio one is refused with false, not treated as an error.
    EXPECT_FALSE(audio_->Apply(timeline_, std::make_shared<commands::Jump>(), resources_));
}

TEST_F(AudioModuleTest, MainVolumeSetsTheMasterParameterInDecibelsAndTheVideoMasterVolume) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float mainVolume;
        float decibels;
    } cases[] = {{1, 0}, {0, -897.0f}, {0.5f, -6.0206f}, {0.1f, -20}, {2, 0}, {-1, -897.0f}, {nan, 0}};
    // Decibels are 20 times the base-10 logarithm of the volume, so 0.5 gives about -6.02 and 0.1
    // gives -20. Zero would give minus infinity, so a finite floor is expected; 2 and -1 are
    // clamped to the ends of the range, and NaN counts as full volume.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainVolume);
        storage::PlaybackSettings settings;
        settings.mainVolume = c.mainVolume;
        audio_->ApplySettings(settings);
        // Starts at a value no case expects, so a parameter that was not written would show up.
        float decibels = 1;
        ASSERT_TRUE(mixer_->GetFloat("Master", decibels));
        EXPECT_NEAR(decibels, c.decibels, 0.1f);
        EXPECT_TRUE(std::isfinite(decibels));
        const float video = video::NativeVideoPlayer::MasterVolume();
        if (std::isnan(c.mainVolume)) {
            // NaN is not equal to itself, so this case needs its own check.
            EXPECT_TRUE(std::isnan(video));
        } else {
            EXPECT_EQ(video, c.mainVolume);  // unclamped
        }
    }
    // The video volume is static and outlives the fixture, so it is put back for the tests that
    // follow.
    video::NativeVideoPlayer::SetMasterVolume(1);
}

TEST_F(AudioModuleTest, StopSilencesEverythingAndForgetsTheOneShotsPlayed) {
    PlayBgm("a.ogg", 0);
    audio_->AmbientChannel().Play(trackB_, 0);
    auto shot = Make<cmd::PlaySFX>("hit.wav", 0);
    Run(shot);
    audio_->Stop();
    EXPECT_FALSE(Bgm().ClipName());
    EXPECT_FALSE(audio_->AmbientChannel().ClipName());
    EXPECT_EQ(audio_->SfxChannel().Source().OneShotsPlaying(), 0u);
    Frame();
    // The clips hold a constant non-zero sample, so a peak of exactly zero means none of them
    // reached the mix.
    EXPECT_EQ(output_.LastPeak(), 0.0f);
    timeline_.Clear();
    // The same command sounds again without a preload, which shows that Stop also cleared the
    // record of what has played.
    Run(shot);
    EXPECT_EQ(audio_->SfxChannel().Source().OneShotsPlaying(), 1u);
}

TEST_F(AudioModuleTest, TheComponentRegistersWithTheEngineWhileEnabled) {
    auto modules = Engine::Instance().Modules();
    ASSERT_EQ(std::count(modules.begin(), modules.end(), static_cast<IEngineModule*>(audio_)), 1);
    storage::PlaybackSettings settings;
    settings.mainVolume = 0.1f;
    // Goes through the engine, not the component, so the volume changes just if the module is
    // registered.
    Engine::Instance().ApplySettings(&settings);
    float decibels = 0;
    mixer_->GetFloat("Master", decibels);
    EXPECT_NEAR(decibels, -20, 0.01f);
    video::NativeVideoPlayer::SetMasterVolume(1);

    audio_->SetEnabled(false);
    // Fetched again, because the earlier list was taken while the component was still enabled.
    modules = Engine::Instance().Modules();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), static_cast<IEngineModule*>(audio_)), 0);
}

// --- Through the engine: a state change keeps the music's loader and its voice ---------------------------------

// Sound files by name, counting reads.
class SoundProvider final : public resources::ResourceProvider {
public:
    std::map<std::string, resources::ByteArray> files;
    std::map<std::string, int> reads;
    // Answers before it returns, on the calling thread. A missing file is counted as a read as
    // well and is reported as no value.
    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override {
        ++reads[name];
        auto it = files.find(name);
        onLoaded(it == files.end() ? std::nullopt : std::optional<resources::ByteArray>(it->second));
    }
};

TEST(AudioModuleInTheEngine, MusicTheNextStateAlsoPlaysIsNeitherReloadedNorRestartedAndOtherwiseStops) {
    Engine::Scoped engineScope;
    platform::ScopedWorld world;
    auto provider = std::make_shared<SoundProvider>();
    provider->files["theme.wav"] = platform::test::WavBytes(kRate, 1, platform::test::Tone(kRate, 1, 10));
    resources::ResourceProvider::Scoped providerScope(provider);
    auto mixer = std::make_shared<platform::AudioMixer>();
    platform::SoftwareAudioOutput output(mixer, kRate);
    platform::SceneObject* object = world->CreateObject("Story");
    // Nothing below updates the audio module by hand as the fixture does: stepping the world
    // drives the engine and its modules.
    object->AddComponent<EngineHost>();
    Audio* audio = object->AddComponent<Audio>(AudioSetup{mixer, "MasterVolume", {}, {}, {}, {}});

    auto music = test::With<cmd::PlayBGM>("m1", 0);
    music->name = "theme.wav";
    // A separate command for the same file, so the music has to be recognised by its name and not
    // by the command object.
    auto again = test::With<cmd::PlayBGM>("m2", 0);
    again->name = "theme.wav";
    Engine& engine = Engine::Instance();
    engine.SetChapter(test::MakeChapter("c1", {test::State("s1", {music}), test::State("s2", {again}),
                                               test::State("s3", {test::With<commands::Jump>("j", 5)})}));
    engine.LoadAt(std::string("s1"));
    AudioChannel& bgm = audio->BgmChannel();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world->Loop().Step(kFrame);
            // The streaming clip decodes ahead on its own thread; on a loaded machine give it time to fill its
            // ring so the mix below plays rather than under-runs.
            const AudioClipRef clip = bgm.Source().Clip();
            // Waits at most 500 times per frame, so a decoder that delivers nothing makes the test
            // fail instead of hang. With no clip, or one that is not streamed, there is no wait.
            for (int wait = 0; clip && clip->IsStreaming() && clip->BufferedBlocks() == 0 && wait < 500; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            output.Step(kFrame);
        }
    };
    frames(10);
    ASSERT_TRUE(bgm.Source().IsPlaying());
    const AudioClipRef playing = bgm.Source().Clip();
    ASSERT_TRUE(playing && playing->IsStreaming());
    const auto position = bgm.Source().TimeSamples();

    engine.Jump(std::string("s2"));
    frames(5);
    // The very same clip object, still moving forward, together with a single read of the file,
    // shows that the loader passed from one state to the next.
    EXPECT_EQ(bgm.Source().Clip(), playing);
    EXPECT_TRUE(bgm.Source().IsPlaying());
    EXPECT_GT(bgm.Source().TimeSamples(), position);
    EXPECT_EQ(provider->reads["theme.wav"], 1);

    engine.Jump(std::string("s3"));
    // The state change asks for the stop and a following frame carries it out, so two frames are
    // enough.
    frames(2);
    EXPECT_FALSE(bgm.Source().IsPlaying());

    // Destroyed here, while the engine scope is still alive, so that the components unregister
    // from this engine.
    world->Destroy(object);
    world->Loop().Step(0);
}

}  // namespace
}  // namespace plotwave::story
