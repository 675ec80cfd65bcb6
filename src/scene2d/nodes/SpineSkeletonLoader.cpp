/*
 * Loads a skeleton in a chain of callbacks: the skeleton text, then the atlas text, then the atlas
 * pages side by side, and at last Build. A shared Pending record carries the texts, the textures
 * and the completion callback from step to step. A missing key or text ends the chain early with
 * the value still null, and completion is reported all the same, so the callback alone does not
 * mean success.
 */
#include "scene2d/nodes/SpineSkeletonLoader.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/skeleton/spine/SpineAtlas.h"
#include "resources/ResourceProvider.h"
#include "resources/TextureLoader.h"

namespace plotwave::scene2d {

using platform::Texture2D;
using platform::spine::PageStem;

std::shared_ptr<platform::Shader> SpineSkeletonLoader::SharedShader;

struct SpineSkeletonLoader::Pending {
    std::string skeletonText;
    std::string atlasText;
    size_t pageCount = 0;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::function<void()> onComplete;
};

std::vector<std::string> SpineSkeletonLoader::PagePaths(std::string_view atlasPath, std::string_view atlasText) {
    const size_t slash = atlasPath.find_last_of('/');
    const std::string folder = slash == std::string_view::npos ? std::string() : std::string(atlasPath.substr(0, slash));
    std::vector<std::string> pages;
    std::string line;
    auto finish = [&] {
        // The ending is tested before trimming, so "hero.png " with a trailing space is no page,
        // while " hero.png" is one. With the atlas path "chars/hero.atlas" the latter gives
        // "chars/hero.png".
        if (line.size() >= 4 && line.compare(line.size() - 4, 4, ".png") == 0) {
            size_t begin = line.find_first_not_of(" \t");
            size_t end = line.find_last_not_of(" \t");
            std::string trimmed = begin == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
            pages.push_back(folder.empty() ? trimmed : folder + "/" + trimmed);
        }
        line.clear();
    };
    for (char c : atlasText) {
        // Dropped so that lines ending in "\r\n" still pass the ".png" test.
        if (c == '\r') continue;
        if (c == '\n') finish();
        else line.push_back(c);
    }
    // Takes in a last line that has no newline after it.
    finish();
    return pages;
}

void SpineSkeletonLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    value = nullptr;
    unloaded_ = false;
    if (keys.size() < 2 || keys[0].empty() || keys[1].empty()) {
        onComplete();
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->onComplete = std::move(onComplete);
    // The callbacks hold a bare `this`, so each one checks this weak reference before touching a
    // member. If the loader is gone they stop, and onComplete is not called.
    std::weak_ptr<ResourceLoader> weak = weak_from_this();
    const std::string skeletonPath = keys[0], atlasPath = keys[1];
    resources::ResourceProvider::LoadText(skeletonPath, [this, weak, pending, atlasPath](std::optional<std::string> skeleton) {
        if (weak.expired()) return;
        if (!skeleton || skeleton->empty()) {
            pending->onComplete();
            return;
        }
        pending->skeletonText = std::move(*skeleton);
        resources::ResourceProvider::LoadText(atlasPath, [this, weak, pending, atlasPath](std::optional<std::string> atlas) {
            if (weak.expired()) return;
            if (!atlas || atlas->empty()) {
                pending->onComplete();
                return;
            }
            pending->atlasText = std::move(*atlas);
            const std::vector<std::string> pages = PagePaths(atlasPath, pending->atlasText);
            // Stored before the first page request, since the last texture to arrive is recognised
            // by comparing against this count.
            pending->pageCount = pages.size();
            if (pages.empty()) {
                // With no pages no texture callback would ever run, so the build is started from
                // here.
                Build(pending);
                return;
            }
            pending->textures.reserve(pages.size());
            for (const std::string& page : pages) {
                resources::TextureLoader::Load(page, [this, weak, pending, page](resources::TextureRef texture) {
                    if (weak.expired()) return;
                    if (!texture) texture = Texture2D::Create(2, 2, platform::TextureFormat::ARGB32, 1);
                    // Textures are stored in order of arrival, which need not be page order; the
                    // name is what ties each one to its page.
                    if (texture) texture->SetName(PageStem(page));
                    pending->textures.push_back(std::move(texture));
                    if (pending->textures.size() == pending->pageCount) Build(pending);
                });
            }
        });
    });
}

void SpineSkeletonLoader::Build(const std::shared_ptr<Pending>& pending) {
    std::function<void()> done = std::move(pending->onComplete);
    // Unload during a load leaves the value null, yet the completion below still runs so that the
    // waiting caller is told.
    if (!unloaded_) {
        // The template, the atlas and the textures are shared: whatever the build does not keep is freed with them.
        platform::Material materialTemplate(SharedShader);
        auto atlas = platform::spine::SpineAtlas::Parse(pending->atlasText, pending->textures, materialTemplate);
        if (atlas) value = platform::spine::SkeletonData::ReadJson(pending->skeletonText, atlas, 1.0f);
    }
    pending->textures.clear();
    if (done) done();
}

void SpineSkeletonLoader::Unload() {
    // The flag reaches a load still in progress, which would otherwise set the value again in
    // Build. The next Load clears it.
    unloaded_ = true;
    value = nullptr;
}

}  // namespace plotwave::scene2d
