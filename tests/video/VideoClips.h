#pragma once
// The clips the build makes with the ffmpeg tool (cmake/VideoClips.cmake), and waits on decoder threads that step
// the world with no time passing, so only the decoder's progress moves things on.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/core/World.h"
#include "platform/render/Texture.h"

namespace plotwave::video::testing {

inline std::optional<std::filesystem::path> Clip(const char* name) {
#ifdef PLOTWAVE_VIDEO_CLIPS
    std::filesystem::path path = std::filesystem::path(PLOTWAVE_VIDEO_CLIPS) / name;
    if (std::filesystem::exists(path)) return path;
#endif
    (void)name;
    return std::nullopt;
}

#define PLOTWAVE_CLIP_OR_SKIP(var, name)                                         \
    const auto var##Found = ::plotwave::video::testing::Clip(name);              \
    if (!var##Found) GTEST_SKIP() << "no ffmpeg tool made the clip " << (name);  \
    const std::string var = var##Found->string()

// Steps the world (no time passing) until `done` holds; false after `seconds` of real time.
inline bool StepUntil(platform::World& world, const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Loop().Step(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Steps `seconds` of frame time at 30 frames a second.
inline void StepTime(platform::World& world, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 30) world.Loop().Step(1.0 / 30);
}

// The colour of texel (x, y) (y = 0 at the bottom) is near (r, g, b).
inline bool NearColour(const std::shared_ptr<platform::Texture>& texture, int x, int y, float r, float g, float b) {
    auto picture = std::dynamic_pointer_cast<platform::Texture2D>(texture);
    if (!picture) return false;
    const std::optional<platform::Color> c = picture->GetPixel(x, y);
    return c && std::fabs(c->r - r) < 0.15f && std::fabs(c->g - g) < 0.15f && std::fabs(c->b - b) < 0.15f;
}

}  // namespace plotwave::video::testing
