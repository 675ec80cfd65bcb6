// plotwave-storybuild: builds a drama's readable sources into content files, the manifest and the server fixture.
//
//   plotwave-storybuild SOURCE_FOLDER OUT_FOLDER
//
// Prints every problem with its file and JSON path and exits 1 when there is one.

#include <iostream>

#include "tools/storybuild/StoryBuilder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: plotwave-storybuild SOURCE_FOLDER OUT_FOLDER\n";
        return 2;
    }
    auto result = plotwave::tools::storybuild::StoryBuilder::Build(argv[1], argv[2]);
    for (const std::string& error : result.errors) std::cerr << "plotwave-storybuild: " << error << "\n";
    if (!result.ok) return 1;
    std::cout << "plotwave-storybuild: " << result.files.size() << " files, manifest " << result.manifestMd5 << "\n";
    return 0;
}
