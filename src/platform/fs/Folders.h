#pragma once
// The app's three folders: persistent data (saves, settings, downloaded resources), application data (the app's own
// read-only content) and temporary cache (files that may be lost). One set is current for the process.
//   rooted in DIR:  DIR/data, DIR/app, DIR/cache
//   default (XDG):  $XDG_DATA_HOME/plotwave (else ~/.local/share/plotwave), its "app" subfolder,
//                   $XDG_CACHE_HOME/plotwave (else ~/.cache/plotwave)
// Folders are created on first use by whoever writes into them (`Files::WriteAtomic` creates parents).

#include <filesystem>

namespace plotwave::platform {

struct Folders {
    std::filesystem::path persistentData;
    std::filesystem::path applicationData;
    std::filesystem::path temporaryCache;

    static Folders RootedIn(const std::filesystem::path& root);
    // From the XDG variables of the environment (relative values are ignored, as the XDG rules say).
    static Folders FromEnvironment();

    // The process-wide folders; `FromEnvironment()` until set.
    static const Folders& Current();
    static void SetCurrent(Folders folders);
};

}  // namespace plotwave::platform
