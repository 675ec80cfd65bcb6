/*
 * Lends off-screen textures from the current device's pool. Get shrinks the requested size with
 * Limit, lets Format choose the pixel format and asks the pool for the result. Get and Release
 * each look the device up when called, so a texture is handed back to the pool of whichever device
 * is current at that moment.
 */
#include "scene2d/RenderTextureHelper.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/RenderDevice.h"

namespace plotwave::scene2d {

RenderTextureHelper::Size RenderTextureHelper::Limit(int width, int height, const platform::DeviceFacts& facts) {
    const int64_t limit = facts.systemMemoryMB < kSmallDeviceMemoryMB ? 1024 : std::min(facts.maxTextureSize, 2048);
    int64_t w = width;
    int64_t h = height;
    // The short side is scaled before the long one is overwritten, since it needs the old value:
    // 4096 × 1024 at limit 2048 becomes 2048 × 512.
    if (w < h && h > limit) {
        w = w * limit / h;
        h = limit;
    } else if (w >= h && w > limit) {
        h = h * limit / w;
        w = limit;
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

platform::RenderTextureFormat RenderTextureHelper::Format(const platform::RenderDevice& device, bool prefer16Bit,
                                                          bool keepFullFormat, bool withAlpha) {
    using platform::RenderTextureFormat;
    const bool small = device.Facts().systemMemoryMB < kSmallDeviceMemoryMB;
    // prefer16Bit wins over keepFullFormat, which only holds off the small-device rule.
    if (prefer16Bit || (small && !keepFullFormat)) {
        const RenderTextureFormat narrow = withAlpha ? RenderTextureFormat::ARGB4444 : RenderTextureFormat::RGB565;
        if (device.SupportsRenderTextureFormat(narrow)) return narrow;
    }
    return RenderTextureFormat::Default;
}

std::shared_ptr<platform::RenderTexture> RenderTextureHelper::Get(int width, int height, bool prefer16Bit,
                                                                  bool keepFullFormat, bool withAlpha) {
    platform::RenderDevice* device = platform::Graphics::Device();
    if (!device) return nullptr;
    const Size size = Limit(width, height, device->Facts());
    // Checked after Limit because its division truncates: 1 × 4096 at limit 2048 gives width 0.
    if (size.width < 1 || size.height < 1) return nullptr;
    return device->Pool().GetTemporary(size.width, size.height, 0,
                                       Format(*device, prefer16Bit, keepFullFormat, withAlpha));
}

bool RenderTextureHelper::Release(const std::shared_ptr<platform::RenderTexture>& texture) {
    // Null counts as released even without a device, whereas a real texture then gives false.
    if (!texture) return true;
    platform::RenderDevice* device = platform::Graphics::Device();
    return device && device->Pool().Release(texture);
}

}  // namespace plotwave::scene2d
