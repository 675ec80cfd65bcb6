// Chapter and scene file reading on arbitrary bytes (behind a valid header when the first byte is odd).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "story/StoryFileLoader.h"

using namespace plotwave::story;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes;
    if (data[0] & 1) bytes = {'T', 'B', 'S', 'D', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), data + 1, data + size);
    if (auto chapter = StoryFileLoader::ReadChapter(bytes)) {
        for (const auto& state : chapter->states) {
            if (!state) continue;
            for (const auto& command : state->commands)
                if (auto* legacy = dynamic_cast<LegacyCommand*>(command.get())) legacy->LegacyFix();
        }
    }
    StoryFileLoader::ReadScene2DData(bytes);
    return 0;
}
