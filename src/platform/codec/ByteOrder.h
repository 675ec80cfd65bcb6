#pragma once
// The one place multi-byte integers are put together from bytes and taken apart again. Stored files and
// picture headers are little-endian; a few picture formats carry big-endian fields, read with the Be forms.
//
//   ReadLe32(bytes, at)   bounds-checked: 0 when the field runs past the end, which the caller rules out first
//                         where 0 is a valid value (offsets are 64-bit, so no sum of header fields wraps).
//   ByteReader            a cursor for sequential fields that remembers whether any read ran short.
//   LoadLe32(p)           the unchecked load under both, for readers that checked the length already.
//   StoreLe32 / AppendLe32  the writing side.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace plotwave::platform {

constexpr uint32_t LoadLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
constexpr uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr uint32_t LoadBe16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
constexpr uint32_t LoadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `count` bytes from `at` lie inside the data.
constexpr bool HasBytes(std::span<const uint8_t> b, uint64_t at, uint64_t count) {
    return at <= b.size() && count <= b.size() - at;
}
constexpr uint32_t ReadLe16(std::span<const uint8_t> b, uint64_t at) {
    return HasBytes(b, at, 2) ? LoadLe16(b.data() + at) : 0;
}
constexpr uint32_t ReadLe32(std::span<const uint8_t> b, uint64_t at) {
    return HasBytes(b, at, 4) ? LoadLe32(b.data() + at) : 0;
}
constexpr int32_t ReadLeSigned32(std::span<const uint8_t> b, uint64_t at) {
    return static_cast<int32_t>(ReadLe32(b, at));
}
constexpr uint32_t ReadBe16(std::span<const uint8_t> b, uint64_t at) {
    return HasBytes(b, at, 2) ? LoadBe16(b.data() + at) : 0;
}
constexpr uint32_t ReadBe32(std::span<const uint8_t> b, uint64_t at) {
    return HasBytes(b, at, 4) ? LoadBe32(b.data() + at) : 0;
}
// The bytes at `at` spell `text` (false when they run past the end).
constexpr bool BytesMatch(std::span<const uint8_t> b, uint64_t at, std::string_view text) {
    if (!HasBytes(b, at, text.size())) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (b[at + i] != uint8_t(text[i])) return false;
    return true;
}

// Sequential little-endian fields. A read past the end gives 0, consumes nothing and makes Ok() false for good,
// so a reader can take a whole header and check once.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8() { return Take(1) ? bytes_[at_ - 1] : 0; }
    uint32_t U16() { return Take(2) ? LoadLe16(bytes_.data() + at_ - 2) : 0; }
    uint32_t U32() { return Take(4) ? LoadLe32(bytes_.data() + at_ - 4) : 0; }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // The next `count` bytes, empty (and not Ok) when fewer are left.
    std::span<const uint8_t> Bytes(size_t count) {
        if (!Take(count)) return {};
        return bytes_.subspan(at_ - count, count);
    }
    bool Skip(size_t count) { return Take(count); }

    bool Ok() const { return ok_; }
    size_t Position() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }

private:
    bool Take(size_t count) {
        if (!ok_ || count > bytes_.size() - at_) return ok_ = false;
        at_ += count;
        return true;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace plotwave::platform
