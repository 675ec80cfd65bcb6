#include "video/EngineVideoPlayer.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/video/VideoPlayer.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::video {

EngineVideoPlayer::~EngineVideoPlayer() { Release(); }

platform::VideoPlayer* EngineVideoPlayer::Player() const { return player_.Get(); }

void EngineVideoPlayer::Load(const std::string& source, bool loop) {
    prepared_ = false;
    platform::SceneObject* holder = platform::World::Current().CreateObject("VideoPlayer");
    holder_ = holder;
    auto* player = holder->AddComponent<platform::VideoPlayer>();
    player_ = player;
    auto texture = std::make_shared<VideoTexture>();
    texture_ = texture;
    auto* watcher = holder->AddComponent<VideoPrepareWatcher>();
    platform::Ref<platform::VideoPlayer> playerRef = player;
    watcher->onPrepared = [this, texture, playerRef] {
        // The watcher lives on this back-end's holder, which its Release destroys: `this` is alive here.
        if (platform::VideoPlayer* engine = playerRef.Get()) texture->texture = engine->GetTexture();
        prepared_ = true;
    };
    player->playOnAwake = false;
    player->renderMode = platform::VideoRenderMode::APIOnly;
    player->audioOutputMode = platform::VideoAudioOutputMode::Direct;
    player->url = source;
    player->isLooping = loop;
    player->Prepare();
}

bool EngineVideoPlayer::LoadLocal(const std::string& path, bool loop) {
    if (path.ends_with(".mp4")) {
        Load(path, loop);
        return true;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
    const auto bytes = platform::Files::Read(path);
    if (!bytes || bytes->empty()) return false;
    std::string failure;
    const std::optional<std::filesystem::path> copy = TemporaryVideoCopy(*bytes, failure);
    if (!copy) {
        platform::Log::Error("EngineVideoPlayer: the video failed to copy: " + failure);
        return false;
    }
    Load(copy->string(), loop);
    return true;
}

bool EngineVideoPlayer::LoadUrl(const std::string& address, bool loop) {
    if (!address.ends_with(".mp4")) return false;
    Load(address, loop);
    return true;
}

void EngineVideoPlayer::SetVolume(float volume) {
    if (platform::VideoPlayer* player = player_.Get()) player->SetDirectAudioVolume(0, volume);
}

void EngineVideoPlayer::Play() {
    if (platform::VideoPlayer* player = player_.Get()) player->Play();
}

void EngineVideoPlayer::Pause() {
    if (platform::VideoPlayer* player = player_.Get()) player->Pause();
}

void EngineVideoPlayer::Stop() {
    if (platform::VideoPlayer* player = player_.Get()) {
        player->Pause();
        player->SetTime(0);
    }
}

void EngineVideoPlayer::Release() {
    if (platform::VideoPlayer* player = player_.Get()) player->Stop();
    player_.Reset();
    if (platform::SceneObject* holder = holder_.Get()) {
        if (auto* watcher = holder->GetComponent<VideoPrepareWatcher>()) watcher->onPrepared = nullptr;
        holder->SetActive(false);
        holder->Destroy();
    }
    holder_.Reset();
    if (texture_) texture_->texture.reset();
    texture_.reset();
}

// ---- watcher --------------------------------------------------------------------------------------------------

void VideoPrepareWatcher::Update() {
    if (!subscribed_) {
        subscribed_ = true;
        if (auto* player = GetComponent<platform::VideoPlayer>()) {
            player_ = player;
            errorSubscription_ = player->AddErrorReceived([this](platform::VideoPlayer& engine, const std::string& text) {
                platform::Log::Error("WaitForPrepare " + text);
                engine.RemoveHandler(errorSubscription_);
                errorSubscription_ = 0;
                Finish();  // cleared and disabled, so a late "prepared" cannot run it again
            });
        }
    }
    platform::VideoPlayer* player = player_.Get();
    if (player && player->IsPrepared()) Finish();
}

void VideoPrepareWatcher::Finish() {
    std::function<void()> prepared = std::move(onPrepared);
    onPrepared = nullptr;
    SetEnabled(false);
    if (prepared) prepared();
}

void VideoPrepareWatcher::OnDestroy() {
    if (platform::VideoPlayer* player = player_.Get(); player && errorSubscription_ != 0)
        player->RemoveHandler(errorSubscription_);
}

}  // namespace plotwave::video
