#pragma once
// The order in which a record's member values are stored: names compared the way a culture-aware
// (root-locale) collation compares identifiers, not by code units.

#include <string_view>

namespace plotwave::storage {

// Negative, zero or positive as `a` sorts before, with or after `b`.
// Primary level, left to right: '_' and other punctuation < digits < letters, letters without case
// ('a' == 'A'), a prefix before the longer name. Ties are broken at the case level (first differing
// letter: lower case first), then by code units. Bytes beyond ASCII sort after every letter.
int CompareMemberNames(std::string_view a, std::string_view b);

}  // namespace plotwave::storage
