#include "video/VlcVideoPlayer.h"

#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace plotwave::video {

namespace {

int availability = -1;

std::optional<platform::LibVlcBinding>& TestBinding() {
    static std::optional<platform::LibVlcBinding> binding;
    return binding;
}

const platform::LibVlcBinding& Binding() {
    if (TestBinding()) return *TestBinding();
    return platform::LoadLibVlc();
}

size_t FrameBytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

}  // namespace

VlcVideoPlayer::VlcVideoPlayer() = default;

VlcVideoPlayer::~VlcVideoPlayer() { Release(); }

bool VlcVideoPlayer::IsAvailable() {
    availability = 0;
    return false;
}

void VlcVideoPlayer::SetBindingForTests(std::optional<platform::LibVlcBinding> binding) {
    TestBinding() = std::move(binding);
}

bool VlcVideoPlayer::LoadLocal(const std::string& path, bool loop) {
    const platform::LibVlcBinding& binding = Binding();
    if (binding.status == platform::LibVlcBinding::Status::LibraryMissing) {
        platform::Log::Warning("NativeVideoPlayer_VLC Library not found: " + binding.message);
        return false;
    }
    if (binding.status == platform::LibVlcBinding::Status::FunctionMissing) {
        platform::Log::Warning("NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: " +
                               binding.message);
        return false;
    }
    vlc_ = binding.functions;
    const char* const arguments[] = {"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}",
                                     "--input-repeat=65545"};
    instance_ = vlc_->libvlc_new(loop ? 4 : 3, arguments);
    if (!instance_) return false;
    platform::VlcMedia* media = vlc_->libvlc_media_new_path(instance_, path.c_str());
    if (!media) return false;  // the instance stays until Release
    mediaPlayer_ = vlc_->libvlc_media_player_new_from_media(media);
    vlc_->libvlc_media_release(media);
    if (!mediaPlayer_) {
        vlc_->libvlc_release(instance_);
        instance_ = nullptr;
        return false;
    }
    frameLock_ = std::make_unique<std::mutex>();
    vlc_->libvlc_video_set_callbacks(mediaPlayer_, &VlcVideoPlayer::Lock, &VlcVideoPlayer::Unlock,
                                     &VlcVideoPlayer::Display, this);
    vlc_->libvlc_video_set_format_callbacks(mediaPlayer_, &VlcVideoPlayer::FormatSetup, &VlcVideoPlayer::FormatCleanup);
    SetVolume(volume_);
    vlc_->libvlc_media_player_play(mediaPlayer_);
    return true;
}

void VlcVideoPlayer::SetVolume(float volume) {
    volume_ = volume;
    if (vlc_ && mediaPlayer_) vlc_->libvlc_audio_set_volume(mediaPlayer_, static_cast<int>(static_cast<double>(volume) * 100));
}

void VlcVideoPlayer::Play() {
    if (Controllable()) vlc_->libvlc_media_player_play(mediaPlayer_);
}

void VlcVideoPlayer::Pause() {
    if (Controllable()) vlc_->libvlc_media_player_set_pause(mediaPlayer_, 1);
}

void VlcVideoPlayer::Stop() {
    if (Controllable()) vlc_->libvlc_media_player_stop(mediaPlayer_);
}

// ---- decoder thread -------------------------------------------------------------------------------------------

unsigned VlcVideoPlayer::FormatSetup(void** opaque, char* chroma, unsigned* width, unsigned* height,
                                     unsigned* pitches, unsigned* lines) {
    auto* self = static_cast<VlcVideoPlayer*>(*opaque);
    if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide) return 0;  // no buffer to hand out
    {
        std::lock_guard lock(*self->frameLock_);
        self->width_ = static_cast<int>(*width);
        self->height_ = static_cast<int>(*height);
    }
    std::memcpy(chroma, "RV24", 4);
    pitches[0] = *width * 3;
    lines[0] = *height;
    return 1;
}

void VlcVideoPlayer::FormatCleanup(void*) {}

void* VlcVideoPlayer::Lock(void* opaque, void** planes) {
    auto* self = static_cast<VlcVideoPlayer*>(opaque);
    Frame& frame = self->decoding_;
    {
        std::lock_guard lock(*self->frameLock_);
        frame.width = self->width_;
        frame.height = self->height_;
    }
    frame.bytes.resize(FrameBytes(frame.width, frame.height));
    planes[0] = frame.bytes.data();
    return nullptr;
}

void VlcVideoPlayer::Unlock(void* opaque, void*, void* const*) {
    auto* self = static_cast<VlcVideoPlayer*>(opaque);
    std::lock_guard lock(*self->frameLock_);
    std::swap(self->decoding_, self->ready_);
    self->frameReady_ = true;
}

void VlcVideoPlayer::Display(void*, void*) {}

// ---- main thread ----------------------------------------------------------------------------------------------

void VlcVideoPlayer::Update() {
    if (!frameLock_) return;
    {
        std::lock_guard lock(*frameLock_);
        if (!frameReady_) return;
        frameReady_ = false;
        std::swap(ready_, shown_);
    }
    if (shown_.width <= 0 || shown_.height <= 0 || shown_.bytes.size() != FrameBytes(shown_.width, shown_.height))
        return;
    if (!texture_) texture_ = std::make_shared<VideoTexture>();
    auto picture = std::static_pointer_cast<platform::Texture2D>(texture_->texture);
    const bool first = !picture;
    if (!picture || picture->Width() != shown_.width || picture->Height() != shown_.height) {
        picture = platform::Texture2D::Create(shown_.width, shown_.height, platform::TextureFormat::RGB24);
        if (!picture) return;
        picture->SetWrap(platform::WrapMode::Clamp);
        texture_->texture = picture;
    }
    picture->LoadRawTextureData(shown_.bytes);
    picture->Apply();
    if (first && mediaPlayer_) vlc_->libvlc_media_player_set_pause(mediaPlayer_, 1);  // waits for Play
}

void VlcVideoPlayer::Release() {
    if (vlc_ && mediaPlayer_) vlc_->libvlc_media_player_release(mediaPlayer_);  // joins libVLC's threads
    mediaPlayer_ = nullptr;
    if (vlc_ && instance_) vlc_->libvlc_release(instance_);
    instance_ = nullptr;
    if (frameLock_) {
        std::lock_guard lock(*frameLock_);
        width_ = height_ = 0;
        frameReady_ = false;
        ready_ = {};
        decoding_ = {};
    }
    frameLock_.reset();
    shown_ = {};
    if (texture_) texture_->texture.reset();
    texture_.reset();
}

}  // namespace plotwave::video
