#include "storage/SaveStore.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"

namespace plotwave::storage {
namespace {

constexpr const char* kFileName = "save.data";
constexpr int32_t kSaveAtRequest = 6;
constexpr float kDeferral = 2.0f;
constexpr float kMaxFrame = 0.2f;

std::shared_ptr<LocalSaveData> ReadSave(const std::vector<uint8_t>& bytes) {
    std::string problem;
    BinaryReadOptions options;
    options.typeResolver = [](std::string_view) { return std::make_shared<LocalSaveData>(); };
    options.onError = [&](const std::string& text) { problem = text; };
    auto save = BinarySerializer::Deserialize<LocalSaveData>(bytes, options);
    if (!save) platform::Log::Error("Unable to load save data " + (problem.empty() ? std::string("(empty)") : problem));
    return save;
}

}  // namespace

SaveStore::SaveStore(IStoryVariables* variables, Writer writer)
    : variables_(variables), writer_(std::move(writer)) {
    if (!writer_)
        writer_ = [](std::string_view name, std::span<const uint8_t> bytes) { return UserDataStore::Write(name, bytes); };
}

void SaveStore::Load(std::string_view userId, std::string_view folder) {
    RegisterStorageRecords();
    if (countdown_ > 0) Save();
    pendingCallback_ = nullptr;
    localSave_.reset();
    variablesLive_ = false;
    path_ = folder.empty() ? std::string(kFileName) : std::string(folder) + "/" + kFileName;

    if (auto bytes = UserDataStore::Read(path_)) {
        localSave_ = ReadSave(*bytes);
    } else if (path_ != kFileName) {
        if (auto rootBytes = UserDataStore::Read(kFileName)) {
            auto rootSave = ReadSave(*rootBytes);
            // An older save at the root is adopted only by its own user (or when it names none).
            if (rootSave && (!rootSave->userId || rootSave->userId->empty() || *rootSave->userId == userId))
                localSave_ = rootSave;
        }
    }
    if (!localSave_) localSave_ = std::make_shared<LocalSaveData>();
    localSave_->userId = std::string(userId);
}

void SaveStore::Save() {
    if (path_.empty()) return;
    deferredCount_ = 0;
    countdown_ = -1;
    if (!localSave_ || !localSave_->data) return;
    SaveData& data = *localSave_->data;
    if (variablesLive_ && variables_) data.variables = variables_->CopyVariables();
    if (data.variables) data.variables->Erase("player");
    if (data.variablesInit) data.variablesInit->Erase("player");
    auto bytes = BinarySerializer::Serialize(*localSave_, BinaryWriteOptions{false, BinaryCompression::Deflate});
    if (!bytes) return;
    if (writer_(path_, *bytes)) {
        writeFailing_ = false;
        return;
    }
    // The previous file and its backup stay. A disk error may pass: try again after another deferral, and
    // log only the first failure of a run of them.
    if (!writeFailing_) platform::Log::Error("SaveStore: could not write '" + path_ + "'; trying again");
    writeFailing_ = true;
    countdown_ = kDeferral;
}

std::shared_ptr<SaveData> SaveStore::GetSaveData() const { return localSave_ ? localSave_->data : nullptr; }

void SaveStore::SetSaveData(std::shared_ptr<SaveData> saveData) {
    if (!localSave_) localSave_ = std::make_shared<LocalSaveData>();
    localSave_->data = std::move(saveData);
    variablesLive_ = false;
    Save();
}

void SaveStore::SetChapterSaveData(std::shared_ptr<SaveData> saveData) {
    if (!saveData) return;
    std::shared_ptr<SaveData> held = GetSaveData();
    if (held && held->episodeId == saveData->episodeId && held->chapterId == saveData->chapterId) return;
    SetSaveData(std::move(saveData));
}

void SaveStore::SetCommandId(Text commandId, bool deferred, std::function<void()> onSaved) {
    std::shared_ptr<SaveData> held = GetSaveData();
    if (!held) return;
    if (deferred && held->commandId == commandId) return;
    held->commandId = std::move(commandId);
    variablesLive_ = true;
    if (deferred) {
        RequestSave(std::move(onSaved));
        return;
    }
    Save();
    if (onSaved) onSaved();
}

void SaveStore::RequestSave(std::function<void()> onSaved) {
    if (++deferredCount_ >= kSaveAtRequest) {
        Save();
        if (onSaved) onSaved();
        return;
    }
    countdown_ = kDeferral;
    pendingCallback_ = std::move(onSaved);
}

void SaveStore::Tick(float frameTime) {
    if (!(countdown_ > 0)) return;
    float step = frameTime > 0 ? std::min(frameTime, kMaxFrame) : 0.0f;  // NaN and negative count as 0
    countdown_ -= step;
    if (countdown_ > 0) return;
    Save();
    std::function<void()> callback = std::move(pendingCallback_);
    pendingCallback_ = nullptr;
    if (callback) callback();
}

bool SaveStore::HasNickName() const {
    return localSave_ && localSave_->data && localSave_->data->nickName.has_value();
}

}  // namespace plotwave::storage
