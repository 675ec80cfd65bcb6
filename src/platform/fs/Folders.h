#pragma once
// The app's three folders: persistent data (saves, settings, downloaded resources), application data (the app's own
// read-only content) and temporary cache (files that may be lost). One set is current for the process.
//   rooted in DIR:  DIR/data, DIR/app, DIR/cache
//   default (XDG):  $XDG_DATA_HOME/plotwave (else ~/.local/share/plotwave), its "app" subfolder,
//                   $XDG_CACHE_HOME/plotwave (else ~/.cache/plotwave)
// Folders are created on first use by whoever writes into them (`Files::WriteAtomic` creates parents).

#include <filesystem>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

struct Folders {
    std::filesystem::path persistentData;
    std::filesystem::path applicationData;
    std::filesystem::path temporaryCache;

    static Folders RootedIn(const std::filesystem::path& root);
    // From the XDG variables of the environment (relative values are ignored, as the XDG rules say).
    static Folders FromEnvironment();

    // The process-wide folders (ProcessWide.h); `FromEnvironment()` until set. Tests root them in a temporary
    // folder with `Folders::Scoped folders(Folders::RootedIn(dir));`.
    static const Folders& Current() { return ProcessWide<Folders>::Get(); }
    static std::shared_ptr<Folders> Replace(std::shared_ptr<Folders> folders) {
        return ProcessWide<Folders>::Replace(std::move(folders));
    }
    using Scoped = ScopedCurrent<Folders>;

private:
    friend class ProcessWide<Folders>;
    static std::shared_ptr<Folders> MakeCurrent() { return std::make_shared<Folders>(FromEnvironment()); }
};

}  // namespace plotwave::platform
