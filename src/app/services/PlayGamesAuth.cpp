/*
 * Brings the device's identifier pair in the settings and its backup file together at
 * construction, then answers sign-in requests through a callback. The constructor runs the backup
 * step first, so the identifiers it keeps are the restored ones where a restore took place.
 * AuthGPG answers within the call when the outcome is already known, and otherwise hands the
 * callback to the sign-in service.
 */
#include "app/services/PlayGamesAuth.h"

#include <exception>
#include <filesystem>
#include <utility>
#include <memory>

#include "app/core/BuildConfig.h"
#include "app/core/CrashReportMetadata.h"
#include "platform/prefs/Settings.h"
#include "platform/services/SimSignIn.h"
#include "platform/text/Utf8.h"
#include "server/api/DeviceId.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"

namespace plotwave::app {

using server::DeviceId;
using storage::BinarySerializer;
using storage::UG;
using storage::UserDataStore;

void PlayGamesAuth::BackupUUID() {
    storage::RegisterStorageRecords();
    platform::Settings& settings = platform::Settings::Current();
    if (DeviceId::GetUuid().empty() || DeviceId::GetGuid().empty()) {
        try {
            storage::BinaryReadOptions options;
            // Every type name met in the file resolves to UG, so the stored name does not decide
            // what gets built.
            options.typeResolver = [](std::string_view) { return std::make_shared<UG>(); };
            std::shared_ptr<UG> kept = BinarySerializer::Deserialize<UG>(UserDataStore::Read(kBackupFile), options);
            // The pair is restored whole or not at all. With uuid "A" and no guid in the settings
            // and a backup of "B" and "C", the settings end up with "B" and "C": keeping "A" would
            // join halves of two different pairs.
            if (kept && kept->u && !kept->u->empty() && kept->g && !kept->g->empty()) {
                settings.SetString(DeviceId::kUuidKey, *kept->u);
                settings.SetString(DeviceId::kGuidKey, *kept->g);
                (void)settings.Save();  // a failure is logged by the store
            }
        } catch (const std::exception&) {
            // A damaged backup restores nothing; the identifiers are made afresh below when missing.
        }
    }
    // An existing backup is never rewritten, not even a damaged one: it holds the device's first identifiers.
    std::error_code error;
    // A file present only under its ".backup" name counts as existing too. With the error_code
    // overload a failed check reads as "not there" instead of throwing.
    const std::filesystem::path file = UserDataStore::GetPath(kBackupFile);
    if (std::filesystem::exists(file, error) || std::filesystem::exists(file.string() + ".backup", error)) return;
    UG record;
    record.u = DeviceId::GetOrCreateUuid();
    record.g = DeviceId::GetOrCreateGuid();
    auto bytes = BinarySerializer::Serialize(record, storage::BinaryWriteOptions{false, storage::BinaryCompression::Deflate});
    // When serializing gives no bytes nothing is written, so the next call finds no file and tries
    // again.
    if (bytes) (void)UserDataStore::Write(kBackupFile, *bytes);
}

std::string PlayGamesAuth::ClampStr(const std::string& id) {
    // substr counts bytes, so the limit is first turned into a byte length: "aébcd" in UTF-8 is
    // cut after 5 bytes to "aébc", never inside a character.
    return id.substr(0, platform::Utf8PrefixForCodePoints(id, kRecordedIdCharacters));
}

PlayGamesAuth::PlayGamesAuth() {
    BackupUUID();
    uuid_ = DeviceId::GetOrCreateUuid();
    guid_ = DeviceId::GetOrCreateGuid();
    if (!BuildConfig::Current().signInConfig.empty()) {
        CrashReportMetadata::SetGpg("in");
        platform::SimSignIn::Current().Activate();
        CrashReportMetadata::SetGpg("pr");
    }
}

void PlayGamesAuth::AuthGPG(std::function<void(const std::optional<std::string>& playerId)> onFinished) {
    // Refers to the parameter itself, so it must not be kept beyond this call. The exchange
    // empties the callback before running it, so a second finish does nothing.
    auto finish = [&onFinished](const std::optional<std::string>& id) {
        if (onFinished) std::exchange(onFinished, nullptr)(id);
    };
    if (BuildConfig::Current().signInConfig.empty()) return finish(std::nullopt);
    CrashReportMetadata::SetGpg("au");
    std::shared_ptr<platform::SimSignIn> signIn = platform::ProcessWide<platform::SimSignIn>::Shared();
    if (!signIn->HasLocalUser()) {
        CrashReportMetadata::SetGpg("ln");
        return finish(std::nullopt);
    }
    if (signIn->IsAuthenticated() && !signIn->UserId().empty()) {
        CrashReportMetadata::SetGpg(ClampStr(signIn->UserId()));
        return finish(signIn->UserId());
    }
    try {
        // The answer may come after AuthGPG has returned, so the lambda owns a copy of the
        // callback and a share of the service; mutable lets it empty that copy.
        signIn->Authenticate([signIn, onFinished](bool success) mutable {
            const std::string id = signIn->UserId();
            std::optional<std::string> result;
            if (success && !id.empty()) {
                CrashReportMetadata::SetGpg(ClampStr(id));
                result = id;
            } else {
                CrashReportMetadata::SetGpg("an");
            }
            if (onFinished) std::exchange(onFinished, nullptr)(result);
        });
    } catch (const std::exception&) {
        CrashReportMetadata::SetGpg("ex");
        finish(std::nullopt);
    }
}

}  // namespace plotwave::app
