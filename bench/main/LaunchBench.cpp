// From launch to the first line typed: the `plotwave` program, off-screen on the virtual clock, against the
// stand-in server in this process over loopback, with the sample drama.
//   Cold: an empty data folder, so the texts, the drama and the chapter's files are all downloaded.
//   Warm: the second launch on that folder, which downloads nothing.
// The scenarios are tests/e2e/first-line.json (cold) and first-line-again.json (warm).
// Targets: under 2 s cold, under 0.5 s warm. Launch measures the program alone (start, off-screen device, a frame,
// exit) in the same run; the Ratio counters report each launch against it and against its target.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/PlayerProcess.h"
#include "support/TempDir.h"
#include "tools/sim-server/SimServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plotwave::testing::PlayerProcess;

const fs::path kScenarios = fs::path(PLOTWAVE_SOURCE_DIR) / "tests/e2e";
constexpr const char* kSecret = "bench-secret";
// The scenarios log this once the first line is shown and they quit.
constexpr const char* kFinished = "Autoplay: finished";

struct Server {
    std::unique_ptr<plotwave::tools::sim::SimServer> server;
    std::string error;
    std::string package;
    Server() {
        auto fixture = plotwave::tools::sim::SimFixture::Load(fs::path(PLOTWAVE_SAMPLES_BUILT) / "harbor-lights/fixture.json", error);
        if (!fixture) return;
        package = fixture->packageName;
        plotwave::tools::sim::SimServerOptions options;
        options.clientSecret = kSecret;
        server = std::make_unique<plotwave::tools::sim::SimServer>(std::move(*fixture), options);
        if (!server->Start(error)) server.reset();
    }
    void WriteConfig(const fs::path& file) const {
        std::ofstream(file) << "{\"api_url\": \"" << server->ApiUrl() << "\", \"token_url\": \"" << server->TokenUrl()
                            << "\", \"client_secret\": \"" << kSecret << "\", \"package_name\": \"" << package << "\"}\n";
    }
};

// Seconds from the start of the program until it logs `until` (then it is left to finish), or -1.
double Launch(const fs::path& folder, std::vector<std::string> args, const std::string& until, int number) {
    PlayerProcess player(PLOTWAVE_PLAYER, std::move(args), folder / ("launch-" + std::to_string(number) + ".log"));
    const auto start = std::chrono::steady_clock::now();
    double seconds = -1;
    plotwave::testing::PlayerRun run = player.Run(60s, [&](const std::string& log) {
        if (seconds < 0 && !until.empty() && log.find(until) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return false;
    });
    if (seconds < 0 && run.exitCode == 0 && until.empty()) seconds = run.elapsed.count();
    return seconds;
}

double g_bareLaunch = 0;

void BM_Launch(benchmark::State& state) {
    plotwave::testing::TempDir folder("bench-launch");
    int n = 0;
    for (auto _ : state) {
        const double s = Launch(folder.Path(), {"--offscreen", "--virtual-clock", "--frames", "1", "--data-dir",
                                                (folder.Path() / ("data" + std::to_string(n))).string()},
                                {}, n);
        ++n;
        if (s < 0) return state.SkipWithError("the bare launch failed");
        state.SetIterationTime(s);
        g_bareLaunch = s;
    }
}

void FirstLine(benchmark::State& state, bool warm, double target) {
    Server server;
    if (!server.server) return state.SkipWithError(("no stand-in server: " + server.error).c_str());
    plotwave::testing::TempDir folder("bench-first-line");
    server.WriteConfig(folder / "build-config.json");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = folder / ("device" + std::to_string(n));
        auto args = [&](const char* scenario) {
            return std::vector<std::string>{"--offscreen", "--virtual-clock", "--config", (folder / "build-config.json").string(),
                                            "--data-dir", data.string(), "--autoplay", (kScenarios / scenario).string()};
        };
        if (warm && Launch(folder.Path(), args("first-line.json"), kFinished, 1000 + n) < 0)
            return state.SkipWithError("the first launch did not reach the first line");
        state.ResumeTiming();
        const double s = Launch(folder.Path(), args(warm ? "first-line-again.json" : "first-line.json"), kFinished, n);
        ++n;
        if (s < 0) return state.SkipWithError("the launch did not reach the first line");
        state.SetIterationTime(s);
        state.counters["TargetRatio"] = s / target;
        if (g_bareLaunch > 0) state.counters["BareLaunchRatio"] = s / g_bareLaunch;
    }
}

void BM_FirstLineCold(benchmark::State& state) { FirstLine(state, false, 2.0); }
void BM_FirstLineWarm(benchmark::State& state) { FirstLine(state, true, 0.5); }

}  // namespace

BENCHMARK(BM_Launch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLineCold)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLineWarm)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
