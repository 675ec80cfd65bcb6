/*
 * Registers the stored record types, draws ids for analytics events and decides whether two saves
 * stand at the same point of the story. The save comparison passes its four text fields through
 * one case-insensitive helper, where null is a value of its own.
 */
#include "storage/StoredRecords.h"

#include <unicode/uchar.h>

#include <mutex>

#include "platform/core/Random.h"
#include "platform/text/Utf8.h"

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
    // Null equals only null: a null text and an empty one differ.
    if (!a || !b) return !a && !b;
    const std::string_view ta = *a, tb = *b;
    size_t ia = 0, ib = 0;
    while (ia < ta.size() && ib < tb.size()) {
        const platform::Utf8Step ca = platform::DecodeUtf8At(ta, ia);
        const platform::Utf8Step cb = platform::DecodeUtf8At(tb, ib);
        if (!ca.wellFormed || !cb.wellFormed) {
            // If either side is malformed here, both must be, with the same bytes; a malformed
            // byte never matches a decoded character.
            if (ca.wellFormed || cb.wellFormed || ta.substr(ia, ca.length) != tb.substr(ib, cb.length)) return false;
        } else if (ca.codePoint != cb.codePoint &&
                   u_toupper(static_cast<UChar32>(ca.codePoint)) != u_toupper(static_cast<UChar32>(cb.codePoint))) {
            return false;
        }
        // Each side advances by its own length, since case partners can differ in size: "ı" takes
        // two bytes and "i" one, yet both map to "I".
        ia += ca.length;
        ib += cb.length;
    }
    // Both must end together: "ab" against "abc" stops at 2 and 2, and 2 is not 3.
    return ia == ta.size() && ib == tb.size();
}

}  // namespace

bool SaveData::Compare(const SaveData* other) const {
    return other && EqualIgnoringCase(commandId, other->commandId) && EqualIgnoringCase(chapterId, other->chapterId) &&
           EqualIgnoringCase(episodeId, other->episodeId) && EqualIgnoringCase(nickName, other->nickName);
}

}  // namespace plotwave::storage
