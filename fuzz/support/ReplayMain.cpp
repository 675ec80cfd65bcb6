// Runs a libFuzzer target over stored inputs without libFuzzer, so any compiler and any sanitizer build can
// replay a corpus as a test: each argument is a file or a folder of files, each file one input. Fails when an
// argument is missing or a folder holds no file, so a corpus that went missing is noticed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as for libFuzzer: runs once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so a read one past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(bytes);
    static const uint8_t kNone = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &kNone : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            int inFolder = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                RunFile(entry.path());
                ++inFolder;
            }
            if (inFolder == 0) {
                std::fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
                return 1;
            }
            inputs += inFolder;
        } else if (std::filesystem::is_regular_file(path, ec)) {
            RunFile(path);
            ++inputs;
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("replay: %d inputs ran\n", inputs);
    return 0;
}
