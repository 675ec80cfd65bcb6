// The story's particles command through the scene module: its bundle requested in Preload and shared with the
// particles nodes, its effect placed on an object of its own, and that object gone with the next state.

#include <gtest/gtest.h>

#include <numbers>

#include "SceneModuleSupport.h"
#include "scene2d/nodes/ParticlesNode.h"

namespace plotwave::scene2d::test {
namespace {

// The defaults name a bundle, layer and emitter that exist, so a test passes just the argument it
// wants to vary or break.
std::shared_ptr<cmd::Particles> Effect(std::string layer = "bg", std::string emitter = "burst",
                                       std::string path = "particles/fx_bundle.json") {
    auto c = At<cmd::Particles>(0);
    c->path = std::move(path);
    c->atlasPath = std::string("particles/fx_atlas.json");
    c->emitter = std::move(emitter);
    c->layer = std::move(layer);
    return c;
}

class ParticlesCommandTest : public LoadingSceneModuleFixture {
protected:
    // The prop is an ordinary object beside the effects: it gives their draw order something to be
    // compared with and shows that a new state removes the effects alone.
    ParticlesCommandTest() { StartChapter({{"bg", 1}, {"fg", 1}}, {Group("prop", {Leaf("prop-body")})}); }
    ~ParticlesCommandTest() override {
        // Runs before the base fixture is destroyed, while the module is still there to take its
        // layers down.
        module->ApplyLayers(std::nullopt);
        platform::Graphics::EndFrame();
    }
    std::vector<scene2d::SceneObject*> ParticleObjects() { return ObjectsNamed("particle_"); }
    // Gives null when the object holds no particles node, which is how an unknown layer or emitter
    // shows.
    static ParticlesNodeInstance* NodeOf(scene2d::SceneObject& object) { return FirstNode<ParticlesNodeInstance>(object); }
};

TEST_F(ParticlesCommandTest, PreloadRequestsOneBundleByBothPathsAndNoneWithoutAPath) {
    RecordingRequests requests;
    module->Preload({Effect(), Effect("fg"), Effect("bg", "burst", "")}, requests);
    // The key joins both paths with "@" and leaves the layer out, so the "bg" and "fg" commands
    // ask for the same bundle. Preload passes on the repeated key as it is; the command with an
    // empty path adds none.
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"particles/fx_bundle.json@particles/fx_atlas.json",
                                                       "particles/fx_bundle.json@particles/fx_atlas.json"}));
}

TEST_F(ParticlesCommandTest, TwoCommandsMakeTwoPlacedObjectsThatTheNextStateRemoves) {
    auto a = Effect();
    a->x = 3;
    a->y = -2;
    a->scale = 2;
    a->rotation = 90;  // degrees
    // Objects come back in the order of the commands, so objects[0] belongs to a, with the values
    // set above, and objects[1] to the plain "fg" effect.
    Play({Add("P", "prop"), a, Effect("fg")});
    std::vector<scene2d::SceneObject*> objects = ParticleObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NE(objects[0]->Id(), objects[1]->Id());
    ParticlesNodeInstance* node = NodeOf(*objects[0]);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(NodeOf(*objects[1]), nullptr);
    EXPECT_EQ(node->Effect().Renderer()->GetMaterial()->MainTexture(),
              NodeOf(*objects[1])->Effect().Renderer()->GetMaterial()->MainTexture())
        << "one bundle for both";
    particles::ParticleEffect& effect = node->Effect();
    EXPECT_FLOAT_EQ(effect.X(), 3);
    EXPECT_FLOAT_EQ(effect.Rotation(), std::numbers::pi_v<float> / 2) << "radians in the effect";
    EXPECT_EQ(effect.Object()->Parent(), objects[0]->Root().TryGetLayer("bg"));
    EXPECT_EQ(node->Layer(), "bg");
    // Placed in front of the object the state added, with the layer tint.
    EXPECT_GT(objects[0]->orderKey, module->FindObject("P")->orderKey);
    EXPECT_GT(objects[1]->orderKey, objects[0]->orderKey);

    // Particles come with time, so the node is moved on by a tenth of a second before they are
    // looked for.
    node->Update(0.1f);
    EXPECT_FALSE(effect.Particles().empty());

    Play({Add("P", "prop")});
    EXPECT_TRUE(ParticleObjects().empty());
    EXPECT_NE(module->FindObject("P"), nullptr);
}

TEST_F(ParticlesCommandTest, AMissingBundleLayerOrEmitterShowsNothing) {
    // No bundle: no object at all. No such layer or emitter: an empty object until the next state.
    Play({Effect("bg", "burst", "particles/missing.json")});
    EXPECT_TRUE(ParticleObjects().empty());
    // The first command names a layer that was not set up; the second differs from "burst" in its
    // capital letter alone, as emitter names are matched by case.
    Play({Effect("nowhere"), Effect("bg", "Burst")});
    std::vector<scene2d::SceneObject*> objects = ParticleObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(NodeOf(*objects[0]), nullptr);
    EXPECT_EQ(NodeOf(*objects[1]), nullptr);
    // Empty objects must go with the next state as well, though they have no node to clean up.
    Play({});
    EXPECT_TRUE(ParticleObjects().empty());
}

TEST_F(ParticlesCommandTest, ALayerColourTintsTheCommandsEffect) {
    auto colour = At<cmd::CameraColor>(0);
    colour->layers = {"bg"};
    colour->r = 1;
    colour->g = 0;
    colour->b = 0;
    colour->saturation = 1;
    // The colour is listed before the effect, so the tint is already set on "bg" when the effect's
    // object is made and must still reach its material.
    Play({colour, Effect()});
    std::vector<scene2d::SceneObject*> objects = ParticleObjects();
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_NE(NodeOf(*objects[0]), nullptr);
    EXPECT_EQ(NodeOf(*objects[0])->Effect().Renderer()->GetMaterial()->GetMainColor(), (platform::Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace plotwave::scene2d::test
