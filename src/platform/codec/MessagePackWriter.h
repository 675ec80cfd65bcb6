#pragma once
// MessagePack writer straight into a byte vector. Every number and header takes its shortest form, so the
// bytes of a value are fixed by the value alone (the server and our tests compare them byte for byte).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plotwave::platform {

class MessagePackWriter {
public:
    // Appends to `out`; the vector grows as needed and is never cleared.
    explicit MessagePackWriter(std::vector<uint8_t>& out) : out_(out) {}

    void WriteNil() { Put(0xC0); }
    void WriteBool(bool value) { Put(value ? 0xC3 : 0xC2); }
    // Shortest form: fixints, then uint8/16/32/64 for values >= 0, int8/16/32/64 below -32.
    void WriteInt(int64_t value);
    void WriteUInt(uint64_t value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    // UTF-8 text with the shortest str header (fixstr up to 31 bytes, then str8/16/32).
    void WriteString(std::string_view text);
    void WriteBinary(std::span<const uint8_t> bytes);
    // Container headers in the shortest form; the caller writes the n elements (2n values for a map).
    void WriteArrayHeader(uint32_t count);
    void WriteMapHeader(uint32_t count);
    // Bytes that already are one or more complete MessagePack values (pre-encoded keys, cached parts).
    void WriteRaw(std::span<const uint8_t> bytes);
    void WriteRaw(const uint8_t* bytes, size_t size);

    size_t Size() const { return out_.size(); }

private:
    void Put(uint8_t byte) { out_.push_back(byte); }
    void PutTagged(uint8_t tag, uint64_t value, int bytes);

    std::vector<uint8_t>& out_;
};

}  // namespace plotwave::platform
