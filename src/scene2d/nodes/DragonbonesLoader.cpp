/*
 * Turns a skeleton path and its atlas paths into one record of parsed JSON maps and pictures. Load
 * is a chain of callbacks: the skeleton text, then the atlas texts side by side, then a picture
 * per atlas, with a shared Pending counting down to the single completion call. A step that finds
 * its map in the caches goes on at once, without a read. The callbacks hold the loader weakly and
 * stop without calling onComplete once it is gone, so a shared_ptr has to own the loader.
 */
#include "scene2d/nodes/DragonbonesLoader.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceProvider.h"

namespace plotwave::scene2d {

using platform::Log;
using resources::ResourceProvider;

namespace {

constexpr std::string_view kSkeletonSuffix = "_ske.json";

std::weak_ptr<ResourceProvider>& RememberedProvider() {
    static std::weak_ptr<ResourceProvider> provider;
    return provider;
}

}  // namespace

// State shared by the callbacks of one Load call. The record reaches value only through report, so
// a half-filled one is not seen there.
struct DragonbonesLoader::Pending {
    DragonBonesDataRef data;
    size_t countdown = 0;
    std::function<void()> onComplete;
};

std::optional<std::string> DragonbonesLoader::DerivedAtlasPath(std::string_view skeletonPath) {
    // The last match counts and what follows it is dropped: "chars/hero_ske.json.txt" gives
    // "chars/hero_tex.json".
    const size_t at = skeletonPath.rfind(kSkeletonSuffix);
    if (at == std::string_view::npos) return std::nullopt;
    return std::string(skeletonPath.substr(0, at)) + "_tex.json";
}

// For example "art/Resources/chars/hero_tex.json" with "hero_tex.webp": the text up to and
// including "Resources/" goes, the folder "chars/" is put before the image, and ".webp" gives way
// to ".png", so the result is "chars/hero_tex.png". A path that begins with "Resources/" keeps it,
// as the segment needs a slash before it.
std::string DragonbonesLoader::ImageName(std::string_view atlasPath, std::string_view imagePath) {
    std::string_view q = atlasPath;
    // Only a whole "Resources" segment followed by a separator is dropped (with what lies before it).
    constexpr std::string_view kFolder = "Resources";
    const size_t p = q.rfind(kFolder);
    if (p != std::string_view::npos && p > 0 && q[p - 1] == '/' && p + kFolder.size() < q.size() &&
        q[p + kFolder.size()] == '/') {
        q = q.substr(p + kFolder.size() + 1);
    }
    std::string name;
    const size_t slash = q.rfind('/');
    if (slash != std::string_view::npos && slash > 0) name = std::string(q.substr(0, slash + 1));
    name += imagePath;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".png";
}

resources::LruCache<JsonMap>& DragonbonesLoader::SkeletonFiles() {
    static resources::LruCache<JsonMap> cache(kDragonbonesSkeletonFiles);
    return cache;
}

resources::LruCache<JsonMap>& DragonbonesLoader::AtlasFiles() {
    static resources::LruCache<JsonMap> cache(kDragonbonesAtlasFiles);
    return cache;
}

void DragonbonesLoader::CheckProvider() {
    std::shared_ptr<ResourceProvider> current = ResourceProvider::Current();
    std::shared_ptr<ResourceProvider> remembered = RememberedProvider().lock();
    // A provider that has expired or was never set locks to null and so also counts as a change.
    if (remembered && remembered == current) return;
    SkeletonFiles().Clear();
    AtlasFiles().Clear();
    RememberedProvider() = current;
}

// Null stands for every failure: no text, empty text, bad JSON (the only one logged) or a top
// level that is not an object.
JsonMap DragonbonesLoader::Parse(const std::optional<std::string>& text) {
    if (!text || text->empty()) return nullptr;
    platform::JsonParsed parsed = platform::ParseJson(*text);
    if (!parsed.ok) {
        Log::Info("JSON parse exception " + parsed.error);
        return nullptr;
    }
    if (!parsed.value.IsObject()) return nullptr;
    return std::make_shared<const platform::JsonValue>(std::move(parsed.value));
}

void DragonbonesLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    value = nullptr;
    unloaded_ = false;
    if (keys.empty() || keys[0].empty()) {
        onComplete();
        return;
    }
    const std::string skeletonPath = keys[0];
    std::vector<std::string> atlasPaths;
    // Only the second key decides: if it is empty, later keys are ignored and the path is derived.
    const bool explicitAtlases = keys.size() > 1 && !keys[1].empty();
    if (explicitAtlases) {
        atlasPaths.assign(keys.begin() + 1, keys.end());
    } else if (std::optional<std::string> derived = DerivedAtlasPath(skeletonPath)) {
        atlasPaths.push_back(std::move(*derived));
    } else {
        onComplete();
        return;
    }
    CheckProvider();

    auto pending = std::make_shared<Pending>();
    pending->onComplete = std::move(onComplete);
    std::weak_ptr<ResourceLoader> weak = weak_from_this();
    auto report = [this, weak, pending] {
        if (weak.expired() || !pending->onComplete) return;
        // After an Unload during the load, value stays null, but the caller is still told that the
        // load has ended.
        if (!unloaded_) value = pending->data;
        // Moved out and cleared before the call, so a second report finds nothing to call.
        std::function<void()> done = std::move(pending->onComplete);
        pending->onComplete = nullptr;
        done();
    };
    auto startAtlases = [this, weak, pending, report, atlasPaths, explicitAtlases](JsonMap skeleton) {
        if (weak.expired()) return;
        if (!skeleton) {
            std::function<void()> done = std::move(pending->onComplete);
            pending->onComplete = nullptr;
            if (done) done();
            return;
        }
        pending->data = std::make_shared<DragonBonesData>();
        pending->data->armature = std::move(skeleton);
        // Set to the full number before the first atlas starts: a cached one may finish inside the
        // loop, and the count must not reach zero while others have yet to start.
        pending->countdown = atlasPaths.size();
        if (atlasPaths.empty()) {
            report();
            return;
        }
        auto countDown = [pending, report] {
            if (pending->countdown > 0 && --pending->countdown == 0) report();
        };
        for (const std::string& atlasPath : atlasPaths) {
            auto withAtlas = [this, weak, pending, countDown, atlasPath, explicitAtlases](JsonMap atlas) {
                if (weak.expired()) return;
                const platform::JsonValue* imagePath = atlas ? atlas->Find("imagePath") : nullptr;
                // An unreadable atlas, or one without "imagePath", still counts as finished but
                // adds no entry, so the record can hold fewer atlases than there are paths.
                if (!imagePath) {
                    countDown();
                    return;
                }
                const std::string image = !imagePath->IsString() ? std::string()
                                          : explicitAtlases    ? imagePath->AsString()
                                                               : ImageName(atlasPath, imagePath->AsString());
                resources::TextureLoader::Load(image, [this, weak, pending, countDown, atlas](resources::TextureRef texture) {
                    if (weak.expired()) return;
                    if (!texture) texture = platform::Texture2D::Create(2, 2, platform::TextureFormat::ARGB32, 1);
                    if (unloaded_) {
                        resources::TextureLoader::UnloadTexture(texture);
                    } else {
                        pending->data->atlases.emplace_back(atlas, std::move(texture));
                    }
                    countDown();
                });
            };
            if (JsonMap cached = AtlasFiles().Get(atlasPath)) {
                withAtlas(std::move(cached));
                continue;
            }
            ResourceProvider::LoadText(atlasPath, [weak, atlasPath, withAtlas](std::optional<std::string> text) {
                if (weak.expired()) return;
                JsonMap atlas = Parse(text);
                if (atlas && atlas->Find("imagePath") && resources::ResourceCache::CachingEnabled) {
                    AtlasFiles().Add(atlasPath, atlas);
                }
                withAtlas(std::move(atlas));
            });
        }
    };
    if (JsonMap cached = SkeletonFiles().Get(skeletonPath)) {
        startAtlases(std::move(cached));
        return;
    }
    ResourceProvider::LoadText(skeletonPath, [weak, skeletonPath, startAtlases](std::optional<std::string> text) {
        if (weak.expired()) return;
        JsonMap skeleton = Parse(text);
        if (skeleton && resources::ResourceCache::CachingEnabled) SkeletonFiles().Add(skeletonPath, skeleton);
        startAtlases(std::move(skeleton));
    });
}

void DragonbonesLoader::Unload() {
    // The flag is for pictures still on their way: their callbacks release them instead of storing
    // them.
    unloaded_ = true;
    if (value) {
        for (auto& [atlas, texture] : value->atlases) resources::TextureLoader::UnloadTexture(texture);
    }
    value = nullptr;
}

}  // namespace plotwave::scene2d
