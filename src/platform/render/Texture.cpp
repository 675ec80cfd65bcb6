#include "platform/render/Texture.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plotwave::platform {

uint64_t NextTextureId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::string_view TextureFormatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return "Alpha8";
        case TextureFormat::ARGB4444: return "ARGB4444";
        case TextureFormat::RGBA4444: return "RGBA4444";
        case TextureFormat::RGB565: return "RGB565";
        case TextureFormat::RGB24: return "RGB24";
        case TextureFormat::RGBA32: return "RGBA32";
        case TextureFormat::ARGB32: return "ARGB32";
        case TextureFormat::BGRA32: return "BGRA32";
        case TextureFormat::DXT1: return "DXT1";
        case TextureFormat::DXT5: return "DXT5";
        case TextureFormat::PVRTC_RGB2: return "PVRTC_RGB2";
        case TextureFormat::PVRTC_RGBA2: return "PVRTC_RGBA2";
        case TextureFormat::PVRTC_RGB4: return "PVRTC_RGB4";
        case TextureFormat::PVRTC_RGBA4: return "PVRTC_RGBA4";
        case TextureFormat::ETC_RGB4: return "ETC_RGB4";
        case TextureFormat::ETC2_RGB: return "ETC2_RGB";
        case TextureFormat::ETC2_RGBA1: return "ETC2_RGBA1";
        case TextureFormat::ETC2_RGBA8: return "ETC2_RGBA8";
    }
    return "unknown";
}

bool IsCompressedFormat(TextureFormat format) {
    return format >= TextureFormat::DXT1;
}

size_t TextureLevelSize(TextureFormat format, int width, int height) {
    size_t w = static_cast<size_t>(std::max(width, 1)), h = static_cast<size_t>(std::max(height, 1));
    auto blocks = [&](size_t bw, size_t bh, size_t bytes, size_t minW = 1, size_t minH = 1) {
        size_t bx = std::max((w + bw - 1) / bw, minW), by = std::max((h + bh - 1) / bh, minH);
        return bx * by * bytes;
    };
    switch (format) {
        case TextureFormat::Alpha8: return w * h;
        case TextureFormat::ARGB4444:
        case TextureFormat::RGBA4444:
        case TextureFormat::RGB565: return w * h * 2;
        case TextureFormat::RGB24: return w * h * 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return w * h * 4;
        case TextureFormat::DXT1:
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1: return blocks(4, 4, 8);
        case TextureFormat::DXT5:
        case TextureFormat::ETC2_RGBA8: return blocks(4, 4, 16);
        // PVRTC: 8x8 (4 bpp) or 16x8 (2 bpp) pixels per 32 bytes, at least 2x2 blocks of 8 bytes.
        case TextureFormat::PVRTC_RGB4:
        case TextureFormat::PVRTC_RGBA4: return blocks(4, 4, 8, 2, 2);
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2: return blocks(8, 4, 8, 2, 2);
    }
    return 0;
}

Texture::Texture(int width, int height) : width_(width), height_(height), id_(NextTextureId()) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, int mipCount)
    : Texture(width, height), format_(format), mipCount_(mipCount) {
    data_.assign(DataSize(), 0);
}

size_t Texture2D::DataSize() const {
    size_t total = 0;
    int w = width_, h = height_;
    for (int level = 0; level < mipCount_; ++level) {
        total += TextureLevelSize(format_, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return total;
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, int mipCount, int maxSide) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        Log::Error("Render: texture size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1.." + std::to_string(maxSide));
        return nullptr;
    }
    int maxLevels = 1 + static_cast<int>(std::floor(std::log2(std::max(width, height))));
    if (mipCount < 1 || mipCount > maxLevels) {
        Log::Error("Render: texture mip count " + std::to_string(mipCount) + " does not fit its size");
        return nullptr;
    }
    return std::shared_ptr<Texture2D>(new Texture2D(width, height, format, mipCount));
}

std::shared_ptr<Texture2D> Texture2D::Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto texture = Create(width, height, TextureFormat::RGBA32);
    if (!texture) return nullptr;
    for (size_t i = 0; i < texture->data_.size(); i += 4) {
        texture->data_[i] = r;
        texture->data_[i + 1] = g;
        texture->data_[i + 2] = b;
        texture->data_[i + 3] = a;
    }
    return texture;
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = Solid(4, 4, 255, 255, 255, 255);
        t->SetName("white");
        return t;
    }();
    return white;
}

const std::shared_ptr<Texture2D>& Texture2D::Black() {
    static const std::shared_ptr<Texture2D> black = [] {
        auto t = Solid(4, 4, 0, 0, 0, 255);
        t->SetName("black");
        return t;
    }();
    return black;
}

bool Texture2D::IsBuiltIn() const {
    return this == White().get() || this == Black().get();
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> bytes) {
    if (bytes.size() != DataSize()) {
        Log::Error("Render: raw data of " + std::to_string(bytes.size()) + " bytes does not fit texture '" + Name() +
                   "' (" + std::to_string(DataSize()) + " expected)");
        return false;
    }
    data_.assign(bytes.begin(), bytes.end());
    ++version_;
    return true;
}

bool Texture2D::SetPixels32(std::span<const uint8_t> rgba) {
    size_t level0 = TextureLevelSize(format_, width_, height_);
    if (format_ != TextureFormat::RGBA32 || rgba.size() != level0 || data_.size() < level0) {
        Log::Error("Render: SetPixels32 needs an RGBA32 texture with its level 0 in memory ('" + Name() + "')");
        return false;
    }
    std::memcpy(data_.data(), rgba.data(), level0);
    ++version_;
    return true;
}

void Texture2D::Apply(bool makeNoLongerReadable) {
    ++version_;
    if (makeNoLongerReadable) readable_ = false;
}

void Texture2D::DropCpuCopy() {
    // Only a non-readable texture gives its bytes away; the built-ins keep theirs for every device.
    if (readable_ || IsBuiltIn()) return;
    data_.clear();
    data_.shrink_to_fit();
}

std::optional<Color> Texture2D::GetPixel(int x, int y) const {
    if (!readable_ || IsCompressedFormat(format_) || data_.empty()) return std::nullopt;
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t index = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    const uint8_t* p = data_.data();
    auto n8 = [](uint8_t v) { return v / 255.0f; };
    auto n4 = [](unsigned v) { return static_cast<float>(v & 0xF) / 15.0f; };
    switch (format_) {
        case TextureFormat::Alpha8: return Color{1, 1, 1, n8(p[index])};
        case TextureFormat::RGB24: p += index * 3; return Color{n8(p[0]), n8(p[1]), n8(p[2]), 1};
        case TextureFormat::RGBA32: p += index * 4; return Color{n8(p[0]), n8(p[1]), n8(p[2]), n8(p[3])};
        case TextureFormat::ARGB32: p += index * 4; return Color{n8(p[1]), n8(p[2]), n8(p[3]), n8(p[0])};
        case TextureFormat::BGRA32: p += index * 4; return Color{n8(p[2]), n8(p[1]), n8(p[0]), n8(p[3])};
        case TextureFormat::RGB565: {
            unsigned v = p[index * 2] | (p[index * 2 + 1] << 8);
            return Color{static_cast<float>((v >> 11) & 31) / 31.0f, static_cast<float>((v >> 5) & 63) / 63.0f,
                         static_cast<float>(v & 31) / 31.0f, 1};
        }
        case TextureFormat::ARGB4444: {
            unsigned v = p[index * 2] | (p[index * 2 + 1] << 8);
            return Color{n4(v >> 8), n4(v >> 4), n4(v), n4(v >> 12)};
        }
        case TextureFormat::RGBA4444: {
            unsigned v = p[index * 2] | (p[index * 2 + 1] << 8);
            return Color{n4(v >> 12), n4(v >> 8), n4(v >> 4), n4(v)};
        }
        default: return std::nullopt;
    }
}

std::optional<Color> Texture2D::SamplePoint(Vector2 uv) const {
    auto wrap = [this](float t) {
        if (Wrap() == WrapMode::Clamp) return std::clamp(t, 0.0f, 1.0f);
        float f = t - std::floor(t);
        if (Wrap() == WrapMode::Mirror && static_cast<long>(std::floor(t)) % 2 != 0) f = 1.0f - f;
        return f;
    };
    int x = static_cast<int>(std::floor(wrap(uv.x) * static_cast<float>(width_)));
    int y = static_cast<int>(std::floor(wrap(uv.y) * static_cast<float>(height_)));
    return GetPixel(x, y);
}

}  // namespace plotwave::platform
