#include "video/NativeVideoPlayer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/codec/Md5.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/render/Texture.h"

namespace plotwave::video {

namespace {

float masterVolume = 1.0f;
std::vector<NativeVideoPlayer*> livePlayers;

NativeVideoPlayer::BackendFactory& Factory() {
    static NativeVideoPlayer::BackendFactory factory;
    return factory;
}

// The hidden object's component: steps its player, then, once released, keeps the back-end a few frames.
class VideoPlayerStepper final : public platform::Component {
public:
    NativeVideoPlayer* player = nullptr;
    std::unique_ptr<IVideoBackend> releasing;
    int countdown = 0;

    ~VideoPlayerStepper() override {
        if (releasing) releasing->Release();
    }

protected:
    void Update() override {
        if (player) player->Step(GetWorld().GetTime().DeltaTime());
        if (!releasing) return;
        if (--countdown > 0) return;
        auto backend = std::move(releasing);
        backend->Release();
        Owner().Destroy();
    }
};

bool IsAddress(const std::string& path) { return path.starts_with("http://") || path.starts_with("https://"); }

}  // namespace

NativeVideoPlayer::NativeVideoPlayer() = default;

NativeVideoPlayer::~NativeVideoPlayer() { Release(); }

void NativeVideoPlayer::SetBackendFactory(BackendFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IVideoBackend> NativeVideoPlayer::MakeBackend() const {
    if (Factory()) {
        if (auto backend = Factory()()) return backend;
    }
    return std::make_unique<NullVideoBackend>();
}

bool NativeVideoPlayer::Load(std::span<const uint8_t> bytes, bool loop, OnLoaded onLoaded) {
    Release();
    if (bytes.empty()) {
        if (onLoaded) onLoaded();
        return false;
    }
    auto backend = MakeBackend();
    const BackendLoad result = backend->LoadData(bytes, loop);
    if (result == BackendLoad::Loaded) return Begin(std::move(backend), std::move(onLoaded));
    if (result == BackendLoad::Refused) {
        backend->Release();
        if (onLoaded) onLoaded();
        return false;
    }
    platform::Log::Info("NativeVideoPlayer: LoadData is not implemented by " + std::string(backend->TypeName()) +
                        ", using fallback");
    backend->Release();
    const std::filesystem::path path =
        platform::Folders::Current().temporaryCache / (platform::Md5::HexOf(bytes) + ".mp4");
    // A file of that name is reused only when it holds these very bytes (not one cut short or changed since).
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    bool same = !error && size == bytes.size();
    if (same) {
        const auto existing = platform::Files::Read(path);
        same = existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end());
    }
    if (!same) {
        if (!platform::Files::WriteAtomic(path, bytes)) {
            if (onLoaded) onLoaded();
            return false;
        }
    }
    return Load(path.string(), loop, std::move(onLoaded));
}

bool NativeVideoPlayer::Load(const std::string& path, bool loop, OnLoaded onLoaded) {
    Release();
    if (path.empty()) return false;
    auto backend = MakeBackend();
    if (IsAddress(path)) {
        const BackendLoad result = backend->LoadUrl(path, loop);
        if (result == BackendLoad::Loaded) return Begin(std::move(backend), std::move(onLoaded));
        platform::Log::Info("NativeVideoPlayer: LoadUrl is not implemented by " + std::string(backend->TypeName()) +
                            ", using fallback");
        backend->Release();
        if (onLoaded) onLoaded();
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) ||
        backend->LoadFile(path, loop) != BackendLoad::Loaded) {
        backend->Release();
        if (onLoaded) onLoaded();
        return false;
    }
    return Begin(std::move(backend), std::move(onLoaded));
}

bool NativeVideoPlayer::Begin(std::unique_ptr<IVideoBackend> backend, OnLoaded onLoaded) {
    backend_ = std::move(backend);
    backend_->SetVolume(volume_ * masterVolume);
    livePlayers.push_back(this);
    onLoaded_ = std::move(onLoaded);
    ready_ = false;
    texture_.reset();
    platform::SceneObject* host = platform::World::Current().CreateObject("VideoPlayer");
    host->AddComponent<VideoPlayerStepper>()->player = this;
    host_ = host;
    return true;
}

void NativeVideoPlayer::Step(float dt) {
    if (!backend_) return;
    backend_->Step(dt);
    if (ready_ || !backend_ || !backend_->IsReady()) return;
    texture_ = backend_->Texture();
    if (texture_) {
        ready_ = true;
        if (playing_) backend_->Play();
    }
    if (auto done = std::move(onLoaded_)) {
        onLoaded_ = nullptr;
        done();
    }
}

void NativeVideoPlayer::Play() {
    if (playing_ || !backend_) return;
    playing_ = true;
    if (ready_) backend_->Play();
}

void NativeVideoPlayer::Pause() {
    if (!playing_ || !backend_) return;
    playing_ = false;
    if (ready_) backend_->Pause();
}

void NativeVideoPlayer::Release() {
    if (!backend_) return;
    std::erase(livePlayers, this);
    if (playing_) backend_->Stop();
    playing_ = false;
    ready_ = false;
    texture_.reset();
    auto* stepper = host_ ? host_->GetComponent<VideoPlayerStepper>() : nullptr;
    if (stepper) {
        stepper->player = nullptr;
        stepper->releasing = std::move(backend_);
        stepper->countdown = kReleaseDelayFrames;
    } else {
        backend_->Release();
    }
    backend_.reset();
    host_ = nullptr;
    if (auto done = std::move(onLoaded_)) {
        onLoaded_ = nullptr;
        done();
    }
}

int NativeVideoPlayer::Width() const { return texture_ ? texture_->Width() : 0; }
int NativeVideoPlayer::Height() const { return texture_ ? texture_->Height() : 0; }

void NativeVideoPlayer::SetVolume(float volume) {
    volume_ = volume;
    if (backend_) backend_->SetVolume(volume_ * masterVolume);
}

void NativeVideoPlayer::SetMasterVolume(float volume) {
    masterVolume = volume;
    for (NativeVideoPlayer* player : livePlayers)
        if (player->backend_) player->backend_->SetVolume(player->volume_ * masterVolume);
}

float NativeVideoPlayer::MasterVolume() { return masterVolume; }

}  // namespace plotwave::video
