#pragma once
// The wall clock of the menus: whole seconds of UTC since 1970, in 64 bits (countdowns, the review prompt's wait).
// Process-wide in the form of platform/core/ProcessWide.h; tests install one that reads a variable:
//
//     int64_t now = 1'000'000;
//     MenuClock::Scoped clock(std::make_shared<MenuClock>([&] { return now; }));

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/ProcessWide.h"

namespace plotwave::ui {

class MenuClock {
public:
    explicit MenuClock(std::function<int64_t()> now = SystemSeconds) : now_(std::move(now)) {}
    int64_t Now() const { return now_(); }
    static int64_t SystemSeconds();

    static MenuClock& Current() { return platform::ProcessWide<MenuClock>::Get(); }
    static std::shared_ptr<MenuClock> Replace(std::shared_ptr<MenuClock> next) {
        return platform::ProcessWide<MenuClock>::Replace(std::move(next));
    }
    using Scoped = platform::ScopedCurrent<MenuClock>;

private:
    friend class platform::ProcessWide<MenuClock>;
    static std::shared_ptr<MenuClock> MakeCurrent() { return std::make_shared<MenuClock>(); }
    std::function<int64_t()> now_;
};

}  // namespace plotwave::ui
