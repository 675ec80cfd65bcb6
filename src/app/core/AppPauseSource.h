#pragma once
// Where the desktop app's pause and resume come from: the window losing its focus or being minimised, and job
// control (SIGTSTP from Ctrl+Z, SIGCONT from "fg"). `Apply`, once per frame on the main thread, turns them into
// the frame loop's application pause, so every hook gets its pause notice. On SIGTSTP the pause notices run
// first (the app saves what it must), then the process stops itself; when it continues, the resume notices run.

#include <functional>

namespace plotwave::platform {
class FrameLoop;
}

namespace plotwave::app {

class AppPauseSource {
public:
    // `suspend` stops the process until SIGCONT (raise(SIGSTOP)); tests give their own.
    explicit AppPauseSource(std::function<void()> suspend = {});

    // Catches SIGTSTP and SIGCONT from now on (for the whole process).
    static void InstallSignalHandlers();

    // Window notices (from the window's event feed).
    void OnWindowFocus(bool focused);
    void OnWindowMinimized(bool minimized);

    // Sends the pause or resume that the notices since the last call ask for.
    void Apply(platform::FrameLoop& loop);

private:
    std::function<void()> suspend_;
    bool focused_ = true;
    bool minimized_ = false;
};

}  // namespace plotwave::app
