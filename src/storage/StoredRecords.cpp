#include "storage/StoredRecords.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstring>
#include <mutex>

#include "platform/core/Random.h"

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
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    platform::Random& random = platform::Random::ForThisThread();
    std::string id(8, ' ');
    for (char& c : id) c = kAlphabet[random.Range(0, 36)];
    return id;
}

namespace {

// Ordinal comparison ignoring case: code point by code point under the simple upper-case mapping
// (so "Élise" matches "élise"); bytes that are not UTF-8 must match exactly.
bool EqualIgnoringCase(const Text& a, const Text& b) {
    if (!a || !b) return !a && !b;
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(a->data());
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(b->data());
    const int32_t na = static_cast<int32_t>(a->size());
    const int32_t nb = static_cast<int32_t>(b->size());
    int32_t ia = 0;
    int32_t ib = 0;
    while (ia < na && ib < nb) {
        int32_t startA = ia;
        int32_t startB = ib;
        UChar32 ca = 0;
        UChar32 cb = 0;
        U8_NEXT(pa, ia, na, ca);
        U8_NEXT(pb, ib, nb, cb);
        if (ca < 0 || cb < 0) {
            if (ca >= 0 || cb >= 0 || ia - startA != ib - startB ||
                std::memcmp(pa + startA, pb + startB, static_cast<size_t>(ia - startA)) != 0)
                return false;
            continue;
        }
        if (ca != cb && u_toupper(ca) != u_toupper(cb)) return false;
    }
    return ia == na && ib == nb;
}

}  // namespace

bool SaveData::Compare(const SaveData* other) const {
    return other && EqualIgnoringCase(commandId, other->commandId) && EqualIgnoringCase(chapterId, other->chapterId) &&
           EqualIgnoringCase(episodeId, other->episodeId) && EqualIgnoringCase(nickName, other->nickName);
}

}  // namespace plotwave::storage
