#include "platform/image/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

namespace plotwave::platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

// A progressive file may declare thousands of tiny scans that each cost a pass over the picture;
// no encoder writes more than a few dozen.
constexpr int kMaxScans = 500;
void OnProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans) common->err->error_exit(common);
}

// Everything a longjmp may cross lives here, outside the frame that calls setjmp.
struct ReadState {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    DecodedPicture picture;
    std::string_view refusal = "JPEG: the file is damaged";
    bool created = false;
    ~ReadState() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool ReadJpeg(ReadState& state, std::span<const uint8_t> bytes) {
    jpeg_decompress_struct& info = state.info;
    if (setjmp(state.errors.jump)) return false;
    jpeg_create_decompress(&info);
    state.created = true;
    state.progress.progress_monitor = OnProgress;
    info.progress = &state.progress;
    info.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        state.refusal = "JPEG: the picture is larger than the ceiling";
        return false;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        state.refusal = "JPEG: CMYK pictures are not supported";
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) return false;

    const size_t width = info.output_width, height = info.output_height, stride = width * 3;
    state.picture.width = static_cast<int>(width);
    state.picture.height = static_cast<int>(height);
    state.picture.format = PictureFormat::RGB24;
    state.picture.bytes.resize(stride * height);
    // The file's top row goes last, so the buffer starts with the bottom row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(4, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = state.picture.bytes.data() + (height - 1 - (first + i)) * stride;
        if (jpeg_read_scanlines(&info, rows, count) == 0) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool JpegDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

PictureResult JpegDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("JPEG: not a JPEG file");
    ReadState state;
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnError;
    state.errors.base.emit_message = OnMessage;
    state.errors.base.output_message = OnOutput;
    if (!ReadJpeg(state, bytes)) return PictureResult::Refuse(state.refusal);
    return PictureResult::Accept(std::move(state.picture));
}

}  // namespace plotwave::platform
