#pragma once
// Screenshots: any camera, render texture or the screen, read back and saved as PNG.

#include "platform/render/CameraView.h"
#include "platform/render/PngFile.h"

#include <filesystem>
#include <span>

namespace plotwave::platform {

class Screenshot {
public:
    // Reads the whole of `texture` (null: the screen) through the current device.
    static bool Capture(const RenderTexture* texture, RgbaImage& image, std::string* error = nullptr);
    // Renders `camera` over `items` into a temporary texture of the camera's pixel size (its own
    // target is left untouched) and reads it back.
    static bool CaptureCamera(const CameraView& camera, std::span<const DrawItem> items, RgbaImage& image,
                              std::string* error = nullptr);
    [[nodiscard]] static bool Save(const RenderTexture* texture, const std::filesystem::path& path,
                                   std::string* error = nullptr);
    [[nodiscard]] static bool SaveCamera(const CameraView& camera, std::span<const DrawItem> items,
                                         const std::filesystem::path& path, std::string* error = nullptr);
};

}  // namespace plotwave::platform
