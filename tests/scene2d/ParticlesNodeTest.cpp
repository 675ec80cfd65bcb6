/*
 * Checks the particle node against a recording render device and fixture files on disk. Tests
 * describe nodes with ParticlesOf, and Load takes them through the handler's steps in the order
 * they need: request into the cache, load the cache, create each instance under the rig. The tests
 * then look at the effect, its material and the draws recorded for the current frame. Device,
 * resource provider and cache belong to the fixture and serve all nodes of a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "platform/render/RecordingDevice.h"
#include "resources/LocalFileProvider.h"
#include "resources/ResourceCache.h"
#include "scene2d/nodes/ParticlesNode.h"

using namespace plotwave;
using namespace plotwave::scene2d;
using namespace plotwave::scene2d::test;

namespace {

// The defaults describe a node that builds, so a test changes just the field whose effect it is
// after.
std::shared_ptr<ParticlesNode::Description> ParticlesOf(std::string id, std::string layer = "bg",
                                                       std::string atlas = "particles/fx_atlas.json") {
    auto d = std::make_shared<ParticlesNode::Description>();
    d->id = std::move(id);
    d->path = std::string("particles/fx_bundle.json");
    d->atlasPath = std::move(atlas);
    d->emitter = std::string("burst");
    d->layer = std::move(layer);
    return d;
}

class ParticlesNodeTest : public SceneFixture {
protected:
    ParticlesNodeTest() {
        handler = world->CreateObject("particle handler")->AddComponent<ParticlesNode>();
        // The handler's object exists before any node does. It goes into the baseline so that the
        // last test can expect zero node objects.
        ++baseObjects;
    }
    // This body runs before the members are destroyed, so the cache and the device scope still
    // exist for the unload and the end of the frame.
    ~ParticlesNodeTest() override {
        cache.Unload();
        platform::Graphics::EndFrame();
    }

    // Requests and loads the descriptions' bundles, then builds each under the rig.
    std::vector<ParticlesNodeInstance*> Load(std::initializer_list<std::shared_ptr<ParticlesNode::Description>> all) {
        // All requests go in before the one load, which lets descriptions with equal paths share a
        // cache entry.
        for (const auto& d : all) handler->RequestResources(cache, *d);
        bool loaded = false;
        cache.Load([&] { loaded = true; });
        EXPECT_TRUE(loaded);
        std::vector<ParticlesNodeInstance*> nodes;
        // A description that builds nothing leaves a null at its own index, since dynamic_cast of
        // null is null. Callers can match results to descriptions by position.
        for (const auto& d : all) nodes.push_back(dynamic_cast<ParticlesNodeInstance*>(handler->Create(cache, d, *rig)));
        return nodes;
    }

    // Declaration order matters here: members are destroyed in reverse, so the cache goes before
    // the provider, and the scope before the device it refers to.
    platform::RecordingDevice device;
    platform::ScopedDevice scope{device};
    resources::ResourceProvider::Scoped provider{
        std::make_shared<resources::LocalFileProvider>(std::string(PLOTWAVE_FIXTURES_DIR))};
    resources::ResourceCache cache;
    ParticlesNode* handler = nullptr;
};

}  // namespace

TEST_F(ParticlesNodeTest, RequestsOneBundleLoaderByBothPathsAndNothingWithoutAPath) {
    RecordingRequests requests;
    auto none = ParticlesOf("a");
    none->path = std::string();
    handler->RequestResources(requests, *none);
    EXPECT_TRUE(requests.keys.empty());
    handler->RequestResources(requests, *ParticlesOf("b"));
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"particles/fx_bundle.json@particles/fx_atlas.json"}));
}

TEST_F(ParticlesNodeTest, ALoadThatCannotFindItsPiecesCompletesWithNoBundle) {
    // In order: an empty atlas path, no atlas key at all, a missing bundle, a missing atlas, and
    // an image where the bundle's JSON belongs.
    struct Case {
        std::vector<std::string> keys;
    } cases[] = {{{"particles/fx_bundle.json", ""}},
                 {{"particles/fx_bundle.json"}},
                 {{"particles/missing.json", "particles/fx_atlas.json"}},
                 {{"particles/fx_bundle.json", "particles/missing.json"}},
                 {{"particles/fx.png", "particles/fx_atlas.json"}}};
    for (const Case& c : cases) {
        auto loader = std::make_shared<ParticleBundleLoader>();
        int completions = 0;
        loader->Load(c.keys, [&] { ++completions; });
        // Failure shows as a null value after exactly one completion, not as a callback that stays
        // away.
        EXPECT_EQ(completions, 1) << resources::MakeKey(c.keys);
        EXPECT_EQ(loader->value, nullptr) << resources::MakeKey(c.keys);
    }
    // The first case again, this time through handler and cache: the load completes and Create
    // gives null.
    auto d = ParticlesOf("empty atlas", "bg", "");
    EXPECT_EQ(Load({d})[0], nullptr);
}

TEST_F(ParticlesNodeTest, TwoNodesShareOneBundleAndTextureEachWithItsOwnEffect) {
    auto a = ParticlesOf("a");
    a->x = 3;
    // About pi/2, which the transform below reports as 90 degrees.
    a->rotation = 1.5707964f;
    auto b = ParticlesOf("b", "fg");
    auto nodes = Load({a, b});
    ASSERT_NE(nodes[0], nullptr);
    ASSERT_NE(nodes[1], nullptr);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_NE(&nodes[0]->Effect(), &nodes[1]->Effect());
    auto texture = nodes[0]->Effect().Renderer()->GetMaterial()->MainTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, nodes[1]->Effect().Renderer()->GetMaterial()->MainTexture());

    platform::SceneObject* object = nodes[0]->Effect().Object();
    EXPECT_EQ(object->Name(), "a");
    EXPECT_EQ(object->Parent(), rig->GetLayer("bg"));
    EXPECT_EQ(object->Layer(), rig->GetLayer("bg")->Layer());
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().x, 3);
    EXPECT_NEAR(object->GetTransform().LocalEulerAngles().z, 90, 1e-4);  // radians in the node
    nodes[0]->SetDepth(2);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().z, 2);

    // The cache's unload drops its hold; the shown effects keep drawing with the texture.
    cache.Unload();
    EXPECT_EQ(texture, nodes[0]->Effect().Renderer()->GetMaterial()->MainTexture());
    nodes[0]->Update(0.1f);
    EXPECT_FALSE(platform::Graphics::FrameDraws().empty());
}

TEST_F(ParticlesNodeTest, ColourReachesOnlyItsLayerAndAHiddenEffectNeitherStepsNorDraws) {
    auto nodes = Load({ParticlesOf("a", "bg")});
    ParticlesNodeInstance* node = nodes[0];
    ASSERT_NE(node, nullptr);
    const auto& material = node->Effect().Renderer()->GetMaterial();
    node->SetColor("fg", {1, 0, 0, 1}, 0.5f);
    EXPECT_EQ(material->GetMainColor(), (platform::Color{1, 1, 1, 1}));
    EXPECT_FALSE(material->IsKeywordEnabled("SATURATION"));
    node->SetColor("bg", {1, 0, 0, 1}, 0.5f);
    EXPECT_EQ(material->GetMainColor(), (platform::Color{1, 0, 0, 1}));

    node->Update(0.1f);
    ASSERT_FALSE(node->Effect().Particles().empty());
    const float age = node->Effect().Particles()[0].age;
    // Drops the draws of the visible update, so an empty list further down speaks for the hidden
    // one alone.
    platform::Graphics::EndFrame();
    node->SetVisible(false);
    node->Update(0.1f);
    EXPECT_FLOAT_EQ(node->Effect().Particles()[0].age, age);
    EXPECT_TRUE(platform::Graphics::FrameDraws().empty());
    node->SetVisible(true);
    node->Update(0.1f);
    // The hidden 0.1 s is not caught up: the age grows by this one step, not by two.
    EXPECT_FLOAT_EQ(node->Effect().Particles()[0].age, age + 0.1f);

    node->Destroy();
    // Destruction may be done at once or be pending until later, so both outcomes pass.
    EXPECT_TRUE(node->Effect().Object() == nullptr || node->Effect().Object()->IsDestroyPending());
}

TEST_F(ParticlesNodeTest, NothingIsBuiltWithoutLayerBundleOrEmitter) {
    auto noLayer = ParticlesOf("a", "nowhere");
    auto noEmitter = ParticlesOf("b");
    // Differs from the default "burst" in case alone, so emitter names must match exactly.
    noEmitter->emitter = std::string("Burst");
    auto nodes = Load({noLayer, noEmitter});
    EXPECT_EQ(nodes[0], nullptr);
    EXPECT_EQ(nodes[1], nullptr);
    EXPECT_EQ(NodeObjects(), 0u);
}
