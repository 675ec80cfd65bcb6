#include "platform/codec/MessagePackReader.h"

#include <bit>

namespace plotwave::platform {

MessagePackForm FormOfTypeByte(uint8_t b) {
    using F = MessagePackForm;
    if (b <= 0x7F) return F::PositiveFixInt;
    if (b <= 0x8F) return F::FixMap;
    if (b <= 0x9F) return F::FixArray;
    if (b <= 0xBF) return F::FixStr;
    if (b >= 0xE0) return F::NegativeFixInt;
    static constexpr F kTable[0x20] = {
        F::Nil,     F::NeverUsed, F::False,   F::True,    F::Bin8,    F::Bin16,   F::Bin32,   F::Ext8,
        F::Ext16,   F::Ext32,     F::Float32, F::Float64, F::UInt8,   F::UInt16,  F::UInt32,  F::UInt64,
        F::Int8,    F::Int16,     F::Int32,   F::Int64,   F::FixExt1, F::FixExt2, F::FixExt4, F::FixExt8,
        F::FixExt16, F::Str8,     F::Str16,   F::Str32,   F::Array16, F::Array32, F::Map16,   F::Map32,
    };
    return kTable[b - 0xC0];
}

std::string_view FormName(MessagePackForm form) {
    static constexpr std::string_view kNames[] = {
        "positive fixint", "negative fixint", "uint8", "uint16", "uint32", "uint64", "int8", "int16", "int32", "int64",
        "nil", "false", "true", "float32", "float64",
        "fixstr", "str8", "str16", "str32", "bin8", "bin16", "bin32",
        "fixarray", "array16", "array32", "fixmap", "map16", "map32",
        "fixext1", "fixext2", "fixext4", "fixext8", "fixext16", "ext8", "ext16", "ext32",
        "unused type byte 0xC1",
    };
    return kNames[static_cast<size_t>(form)];
}

MessagePackReader::MessagePackReader(std::span<const uint8_t> bytes, size_t offset, size_t maxDepth)
    : bytes_(bytes), offset_(offset <= bytes.size() ? offset : bytes.size()), maxDepth_(maxDepth) {}

bool MessagePackReader::Fail(std::string_view what) { return FailAt(offset_, what); }

bool MessagePackReader::FailAt(size_t atOffset, std::string_view what) {
    if (!failed_) {
        failed_ = true;
        error_ = "MessagePack: ";
        error_ += what;
        error_ += " at offset ";
        error_ += std::to_string(atOffset);
    }
    return false;
}

bool MessagePackReader::Need(size_t n, std::string_view what) {
    if (Remaining() < n) {
        std::string text(what);
        text += " needs ";
        text += std::to_string(n);
        text += " bytes, ";
        text += std::to_string(Remaining());
        text += " left";
        return Fail(text);
    }
    return true;
}

uint64_t MessagePackReader::Big(size_t n) {
    uint64_t v = 0;
    const uint8_t* p = bytes_.data() + offset_;
    for (size_t i = 0; i < n; ++i) {
        v = (v << 8) | p[i];
    }
    offset_ += n;
    return v;
}

std::optional<MessagePackForm> MessagePackReader::PeekForm() const {
    if (failed_ || AtEnd()) {
        return std::nullopt;
    }
    return FormOfTypeByte(bytes_[offset_]);
}

bool MessagePackReader::FailDepth() {
    return Fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
}

bool MessagePackReader::Read(MessagePackItem& item) {
    if (failed_) {
        return false;
    }
    if (AtEnd()) {
        return Fail("value expected, input ended");
    }
    size_t start = offset_;
    uint8_t b = bytes_[offset_++];
    item = MessagePackItem{};
    item.form = FormOfTypeByte(b);
    using F = MessagePackForm;
    size_t payload = 0;  // bytes of a str/bin/ext payload still to take
    bool withPayload = false;
    switch (item.form) {
        case F::PositiveFixInt: item.unsignedValue = b; return true;
        case F::NegativeFixInt: item.signedValue = static_cast<int8_t>(b); return true;
        case F::Nil: return true;
        case F::False: item.boolean = false; return true;
        case F::True: item.boolean = true; return true;
        case F::NeverUsed: return FailAt(start, "unused type byte 0xC1");
        case F::UInt8: case F::UInt16: case F::UInt32: case F::UInt64: {
            size_t n = item.form == F::UInt8 ? 1 : item.form == F::UInt16 ? 2 : item.form == F::UInt32 ? 4 : 8;
            if (!Need(n, FormName(item.form))) return false;
            item.unsignedValue = Big(n);
            return true;
        }
        case F::Int8: case F::Int16: case F::Int32: case F::Int64: {
            size_t n = item.form == F::Int8 ? 1 : item.form == F::Int16 ? 2 : item.form == F::Int32 ? 4 : 8;
            if (!Need(n, FormName(item.form))) return false;
            uint64_t raw = Big(n);
            int shift = static_cast<int>(64 - 8 * n);
            item.signedValue = static_cast<int64_t>(raw << shift) >> shift;  // sign-extend
            return true;
        }
        case F::Float32:
            if (!Need(4, "float32")) return false;
            item.floatValue = std::bit_cast<float>(static_cast<uint32_t>(Big(4)));
            return true;
        case F::Float64:
            if (!Need(8, "float64")) return false;
            item.floatValue = std::bit_cast<double>(Big(8));
            return true;
        case F::FixStr: payload = b & 0x1F; withPayload = true; break;
        case F::Str8: case F::Bin8: case F::Ext8:
            if (!Need(1, FormName(item.form))) return false;
            payload = Big(1); withPayload = true; break;
        case F::Str16: case F::Bin16: case F::Ext16:
            if (!Need(2, FormName(item.form))) return false;
            payload = Big(2); withPayload = true; break;
        case F::Str32: case F::Bin32: case F::Ext32:
            if (!Need(4, FormName(item.form))) return false;
            payload = Big(4); withPayload = true; break;
        case F::FixExt1: payload = 1; withPayload = true; break;
        case F::FixExt2: payload = 2; withPayload = true; break;
        case F::FixExt4: payload = 4; withPayload = true; break;
        case F::FixExt8: payload = 8; withPayload = true; break;
        case F::FixExt16: payload = 16; withPayload = true; break;
        case F::FixArray: item.count = b & 0x0F; break;
        case F::FixMap: item.count = b & 0x0F; break;
        case F::Array16: case F::Map16:
            if (!Need(2, FormName(item.form))) return false;
            item.count = static_cast<uint32_t>(Big(2)); break;
        case F::Array32: case F::Map32:
            if (!Need(4, FormName(item.form))) return false;
            item.count = static_cast<uint32_t>(Big(4)); break;
    }
    if (withPayload) {
        if (item.Kind() == MessagePackKind::Extension) {
            if (!Need(1, "extension type")) return false;
            item.extensionType = static_cast<int8_t>(bytes_[offset_++]);
        }
        if (payload > Remaining()) {
            return Fail(std::string(FormName(item.form)) + " declares " + std::to_string(payload) +
                        " bytes, " + std::to_string(Remaining()) + " left");
        }
        item.bytes = std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset_), payload);
        offset_ += payload;
        return true;
    }
    // Every element takes at least one byte, so a count beyond the rest is a lie we refuse up front.
    uint64_t minimum = item.Kind() == MessagePackKind::Map ? 2ull * item.count : item.count;
    if (minimum > Remaining()) {
        return Fail(std::string(FormName(item.form)) + " declares " + std::to_string(item.count) +
                    (item.Kind() == MessagePackKind::Map ? " entries, " : " elements, ") +
                    std::to_string(Remaining()) + " bytes left");
    }
    return true;
}

bool MessagePackReader::Skip() {
    // Counts the values still owed instead of recursing; each Read consumes at least one byte,
    // so the loop ends within the input's length.
    uint64_t pending = 1;
    MessagePackItem item;
    while (pending > 0) {
        if (!Read(item)) {
            return false;
        }
        --pending;
        switch (item.Kind()) {
            case MessagePackKind::Array: pending += item.count; break;
            case MessagePackKind::Map: pending += 2ull * item.count; break;
            default: break;
        }
    }
    return true;
}

}  // namespace plotwave::platform
