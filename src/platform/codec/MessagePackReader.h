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
MessagePackKind KindOf(MessagePackForm form);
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
    bool TryReadNil();
    // Skips one complete value, nested containers included, in time linear in its size.
    bool Skip();

    // Nesting bookkeeping for callers that descend into arrays and maps.
    bool EnterContainer();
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
    uint64_t Big(size_t n);  // reads n bytes big-endian; caller checked Need(n)

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    size_t depth_ = 0;
    size_t maxDepth_;
    bool failed_ = false;
    std::string error_;
};

}  // namespace plotwave::platform
