#include "platform/codec/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace plotwave::platform {
namespace {

constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max() / 2;

int WindowBits(ZlibFormat format) { return format == ZlibFormat::Zlib ? 15 : -15; }

// A z_stream that ends itself, so no path out of a call (a failure, a throwing allocation) keeps zlib's state.
// Not movable: zlib's state points back at the stream.
class ZStream {
public:
    enum class Direction { Deflate, Inflate };
    ZStream(Direction direction, ZlibFormat format, int level = Z_DEFAULT_COMPRESSION) : direction_(direction) {
        started_ = (direction == Direction::Deflate
                        ? deflateInit2(&stream_, level, Z_DEFLATED, WindowBits(format), 8, Z_DEFAULT_STRATEGY)
                        : inflateInit2(&stream_, WindowBits(format))) == Z_OK;
    }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    ~ZStream() {
        if (!started_) return;
        if (direction_ == Direction::Deflate) deflateEnd(&stream_);
        else inflateEnd(&stream_);
    }
    bool Started() const { return started_; }
    // Hands zlib the next chunk of input once it has taken the last one (avail_in is 32-bit).
    void Feed(const uint8_t*& in, size_t& inLeft) {
        if (stream_.avail_in != 0 || inLeft == 0) return;
        const auto n = static_cast<uInt>(std::min(inLeft, kMaxChunk));
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = n;
        in += n;
        inLeft -= n;
    }
    z_stream& operator*() { return stream_; }
    z_stream* operator->() { return &stream_; }

private:
    z_stream stream_{};
    Direction direction_;
    bool started_ = false;
};

}  // namespace

uint32_t Zlib::Crc32(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        uInt n = static_cast<uInt>(std::min(left, kMaxChunk));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<uint32_t>(crc);
}

std::optional<std::vector<uint8_t>> Zlib::Compress(std::span<const uint8_t> data, ZlibFormat format, int level) {
    ZStream stream(ZStream::Direction::Deflate, format, level);
    if (!stream.Started()) return std::nullopt;
    z_stream& zs = *stream;
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
    const uint8_t* in = data.data();
    size_t inLeft = data.size();
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.Feed(in, inLeft);
        if (produced == out.size()) out.resize(out.size() * 2);
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxChunk));
        uInt before = zs.avail_out;
        rc = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return std::nullopt;
    }
    out.resize(produced);
    return out;
}

std::optional<std::vector<uint8_t>> Zlib::Inflate(std::span<const uint8_t> data, ZlibFormat format,
                                                  size_t maxOutput, size_t sizeHint) {
    std::vector<uint8_t> out;
    if (!InflateInto(data, format, maxOutput, out, sizeHint)) return std::nullopt;
    return out;
}

bool Zlib::InflateInto(std::span<const uint8_t> data, ZlibFormat format, size_t maxOutput, std::vector<uint8_t>& out,
                       size_t sizeHint) {
    ZStream stream(ZStream::Direction::Inflate, format);
    if (!stream.Started()) return false;
    z_stream& zs = *stream;
    // DEFLATE expands at most about 1032:1, so a declared size beyond that is not believed up front.
    // One byte beyond the cap shows an over-long stream without decoding all of it.
    size_t plausible = data.size() > (SIZE_MAX - 64) / 1032 ? SIZE_MAX : data.size() * 1032 + 64;
    size_t capacity = std::min({std::max<size_t>(sizeHint, 4096), plausible, maxOutput}) + 1;
    out.resize(capacity);  // within a reused allocation this writes only what lies beyond the old size
    const uint8_t* in = data.data();
    size_t inLeft = data.size();
    size_t produced = 0;
    int rc = Z_OK;
    while (true) {
        stream.Feed(in, inLeft);
        if (produced == out.size()) {
            if (out.size() > maxOutput) break;
            out.resize(std::min(out.size() * 2, maxOutput + 1));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxChunk));
        uInt before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) break;  // input ended early
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (produced > maxOutput) break;
    }
    if (rc != Z_STREAM_END || produced > maxOutput) {
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace plotwave::platform
