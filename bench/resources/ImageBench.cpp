// Decoding a 2048 x 2048 picture in each format, next to the reference library decoding the same bytes
// in the same run: libpng, libjpeg-turbo, stb_image (BMP, TGA) and libwebp's own decode; for KTX and DDS,
// whose levels are handed over as they are, copying the bytes once is the reference. The pictures are
// made here, so no large files are stored. Target: each of ours within 1.2 times its reference.

#include "platform/image/BmpDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"
#include "resources/DdsDecoder.h"
#include "resources/KtxDecoder.h"
#include "resources/TgaDecoder.h"
#include "resources/WebpDecoder.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace plotwave;

constexpr int kSide = 2048;

// An illustration-like picture: smooth gradients, a few flat shapes with hard edges, mild grain.
const Bytes& SourceRgba() {
    // Built once on the first call and kept for the whole run, so the encoders share the same
    // pixels and the returned reference stays valid.
    static const Bytes rgba = [] {
        Bytes p(size_t(kSide) * kSide * 4);
        // A fixed seed gives the same picture, and so the same encoded files, from run to run.
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // An xorshift step per pixel. It never reaches zero from a non-zero seed; a zero
                // seed would stay zero and give constant grain.
                seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
                // The low three bits give a grain of -4 to 3, which is why the sums below need
                // clamping: x / 8 reaches 255 at the right edge and could become 258.
                const int grain = int(seed & 7) - 4;
                uint8_t* px = &p[(size_t(y) * kSide + size_t(x)) * 4];
                const bool disc = (x - 700) * (x - 700) + (y - 900) * (y - 900) < 400 * 400;
                const bool band = (x + y) % 512 < 64;
                px[0] = uint8_t(std::clamp((disc ? 230 : x / 8) + grain, 0, 255));
                px[1] = uint8_t(std::clamp((band ? 40 : y / 8) + grain, 0, 255));
                // Bit 8 of x ^ y makes a checkerboard of 256-pixel squares.
                px[2] = uint8_t(std::clamp(((x ^ y) & 0x100 ? 180 : 90) + grain, 0, 255));
                // Alpha differs inside the disc, so formats that carry alpha have a real channel
                // to code and not one constant value.
                px[3] = uint8_t(disc ? 200 : 255);
            }
        }
        return p;
    }();
    return rgba;
}

// Drops the alpha byte of each pixel without blending, 4 bytes in and 3 out.
Bytes Rgb(const Bytes& rgba) {
    Bytes rgb(rgba.size() / 4 * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) std::memcpy(&rgb[j], &rgba[i], 3);
    return rgb;
}

// Writes low byte first into bytes that must already exist: 2048 is 0x0800 and is stored as 00 08.
// Higher bits of v are cut off.
void PutLe16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// ---- the encoded pictures ------------------------------------------------------------------------

Bytes EncodePng() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call writes the file. The
    // row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, SourceRgba().data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, SourceRgba().data(), 0, nullptr);
    // The second call sets size to the bytes really written, so the buffer is cut to that.
    out.resize(size);
    return out;
}

Bytes EncodeJpeg() {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so no failure path is needed here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer with malloc and may replace it while it grows; pointer and
    // size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // JPEG has no alpha, so the encoder is given three-byte pixels.
    const Bytes rgb = Rgb(SourceRgba());
    while (info.next_scanline < info.image_height) {
        // The cast is needed because libjpeg's row type is not const; the compressor only reads
        // the row.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * kSide * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer, so it is freed
    // separately, after the copy.
    std::free(buffer);
    return out;
}

// 32-bit BMP with an alpha mask (BITMAPV4 header), bottom row first.
Bytes EncodeBmp() {
    // The 14-byte file header and the 108-byte info header put the first pixel at byte 122, the
    // offset written at byte 10.
    const size_t header = 14 + 108, pixels = size_t(kSide) * kSide * 4;
    Bytes b(header + pixels, 0);
    b[0] = 'B', b[1] = 'M';
    PutLe32(b, 2, uint32_t(b.size()));
    PutLe32(b, 10, uint32_t(header));
    PutLe32(b, 14, 108);
    PutLe32(b, 18, kSide);
    // A positive height means the bottom row comes first, which the row flip in the loop below
    // matches.
    PutLe32(b, 22, kSide);
    PutLe16(b, 26, 1);
    PutLe16(b, 28, 32);
    PutLe32(b, 30, 3);  // bit fields
    PutLe32(b, 34, uint32_t(pixels));
    // The masks apply to a little-endian 32-bit value, so red in bits 16 to 23 is the third byte
    // in the file: the order is B, G, R, A, as written below.
    PutLe32(b, 54, 0x00FF0000), PutLe32(b, 58, 0x0000FF00), PutLe32(b, 62, 0x000000FF), PutLe32(b, 66, 0xFF000000);
    const Bytes& rgba = SourceRgba();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // File row 0 is taken from source row 2047.
            const uint8_t* s = &rgba[(size_t(kSide - 1 - y) * kSide + size_t(x)) * 4];
            uint8_t* d = &b[header + (size_t(y) * kSide + size_t(x)) * 4];
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        }
    }
    return b;
}

// 32-bit B, G, R, A; raw or run-length encoded (runs of equal pixels, raw packets otherwise).
Bytes EncodeTga(bool runLength) {
    Bytes b(18, 0);
    // Type 10 marks run-length packets and type 2 raw pixels; the rest of the header is the same
    // for both.
    b[2] = runLength ? 10 : 2;
    PutLe16(b, 12, kSide);
    PutLe16(b, 14, kSide);
    b[16] = 32;
    // The low bits announce 8 bits of alpha. The origin bit is clear, so the first row counts as
    // the bottom one, and a decoder that returns the top row first has to flip the rows.
    b[17] = 0x08;
    const Bytes& rgba = SourceRgba();
    Bytes bgra(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4)
        bgra[i] = rgba[i + 2], bgra[i + 1] = rgba[i + 1], bgra[i + 2] = rgba[i], bgra[i + 3] = rgba[i + 3];
    if (!runLength) {
        b.insert(b.end(), bgra.begin(), bgra.end());
        return b;
    }
    const size_t count = bgra.size() / 4;
    // Scans the picture as one line of pixels, so a packet may continue past the end of a row.
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        while (i + run < count && run < 128 && std::memcmp(&bgra[(i + run) * 4], &bgra[i * 4], 4) == 0) ++run;
        if (run >= 2) {
            // The high bit marks a run, and the low seven bits hold its length less one: 2 pixels
            // give 0x81, and 128, the longest, give 0xFF.
            b.push_back(uint8_t(0x80 | (run - 1)));
            b.insert(b.end(), &bgra[i * 4], &bgra[i * 4] + 4);
            i += run;
            continue;
        }
        // Pixel i is known to differ from its successor or to be the last, so it is always raw.
        // The packet grows until the next two pixels are equal, which leaves that pair to start a
        // run: A B C C becomes 0x01 A B, then 0x81 C.
        size_t raw = 1;
        while (i + raw < count && raw < 128 &&
               !(i + raw + 1 < count && std::memcmp(&bgra[(i + raw) * 4], &bgra[(i + raw + 1) * 4], 4) == 0))
            ++raw;
        b.push_back(uint8_t(raw - 1));
        b.insert(b.end(), &bgra[i * 4], &bgra[(i + raw) * 4]);
        i += raw;
    }
    return b;
}

// The library allocates the output, so it is copied and given back through WebPFree. Quality 85
// applies to the lossy form only.
Bytes EncodeWebp(bool lossless) {
    uint8_t* out = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(SourceRgba().data(), kSide, kSide, kSide * 4, &out)
                                 : WebPEncodeRGBA(SourceRgba().data(), kSide, kSide, kSide * 4, 85, &out);
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

// KTX 1, RGBA, one level.
Bytes EncodeKtx() {
    Bytes b = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    // The level's data starts at byte 68: a 12-byte identifier, 13 header fields of 4 bytes and
    // the level's size. BM_Ktx_CopyOnce skips the same 68 bytes, so the two must change together.
    b.resize(68, 0);
    PutLe32(b, 12, 0x04030201);
    PutLe32(b, 28, 0x1908);
    PutLe32(b, 36, kSide);
    PutLe32(b, 40, kSide);
    PutLe32(b, 52, 1);
    PutLe32(b, 56, 1);
    PutLe32(b, 64, uint32_t(SourceRgba().size()));
    b.insert(b.end(), SourceRgba().begin(), SourceRgba().end());
    return b;
}

// DDS, 32-bit B, G, R, A, one level: every pixel has its red and blue swapped.
Bytes EncodeDds() {
    // Four bytes of magic and a 124-byte header make the 128 that BM_Dds_CopyOnce skips.
    Bytes b(128, 0);
    b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
    PutLe32(b, 4, 124);
    PutLe32(b, 8, 0x1007);
    PutLe32(b, 12, kSide);
    PutLe32(b, 16, kSide);
    PutLe32(b, 76, 32);
    PutLe32(b, 80, 0x41);
    PutLe32(b, 88, 32);
    PutLe32(b, 92, 0xFF0000), PutLe32(b, 96, 0xFF00), PutLe32(b, 100, 0xFF), PutLe32(b, 104, 0xFF000000);
    b.insert(b.end(), SourceRgba().begin(), SourceRgba().end());
    return b;
}

// Encodes a kind on first use and keeps it. A std::map does not move its entries, so references
// handed out earlier survive later insertions. A name not listed below falls through to DDS, so a
// new kind needs its own branch.
const Bytes& Encoded(const std::string& kind) {
    static std::map<std::string, Bytes> files;
    auto it = files.find(kind);
    if (it != files.end()) return it->second;
    Bytes file = kind == "png" ? EncodePng() : kind == "jpeg" ? EncodeJpeg() : kind == "bmp" ? EncodeBmp()
               : kind == "tga" ? EncodeTga(false) : kind == "tga-rle" ? EncodeTga(true)
               : kind == "webp" ? EncodeWebp(false) : kind == "webp-lossless" ? EncodeWebp(true)
               : kind == "ktx" ? EncodeKtx() : EncodeDds();
    return files.emplace(kind, std::move(file)).first->second;
}

// ---- the references --------------------------------------------------------------------------------

struct PngReadState {
    // The destructor releases both structures on each way out of ReferencePng, including the early
    // return after an error.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};
// A read position over bytes it does not own; the file must outlive the decoding.
struct PngMemory {
    const uint8_t* data;
    size_t offset;
};

// libpng's read of the same file into RGBA rows, top row first.
bool ReferencePng(const Bytes& file, Bytes& out) {
    PngReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    s.info = png_create_info_struct(s.png);
    // With no error handler given, libpng reports a fatal error by jumping back here, where the
    // function returns false.
    if (setjmp(png_jmpbuf(s.png))) return false;
    PngMemory memory{file.data(), 0};
    // Libpng asks for the file piece by piece; the offset remembers where the next piece starts.
    png_set_read_fn(s.png, &memory, [](png_structp png, png_bytep dst, png_size_t n) {
        auto* m = static_cast<PngMemory*>(png_get_io_ptr(png));
        std::memcpy(dst, m->data + m->offset, n);
        m->offset += n;
    });
    png_read_info(s.png, s.info);
    // Adds an opaque alpha byte only to pictures without alpha, so rows are four bytes a pixel for
    // RGB input too. It has to come before png_read_update_info, which applies it to the row
    // layout.
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(s.png, s.info);
    const size_t w = png_get_image_width(s.png, s.info), h = png_get_image_height(s.png, s.info);
    out.resize(w * h * 4);
    std::vector<png_bytep> rows(h);
    // The rows point straight into out, so libpng writes the result in place with no further copy.
    for (size_t y = 0; y < h; ++y) rows[y] = &out[y * w * 4];
    png_read_image(s.png, rows.data());
    return true;
}

// libjpeg-turbo's decode of the same file into RGB rows, top row first.
void ReferenceJpeg(const Bytes& file, Bytes& out) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which sets the default, and starting the
    // decompression, which fixes the output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 3;
    out.resize(stride * info.output_height);
    // The library may return fewer rows than asked for, so progress is read from output_scanline,
    // not from count.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION first = info.output_scanline;
        // Offers up to four rows a call, and fewer when the height is not a multiple of four, so
        // no pointer goes past out.
        const JDIMENSION count = std::min<JDIMENSION>(4, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = &out[(first + i) * stride];
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// ---- the benchmarks --------------------------------------------------------------------------------

void SetPixels(benchmark::State& state) {
    // The value is the work of one iteration, about 4.19 Mpx; the flag multiplies it by the
    // iterations and divides by the time.
    state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

template <typename Decode>
void RunOurs(benchmark::State& state, const char* kind, Decode decode) {
    // Fetched before the loop, so encoding on first use is not timed.
    const Bytes& file = Encoded(kind);
    for (auto _ : state) {
        // The result is destroyed inside the iteration, so the time includes allocating and
        // freeing the picture, as it does for the references.
        platform::PictureResult result = decode(std::span<const uint8_t>(file));
        if (!result) {
            state.SkipWithError(std::string(result.refusal).c_str());
            return;
        }
        benchmark::DoNotOptimize(result.picture->bytes.data());
    }
    SetPixels(state);
}

void StbDecode(benchmark::State& state, const char* kind) {
    const Bytes& file = Encoded(kind);
    for (auto _ : state) {
        int w = 0, h = 0, channels = 0;
        // The last argument asks for four channels whatever the file holds, the same RGBA output
        // size as the source picture.
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetPixels(state);
}

// The least a decoder of raw levels can do: copy them once into a new buffer.
void CopyOnce(benchmark::State& state, const char* kind, size_t headerSize) {
    const Bytes& file = Encoded(kind);
    for (auto _ : state) {
        Bytes copy(file.begin() + ptrdiff_t(headerSize), file.end());
        benchmark::DoNotOptimize(copy.data());
    }
    SetPixels(state);
}

void BM_Png_Ours(benchmark::State& s) { RunOurs(s, "png", platform::PngDecoder::Decode); }
void BM_Png_Libpng(benchmark::State& s) {
    const Bytes& file = Encoded("png");
    for (auto _ : s) {
        // A new buffer for each iteration makes the reference pay for its allocation too.
        Bytes out;
        ReferencePng(file, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(s);
}
void BM_Jpeg_Ours(benchmark::State& s) { RunOurs(s, "jpeg", platform::JpegDecoder::Decode); }
void BM_Jpeg_Libjpeg(benchmark::State& s) {
    const Bytes& file = Encoded("jpeg");
    for (auto _ : s) {
        Bytes out;
        ReferenceJpeg(file, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(s);
}
void BM_Bmp_Ours(benchmark::State& s) { RunOurs(s, "bmp", platform::BmpDecoder::Decode); }
void BM_Bmp_StbImage(benchmark::State& s) { StbDecode(s, "bmp"); }
void BM_Tga_Ours(benchmark::State& s) { RunOurs(s, "tga", resources::TgaDecoder::Decode); }
void BM_Tga_StbImage(benchmark::State& s) { StbDecode(s, "tga"); }
void BM_TgaRle_Ours(benchmark::State& s) { RunOurs(s, "tga-rle", resources::TgaDecoder::Decode); }
void BM_TgaRle_StbImage(benchmark::State& s) { StbDecode(s, "tga-rle"); }
void BM_WebpLossy_Ours(benchmark::State& s) { RunOurs(s, "webp", resources::WebpDecoder::Decode); }
void BM_WebpLossless_Ours(benchmark::State& s) { RunOurs(s, "webp-lossless", resources::WebpDecoder::Decode); }
void WebpReference(benchmark::State& s, const char* kind) {
    const Bytes& file = Encoded(kind);
    for (auto _ : s) {
        int w = 0, h = 0;
        uint8_t* pixels = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
        benchmark::DoNotOptimize(pixels);
        WebPFree(pixels);
    }
    SetPixels(s);
}
void BM_WebpLossy_Libwebp(benchmark::State& s) { WebpReference(s, "webp"); }
void BM_WebpLossless_Libwebp(benchmark::State& s) { WebpReference(s, "webp-lossless"); }
void BM_Ktx_Ours(benchmark::State& s) { RunOurs(s, "ktx", resources::KtxDecoder::Decode); }
void BM_Ktx_CopyOnce(benchmark::State& s) { CopyOnce(s, "ktx", 68); }
void BM_Dds_Ours(benchmark::State& s) {
    // The wrapper supplies the decoder's second argument, since RunOurs calls it with the bytes
    // alone.
    RunOurs(s, "dds", [](std::span<const uint8_t> b) { return resources::DdsDecoder::Decode(b, -1); });
}
void BM_Dds_CopyOnce(benchmark::State& s) { CopyOnce(s, "dds", 128); }

// Registers the two next to each other, ours first: PrintRatios pairs results by that order. It
// also uses UseRealTime, whose name suffix PrintRatios relies on.
#define PAIR(ours, reference)                                        \
    BENCHMARK(ours)->Unit(benchmark::kMillisecond)->UseRealTime();   \
    BENCHMARK(reference)->Unit(benchmark::kMillisecond)->UseRealTime()
PAIR(BM_Png_Ours, BM_Png_Libpng);
PAIR(BM_Jpeg_Ours, BM_Jpeg_Libjpeg);
PAIR(BM_Bmp_Ours, BM_Bmp_StbImage);
PAIR(BM_Tga_Ours, BM_Tga_StbImage);
PAIR(BM_TgaRle_Ours, BM_TgaRle_StbImage);
PAIR(BM_WebpLossy_Ours, BM_WebpLossy_Libwebp);
PAIR(BM_WebpLossless_Ours, BM_WebpLossless_Libwebp);
PAIR(BM_Ktx_Ours, BM_Ktx_CopyOnce);
PAIR(BM_Dds_Ours, BM_Dds_CopyOnce);

// Prints the usual table, then each of ours against the reference that follows it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the usual table and notes each successful run's name and time. Times are in the
    // benchmark's own unit, milliseconds for those registered by PAIR.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) order_.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
    }
    void PrintRatios() const {
        std::printf("\n%-28s %10s %10s %8s  (target: at most 1.20)\n", "picture", "ours ms", "ref ms", "ratio");
        // Stops one short of the end, as each step also looks at the following entry.
        for (size_t i = 0; i + 1 < order_.size(); ++i) {
            const auto& [name, ours] = order_[i];
            // For BM_Png_Ours/real_time the cut is 6, so substr(3, 3) gives Png. In
            // BM_Png_Libpng/real_time the slash is at 13, and the 6 letters from 7 give Libpng.
            // This needs both names to share the part before the cut.
            const size_t cut = name.find("_Ours");
            if (cut == std::string::npos) continue;
            const auto& [refName, ref] = order_[i + 1];
            std::printf("%-28s %10.2f %10.2f %8.2f  vs %s\n", name.substr(3, cut - 3).c_str(), ours, ref, ours / ref,
                        refName.substr(cut + 1, refName.find('/') - cut - 1).c_str());
        }
    }

private:
    // Filled in the order the benchmarks ran, which the pairing depends on; do not sort it.
    std::vector<std::pair<std::string, double>> order_;
};

}  // namespace

// Written out in place of BENCHMARK_MAIN so the reporter can be passed in and still be there
// afterwards, when the ratios are printed from its collected runs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
