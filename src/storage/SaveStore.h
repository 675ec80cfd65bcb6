#pragma once
// SaveStore: the player's story progress on the device, written as "save.data" in the user data store,
// at once or after a short deferral that merges the many updates of tapping through dialogue.
//
// The deferral is driven by Tick(frame time) once per frame: a burst of deferred requests is written
// once, 2 s of frame time after its last request (each frame counts at most 0.2 s), or at once at
// the sixth request since the last save.
//
// Story variables: a save installed with SetSaveData / SetChapterSaveData (for example one received
// from the server) is written with its own variables. The engine's current variables are copied into
// the save only after the story reports progress for it (SetCommandId), that is once the engine plays
// this save; until then the engine may hold nothing or another chapter's variables.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/SaveData.h"

namespace plotwave::storage {

// The story engine's variables as the save store sees them.
class IStoryVariables {
public:
    virtual ~IStoryVariables() = default;
    // A copy of the live story variables (the engine marks them as changed, as its editing accessor does).
    virtual VariableMap CopyVariables() = 0;
};

class SaveStore {
public:
    using Writer = std::function<bool(std::string_view name, std::span<const uint8_t> bytes)>;

    // `variables` may be null (nothing copied); `writer` defaults to UserDataStore::Write.
    explicit SaveStore(IStoryVariables* variables = nullptr, Writer writer = {});

    // Writes a pending deferred save first (its callback is not run), then reads folder + "/save.data"
    // ("save.data" for an empty folder), else the store's root "save.data" when that one belongs to the
    // same user or to none. A missing or unreadable save gives an empty one; the user id is set.
    void Load(std::string_view userId, std::string_view folder);
    // Writes the held save now (nothing before Load or while no SaveData is installed). A failed write is
    // logged once and tried again when a deferral runs out, so it counts as a pending save until it succeeds.
    void Save();

    std::shared_ptr<SaveData> GetSaveData() const;
    void SetSaveData(std::shared_ptr<SaveData> saveData);
    // Installs and writes `saveData` only when none is held or its episodeId or chapterId differs.
    void SetChapterSaveData(std::shared_ptr<SaveData> saveData);
    // Stores the command reached; deferred with the same id does nothing. Deferred: RequestSave;
    // else Save and then onSaved.
    void SetCommandId(Text commandId, bool deferred, std::function<void()> onSaved = {});
    void RequestSave(std::function<void()> onSaved = {});
    void Tick(float frameTime);
    bool HasNickName() const;

    const std::string& Path() const { return path_; }
    bool IsSavePending() const { return countdown_ > 0; }
    const std::shared_ptr<LocalSaveData>& GetLocalSave() const { return localSave_; }

private:
    IStoryVariables* variables_;
    Writer writer_;
    std::string path_;
    std::shared_ptr<LocalSaveData> localSave_;
    int32_t deferredCount_ = 0;
    float countdown_ = -1;
    std::function<void()> pendingCallback_;
    bool variablesLive_ = false;  // the engine plays the held save: its variables are the save's
    bool writeFailing_ = false;   // the last write failed and was logged; cleared by the next that succeeds
};

}  // namespace plotwave::storage
