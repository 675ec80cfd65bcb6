/*
 * Merges window state and a stop signal into one pause state for the frame loop. Notices only
 * record flags; Apply acts on them.
 */
#include "app/core/AppPauseSource.h"

#include <atomic>
#include <csignal>

#include "platform/core/FrameLoop.h"

namespace plotwave::app {
namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// A signal handler may do very little safely, so it only sets a lock-free flag and leaves the work
// to Apply.
extern "C" void OnStopRequest(int) { stopRequested.store(true); }

}  // namespace

AppPauseSource::AppPauseSource(std::function<void()> suspend) : suspend_(std::move(suspend)) {
    if (!suspend_) suspend_ = [] { std::raise(SIGSTOP); };
}

void AppPauseSource::InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopRequest;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets interrupted system calls resume where they can.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    // SIGCONT keeps its default (the process continues); the resume follows the suspension in Apply.
}

void AppPauseSource::OnWindowFocus(bool focused) { focused_ = focused; }
void AppPauseSource::OnWindowMinimized(bool minimized) { minimized_ = minimized; }

void AppPauseSource::Apply(platform::FrameLoop& loop) {
    const bool windowPaused = !focused_ || minimized_;
    // Reading and clearing in one step turns several requests before a frame into one suspension.
    if (stopRequested.exchange(false)) {
        loop.SetApplicationPaused(true);
        suspend_();  // returns once the process continues
        // An unfocused or minimised window stays paused after the process continues.
        loop.SetApplicationPaused(windowPaused);
        return;
    }
    loop.SetApplicationPaused(windowPaused);
}

}  // namespace plotwave::app
