#include "storage/MemberOrder.h"

#include <algorithm>

namespace plotwave::storage {
namespace {

// Primary weight of one byte: punctuation (in code order), then digits, then letters, then non-ASCII.
int PrimaryWeight(unsigned char c) {
    if (c >= 'a' && c <= 'z') return 1000 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 1000 + (c - 'A');
    if (c >= '0' && c <= '9') return 500 + (c - '0');
    if (c >= 0x80) return 2000 + c;
    return c;  // controls, space and punctuation, '_' among them
}

}  // namespace

int CompareMemberNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = PrimaryWeight(static_cast<unsigned char>(a[i])) - PrimaryWeight(static_cast<unsigned char>(b[i]));
        if (d != 0) return d;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i) {
        bool lowerA = a[i] >= 'a' && a[i] <= 'z';
        bool lowerB = b[i] >= 'a' && b[i] <= 'z';
        if (a[i] != b[i] && lowerA != lowerB) return lowerA ? -1 : 1;
    }
    return a.compare(b);
}

}  // namespace plotwave::storage
