// Pictures from any bytes: the format sniffing, every decoder and every header reader never crash,
// never read outside the data, and every picture they accept holds exactly the bytes its size,
// format and mip levels call for, within the size ceilings.

#include "platform/image/BmpDecoder.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"
#include "resources/DdsDecoder.h"
#include "resources/HeicDecoder.h"
#include "resources/KtxDecoder.h"
#include "resources/PictureDecoder.h"
#include "resources/TgaDecoder.h"
#include "resources/WebpDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace plotwave;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckResult(const platform::PictureResult& result) {
    if (!result) {
        Check(!result.refusal.empty());
        return;
    }
    const platform::DecodedPicture& p = *result.picture;
    Check(platform::PictureSizeAllowed(p.width, p.height));
    Check(p.mipCount >= 1 && p.mipCount <= platform::MaxMipCount(p.width, p.height));
    size_t total = 0;
    for (int level = 0; level < p.mipCount; ++level)
        total += platform::PictureLevelSize(p.format, std::max(1, p.width >> level), std::max(1, p.height >> level));
    Check(p.bytes.size() == total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    resources::PictureDecoder::Sniff(bytes);
    CheckResult(resources::PictureDecoder::Decode(bytes, "fuzz"));
    // Every decoder on the same bytes, whatever the sniffing said; the first byte varies the DDS skip.
    CheckResult(platform::ImageDecoder::Decode(bytes));
    CheckResult(platform::PngDecoder::Decode(bytes));
    CheckResult(platform::JpegDecoder::Decode(bytes));
    CheckResult(platform::BmpDecoder::Decode(bytes));
    CheckResult(resources::KtxDecoder::Decode(bytes));
    CheckResult(resources::DdsDecoder::Decode(bytes, size ? int(data[0] % 16) - 1 : -1));
    CheckResult(resources::TgaDecoder::Decode(bytes));
    CheckResult(resources::WebpDecoder::Decode(bytes));
    CheckResult(resources::HeicDecoder::Decode(bytes));

    int width = 0, height = 0;
    if (!resources::PictureDecoder::GetResolution(bytes, width, height)) Check(width == 0 && height == 0);
    if (!resources::WebpDecoder::ReadSize(bytes, width, height)) Check(width == 0 && height == 0);
    if (resources::HeicDecoder::ReadSize(bytes, width, height)) Check(width > 0 && height != 0);
    return 0;
}
