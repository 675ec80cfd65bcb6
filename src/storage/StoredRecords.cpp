#include "storage/StoredRecords.h"

#include <mutex>
#include <random>

#include "storage/LocalUserSettings.h"
#include "storage/SaveData.h"

namespace plotwave::storage {

void RegisterStorageRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        RecordRegistry::AddAll<SaveData, LocalSaveData, PlaybackSettings, LocalUserSettings, AnalyticsData,
                               MetricsAnalyticsData, AssetDownloadAnalyticsData, ReviewAnalyticsData, UG, I18NData,
                               LegacyVarsData>();
    });
}

std::string AnalyticsData::NewId() {
    // One generator seeded once: events made in the same instant still get different ids.
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, 35);
    std::lock_guard lock(mutex);
    std::string id(8, ' ');
    for (char& c : id) c = kAlphabet[pick(generator)];
    return id;
}

namespace {

bool EqualIgnoringCase(const Text& a, const Text& b) {
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower((*a)[i]) != lower((*b)[i])) return false;
    }
    return true;
}

}  // namespace

bool SaveData::Compare(const SaveData* other) const {
    return other && EqualIgnoringCase(commandId, other->commandId) && EqualIgnoringCase(chapterId, other->chapterId) &&
           EqualIgnoringCase(episodeId, other->episodeId) && EqualIgnoringCase(nickName, other->nickName);
}

}  // namespace plotwave::storage
