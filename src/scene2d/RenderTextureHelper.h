#pragma once
// RenderTextureHelper: temporary off-screen pictures for scene transitions (captures of the whole scene) and object
// imposters, borrowed from the current device's pool and sized to what the device can afford.
//
// Side limit: 1024 on devices with less than 1900 MB of memory, else the smaller of the maximum texture size and
// 2048; a larger size is scaled down to it with the aspect ratio kept. 16-bit formats (ARGB 4-4-4-4 with alpha,
// RGB 5-6-5 without) are used when asked for, or on small devices unless the full format is asked for, and only
// where the device can render into them. The device facts are the device's own (RenderDevice::SetFacts in tests).

#include <memory>

#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"

namespace plotwave::scene2d {

class RenderTextureHelper {
public:
    // Below this much memory (MB) a device counts as small.
    static constexpr int kSmallDeviceMemoryMB = 1900;

    // A pooled render texture without a depth buffer; null without a device or for a size below 1 × 1.
    static std::shared_ptr<platform::RenderTexture> Get(int width, int height, bool prefer16Bit, bool keepFullFormat,
                                                        bool withAlpha);
    // Gives the texture back to the pool; nothing for null. False when the pool refused it (not on loan).
    static bool Release(const std::shared_ptr<platform::RenderTexture>& texture);

    // The size Get uses for (width, height) on a device with these facts; the scaling is done in 64 bits.
    struct Size {
        int width = 0;
        int height = 0;
        friend bool operator==(Size, Size) = default;
    };
    static Size Limit(int width, int height, const platform::DeviceFacts& facts);
    // The format Get picks for those wishes on `device`.
    static platform::RenderTextureFormat Format(const platform::RenderDevice& device, bool prefer16Bit,
                                                bool keepFullFormat, bool withAlpha);
};

}  // namespace plotwave::scene2d
