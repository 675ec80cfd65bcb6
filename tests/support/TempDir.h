#pragma once
// A fresh folder of its own under the system's temporary folder, removed with everything in it when the
// object goes. mkdtemp picks the name, so two test runs (or two tests of one run) never share a folder.
//
//     testing::TempDir temp("fonts");
//     WriteFile(temp / "list.txt", "...");

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plotwave::testing {

class TempDir {
public:
    // `stem` names the folder's owner in its name ("plotwave-fonts-Ab12Cd"), for whoever finds one left behind.
    explicit TempDir(std::string_view stem = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("plotwave-" + std::string(stem) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("TempDir: could not make " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` inside the folder (nothing is made).
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace plotwave::testing
