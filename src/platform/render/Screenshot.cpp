#include "platform/render/Screenshot.h"

namespace plotwave::platform {

bool Screenshot::Capture(const RenderTexture* texture, RgbaImage& image, std::string* error) {
    RenderDevice* device = Graphics::Device();
    if (!device) {
        if (error) *error = "no render device";
        return false;
    }
    Vec2i size = texture ? Vec2i{texture->Width(), texture->Height()} : device->ScreenSize();
    image.width = size.x;
    image.height = size.y;
    if (!device->ReadPixels(texture, {0, 0, size.x, size.y}, image.pixels)) {
        if (error) *error = "the device could not read the pixels back";
        return false;
    }
    return true;
}

bool Screenshot::CaptureCamera(const CameraView& camera, std::span<const DrawItem> items, RgbaImage& image,
                               std::string* error) {
    RenderDevice* device = Graphics::Device();
    if (!device) {
        if (error) *error = "no render device";
        return false;
    }
    auto target = device->Pool().GetTemporary(camera.PixelWidth(), camera.PixelHeight());
    if (!target) {
        if (error) *error = "no render texture for the camera's size";
        return false;
    }
    CameraView copy = camera;
    copy.targetTexture = target;
    copy.Render(items);
    bool ok = Capture(target.get(), image, error);
    device->Pool().Release(target);
    return ok;
}

bool Screenshot::Save(const RenderTexture* texture, const std::filesystem::path& path, std::string* error) {
    RgbaImage image;
    return Capture(texture, image, error) && WritePng(path, image, error);
}

bool Screenshot::SaveCamera(const CameraView& camera, std::span<const DrawItem> items,
                            const std::filesystem::path& path, std::string* error) {
    RgbaImage image;
    return CaptureCamera(camera, items, image, error) && WritePng(path, image, error);
}

}  // namespace plotwave::platform
