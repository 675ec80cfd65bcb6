#pragma once
// Textures: pictures in memory (Texture2D) and off-screen targets (RenderTexture, see RenderTexture.h).
// A texture is shared (std::shared_ptr): a loader's release never frees what a live renderer still draws.
// Rows are stored bottom row first, as the renderer samples them (v = 0 at the bottom).

#include "platform/render/RenderMath.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

// Pixel layouts a decoder may hand over. Names give the byte order of one pixel (ARGB32 = A,R,G,B
// bytes); the 16-bit ones give the channel order from the high bits down. The compressed ones are
// uploaded raw, block by block, when the device supports them (RenderDevice::SupportsTextureFormat).
enum class TextureFormat {
    Alpha8,
    ARGB4444,
    RGBA4444,
    RGB565,
    RGB24,
    RGBA32,
    ARGB32,
    BGRA32,
    DXT1,
    DXT5,
    PVRTC_RGB2,
    PVRTC_RGBA2,
    PVRTC_RGB4,
    PVRTC_RGBA4,
    ETC_RGB4,
    ETC2_RGB,
    ETC2_RGBA1,
    ETC2_RGBA8,
};

std::string_view TextureFormatName(TextureFormat format);
bool IsCompressedFormat(TextureFormat format);
// Bytes of one mip level of w x h pixels (block formats round up to whole blocks; PVRTC to 8x8/16x8).
size_t TextureLevelSize(TextureFormat format, int width, int height);

enum class WrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear };

// Base of both kinds: size, name, sampling state and a unique id the devices key their copies by.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    WrapMode Wrap() const { return wrap_; }
    void SetWrap(WrapMode mode) { wrap_ = mode; }
    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode mode) { filter_ = mode; }
    uint64_t Id() const { return id_; }
    virtual bool IsRenderTexture() const { return false; }

protected:
    Texture(int width, int height);
    int width_;
    int height_;

private:
    std::string name_;
    WrapMode wrap_ = WrapMode::Repeat;
    FilterMode filter_ = FilterMode::Bilinear;
    uint64_t id_;
};

// A picture: pixel bytes of every mip level, appended largest first. The bytes stay on the CPU until a
// device uploads them; a texture that is not readable hands them over (DropCpuCopy) after its upload.
class Texture2D : public Texture {
public:
    // Fails (null, logged) on a size outside 1..maxSide or a format/mip count that cannot hold it.
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format, int mipCount = 1,
                                             int maxSide = 16384);
    // An RGBA32 texture filled with one colour (0..255 bytes).
    static std::shared_ptr<Texture2D> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // The engine's plain textures (4x4 RGBA32, named "white" and "black" (opaque)); never freed.
    static const std::shared_ptr<Texture2D>& White();
    static const std::shared_ptr<Texture2D>& Black();
    bool IsBuiltIn() const;

    TextureFormat Format() const { return format_; }
    int MipCount() const { return mipCount_; }
    // Total byte size of all levels.
    size_t DataSize() const;

    // Replaces all levels with raw bytes; false (logged, texture unchanged) when the size is wrong.
    bool LoadRawTextureData(std::span<const uint8_t> bytes);
    // RGBA32 only: sets level 0 from w*h*4 bytes, bottom row first.
    bool SetPixels32(std::span<const uint8_t> rgba);
    // Marks the bytes changed so devices upload again; `makeNoLongerReadable` lets the device drop the
    // CPU copy once uploaded.
    void Apply(bool makeNoLongerReadable = false);

    bool IsReadable() const { return readable_; }
    // The colour of pixel (x, y) of level 0 (clamped to the picture), for readable uncompressed
    // textures only; none otherwise.
    std::optional<Color> GetPixel(int x, int y) const;
    // Bilinear-free lookup at uv in 0..1 (nearest texel, wrap mode applied).
    std::optional<Color> SamplePoint(Vector2 uv) const;

    // Device side: the bytes (empty once dropped), their version, and the hand-over.
    std::span<const uint8_t> Data() const { return data_; }
    // In-place edits by the texture's owner (a glyph atlas); call Apply() after.
    std::span<uint8_t> MutableData() { return data_; }
    uint64_t Version() const { return version_; }
    bool HasCpuCopy() const { return !data_.empty(); }
    void DropCpuCopy();

private:
    Texture2D(int width, int height, TextureFormat format, int mipCount);
    TextureFormat format_;
    int mipCount_;
    std::vector<uint8_t> data_;
    bool readable_ = true;
    uint64_t version_ = 1;
};

uint64_t NextTextureId();

}  // namespace plotwave::platform
