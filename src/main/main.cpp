// The desktop launcher of the player.
#include "platform/core/Log.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using plotwave::platform::Log;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            Log::Info("usage: plotwave [--frames N]");
            return EXIT_SUCCESS;
        }
    }
    Log::Info("Plotwave: started");
    Log::Info("Plotwave: stopped");
    return EXIT_SUCCESS;
}
