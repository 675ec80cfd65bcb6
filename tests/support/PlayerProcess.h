#pragma once
// Runs the `plotwave` program as a child process, its standard output and error into one log file, for the
// end-to-end tests and the launch benchmark. Every wait has a time-out; a child still running when its
// PlayerProcess goes is killed, so a test never leaves one behind.
//
//     PlayerProcess player(PLOTWAVE_PLAYER, {"--offscreen", "--autoplay", "a.json"}, folder / "run.log");
//     PlayerRun run = player.Run(std::chrono::seconds(60));
//     EXPECT_EQ(run.exitCode, 0) << run.log;

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace plotwave::testing {

struct PlayerRun {
    int exitCode = -1;       // the program's exit code; -1 when it did not exit by itself
    int signal = 0;          // the signal that ended it, when one did
    bool timedOut = false;   // it was killed because the time ran out
    std::string log;         // everything it wrote
    std::chrono::duration<double> elapsed{};
};

class PlayerProcess {
public:
    PlayerProcess(std::filesystem::path program, std::vector<std::string> args, std::filesystem::path logFile)
        : program_(std::move(program)), args_(std::move(args)), logFile_(std::move(logFile)) {}
    ~PlayerProcess() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Starts the program; false with the reason in `error`. The child dies with this process (a test killed by
    // its time-out leaves no player behind).
    bool Start(std::string& error) {
        std::vector<std::string> argv{program_.string()};
        argv.insert(argv.end(), args_.begin(), args_.end());
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        const int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0) return error = "cannot write '" + logFile_.string() + "'", false;
        const pid_t parent = ::getpid();
        started_ = std::chrono::steady_clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {  // only async-signal-safe calls from here to exec: the test has threads
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, STDIN_FILENO);
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
        const int failed = pid_ < 0 ? errno : 0;
        ::close(log);
        if (pid_ < 0) {
            error = "cannot start '" + program_.string() + "': " + std::strerror(failed);
            return false;
        }
        return true;
    }

    // What the program has written so far.
    std::string Log() const {
        std::ifstream in(logFile_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void Signal(int signal) {
        if (pid_ > 0 && !finished_) ::kill(pid_, signal);
    }

    // Waits until the program ends or `timeout` has passed (then kills it). `watch`, when given, sees the log
    // every few milliseconds while the program runs; when it answers true the program is killed with SIGKILL at
    // once (a crash at that point).
    PlayerRun Wait(std::chrono::milliseconds timeout, const std::function<bool(const std::string&)>& watch = {}) {
        PlayerRun run;
        const auto until = started_ + timeout;
        int status = 0;
        while (pid_ > 0 && !finished_) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                finished_ = true;
                break;
            }
            if (watch && watch(Log())) {
                ::kill(pid_, SIGKILL);
            } else if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid_, SIGKILL);
                run.timedOut = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(watch ? 1 : 10));
                continue;
            }
            ::waitpid(pid_, &status, 0);
            finished_ = true;
        }
        run.elapsed = std::chrono::steady_clock::now() - started_;
        if (finished_ && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (finished_ && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        run.log = Log();
        return run;
    }

    // Start, then Wait.
    PlayerRun Run(std::chrono::milliseconds timeout, const std::function<bool(const std::string&)>& watch = {}) {
        std::string error;
        if (!Start(error)) {
            PlayerRun run;
            run.log = error;
            return run;
        }
        return Wait(timeout, watch);
    }

private:
    std::filesystem::path program_;
    std::vector<std::string> args_;
    std::filesystem::path logFile_;
    pid_t pid_ = -1;
    bool finished_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace plotwave::testing
