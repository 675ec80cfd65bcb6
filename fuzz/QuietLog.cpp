// Linked into every fuzz target: the log is silenced before the first input, since hostile inputs make the code
// under test warn on nearly every run and printing those lines would swamp the fuzzer's own output.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plotwave::platform::Log::SetSink([](plotwave::platform::LogLevel, std::string_view) {});
    return 0;
}
