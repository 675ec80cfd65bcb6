#include "video/NativeVideoPlayer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/codec/Md5.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/render/Texture.h"
#include "video/AndroidVideoPlayer.h"
#include "video/EngineVideoPlayer.h"
#include "video/VlcVideoPlayer.h"

namespace plotwave::video {

namespace {

// The run's back-end choice and the players it serves.
struct RunState {
    NativeVideoPlayer::BackendFactory factory;
    bool chosen = false;
    bool usingEngine = false;
    bool available = false;
    bool forceEngine = false;
    std::vector<NativeVideoPlayer*> live;
    float masterVolume = 1.0f;
};

RunState& Run() {
    static RunState state;
    return state;
}

bool IsAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

}  // namespace

std::string ContentHash(std::span<const uint8_t> bytes) { return platform::Md5::HexOf(bytes); }

std::optional<std::filesystem::path> TemporaryVideoCopy(std::span<const uint8_t> bytes, std::string& error) {
    const std::string hash = ContentHash(bytes);
    std::filesystem::path file = platform::Folders::Current().temporaryCache / hash;
    file += ".mp4";
    std::error_code missing;
    if (std::filesystem::is_regular_file(file, missing)) {
        const auto existing = platform::Files::Read(file);
        if (existing && ContentHash(*existing) == hash) return file;
    }
    std::error_code made;
    std::filesystem::create_directories(file.parent_path(), made);
    if (!platform::Files::WriteAtomic(file, bytes)) {
        error = "could not write the video copy " + file.string();
        return std::nullopt;
    }
    return file;
}

// ---- the run's choice -----------------------------------------------------------------------------------------

NativeVideoPlayer::BackendFactory& NativeVideoPlayer::Choose() {
    RunState& run = Run();
    if (run.chosen) return run.factory;
    run.chosen = true;
    if (AndroidVideoPlayer::IsAvailable()) {
        platform::Log::Info("NativeVideoPlayer: using Android implementation");
        run.factory = [] { return std::make_unique<AndroidVideoPlayer>(); };
    } else if (VlcVideoPlayer::IsAvailable()) {
        platform::Log::Info("NativeVideoPlayer: using VLC implementation");
        run.factory = [] { return std::make_unique<VlcVideoPlayer>(); };
    }
    if (!run.factory) {
        platform::Log::Info("NativeVideoPlayer: using engine implementation");
        run.usingEngine = true;
        run.factory = [] { return std::make_unique<EngineVideoPlayer>(); };
    }
    run.available = true;
    return run.factory;
}

std::unique_ptr<INativeVideoBackend> NativeVideoPlayer::CreateBackend() {
    const RunState& run = Run();
    if (run.forceEngine || run.usingEngine) return std::make_unique<EngineVideoPlayer>();
    return Choose()();
}

void NativeVideoPlayer::SetForceEnginePlayer(bool force) { Run().forceEngine = force; }

void NativeVideoPlayer::SetChoiceForTests(BackendFactory factory) {
    RunState& run = Run();
    run.chosen = static_cast<bool>(factory);
    run.available = run.chosen;
    run.usingEngine = false;
    run.forceEngine = false;
    run.factory = std::move(factory);
}

size_t NativeVideoPlayer::LivePlayers() { return Run().live.size(); }

// ---- loads ----------------------------------------------------------------------------------------------------

NativeVideoPlayer::NativeVideoPlayer() = default;

NativeVideoPlayer::~NativeVideoPlayer() {
    onLoaded_ = nullptr;  // whoever asked for it is going away with the player
    Release();
}

bool NativeVideoPlayer::Load(std::span<const uint8_t> bytes, bool loop, OnLoaded onLoaded) {
    Release();
    if (bytes.empty()) {
        if (onLoaded) onLoaded();
        return false;
    }
    backend_ = Choose()();
    if (backend_->LoadData(bytes, loop)) return Attach(std::move(backend_), std::move(onLoaded));

    platform::Log::Info("NativeVideoPlayer: LoadData is not implemented by " + std::string(backend_->TypeName()) +
                        ", using fallback");
    // The refusing back-end stays attached (not live, no holder) until the next load or release frees it.
    std::string error;
    const std::optional<std::filesystem::path> file = TemporaryVideoCopy(bytes, error);
    if (!file) {
        platform::Log::Error("NativeVideoPlayer: " + error);
        ready_ = true;
        if (onLoaded) onLoaded();
        return false;
    }
    Load(file->string(), loop, std::move(onLoaded));
    return HasVideo();
}

bool NativeVideoPlayer::Load(const std::string& pathOrAddress, bool loop, OnLoaded onLoaded) {
    Release();
    if (pathOrAddress.empty()) return false;
    Choose();
    return LoadPath(pathOrAddress, loop, std::move(onLoaded));
}

bool NativeVideoPlayer::LoadPath(const std::string& pathOrAddress, bool loop, OnLoaded onLoaded) {
    if (IsAddress(pathOrAddress)) {
        std::unique_ptr<INativeVideoBackend> backend = CreateBackend();
        if (!backend->LoadUrl(pathOrAddress, loop)) {
            platform::Log::Info("NativeVideoPlayer: LoadUrl is not implemented by " +
                                std::string(backend->TypeName()) + ", using fallback");
            backend->Release();
            if (onLoaded) onLoaded();
            return false;
        }
        return Attach(std::move(backend), std::move(onLoaded));
    }
    std::error_code error;
    if (!std::filesystem::exists(pathOrAddress, error)) {
        if (onLoaded) onLoaded();
        return false;
    }
    std::unique_ptr<INativeVideoBackend> backend = CreateBackend();
    if (!backend->LoadLocal(pathOrAddress, loop)) {
        backend->Release();  // a refusal may leave a half-made decoder behind
        if (onLoaded) onLoaded();
        return false;
    }
    return Attach(std::move(backend), std::move(onLoaded));
}

bool NativeVideoPlayer::Attach(std::unique_ptr<INativeVideoBackend> backend, OnLoaded onLoaded) {
    backend_ = std::move(backend);
    ApplyVolume();
    ready_ = false;
    Run().live.push_back(this);
    onLoaded_ = std::move(onLoaded);
    platform::SceneObject* holder = platform::World::Current().CreateObject("VideoPlayer");
    holder->AddComponent<NativeVideoUpdater>()->player = this;
    holder_ = holder;
    return true;
}

// ---- per frame and play state ---------------------------------------------------------------------------------

void NativeVideoPlayer::Update() {
    if (!backend_) return;
    backend_->Update();
    if (!backend_ || ready_ || !backend_->IsReady()) return;
    texture_ = backend_->GetTexture();
    if (texture_ && texture_->texture) {
        ready_ = true;
        if (playing_) backend_->Play();
    }
    RunPendingCallback();
}

void NativeVideoPlayer::RunPendingCallback() {
    if (!onLoaded_) return;
    OnLoaded done = std::move(onLoaded_);
    onLoaded_ = nullptr;
    done();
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
    std::erase(Run().live, this);
    if (playing_) backend_->Stop();
    playing_ = false;
    ready_ = true;
    platform::SceneObject* holder = holder_.Get();
    holder_.Reset();
    if (holder && !holder->IsDestroyPending()) {
        if (auto* updater = holder->GetComponent<NativeVideoUpdater>()) {
            updater->player = nullptr;
            holder->RemoveComponent(updater);
        }
        holder->AddComponent<NativeVideoReleaser>()->Hold(std::move(backend_));
    } else {
        backend_->Release();
    }
    backend_.reset();
    RunPendingCallback();
}

std::shared_ptr<platform::Texture> NativeVideoPlayer::Texture() const {
    return texture_ ? texture_->texture : nullptr;
}

int NativeVideoPlayer::Width() const {
    const auto texture = Texture();
    return texture ? texture->Width() : 0;
}

int NativeVideoPlayer::Height() const {
    const auto texture = Texture();
    return texture ? texture->Height() : 0;
}

// ---- volumes --------------------------------------------------------------------------------------------------

void NativeVideoPlayer::ApplyVolume() {
    if (backend_) backend_->SetVolume(volume_ * Run().masterVolume);
}

void NativeVideoPlayer::SetVolume(float volume) {
    volume_ = volume;
    ApplyVolume();
}

void NativeVideoPlayer::SetMasterVolume(float volume) {
    Run().masterVolume = volume;
    for (NativeVideoPlayer* player : Run().live) player->ApplyVolume();
}

float NativeVideoPlayer::MasterVolume() { return Run().masterVolume; }

// ---- holder components ----------------------------------------------------------------------------------------

void NativeVideoUpdater::Update() {
    if (player) player->Update();
}

NativeVideoReleaser::~NativeVideoReleaser() {
    if (backend_) backend_->Release();  // the world went first
}

void NativeVideoReleaser::Hold(std::unique_ptr<INativeVideoBackend> backend) {
    backend_ = std::move(backend);
    count_ = 3;
}

void NativeVideoReleaser::Update() {
    if (!backend_) return;
    const int taken = count_--;
    if (taken >= 1) return;
    std::unique_ptr<INativeVideoBackend> backend = std::move(backend_);
    backend->Release();
    Owner().SetActive(false);
    Owner().Destroy();
}

}  // namespace plotwave::video
