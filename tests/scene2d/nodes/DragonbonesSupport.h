/*
 * Load is the centre of these fixtures: it collects resources into the fixture's cache, requires
 * loading to finish within the call, and then builds the node into the rig. Hero and the accessors
 * chained on it read the armature that came out of this. The constructor has already filled the
 * in-memory provider, so a test that needs further files puts them there before it calls Load.
 */
#pragma once
// Fixtures of the DragonBones node tests: the hero and outfit data sets (HeroFixture.h) served from memory under
// "chars/", the DragonBones handler on the skeleton test shader, a fresh factory and empty file caches.

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/dragonbones/HeroFixture.h"
#include "platform/skeleton/spine/TinySkeleton.h"
#include "resources/ResourceCache.h"
#include "scene2d/SceneTestSupport.h"
#include "scene2d/nodes/DragonbonesNode.h"
#include "scene2d/nodes/MemoryProvider.h"

namespace plotwave::scene2d::test {

using platform::dragonbones::Factory;
using platform::dragonbones::test::FixtureText;

inline constexpr float kPi = 3.14159265358979323846f;

inline resources::ByteArray PngFixture() {
    // Binary mode keeps the PNG bytes as they are where text mode would translate line ends. If
    // the file does not open, the result is an empty array.
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern-8x8.png", std::ios::binary);
    return resources::ByteArray(std::istreambuf_iterator<char>(in), {});
}

inline std::shared_ptr<DragonbonesNode::Description> HeroDescription(std::string id = "hero",
                                                             std::vector<std::string> atlases = {}) {
    auto d = std::make_shared<DragonbonesNode::Description>();
    d->id = std::move(id);
    d->path = "chars/hero_ske.json";
    for (std::string& a : atlases) d->atlasPaths.push_back(std::move(a));
    d->layer = "bg";
    return d;
}

class DragonbonesNodeTest : public SceneFixture {
protected:
    DragonbonesNodeTest() {
        handler = world->FindObject("handlers")->AddComponent<DragonbonesNode>();
        handler->_shader = platform::spine::test::TestShader();
        for (const char* name : {"hero_ske.json", "hero_tex.json", "outfit_ske.json", "outfit_tex.json"}) {
            provider->Put(std::string("chars/") + name, FixtureText(name));
        }
        provider->files["chars/hero_tex.png"] = PngFixture();
        provider->files["chars/outfit_tex.png"] = PngFixture();
        // These caches are reached through static functions and outlive a test; without clearing,
        // an entry from an earlier test with the same chars/ path could be served again.
        DragonbonesLoader::SkeletonFiles().Clear();
        DragonbonesLoader::AtlasFiles().Clear();
    }
    ~DragonbonesNodeTest() override {
        // The rig goes first, so its nodes are gone when the cache unloads what they were built
        // from. Left to the base class, the rig would outlive the cache member.
        rig.reset();
        cache.Unload();
    }

    void Load(const std::shared_ptr<NodeDescription>& description) {
        Scene2D::CollectResources(&cache, nullptr, description, {});
        bool done = false;
        cache.Load([&] { done = true; });
        // A failed ASSERT leaves Load but not the calling test, which then goes on with nothing
        // built.
        ASSERT_TRUE(done);
        Scene2D::BuildNode(cache, description, *rig, {});
    }
    // Null if no node "hero" exists or it has another type. The three accessors below dereference
    // the result, so they need a successful Load first.
    DragonbonesNodeInstance* Hero() { return dynamic_cast<DragonbonesNodeInstance*>(Node("hero")); }
    platform::dragonbones::Armature& Armature() { return *Hero()->GetArmature(); }
    platform::dragonbones::Slot& Face() { return *Armature().GetSlot("face"); }
    float HairRotation() { return Armature().GetBone("hair")->Global().rotation; }

    // The outfit data set as a skin node's loader would give it.
    DragonBonesDataRef Outfit() {
        auto loader = std::make_shared<DragonbonesLoader>();
        bool done = false;
        loader->Load({"chars/outfit_ske.json"}, [&] { done = true; });
        EXPECT_TRUE(done);
        outfitLoaders.push_back(loader);
        return loader->value;
    }

    std::shared_ptr<MemoryProvider> provider = std::make_shared<MemoryProvider>();
    // Order matters here: provider must be declared before the scope that uses it, and since
    // members die in reverse order, the cache and the loaders go while factory and provider are
    // still in place.
    resources::ResourceProvider::Scoped scopedProvider{provider};
    Factory::Scoped factory{std::make_shared<Factory>()};
    resources::ResourceCache cache;
    DragonbonesNode* handler = nullptr;
    std::vector<std::shared_ptr<DragonbonesLoader>> outfitLoaders;
};

}  // namespace plotwave::scene2d::test
