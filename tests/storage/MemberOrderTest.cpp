#include "storage/MemberOrder.h"

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace plotwave::storage;

namespace {

// The stored member order we pin: underscore before digits before letters, letters without case,
// shorter prefix first, then lower case before upper case.
const std::vector<std::string> kSorted = {
    "_x", "a_b", "a1", "a10", "a2", "ab", "aB", "Ab", "AB", "abc", "asset_num", "assets",
    "chapter_id", "chapterid", "chapterId", "ChapterId", "episode_id", "episodeId", "id", "Id", "ID",
    "key", "Key", "ms", "nextId", "nextID", "nickName", "value", "Value", "value2", "variables",
    "variablesInit", "x_", "x1", "xa",
};

}  // namespace

TEST(MemberOrder, PinnedTableSortsAsListed) {
    std::vector<std::string> shuffled = kSorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const std::string& a, const std::string& b) { return CompareMemberNames(a, b) < 0; });
    EXPECT_EQ(shuffled, kSorted);
    for (size_t i = 0; i + 1 < kSorted.size(); ++i)
        EXPECT_LT(CompareMemberNames(kSorted[i], kSorted[i + 1]), 0) << kSorted[i] << " before " << kSorted[i + 1];
    EXPECT_EQ(CompareMemberNames("id", "id"), 0);
}

TEST(MemberOrder, AgreesWithTheRootLocaleCollation) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    for (const std::string& a : kSorted) {
        for (const std::string& b : kSorted) {
            UErrorCode s = U_ZERO_ERROR;
            int icu = collator->compareUTF8(a, b, s);
            int ours = CompareMemberNames(a, b);
            EXPECT_EQ(icu < 0, ours < 0) << a << " vs " << b;
            EXPECT_EQ(icu > 0, ours > 0) << a << " vs " << b;
        }
    }
}
