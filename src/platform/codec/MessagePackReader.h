#pragma once
// Pull reader of MessagePack straight over bytes. It reports the exact form of every value (fixint vs
// uint8 vs int64, float32 vs float64, nil), checks every declared length against the bytes that remain
// before anything is allocated, skips whole values without recursion, and caps container nesting.
// It never throws: the first fault is kept as text (with its offset) and every later call fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plotwave::platform {

// Every encoding the format defines, named after its type byte.
enum class MessagePackForm : uint8_t {
    PositiveFixInt, NegativeFixInt, UInt8, UInt16, UInt32, UInt64, Int8, Int16, Int32, Int64,
    Nil, False, True, Float32, Float64,
    FixStr, Str8, Str16, Str32, Bin8, Bin16, Bin32,
    FixArray, Array16, Array32, FixMap, Map16, Map32,
    FixExt1, FixExt2, FixExt4, FixExt8, FixExt16, Ext8, Ext16, Ext32,
    NeverUsed,  // 0xC1, refused when read
};

enum class MessagePackKind : uint8_t { Nil, Bool, SignedInt, UnsignedInt, Float, String, Binary, Array, Map, Extension, Invalid };

MessagePackForm FormOfTypeByte(uint8_t typeByte);
constexpr MessagePackKind KindOf(MessagePackForm form) {
    using F = MessagePackForm;
    using K = MessagePackKind;
    switch (form) {
        case F::PositiveFixInt: case F::UInt8: case F::UInt16: case F::UInt32: case F::UInt64: return K::UnsignedInt;
        case F::NegativeFixInt: case F::Int8: case F::Int16: case F::Int32: case F::Int64: return K::SignedInt;
        case F::Nil: return K::Nil;
        case F::False: case F::True: return K::Bool;
        case F::Float32: case F::Float64: return K::Float;
        case F::FixStr: case F::Str8: case F::Str16: case F::Str32: return K::String;
        case F::Bin8: case F::Bin16: case F::Bin32: return K::Binary;
        case F::FixArray: case F::Array16: case F::Array32: return K::Array;
        case F::FixMap: case F::Map16: case F::Map32: return K::Map;
        case F::FixExt1: case F::FixExt2: case F::FixExt4: case F::FixExt8: case F::FixExt16:
        case F::Ext8: case F::Ext16: case F::Ext32: return K::Extension;
        case F::NeverUsed: return K::Invalid;
    }
    return K::Invalid;
}
// "uint8", "fixstr", ... for error texts.
std::string_view FormName(MessagePackForm form);

// One value as read: scalars complete, strings/binaries/extensions as views into the input,
// arrays and maps as their header only (the caller reads `count` elements, or 2 * `count` for a map).
struct MessagePackItem {
    MessagePackForm form = MessagePackForm::Nil;
    bool boolean = false;
    int64_t signedValue = 0;     // signed int forms
    uint64_t unsignedValue = 0;  // unsigned int forms
    double floatValue = 0;       // float32 (widened) and float64
    std::string_view bytes;      // str, bin and ext payloads
    int8_t extensionType = 0;
    uint32_t count = 0;          // array elements or map entries

    MessagePackKind Kind() const { return KindOf(form); }
};

class MessagePackReader {
public:
    static constexpr size_t DefaultMaxDepth = 64;

    explicit MessagePackReader(std::span<const uint8_t> bytes, size_t offset = 0, size_t maxDepth = DefaultMaxDepth);

    // Reads the next value's header (and the payload of scalars, strings, binaries, extensions).
    bool Read(MessagePackItem& item);
    // Form of the next value without consuming it; none at the end or after a fault.
    std::optional<MessagePackForm> PeekForm() const;
    // Consumes a nil if one is next.
    bool TryReadNil() {
        if (!failed_ && offset_ < bytes_.size() && bytes_[offset_] == 0xC0) {
            ++offset_;
            return true;
        }
        return false;
    }
    // Fast paths for the commonest forms: each consumes the value only when it has that form and fits.
    // Any int form holding a value in 32-bit signed range (fixints, uint8/16/32, int8/16/32).
    [[gnu::always_inline]] bool TryReadInt32(int32_t& out) {
        if (failed_ || offset_ >= bytes_.size()) return false;
        const uint8_t* p = bytes_.data() + offset_;
        size_t left = bytes_.size() - offset_;
        uint8_t b = p[0];
        if (b <= 0x7F) { out = b; offset_ += 1; return true; }
        if (b >= 0xE0) { out = static_cast<int8_t>(b); offset_ += 1; return true; }
        switch (b) {
            case 0xCC: if (left < 2) return false; out = p[1]; offset_ += 2; return true;
            case 0xCD: if (left < 3) return false; out = (p[1] << 8) | p[2]; offset_ += 3; return true;
            case 0xCE: {
                if (left < 5 || p[1] > 0x7F) return false;
                out = static_cast<int32_t>((uint32_t{p[1]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 8) | p[4]);
                offset_ += 5;
                return true;
            }
            case 0xD0: if (left < 2) return false; out = static_cast<int8_t>(p[1]); offset_ += 2; return true;
            case 0xD1: if (left < 3) return false; out = static_cast<int16_t>((p[1] << 8) | p[2]); offset_ += 3; return true;
            case 0xD2: {
                if (left < 5) return false;
                out = static_cast<int32_t>((uint32_t{p[1]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 8) | p[4]);
                offset_ += 5;
                return true;
            }
            default: return false;
        }
    }
    // Any str form whose payload fits in the bytes that remain.
    [[gnu::always_inline]] bool TryReadStr(std::string_view& out) {
        if (failed_ || offset_ >= bytes_.size()) return false;
        const uint8_t* p = bytes_.data() + offset_;
        size_t left = bytes_.size() - offset_;
        size_t header;
        size_t n;
        uint8_t b = p[0];
        if ((b & 0xE0) == 0xA0) { header = 1; n = b & 0x1F; }
        else if (b == 0xD9 && left >= 2) { header = 2; n = p[1]; }
        else if (b == 0xDA && left >= 3) { header = 3; n = (size_t{p[1]} << 8) | p[2]; }
        else if (b == 0xDB && left >= 5) {
            header = 5;
            n = (size_t{p[1]} << 24) | (size_t{p[2]} << 16) | (size_t{p[3]} << 8) | p[4];
        } else return false;
        if (n > left - header) return false;
        out = std::string_view(reinterpret_cast<const char*>(p + header), n);
        offset_ += header + n;
        return true;
    }
    // A fixmap (or fixarray) header whose entries can fit in the bytes that remain.
    [[gnu::always_inline]] bool TryReadFixContainer(bool map, uint32_t& count) {
        if (failed_ || offset_ >= bytes_.size()) return false;
        uint8_t b = bytes_[offset_];
        if ((b & 0xF0) != (map ? 0x80 : 0x90)) return false;
        uint32_t n = b & 0x0F;
        if ((map ? 2u * n : n) > bytes_.size() - offset_ - 1) return false;
        count = n;
        ++offset_;
        return true;
    }
    // Skips one complete value, nested containers included, in time linear in its size.
    bool Skip();

    // Nesting bookkeeping for callers that descend into arrays and maps.
    bool EnterContainer() {
        if (depth_ >= maxDepth_) return FailDepth();
        ++depth_;
        return true;
    }
    void LeaveContainer() { if (depth_ > 0) --depth_; }

    // Records the first fault (with the current offset, or `atOffset`) and returns false.
    bool Fail(std::string_view what);
    bool FailAt(size_t atOffset, std::string_view what);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.size() - offset_; }
    bool AtEnd() const { return offset_ >= bytes_.size(); }

private:
    bool Need(size_t n, std::string_view what);
    bool FailDepth();
    uint64_t Big(size_t n);  // reads n bytes big-endian; caller checked Need(n)

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    size_t depth_ = 0;
    size_t maxDepth_;
    bool failed_ = false;
    std::string error_;
};

}  // namespace plotwave::platform
