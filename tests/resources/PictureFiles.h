#pragma once
// Small KTX, DDS, TGA and HEIC files built in code for the decoder tests: a header with the fields a
// test names, then the data it gives.

#include "platform/image/PicturePattern.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plotwave::testing {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void PutLe32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline void AppendLe32(Bytes& b, uint32_t v) { PutLe32(b, b.size(), v); }
inline void AppendBe32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Append(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline Bytes operator+(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

// `count` bytes counting up from `first`, so every byte of a level can be traced.
inline Bytes Counting(size_t count, uint8_t first = 0) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(first + i);
    return b;
}

// ---- KTX 1 -------------------------------------------------------------------------------------

struct KtxHeader {
    uint32_t endianness = 0x04030201;
    uint32_t glInternalFormat = 0x1908;
    int32_t width = 4;
    int32_t height = 4;
    uint32_t depth = 0;
    uint32_t arrayElements = 0;
    uint32_t faces = 1;
    uint32_t levels = 1;
    Bytes keyValue = {};
};

// The header, the key-value data, then for each level its imageSize and bytes.
inline Bytes KtxFile(const KtxHeader& h, const std::vector<Bytes>& levels) {
    Bytes b = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    AppendLe32(b, h.endianness);
    AppendLe32(b, 0);  // glType
    AppendLe32(b, 1);  // glTypeSize
    AppendLe32(b, 0);  // glFormat
    AppendLe32(b, h.glInternalFormat);
    AppendLe32(b, 0);  // glBaseInternalFormat
    AppendLe32(b, uint32_t(h.width));
    AppendLe32(b, uint32_t(h.height));
    AppendLe32(b, h.depth);
    AppendLe32(b, h.arrayElements);
    AppendLe32(b, h.faces);
    AppendLe32(b, h.levels);
    AppendLe32(b, uint32_t(h.keyValue.size()));
    Append(b, h.keyValue);
    for (const Bytes& level : levels) {
        AppendLe32(b, uint32_t(level.size()));
        Append(b, level);
    }
    return b;
}

// ---- DDS ---------------------------------------------------------------------------------------

struct DdsHeader {
    uint32_t headerSize = 124;
    uint32_t flags = 0x1007;  // caps, height, width, pixel format
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipCount = 0;
    uint32_t pixelFlags = 0x40;  // RGB
    std::string_view fourCc = "\0\0\0\0";
    uint32_t bitCount = 32;
    uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0;
};

inline Bytes DdsFile(const DdsHeader& h, const Bytes& data) {
    Bytes b(128, 0);
    b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
    PutLe32(b, 4, h.headerSize);
    PutLe32(b, 8, h.flags);
    PutLe32(b, 12, h.height);
    PutLe32(b, 16, h.width);
    PutLe32(b, 28, h.mipCount);
    PutLe32(b, 76, 32);
    PutLe32(b, 80, h.pixelFlags);
    for (size_t i = 0; i < 4 && i < h.fourCc.size(); ++i) b[84 + i] = uint8_t(h.fourCc[i]);
    PutLe32(b, 88, h.bitCount);
    PutLe32(b, 92, h.red);
    PutLe32(b, 96, h.green);
    PutLe32(b, 100, h.blue);
    PutLe32(b, 104, h.alpha);
    Append(b, data);
    return b;
}

// ---- TGA ---------------------------------------------------------------------------------------

struct TgaFields {
    uint8_t imageType = 2;  // 2 raw true-colour, 10 run-length true-colour
    uint16_t width = 2;
    uint16_t height = 2;
    uint8_t depth = 24;
    uint8_t descriptor = 0;  // 0x20: top row first
    Bytes id = {};
    uint8_t colorMapType = 0;
};

inline Bytes TgaFile(const TgaFields& f, const Bytes& data) {
    Bytes b(18, 0);
    b[0] = uint8_t(f.id.size());
    b[1] = f.colorMapType;
    b[2] = f.imageType;
    PutLe16(b, 12, f.width);
    PutLe16(b, 14, f.height);
    b[16] = f.depth;
    b[17] = f.descriptor;
    Append(b, f.id);
    Append(b, data);
    return b;
}

// ---- ISO base-media boxes (HEIC) ----------------------------------------------------------------

inline Bytes Box(std::string_view type, const Bytes& payload) {
    Bytes b;
    AppendBe32(b, uint32_t(8 + payload.size()));
    Append(b, type);
    Append(b, payload);
    return b;
}

inline Bytes FullBoxPayload(const Bytes& rest) {
    Bytes b = {0, 0, 0, 0};  // version and flags
    Append(b, rest);
    return b;
}

inline Bytes Ispe(uint32_t width, uint32_t height) {
    Bytes b;
    AppendBe32(b, width);
    AppendBe32(b, height);
    return Box("ispe", FullBoxPayload(b));
}

// ftyp with `brand`, then meta { hdlr, iprp { ipco { the given properties } } }.
inline Bytes HeicFile(std::string_view brand, const Bytes& properties) {
    Bytes ftypPayload;
    Append(ftypPayload, brand);
    AppendBe32(ftypPayload, 0);
    Append(ftypPayload, "mif1heic");
    Bytes metaChildren = Box("hdlr", FullBoxPayload(Bytes(20, 0)));
    Append(metaChildren, Box("iprp", Box("ipco", properties)));
    Bytes b = Box("ftyp", ftypPayload);
    Append(b, Box("meta", FullBoxPayload(metaChildren)));
    return b;
}

}  // namespace plotwave::testing
