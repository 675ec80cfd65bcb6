#pragma once
// Off-screen targets and the pool of temporary ones that captures and imposters borrow per frame.

#include "platform/render/Texture.h"

#include <memory>
#include <vector>

namespace plotwave::platform {

enum class RenderTextureFormat { Default, RGB565, ARGB4444 };

std::string_view RenderTextureFormatName(RenderTextureFormat format);

class RenderTexture : public Texture {
public:
    // Fails (null, logged) on a size outside 1..maxSide.
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0,
                                                 RenderTextureFormat format = RenderTextureFormat::Default,
                                                 int maxSide = 16384);
    bool IsRenderTexture() const override { return true; }
    RenderTextureFormat Format() const { return format_; }
    int DepthBits() const { return depthBits_; }
    // Bumped on every render into the texture, so devices know when a sampled copy is stale.
    uint64_t ContentVersion() const { return contentVersion_; }
    void MarkRendered() { ++contentVersion_; }

private:
    RenderTexture(int width, int height, int depthBits, RenderTextureFormat format);
    RenderTextureFormat format_;
    int depthBits_;
    uint64_t contentVersion_ = 0;
};

// GetTemporary hands out a free pooled texture of the same size, depth and format, or a new one;
// Release gives it back. Releasing a texture that is not on loan (twice, or never lent) is refused
// and logged, so the pool can never lend one texture to two users.
class RenderTexturePool {
public:
    std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                RenderTextureFormat format = RenderTextureFormat::Default);
    // True when the texture was on loan and is back in the pool; null is ignored (true).
    bool Release(const std::shared_ptr<RenderTexture>& texture);

    size_t LentCount() const { return lent_.size(); }
    size_t FreeCount() const { return free_.size(); }
    // Number of refused releases so far (tests assert zero after a scenario).
    size_t RefusedReleases() const { return refused_; }
    // Frees every texture not on loan.
    void ReleaseUnused() { free_.clear(); }
    void SetMaxSide(int maxSide) { maxSide_ = maxSide; }

private:
    std::vector<std::shared_ptr<RenderTexture>> lent_;
    std::vector<std::shared_ptr<RenderTexture>> free_;
    size_t refused_ = 0;
    int maxSide_ = 16384;
};

}  // namespace plotwave::platform
