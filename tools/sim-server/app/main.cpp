// plotwave-sim-server: the stand-in game server and content store for the demo.
//
//   plotwave-sim-server --fixture build/default/samples/<drama>/fixture.json [--host 127.0.0.1] [--port 0]
//                       [--client-secret TEXT] [--second-language] [--sample-saves] [--seed N]
//
// Prints the three addresses once it listens, then serves until interrupted.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/sim-server/SimServer.h"

namespace {

// A signal handler may do very little, so it only sets this flag and main does the stopping.
// volatile sig_atomic_t is the type a handler can write while the interrupted code reads it.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

// Returns the exit status so that main can return it directly: 2 for a bad command line, against 1
// when the fixture or the server fails.
int Usage(const char* why) {
    std::cerr << "plotwave-sim-server: " << why << "\n"
              << "usage: plotwave-sim-server --fixture FILE [--host ADDRESS] [--port N] [--client-secret TEXT]\n"
              << "                           [--second-language] [--sample-saves] [--seed N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace plotwave::tools::sim;
    SimServerOptions options;
    std::string fixturePath;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Advances the loop's own index, so the value isn't read as an option next: with "--port
        // 8080" at i = 1 it returns argv[2], and the loop goes on at 3. Null when the option is
        // the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--second-language") {
            options.secondLanguage = true;
        } else if (arg == "--sample-saves") {
            options.sampleSaves = true;
        } else if (arg == "--fixture" || arg == "--host" || arg == "--port" || arg == "--client-secret" ||
                   arg == "--seed") {
            const char* v = value();
            if (!v) return Usage("a value is missing");
            if (arg == "--fixture") fixturePath = v;
            else if (arg == "--host") options.host = v;
            else if (arg == "--client-secret") options.clientSecret = v;
            else if (arg == "--port") options.port = std::atoi(v);
            else options.seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
        } else {
            return Usage("unknown option");
        }
    }
    if (fixturePath.empty()) return Usage("--fixture is required");
    std::string error;
    auto fixture = SimFixture::Load(fixturePath, error);
    if (!fixture) {
        std::cerr << "plotwave-sim-server: " << error << "\n";
        return 1;
    }
    SimServer server(std::move(*fixture), options);
    if (!server.Start(error)) {
        std::cerr << "plotwave-sim-server: " << error << "\n";
        return 1;
    }
    // Printed after Start, since port 0 becomes a real port only then. std::endl flushes, so a
    // script reading through a pipe gets the addresses before the wait begins.
    std::cout << "token_url=" << server.TokenUrl() << "\napi_url=" << server.ApiUrl()
              << "\ncontent_url=" << server.BaseUrl() << "/content/" << std::endl;
    // From here an interrupt sets the flag instead of ending the process, and the loop notices it
    // within about 100 ms.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
