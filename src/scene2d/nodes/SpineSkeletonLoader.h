#pragma once
// SpineSkeletonLoader: the resource-cache loader of a Spine skeleton, keyed by [skeleton path, atlas path]. It
// reads both texts through the current provider, requests every atlas page picture at once (a missing one becomes
// a 2 x 2 placeholder), and builds the runtime's atlas and skeleton data at scale 1 on a material template of the
// process-wide shared shader.
//
// Pages are the atlas lines (after "\r" is dropped) whose untrimmed text ends exactly in ".png"; the page path is
// the atlas path's folder joined with the trimmed line.
//
// Ownership: the value shares the atlas, its page materials and textures. Unload drops the loader's references; a
// skeleton still drawing keeps what it uses alive.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/skeleton/spine/SkeletonData.h"
#include "resources/ResourceLoader.h"

namespace plotwave::scene2d {

using SpineSkeletonRef = std::shared_ptr<platform::spine::SkeletonData>;

class SpineSkeletonLoader : public resources::TypedResourceLoader<SpineSkeletonRef> {
public:
    // The shader of every skeleton material, set by the Spine handler before loads start.
    static std::shared_ptr<platform::Shader> SharedShader;

    // The page paths named by an atlas text, in order.
    static std::vector<std::string> PagePaths(std::string_view atlasPath, std::string_view atlasText);

    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    void Unload() override;

private:
    struct Pending;
    void Build(const std::shared_ptr<Pending>& pending);

    bool unloaded_ = false;
};

}  // namespace plotwave::scene2d
