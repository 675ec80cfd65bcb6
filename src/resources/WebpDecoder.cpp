#include "resources/WebpDecoder.h"

#include "platform/codec/ByteOrder.h"

// libwebp is linked with the program rather than looked up at run time, so a missing library or
// function stops the program from starting instead of failing one picture at a time.
#include <webp/decode.h>

namespace plotwave::resources {

using platform::PictureResult;
using platform::BytesMatch;
using platform::ReadLe32;

bool WebpDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 16 && BytesMatch(bytes, 0, "RIFF") && BytesMatch(bytes, 8, "WEBP");
}

bool WebpDecoder::ReadSize(std::span<const uint8_t> b, int& width, int& height) {
    width = height = 0;
    const uint64_t length = b.size();
    // 64-bit offsets: a chunk size near 4 GiB moves past the end instead of wrapping back.
    for (uint64_t c = 12; c + 8 < length;) {
        const uint64_t size = ReadLe32(b, c + 4);
        if (BytesMatch(b, c, "VP8L") && c + 12 < length) {
            width = int(((uint32_t(b[c + 10]) << 8) & 0x3FFF) | b[c + 9]) + 1;
            height = int((uint32_t(b[c + 12] & 0xF) << 10) | uint32_t(b[c + 11]) << 2 | uint32_t(b[c + 10]) >> 6) + 1;
            return true;
        }
        if (BytesMatch(b, c, "VP8 ") && c + 17 < length) {
            width = int(((uint32_t(b[c + 15]) << 8) & 0x3FFF) | b[c + 14]);
            height = int(((uint32_t(b[c + 17]) << 8) & 0x3FFF) | b[c + 16]);
            if (width > 0 && height != 0) return true;
            width = height = 0;
            return false;
        }
        c += 8 + size + (size & 1);
    }
    return false;
}

PictureResult WebpDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("WebP: not a WebP file");
    int width = 0, height = 0;
    if (!ReadSize(bytes, width, height)) return PictureResult::Refuse("WebP: no still picture found in the file");
    if (!platform::PictureSizeAllowed(width, height))
        return PictureResult::Refuse("WebP: the picture is larger than the ceiling");

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return PictureResult::Refuse("WebP: libwebp could not be set up");
    // The chunk header and the bitstream must agree, or part of the buffer would stay unwritten.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK ||
        config.input.width != width || config.input.height != height)
        return PictureResult::Refuse("WebP: the picture size does not match its bitstream");

    platform::DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.format = platform::PictureFormat::RGBA32;
    picture.bytes.resize(size_t(width) * size_t(height) * 4);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.bytes.data();
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = picture.bytes.size();
    config.options.flip = 1;  // libwebp writes the bottom row first, saving a pass over the picture
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return PictureResult::Refuse("WebP: libwebp could not decode the picture");
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::resources
