#include "resources/TextureLoader.h"

#include "platform/core/Log.h"
#include "platform/render/RenderDevice.h"
#include "resources/PictureDecoder.h"

#include <algorithm>

namespace plotwave::resources {

using platform::Texture2D;

TextureLoader::SizeLimit TextureLoader::TextureSizeLimit;

namespace {

// The hook's size for a new texture, and the texture it is shown at.
TextureRef ApplySizeLimit(TextureRef texture, const std::string& name) {
    if (!texture || !TextureLoader::TextureSizeLimit) return texture;
    int width = texture->Width(), height = texture->Height();
    TextureLoader::TextureSizeLimit(name, width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width < texture->Width() || height < texture->Height()) {
        texture = TextureLoader::Downscale(std::move(texture), width, height);
        texture->SetName(name);
    }
    return texture;
}

}  // namespace

TextureRef TextureLoader::CreateTexture(const platform::DecodedPicture& picture, std::string_view name) {
    TextureRef texture = Texture2D::Create(picture.width, picture.height, picture.format, picture.mipCount);
    if (!texture) return nullptr;
    texture->SetName(std::string(name));
    if (!texture->LoadRawTextureData(picture.bytes)) return nullptr;
    texture->Apply(false);
    return texture;
}

void TextureLoader::Load(std::string_view name, std::function<void(TextureRef)> onLoaded, ResourceProvider* provider) {
    ResourceProvider* source = provider ? provider : ResourceProvider::Current().get();
    std::string resource(name);
    ResourceProvider::LoadData(source, name, [resource, onLoaded = std::move(onLoaded)](std::optional<ByteArray> bytes) {
        TextureRef texture;
        if (bytes) {
            const platform::PictureResult result = PictureDecoder::Decode(*bytes, resource);
            if (result) texture = CreateTexture(*result.picture, resource);
        }
        texture = ApplySizeLimit(std::move(texture), resource);
        // Its bytes go to the graphics side only once the device has uploaded them.
        if (texture) texture->Apply(true);
        if (onLoaded) onLoaded(std::move(texture));
    });
}

void TextureLoader::UnloadTexture(TextureRef& texture) {
    if (!texture) return;
    if (texture->IsBuiltIn()) {
        platform::Log::Error("Tried to destroy built-in texture");
        return;
    }
    texture.reset();
}

bool TextureLoader::GetResolution(std::span<const uint8_t> bytes, int& width, int& height) {
    return PictureDecoder::GetResolution(bytes, width, height);
}

TextureRef TextureLoader::Downscale(TextureRef texture, int width, int height) {
    platform::RenderDevice* device = platform::Graphics::Device();
    if (!texture) return texture;
    if (!device) {
        platform::Log::Warning("Resources: no graphics device to shrink '" + texture->Name() + "'");
        return texture;
    }
    platform::RenderTexturePool& pool = device->Pool();
    const std::shared_ptr<platform::RenderTexture> target = pool.GetTemporary(width, height);
    if (!target) return texture;
    device->Blit(texture, target);
    std::vector<uint8_t> rgba;
    const bool read = device->ReadPixels(target.get(), {0, 0, width, height}, rgba);
    pool.Release(target);
    if (!read) {
        platform::Log::Warning("Resources: the graphics device could not shrink '" + texture->Name() + "'");
        return texture;
    }
    TextureRef smaller = Texture2D::Create(width, height, platform::TextureFormat::RGBA32);
    if (!smaller || !smaller->LoadRawTextureData(rgba)) return texture;
    smaller->SetName(texture->Name());
    smaller->Apply(false);
    UnloadTexture(texture);
    return smaller;
}

void TextureLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    const std::string name = keys.empty() ? std::string() : keys[0];
    // A loader held by a cache may be gone when a late answer arrives: it then has no one to report to.
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    const bool held = !self.expired();
    Load(name, [this, self, held, onComplete = std::move(onComplete)](TextureRef texture) {
        const std::shared_ptr<ResourceLoader> alive = self.lock();
        if (held && !alive) return;
        if (unloaded_) UnloadTexture(texture);  // unloaded meanwhile: the texture goes at once
        value = std::move(texture);
        if (onComplete) onComplete();
    });
}

void TextureLoader::Unload() {
    unloaded_ = true;
    UnloadTexture(value);
}

}  // namespace plotwave::resources
