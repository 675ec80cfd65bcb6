#include "platform/render/RenderTexture.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace plotwave::platform {

std::string_view RenderTextureFormatName(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default: return "Default";
        case RenderTextureFormat::RGB565: return "RGB565";
        case RenderTextureFormat::ARGB4444: return "ARGB4444";
    }
    return "unknown";
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height), format_(format), depthBits_(depthBits) {
    SetWrap(WrapMode::Clamp);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits, RenderTextureFormat format,
                                                     int maxSide) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        Log::Error("Render: render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1.." + std::to_string(maxSide));
        return nullptr;
    }
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, depthBits, format));
}

std::shared_ptr<RenderTexture> RenderTexturePool::GetTemporary(int width, int height, int depthBits,
                                                               RenderTextureFormat format) {
    auto match = std::find_if(free_.begin(), free_.end(), [&](const auto& t) {
        return t->Width() == width && t->Height() == height && t->DepthBits() == depthBits && t->Format() == format;
    });
    std::shared_ptr<RenderTexture> texture;
    if (match != free_.end()) {
        texture = *match;
        free_.erase(match);
    } else {
        texture = RenderTexture::Create(width, height, depthBits, format, maxSide_);
        if (!texture) return nullptr;
        texture->SetName("temporary " + std::to_string(width) + "x" + std::to_string(height));
    }
    lent_.push_back(texture);
    return texture;
}

bool RenderTexturePool::Release(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return true;
    auto it = std::find(lent_.begin(), lent_.end(), texture);
    if (it == lent_.end()) {
        ++refused_;
        Log::Error("Render: released render texture '" + texture->Name() + "' that is not on loan");
        return false;
    }
    lent_.erase(it);
    free_.push_back(texture);
    return true;
}

}  // namespace plotwave::platform
