#pragma once
// Turns a named picture into a texture: fetches the bytes through a resource provider, picks the decoder
// by content (PictureDecoder), lets the process-wide size hook shrink the result, and names the texture
// after the resource. It is also the resource-cache loader of textures.
//
// Textures are shared: releasing one here drops this holder's reference, so a node that still draws it
// keeps it alive. The built-in white and black textures are never released.

#include "platform/image/DecodedPicture.h"
#include "platform/render/Texture.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plotwave::resources {

using TextureRef = std::shared_ptr<platform::Texture2D>;

class TextureLoader : public TypedResourceLoader<TextureRef> {
public:
    // May lower the size a picture named `name` is shown at (each side is raised to at least 1 after);
    // none at start.
    using SizeLimit = std::function<void(const std::string& name, int& width, int& height)>;
    static SizeLimit TextureSizeLimit;

    // Loads the picture `name` through `provider` (null: the current one) and calls `onLoaded` with the
    // texture, or null when the bytes are missing, 15 bytes or fewer, or refused by every decoder (a
    // refusal is logged as a warning). Runs inside the provider's callback.
    static void Load(std::string_view name, std::function<void(TextureRef)> onLoaded, ResourceProvider* provider = nullptr);
    // The texture of a decoded picture, named `name`, still readable (its bytes on the CPU); null (logged)
    // when the renderer refuses the size or format.
    static TextureRef CreateTexture(const platform::DecodedPicture& picture, std::string_view name);
    // Drops the holder's reference; the built-in textures stay, with the error "Tried to destroy built-in
    // texture". Null does nothing.
    static void UnloadTexture(TextureRef& texture);
    // The size in a JPEG's first frame header or a PNG's IHDR, without decoding (see PictureDecoder).
    static bool GetResolution(std::span<const uint8_t> bytes, int& width, int& height);
    // A new RGBA32 texture of width x height with the picture drawn over it by the graphics device; the
    // source is released. Without a device, or when the device cannot read back, the source is kept.
    static TextureRef Downscale(TextureRef texture, int width, int height);

    // Loads key 0 through the current provider (further keys are not used).
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    void Unload() override;

private:
    bool unloaded_ = false;
};

}  // namespace plotwave::resources
