#include "platform/image/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace plotwave::platform {

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Everything a longjmp may cross lives here, outside the frame that calls setjmp.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    DecodedPicture picture;
    std::string_view refusal = "PNG: the file is damaged";
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool ReadPng(ReadState& state, MemoryReader& reader) {
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, 8u << 20);  // text and profile chunks; pixel rows are ours
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!PictureSizeAllowed(width, height)) {
        state.refusal = "PNG: the picture is larger than the ceiling";
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) return false;

    state.picture.width = static_cast<int>(width);
    state.picture.height = static_cast<int>(height);
    state.picture.format = PictureFormat::RGBA32;
    state.picture.bytes.resize(size_t{width} * height * 4);
    state.rows.resize(height);
    // The file's top row goes last, so the buffer starts with the bottom row.
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = state.picture.bytes.data() + size_t{height - 1 - y} * width * 4;
    // Chunks after the pixels (text, a missing IEND) cannot change them, so they are not read.
    png_read_image(png, state.rows.data());
    return true;
}

}  // namespace

bool PngDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

PictureResult PngDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("PNG: not a PNG file");
    ReadState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (state.png) state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) return PictureResult::Refuse("PNG: out of memory");
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    if (!ReadPng(state, reader)) return PictureResult::Refuse(state.refusal);
    return PictureResult::Accept(std::move(state.picture));
}

}  // namespace plotwave::platform
