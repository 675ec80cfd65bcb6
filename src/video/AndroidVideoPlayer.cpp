#include "video/AndroidVideoPlayer.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace plotwave::video {

namespace {

struct Availability {
    bool tested = false;
    bool answer = false;
};
Availability availability;

std::mutex platformLock;
std::shared_ptr<AndroidVideoPlatform>& PlatformSlot() {
    static std::shared_ptr<AndroidVideoPlatform> platform = std::make_shared<AndroidVideoPlatform>();
    return platform;
}

std::shared_ptr<AndroidVideoPlatform> Platform() {
    std::lock_guard lock(platformLock);
    return PlatformSlot();
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void Issue(const AndroidVideoPlatform& platform, VideoRenderEvent event, int id) {
    if (platform.issueEvent) platform.issueEvent(event, id);
}

}  // namespace

// ---- registry -------------------------------------------------------------------------------------------------

VideoBlitRegistry& VideoBlitRegistry::Instance() {
    static VideoBlitRegistry registry;
    return registry;
}

int VideoBlitRegistry::Register(std::shared_ptr<AndroidVideoPlayer::Shared> shared) {
    std::lock_guard lock(lock_);
    const int id = nextId_++;
    shared->id = id;
    entries_[id] = std::move(shared);
    return id;
}

std::shared_ptr<AndroidVideoPlayer::Shared> VideoBlitRegistry::Find(int id) {
    std::lock_guard lock(lock_);
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second;
}

void VideoBlitRegistry::Remove(int id) {
    std::lock_guard lock(lock_);
    entries_.erase(id);
}

std::shared_ptr<IJavaVideoObject> VideoBlitRegistry::TakePendingRelease(AndroidVideoPlayer::Shared& shared) {
    std::lock_guard lock(lock_);
    return std::exchange(shared.pendingRelease, nullptr);
}

std::shared_ptr<IJavaVideoObject> VideoBlitRegistry::HandOverForRelease(AndroidVideoPlayer::Shared& shared) {
    std::lock_guard lock(lock_);
    shared.pendingRelease = std::exchange(shared.javaPlayer, nullptr);
    return shared.pendingRelease;
}

std::shared_ptr<IJavaVideoObject> VideoBlitRegistry::JavaPlayerOf(AndroidVideoPlayer::Shared& shared) {
    std::lock_guard lock(lock_);
    return shared.javaPlayer;
}

size_t VideoBlitRegistry::Count() {
    std::lock_guard lock(lock_);
    return entries_.size();
}

// ---- availability ---------------------------------------------------------------------------------------------

bool AndroidVideoPlayer::IsAvailable() {
    if (availability.tested) return availability.answer;
    availability.tested = true;
    const auto platform = Platform();
    if (platform->graphicsApi != GraphicsApi::OpenGLES2 && platform->graphicsApi != GraphicsApi::OpenGLES3)
        return false;
    try {
        if (!platform->javaClass) throw std::runtime_error("no Java machine");
        availability.answer = platform->javaClass->IsAvailable();
    } catch (...) {
        availability.answer = false;
    }
    return availability.answer;
}

void AndroidVideoPlayer::SetPlatformForTests(std::shared_ptr<AndroidVideoPlatform> platform) {
    {
        std::lock_guard lock(platformLock);
        PlatformSlot() = platform ? std::move(platform) : std::make_shared<AndroidVideoPlatform>();
    }
    availability = {};
}

size_t AndroidVideoPlayer::RegisteredCount() { return VideoBlitRegistry::Instance().Count(); }

// ---- loads ----------------------------------------------------------------------------------------------------

AndroidVideoPlayer::AndroidVideoPlayer() : shared_(std::make_shared<Shared>()) {}

AndroidVideoPlayer::~AndroidVideoPlayer() { Release(); }

int AndroidVideoPlayer::Id() const { return shared_->id; }

bool AndroidVideoPlayer::Begin(const std::function<bool(IJavaVideoObject&)>& load) {
    if (!IsAvailable()) return false;
    const auto platform = Platform();
    std::shared_ptr<IJavaVideoObject> java;
    try {
        java = platform->javaClass->Construct();
    } catch (...) {
        platform::Log::Error(std::string("Unable to create android video: ") + MessageOf(std::current_exception()));
        return false;
    }
    if (!java) return false;
    try {
        if (!load(*java)) return false;  // the Java player goes with `java`
    } catch (...) {
        platform::Log::Error("unable to load android video " + MessageOf(std::current_exception()));
        return false;
    }
    shared_->javaPlayer = std::move(java);  // not registered yet: no render-thread event can see it
    VideoBlitRegistry::Instance().Register(shared_);
    javaReady_ = false;
    return true;
}

bool AndroidVideoPlayer::LoadLocal(const std::string& path, bool loop) {
    return Begin([&](IJavaVideoObject& java) { return java.VideoWithPath(path, loop); });
}

bool AndroidVideoPlayer::LoadData(std::span<const uint8_t> bytes, bool loop) {
    return Begin([&](IJavaVideoObject& java) { return java.VideoWithData(bytes, loop); });
}

void AndroidVideoPlayer::Play() {
    if (shared_->javaPlayer) shared_->javaPlayer->PlayVideo();
}

void AndroidVideoPlayer::Pause() {
    if (shared_->javaPlayer) shared_->javaPlayer->PauseVideo();
}

void AndroidVideoPlayer::Stop() {
    if (shared_->javaPlayer) shared_->javaPlayer->StopVideo();
}

// ---- per frame ------------------------------------------------------------------------------------------------

void AndroidVideoPlayer::Update() {
    IJavaVideoObject* java = shared_->javaPlayer.get();
    if (!java) return;
    if (!javaReady_) {
        try {
            javaReady_ = java->IsReady();
        } catch (...) {
            javaReady_ = false;
        }
        if (!javaReady_) return;
    }
    const auto platform = Platform();
    const int id = shared_->id;
    auto sized = [&] {
        if (!texture_ && shared_->destTexture > 0 && platform->wrapTexture) {
            auto texture = platform->wrapTexture(shared_->destTexture, shared_->width, shared_->height);
            if (texture) texture_ = std::make_shared<VideoTexture>(VideoTexture{std::move(texture)});
        }
        Issue(*platform, VideoRenderEvent::Update, id);
    };
    if (shared_->height >= 1) {
        sized();
        return;
    }
    try {
        const int width = java->GetVideoWidth();
        shared_->width = width;
        if (width < 0) return;
        const int height = java->GetVideoHeight();
        shared_->height = height;
        if (height < 0) return;
        if (shared_->blit == 0 && width >= 1 && height >= 1) {
            Issue(*platform, VideoRenderEvent::Create, id);  // the size is written before the event goes
            platform::Log::Info("Called to create Blit");
            return;
        }
    } catch (...) {
        platform::Log::Error("NativeVideoPlayer.Update " + MessageOf(std::current_exception()));
        return;
    }
    sized();
}

// ---- release --------------------------------------------------------------------------------------------------

void AndroidVideoPlayer::Release() {
    bool released = false;
    if (shared_->javaPlayer) {
        const auto java = VideoBlitRegistry::Instance().HandOverForRelease(*shared_);
        try {
            java->ReleaseVideo();
        } catch (...) {
            platform::Log::Error("unable to release android video " + MessageOf(std::current_exception()));
        }
        if (shared_->blit != 0) {
            Issue(*Platform(), VideoRenderEvent::Release, shared_->id);
            released = true;
        }
    }
    if (texture_) texture_->texture.reset();
    texture_.reset();
    if (!released) {
        VideoBlitRegistry::Instance().TakePendingRelease(*shared_);  // without a blit the reference just goes
        Unregister();
    }
}

void AndroidVideoPlayer::Unregister() {
    const int id = shared_->id;
    if (id < 0) return;
    VideoBlitRegistry::Instance().Remove(id);
    shared_->id = -1;
}

// ---- render thread --------------------------------------------------------------------------------------------

void AndroidVideoPlayer::OnCreateEvent(int id) {
    const auto shared = VideoBlitRegistry::Instance().Find(id);
    if (!shared || shared->blit != 0) return;
    const auto platform = Platform();
    if (!platform->javaClass || !platform->blit) return;
    platform->javaClass->AttachCurrentThread();
    int source = 0;
    try {
        const auto java = VideoBlitRegistry::Instance().JavaPlayerOf(*shared);
        if (java) source = java->CreateGLESTexture();
    } catch (...) {
        source = 0;
    }
    const intptr_t blit = platform->blit->Create();
    shared->destTexture = platform->blit->Initialize(blit, shared->width, shared->height, source);
    shared->blit = blit;
}

void AndroidVideoPlayer::OnUpdateEvent(int id) {
    const auto shared = VideoBlitRegistry::Instance().Find(id);
    if (!shared) return;
    const intptr_t blit = shared->blit;
    if (blit == 0) return;
    const auto platform = Platform();
    if (!platform->javaClass || !platform->blit) return;
    try {
        platform->javaClass->AttachCurrentThread();
        const auto java = VideoBlitRegistry::Instance().JavaPlayerOf(*shared);
        if (java && java->UpdateGLES()) platform->blit->Update(blit);
    } catch (...) {
    }
}

void AndroidVideoPlayer::OnReleaseEvent(int id) {
    VideoBlitRegistry& registry = VideoBlitRegistry::Instance();
    const auto shared = registry.Find(id);
    if (!shared) return;
    registry.Remove(id);
    shared->id = -1;
    std::shared_ptr<IJavaVideoObject> java = registry.TakePendingRelease(*shared);
    if (!java) return;
    const auto platform = Platform();
    if (const intptr_t blit = shared->blit.exchange(0); blit != 0 && platform->blit) platform->blit->Destroy(blit);
    try {
        if (platform->javaClass) platform->javaClass->AttachCurrentThread();
        java->ReleaseSurface();
    } catch (...) {
    }
}

}  // namespace plotwave::video
