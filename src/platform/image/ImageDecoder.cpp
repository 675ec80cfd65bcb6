#include "platform/image/ImageDecoder.h"

#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"

namespace plotwave::platform {

PictureResult ImageDecoder::Decode(std::span<const uint8_t> bytes) {
    if (PngDecoder::Sniff(bytes)) return PngDecoder::Decode(bytes);
    if (JpegDecoder::Sniff(bytes)) return JpegDecoder::Decode(bytes);
    return PictureResult::Refuse("the data is neither a PNG nor a JPEG picture");
}

}  // namespace plotwave::platform
