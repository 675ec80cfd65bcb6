#pragma once
// VideoPlayer: the engine's video player component. It decodes one video (a file or an "http://" / "https://"
// address) on its own thread into RGBA frames, which its per-frame step hands to the main thread and copies into
// one texture. Code reads that texture (the only render mode: nothing is drawn to a camera or material).
//
// Use: set the source, looping and autoplay, then Prepare(). The first frame makes the texture and the player
// prepared; the prepared notice and the error notice are raised from the player's own per-frame step, on the
// main thread. Play, Pause and SetTime(0) work once prepared; time advances with the world's unscaled frame time.
//
// Sound: with direct audio output, the video's first sound stream is decoded along with the pictures and played
// through a voice of the sound device's mixer (AudioMixer::Current at Prepare) at the volume of track 0, past the
// mixer's master parameter. The voice runs while the clock does: it stops on pause, release and time 0 (which
// start the sound again from the first picture), and a looping video's sound loops with its pictures. A video
// without sound, or with no device mixer, plays its pictures as ever; a sound that cannot be decoded is logged
// once as a warning and the pictures go on.
// Main thread only (the decoder thread is the player's own).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"
#include "platform/render/Texture.h"

namespace plotwave::platform {

enum class VideoRenderMode { APIOnly };
enum class VideoAudioOutputMode { None, Direct };

class VideoPlayer final : public Component {
public:
    // Frames decoded ahead of the clock.
    static constexpr size_t kQueuedFrames = 3;

    VideoPlayer();
    // Stops the decoder thread.
    ~VideoPlayer() override;

    // --- Set-up, before Prepare ---
    bool playOnAwake = true;
    bool isLooping = false;
    VideoRenderMode renderMode = VideoRenderMode::APIOnly;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    std::string url;

    // Starts the decoder thread on `url` (again, when called a second time).
    void Prepare();
    bool IsPrepared() const { return prepared_; }

    // --- Playback ---
    void Play();
    void Pause();
    // Pauses and ends the decoder thread; Prepare starts over.
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the video of the frame shown.
    double Time() const { return shownTime_; }
    // Only 0 is supported: back to the first frame, which shows at the next step.
    void SetTime(double seconds);
    // The number of frames copied into the texture so far.
    uint64_t FramesShown() const { return framesShown_; }
    // Frames decoded and waiting for their time.
    size_t QueuedFrames() const;
    // The decoder reached the end of a video that does not loop.
    bool Ended() const;

    // Linear, per sound track (0..63; unset tracks read 1); track 0 is the one played, clamped to 0..1.
    void SetDirectAudioVolume(int track, float volume);
    float GetDirectAudioVolume(int track) const;
    // The video has a sound stream being played (known once the decoder has opened the video).
    bool HasSound() const;

    // The texture frames are copied into; null until prepared.
    std::shared_ptr<Texture2D> GetTexture() const { return texture_; }

    // --- Notices, raised on the main thread ---
    using PreparedHandler = std::function<void(VideoPlayer&)>;
    using ErrorHandler = std::function<void(VideoPlayer&, const std::string&)>;
    int AddPrepareCompleted(PreparedHandler handler);
    int AddErrorReceived(ErrorHandler handler);
    void RemoveHandler(int id);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Decoding;
    void Present(double clock);
    void Raise(const std::string& error);
    void EndDecoding();
    // Feeds the sound taken from the decoder to the mixer and starts or stops its voice with the clock.
    void UpdateSound();
    void StopVoice();
    // Stops the voice and drops the sound fed so far (a new feed starts with the next sound).
    void ResetSound();

    std::shared_ptr<Decoding> decoding_;
    std::shared_ptr<Texture2D> texture_;
    std::vector<std::pair<int, PreparedHandler>> preparedHandlers_;
    std::vector<std::pair<int, ErrorHandler>> errorHandlers_;
    std::vector<float> trackVolumes_;
    int nextHandler_ = 1;
    bool prepared_ = false;
    bool playing_ = false;
    double clock_ = 0;
    double shownTime_ = 0;
    uint64_t framesShown_ = 0;
    uint32_t epoch_ = 0;

    std::shared_ptr<AudioMixer> mixer_;  // none: no sound
    std::shared_ptr<AudioClip> soundFeed_;
    VoiceHandle voice_;
    std::vector<float> soundTaken_;    // this step's, from the decoder
    std::vector<float> soundPending_;  // not fed yet: the feed was full
    size_t soundFed_ = 0;              // frames at the front of soundPending_ fed already
    bool soundClosed_ = false;         // the video ended and all its sound was fed
};

}  // namespace plotwave::platform
