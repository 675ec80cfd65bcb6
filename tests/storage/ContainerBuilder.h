#pragma once
// Test-side container bytes, built independently of the code under test (zlib called directly).

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plotwave::storage::testing {

struct Bytes {
    std::vector<uint8_t> b;

    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& u16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(static_cast<int32_t>(u));
    }
    Bytes& str(std::string_view s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            b.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // Tagged values.
    Bytes& Int(int32_t v) { return u8(248).i32(v); }
    Bytes& Float(float v) { return u8(249).f32(v); }
    Bytes& Str(std::string_view s) { return u8(250).str(s); }
    Bytes& Pooled(uint8_t index) { return u8(251).u8(index); }
    Bytes& Null() { return u8(255); }
    Bytes& List(int32_t n) { return u8(252).i32(n); }
    Bytes& Dict(int32_t n) { return u8(253).i32(n); }
    // A class-table entry.
    Bytes& Class(std::string_view name, std::initializer_list<std::string_view> members) {
        str(name).u8(static_cast<uint8_t>(members.size()));
        for (auto m : members) str(m);
        return *this;
    }
};

inline std::vector<uint8_t> Compress(const std::vector<uint8_t>& body, int windowBits, int level = 6) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, body.size()) + 64);
    zs.next_in = const_cast<Bytef*>(body.data());
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A version 2 container of `body`; compression 0, 1 (zlib) or 2 (raw DEFLATE).
inline std::vector<uint8_t> Container(const std::vector<uint8_t>& body, uint8_t compression = 0) {
    Bytes out;
    out.u8('T').u8('B').u8('S').u8('D').u8(2).u8(compression);
    out.i32(static_cast<int32_t>(body.size()));
    out.i32(static_cast<int32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    if (compression == 0) out.raw(body);
    else out.raw(Compress(body, compression == 1 ? 15 : -15));
    return out.b;
}

}  // namespace plotwave::storage::testing
