#include "resources/HeicDecoder.h"

#include "platform/core/Log.h"
#include "platform/codec/ByteOrder.h"

namespace plotwave::resources {

using platform::PictureResult;
using platform::BytesMatch;
using platform::ReadBe16;
using platform::ReadBe32;

std::optional<IsoBoxReader> IsoBoxReader::Find(std::string_view type) const {
    const uint64_t end = uint64_t(start_) + length_;
    for (uint64_t at = start_; at + 8 < end;) {
        const uint64_t size = ReadBe32(data_, at);
        if (size < 8 || size > end - at) return std::nullopt;
        if (BytesMatch(data_, at + 4, type)) return IsoBoxReader(data_, size_t(at + 8), size_t(size - 8));
        at += size;
    }
    return std::nullopt;
}

bool HeicDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && BytesMatch(bytes, 5, "typ") && (BytesMatch(bytes, 8, "heic") || BytesMatch(bytes, 8, "mif1"));
}

bool HeicDecoder::ReadSize(std::span<const uint8_t> bytes, int& width, int& height) {
    width = height = 0;
    const std::optional<IsoBoxReader> meta = IsoBoxReader(bytes).Find("meta");
    if (!meta || meta->Length() <= 4) return false;
    // "meta" is a full box: its children follow 4 bytes of version and flags.
    const std::optional<IsoBoxReader> iprp = meta->Skip(4).Find("iprp");
    const std::optional<IsoBoxReader> ipco = iprp ? iprp->Find("ipco") : std::nullopt;
    const std::optional<IsoBoxReader> ispe = ipco ? ipco->Find("ispe") : std::nullopt;
    // Version and flags, then 32-bit width and height: 12 bytes, all read below.
    if (!ispe || ispe->Length() < 12) return false;
    const std::span<const uint8_t> box = ispe->Bytes();
    const int w = int(ReadBe16(box, 6)), h = int(ReadBe16(box, 10));
    if (w <= 0 || h == 0) return false;
    width = w;
    height = h;
    return true;
}

PictureResult HeicDecoder::Decode(std::span<const uint8_t> bytes) {
    int width = 0, height = 0;
    if (ReadSize(bytes, width, height)) platform::Log::Error("HEIC is not supported on this platform");
    return PictureResult::Refuse("HEIC: the format is not supported");
}

}  // namespace plotwave::resources
