#include "platform/codec/MessagePackWriter.h"

#include <bit>

namespace plotwave::platform {

void MessagePackWriter::PutTagged(uint8_t tag, uint64_t value, int bytes) {
    uint8_t p[9];
    p[0] = tag;
    for (int i = 0; i < bytes; ++i) {
        p[bytes - i] = static_cast<uint8_t>(value >> (8 * i));  // big-endian
    }
    out_.insert(out_.end(), p, p + 1 + bytes);
}

void MessagePackWriter::WriteUInt(uint64_t value) {
    if (value <= 0x7F) {
        Put(static_cast<uint8_t>(value));
    } else if (value <= 0xFF) {
        PutTagged(0xCC, value, 1);
    } else if (value <= 0xFFFF) {
        PutTagged(0xCD, value, 2);
    } else if (value <= 0xFFFFFFFFull) {
        PutTagged(0xCE, value, 4);
    } else {
        PutTagged(0xCF, value, 8);
    }
}

void MessagePackWriter::WriteInt(int64_t value) {
    if (value >= 0) {
        WriteUInt(static_cast<uint64_t>(value));
    } else if (value >= -32) {
        Put(static_cast<uint8_t>(value));
    } else if (value >= -128) {
        PutTagged(0xD0, static_cast<uint64_t>(value), 1);
    } else if (value >= -32768) {
        PutTagged(0xD1, static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN) {
        PutTagged(0xD2, static_cast<uint64_t>(value), 4);
    } else {
        PutTagged(0xD3, static_cast<uint64_t>(value), 8);
    }
}

void MessagePackWriter::WriteFloat32(float value) {
    PutTagged(0xCA, std::bit_cast<uint32_t>(value), 4);
}

void MessagePackWriter::WriteFloat64(double value) {
    PutTagged(0xCB, std::bit_cast<uint64_t>(value), 8);
}

void MessagePackWriter::WriteString(std::string_view text) {
    size_t n = text.size();
    if (n <= 31) {
        Put(static_cast<uint8_t>(0xA0 | n));
    } else if (n <= 0xFF) {
        PutTagged(0xD9, n, 1);
    } else if (n <= 0xFFFF) {
        PutTagged(0xDA, n, 2);
    } else {
        PutTagged(0xDB, n, 4);
    }
    WriteRaw(reinterpret_cast<const uint8_t*>(text.data()), n);
}

void MessagePackWriter::WriteBinary(std::span<const uint8_t> bytes) {
    size_t n = bytes.size();
    if (n <= 0xFF) {
        PutTagged(0xC4, n, 1);
    } else if (n <= 0xFFFF) {
        PutTagged(0xC5, n, 2);
    } else {
        PutTagged(0xC6, n, 4);
    }
    WriteRaw(bytes);
}

void MessagePackWriter::WriteArrayHeader(uint32_t count) {
    if (count <= 15) {
        Put(static_cast<uint8_t>(0x90 | count));
    } else if (count <= 0xFFFF) {
        PutTagged(0xDC, count, 2);
    } else {
        PutTagged(0xDD, count, 4);
    }
}

void MessagePackWriter::WriteMapHeader(uint32_t count) {
    if (count <= 15) {
        Put(static_cast<uint8_t>(0x80 | count));
    } else if (count <= 0xFFFF) {
        PutTagged(0xDE, count, 2);
    } else {
        PutTagged(0xDF, count, 4);
    }
}

void MessagePackWriter::WriteRaw(std::span<const uint8_t> bytes) { WriteRaw(bytes.data(), bytes.size()); }

void MessagePackWriter::WriteRaw(const uint8_t* bytes, size_t size) {
    out_.insert(out_.end(), bytes, bytes + size);
}

}  // namespace plotwave::platform
