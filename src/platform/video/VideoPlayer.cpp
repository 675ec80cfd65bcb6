#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/video/VideoDecoder.h"

namespace plotwave::platform {

// What the decoder's threads and the main thread share; the fields below `mutex` only under it. The reading
// thread reads pictures ahead into `pictures`; the converting threads turn them into RGBA frames in `queue`, so
// decoding and conversion overlap. The sound decoded along with the pictures waits in `sound` for the main thread,
// which feeds it to the mixer.
//
// A picture decoded on one core and converted on another converts at about half the speed of one still in the
// decoding core's cache, and decoding beside the conversion runs slower than decoding alone; with one thread for
// each an HD video plays well below the rate libavcodec decodes it at on its own. So two threads convert pictures
// side by side (each takes the next picture and hands its frame on in the order taken), and libavcodec decodes
// with three threads of its own to keep them fed.
struct VideoPlayer::Decoding {
    static constexpr size_t kQueuedPictures = 2;
    static constexpr int kDecodingThreads = 3;
    static constexpr int kConvertingThreads = 2;

    struct Frame {
        std::vector<uint8_t> rgba;
        double time = 0;       // on the player's clock: loops add up
        double mediaTime = 0;  // into the video
        uint32_t epoch = 0;
    };
    struct Picture {
        std::unique_ptr<VideoPicture> picture;
        double time = 0;
        uint32_t epoch = 0;
    };

    std::string source;
    bool looping = false;
    int soundRate = 0;  // the mixer's; 0: no sound wanted
    std::atomic<bool> abort{false};
    std::thread thread;
    std::vector<std::thread> converters;
    VideoDecoder decoder;  // reading on `thread`; the converting threads use only its const Convert

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Picture> pictures;
    std::vector<std::unique_ptr<VideoPicture>> sparePictures;
    std::deque<Frame> queue;
    std::vector<std::vector<uint8_t>> spare;
    uint32_t epoch = 0;         // asked for by the main thread; a new one restarts from the first frame
    bool decodeEnded = false;   // the reading thread has handed out the last picture of this epoch
    int converting = 0;         // pictures held by converting threads
    uint64_t takenPictures = 0;   // by converting threads, ever: each picture's place in the order
    uint64_t handedPictures = 0;  // of those, handed on (or dropped) in that order
    std::optional<std::string> error;
    int width = 0;  // of every frame, once open
    int height = 0;
    bool hasSound = false;
    std::vector<float> sound;  // stereo frames of the current epoch, next after what the main thread took
    std::optional<std::string> soundWarning;

    // Appends `samples` (stereo frames) to `sound`, up to the decoder's bound on sound ahead; under the lock.
    void HandOverSound(const std::vector<float>& samples);

    // The last frame of a video that does not loop has been handed to the main thread.
    bool Ended() const { return decodeEnded && pictures.empty() && converting == 0 && queue.empty(); }
    void Read();
    void ConvertFrames();
};

void VideoPlayer::Decoding::HandOverSound(const std::vector<float>& samples) {
    const auto most = static_cast<size_t>(VideoDecoder::kMaxSoundAhead * soundRate) * 2;
    const size_t count = std::min(samples.size(), most > sound.size() ? most - sound.size() : 0);
    sound.insert(sound.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
}

void VideoPlayer::Decoding::Read() {
    std::string failure;
    decoder.SetDecodingThreads(kDecodingThreads);
    if (!decoder.Open(source, failure, &abort)) {
        std::lock_guard lock(mutex);
        error = failure;
        return;
    }
    bool withSound = false;
    if (soundRate > 0) {
        std::string why;
        withSound = decoder.OpenSound(soundRate, why);
        std::lock_guard lock(mutex);
        hasSound = withSound;
        if (!why.empty()) soundWarning = why;
    }
    {
        std::lock_guard lock(mutex);
        width = decoder.Width();
        height = decoder.Height();
    }
    for (int i = 0; i < kConvertingThreads; ++i) converters.emplace_back([this] { ConvertFrames(); });
    uint32_t current = 0;
    double offset = 0;  // clock time of the start of the current pass
    double last = -1;   // media time of the last picture of this pass
    bool any = false;
    std::unique_ptr<VideoPicture> picture;
    // The sound of a pass is made exactly as long as its pictures, so a looping video's sound stays with them.
    std::vector<float> taken;  // sound not handed over yet
    int64_t passFrames = 0;    // sound frames of this pass so far
    int64_t skipFrames = 0;    // the last pass's sound ran on this long past its pictures: cut from this one
    std::string soundFailure;
    const auto takeSound = [&] {
        if (!withSound) return;
        const size_t before = taken.size();
        decoder.TakeSound(taken);
        const auto fresh = static_cast<int64_t>((taken.size() - before) / 2);
        const auto dropped = static_cast<size_t>(std::min(skipFrames, fresh));
        taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(before),
                    taken.begin() + static_cast<std::ptrdiff_t>(before + dropped * 2));
        skipFrames -= static_cast<int64_t>(dropped);
        passFrames += static_cast<int64_t>((taken.size() - before) / 2);
        if (std::string why = decoder.TakeSoundError(); !why.empty()) soundFailure = std::move(why);  // said once
    };
    // Under the lock, for the current epoch only.
    const auto handOverSound = [&] {
        if (!taken.empty()) HandOverSound(taken);
        taken.clear();
        if (!soundFailure.empty()) soundWarning = std::exchange(soundFailure, {});
    };
    for (;;) {
        bool rewind = false;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] {
                return abort || epoch != current || (!decodeEnded && pictures.size() < kQueuedPictures);
            });
            if (abort) break;
            if (epoch != current) {
                current = epoch;
                decodeEnded = false;
                rewind = true;
                for (Picture& old : pictures) sparePictures.push_back(std::move(old.picture));
                pictures.clear();
            }
            if (!picture && !sparePictures.empty()) {
                picture = std::move(sparePictures.back());
                sparePictures.pop_back();
            }
        }
        if (!picture) picture = std::make_unique<VideoPicture>();
        if (rewind) {
            offset = 0;
            last = -1;
            taken.clear();
            passFrames = skipFrames = 0;
            if (!decoder.Rewind()) {
                std::lock_guard lock(mutex);
                decodeEnded = true;
                continue;
            }
        }
        const VideoDecoder::Result result = decoder.NextPicture(*picture, failure);
        if (result == VideoDecoder::Result::Frame) {
            any = true;
            last = picture->time;
            takeSound();
            {
                std::lock_guard lock(mutex);
                const double time = picture->time + offset;
                if (epoch == current) {
                    pictures.push_back({std::move(picture), time, current});
                    handOverSound();
                }
            }
            wake.notify_all();
            continue;
        }
        if (abort) break;
        if (result == VideoDecoder::Result::Error && !any) {
            std::lock_guard lock(mutex);
            error = failure;
            break;
        }
        takeSound();
        if (looping && last >= 0) {
            const double length = last + decoder.FrameInterval();
            if (withSound) {
                const auto wanted = static_cast<int64_t>(std::llround(length * soundRate));
                const auto most = static_cast<int64_t>(VideoDecoder::kMaxSoundAhead * soundRate);
                if (passFrames < wanted)
                    taken.resize(taken.size() + static_cast<size_t>(std::min(wanted - passFrames, most)) * 2, 0.0f);
                skipFrames = std::max<int64_t>(passFrames - wanted, 0);
                passFrames = 0;
                std::lock_guard lock(mutex);
                if (epoch == current) handOverSound();
                taken.clear();
            }
            if (decoder.Rewind()) {
                offset += length;
                last = -1;
                continue;
            }
        }
        {
            std::lock_guard lock(mutex);
            if (epoch == current) handOverSound();
            taken.clear();
            decodeEnded = true;
        }
        wake.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        abort = true;
    }
    wake.notify_all();
    for (std::thread& converter : converters) converter.join();
}

void VideoPlayer::Decoding::ConvertFrames() {
    std::string failure;
    std::vector<uint8_t> buffer;
    VideoScaler scaler;
    for (;;) {
        Picture next;
        uint64_t place = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] {
                return abort || (!pictures.empty() && queue.size() + static_cast<size_t>(converting) < kQueuedFrames);
            });
            if (abort) return;
            next = std::move(pictures.front());
            pictures.pop_front();
            ++converting;
            place = takenPictures++;
            if (buffer.empty() && !spare.empty()) {
                buffer = std::move(spare.back());
                spare.pop_back();
            }
        }
        wake.notify_all();  // room for the reading thread
        const bool converted = decoder.Convert(*next.picture, buffer, failure, scaler);
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return abort || handedPictures == place; });  // a picture taken earlier first
            if (abort) return;
            --converting;
            ++handedPictures;
            if (converted && next.epoch == epoch) {
                queue.push_back({std::move(buffer), next.time, next.picture->time, next.epoch});
                buffer.clear();
            }
            sparePictures.push_back(std::move(next.picture));
        }
        wake.notify_all();  // the next in order, and room for another picture
    }
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { EndDecoding(); }

void VideoPlayer::OnDestroy() { EndDecoding(); }

void VideoPlayer::EndDecoding() {
    ResetSound();
    mixer_.reset();
    if (!decoding_) return;
    {
        std::lock_guard lock(decoding_->mutex);
        decoding_->abort = true;
    }
    decoding_->wake.notify_all();
    if (decoding_->thread.joinable()) decoding_->thread.join();
    decoding_.reset();
}

void VideoPlayer::Prepare() {
    EndDecoding();
    prepared_ = false;
    playing_ = false;
    clock_ = shownTime_ = 0;
    epoch_ = 0;
    decoding_ = std::make_shared<Decoding>();
    decoding_->source = url;
    decoding_->looping = isLooping;
    mixer_ = audioOutputMode == VideoAudioOutputMode::Direct ? AudioMixer::Current() : nullptr;
    decoding_->soundRate = mixer_ ? mixer_->OutputRate() : 0;
    Decoding* decoding = decoding_.get();
    decoding_->thread = std::thread([decoding] { decoding->Read(); });
}

void VideoPlayer::Play() {
    if (decoding_) playing_ = true;
}

void VideoPlayer::Pause() {
    playing_ = false;
    StopVoice();
}

void VideoPlayer::Stop() {
    playing_ = false;
    EndDecoding();
}

void VideoPlayer::SetTime(double) {
    if (!decoding_) return;
    ++epoch_;
    {
        std::lock_guard lock(decoding_->mutex);
        decoding_->epoch = epoch_;
        decoding_->decodeEnded = false;
        for (auto& frame : decoding_->queue) decoding_->spare.push_back(std::move(frame.rgba));
        decoding_->queue.clear();
        decoding_->sound.clear();
    }
    decoding_->wake.notify_all();
    clock_ = 0;
    shownTime_ = 0;
    ResetSound();
}

size_t VideoPlayer::QueuedFrames() const {
    if (!decoding_) return 0;
    std::lock_guard lock(decoding_->mutex);
    return decoding_->queue.size();
}

bool VideoPlayer::Ended() const {
    if (!decoding_) return false;
    std::lock_guard lock(decoding_->mutex);
    return decoding_->Ended();
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
    if (track < 0 || track > 63) return;
    const auto index = static_cast<size_t>(track);
    if (trackVolumes_.size() <= index) trackVolumes_.resize(index + 1, 1.0f);
    trackVolumes_[index] = volume;
    if (track == 0 && voice_) mixer_->SetVoiceVolume(voice_, volume);
}

bool VideoPlayer::HasSound() const {
    if (!decoding_ || !mixer_) return false;
    std::lock_guard lock(decoding_->mutex);
    return decoding_->hasSound;
}

float VideoPlayer::GetDirectAudioVolume(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= trackVolumes_.size()) return 1.0f;
    return trackVolumes_[static_cast<size_t>(track)];
}

int VideoPlayer::AddPrepareCompleted(PreparedHandler handler) {
    preparedHandlers_.emplace_back(nextHandler_, std::move(handler));
    return nextHandler_++;
}

int VideoPlayer::AddErrorReceived(ErrorHandler handler) {
    errorHandlers_.emplace_back(nextHandler_, std::move(handler));
    return nextHandler_++;
}

void VideoPlayer::RemoveHandler(int id) {
    std::erase_if(preparedHandlers_, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(errorHandlers_, [id](const auto& entry) { return entry.first == id; });
}

void VideoPlayer::Raise(const std::string& error) {
    const auto handlers = errorHandlers_;  // a handler may unsubscribe
    for (const auto& [id, handler] : handlers)
        if (handler) handler(*this, error);
}

void VideoPlayer::Update() {
    if (!decoding_) return;
    if (playing_ && prepared_) clock_ += static_cast<double>(GetWorld().GetTime().UnscaledDeltaTime());
    std::optional<std::string> error;
    {
        std::lock_guard lock(decoding_->mutex);
        if (decoding_->error) error = std::move(decoding_->error);
    }
    if (error) {
        EndDecoding();
        Raise(*error);
        return;
    }
    const bool wasPrepared = prepared_;
    Present(clock_);
    if (prepared_ && !wasPrepared) {
        const auto handlers = preparedHandlers_;
        for (const auto& [id, handler] : handlers)
            if (handler) handler(*this);
        if (playOnAwake) playing_ = true;
    }
    if (decoding_) UpdateSound();  // a handler may have stopped the player
}

void VideoPlayer::StopVoice() {
    if (voice_) mixer_->StopVoice(voice_);
    voice_ = {};
}

void VideoPlayer::ResetSound() {
    StopVoice();
    soundFeed_.reset();  // the mixer keeps it until its voice has let go
    soundPending_.clear();
    soundFed_ = 0;
    soundClosed_ = false;
}

void VideoPlayer::UpdateSound() {
    if (!mixer_) return;
    bool hasSound = false;
    bool ended = false;
    std::optional<std::string> warning;
    soundTaken_.clear();
    {
        std::lock_guard lock(decoding_->mutex);
        hasSound = decoding_->hasSound;
        soundTaken_.swap(decoding_->sound);
        ended = decoding_->Ended() && !decoding_->looping;
        warning = std::exchange(decoding_->soundWarning, std::nullopt);
    }
    if (warning) Log::Warning("VideoPlayer: the sound of " + decoding_->source + " cannot be played: " + *warning);
    if (!hasSound) return;
    if (!soundFeed_) soundFeed_ = AudioClip::CreateFed("video sound", decoding_->soundRate, 2);
    if (!soundFeed_) return;
    if (!soundTaken_.empty()) {
        soundPending_.erase(soundPending_.begin(), soundPending_.begin() + static_cast<std::ptrdiff_t>(soundFed_ * 2));
        soundFed_ = 0;
        const auto most = static_cast<size_t>(VideoDecoder::kMaxSoundAhead * decoding_->soundRate) * 2;
        const size_t room = most > soundPending_.size() ? most - soundPending_.size() : 0;
        soundPending_.insert(soundPending_.end(), soundTaken_.begin(),
                             soundTaken_.begin() + static_cast<std::ptrdiff_t>(std::min(room, soundTaken_.size())));
    }
    const size_t unfed = soundPending_.size() / 2 - soundFed_;
    if (unfed > 0) soundFed_ += soundFeed_->Feed(soundPending_.data() + soundFed_ * 2, unfed);
    if (soundFed_ * 2 == soundPending_.size()) {
        soundPending_.clear();
        soundFed_ = 0;
    }
    if (ended && soundPending_.empty() && !soundClosed_) {
        soundFeed_->CloseFeed();  // the voice plays out what was fed and ends
        soundClosed_ = true;
    }
    if (voice_ && !mixer_->VoiceActive(voice_)) voice_ = {};
    const bool running = playing_ && prepared_;
    if (running && !voice_) {
        voice_ = mixer_->StartVoice(soundFeed_, false, GetDirectAudioVolume(0), 0, VoiceRoute::Direct);
    } else if (!running && !ended) {
        StopVoice();
    }
}

// Copies the newest due frame into the texture (the first one makes it).
void VideoPlayer::Present(double clock) {
    std::vector<uint8_t> latest;
    double latestTime = 0;
    bool ended = false;
    bool taken = false;
    int width = 0, height = 0;
    {
        std::lock_guard lock(decoding_->mutex);
        width = decoding_->width;
        height = decoding_->height;
        auto& queue = decoding_->queue;
        while (!queue.empty()) {
            Decoding::Frame& frame = queue.front();
            if (frame.epoch == epoch_ && prepared_ && frame.time > clock + 1e-6) break;
            if (frame.epoch == epoch_) {
                if (!latest.empty()) decoding_->spare.push_back(std::move(latest));
                latest = std::move(frame.rgba);
                latestTime = frame.mediaTime;
                if (!prepared_) clock_ = frame.time;
            } else {
                decoding_->spare.push_back(std::move(frame.rgba));
            }
            queue.pop_front();
            taken = true;
            if (!prepared_ && !latest.empty()) break;  // the first frame alone prepares the player
        }
        ended = decoding_->Ended();
    }
    if (taken) decoding_->wake.notify_all();  // room for the converting thread; nothing to say otherwise
    if (!latest.empty()) {
        if (!prepared_) {
            texture_ = Texture2D::Create(width, height, TextureFormat::RGBA32);
            if (texture_) {
                texture_->SetWrap(WrapMode::Clamp);
                prepared_ = true;
            }
        }
        if (texture_ && texture_->DataSize() == latest.size()) {
            std::memcpy(texture_->MutableData().data(), latest.data(), latest.size());
            texture_->Apply();
        }
        shownTime_ = latestTime;
        ++framesShown_;
        std::lock_guard lock(decoding_->mutex);
        decoding_->spare.push_back(std::move(latest));
    }
    if (ended && !decoding_->looping) playing_ = false;
}

}  // namespace plotwave::platform
