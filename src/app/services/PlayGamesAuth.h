#pragma once
// Two jobs, done at start-up by the app controller:
// - a second copy of the device identifiers "uuid" and "guid" (the server login's user name and password) in the
//   user-data file kBackupFile, written once with the first identifiers the device had and afterwards only read:
//   when the settings lost either identifier, the pair comes back from it before anyone reads the settings;
// - the game services sign-in, which hands the player id (or none) to the login. Each step is recorded in the
//   crash-report key "gpg": "in", "pr" (activation), "au" (asked), "ln" (no local user), "ex" (request failed),
//   "an" (refused or without an id), or the first four characters of the player id.
// The identifiers are never logged. A failed sign-in is no error: onFinished hears none. Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace plotwave::app {

class PlayGamesAuth {
public:
    static constexpr const char* kBackupFile = "ug";
    static constexpr std::size_t kRecordedIdCharacters = 4;

    // BackupUUID, then keeps the identifiers and activates the game services when the build signs in.
    PlayGamesAuth();

    // Signs in; onFinished runs exactly once, with the player id or none.
    void AuthGPG(std::function<void(const std::optional<std::string>& playerId)> onFinished);

    const std::string& Uuid() const { return uuid_; }

    // Restores "uuid"/"guid" from the backup when the settings lack either, and writes the backup when there is
    // none yet. A damaged backup is ignored (and never replaced).
    static void BackupUUID();
    // The first `kRecordedIdCharacters` code points of `id`.
    static std::string ClampStr(const std::string& id);

private:
    std::string uuid_;
    std::string guid_;
};

}  // namespace plotwave::app
