// Object transitions on the recording device: the instant and movement kinds on the object's root, the shader
// kinds' materials and their fall-back, imposters (one render per layer with that layer alone on the render
// camera's layer, textures back in the pool), and two shader transitions sharing an object's imposter slot.

#include <gtest/gtest.h>

#include "SceneModuleSupport.h"
#include "platform/render/Renderer.h"
#include "scene2d/ObjectImposter.h"

namespace plotwave::scene2d::test {
namespace {

using Type = cmd::ObjectTransitionType;
// An engine render layer, not one of the named scene layers "bg" and "fg". It serves as a layer
// index and, shifted, as a bit of the camera's culling mask.
constexpr int kImposterLayer = 7;

// The box is given as centre and half size: {{1, 1, 0}, {1, 2, 0}} spans x from 0 to 2 and y from
// -1 to 3. A plain Leaf has no such bounds, which the "flat" object relies on.
std::shared_ptr<FakeNode::Description> BoxLeaf(std::string id, std::string layer, Bounds box) {
    auto d = Leaf(std::move(id), std::move(layer));
    d->bounds = box;
    return d;
}

// start and time are seconds on the timeline, so start 0.5 with time 1.5 ends at 2. With out false
// the object comes in and is shown at the end.
std::shared_ptr<cmd::ObjectTransition> Transition(std::string object, Type type, bool out, float start, float time) {
    auto c = At<cmd::ObjectTransition>(start, "ot");
    c->objectID = std::move(object);
    c->type = type;
    c->outTransition = out;
    c->time = time;
    return c;
}

// Depth-first search in which the first match wins. An object waiting for destruction is passed
// over, so a leftover from an earlier state does not hide its successor of the same name.
platform::SceneObject* Named(platform::SceneObject& object, std::string_view name) {
    if (object.Name() == name && !object.IsDestroyPending()) return &object;
    for (platform::SceneObject* child : object.Children())
        if (platform::SceneObject* found = Named(*child, name)) return found;
    return nullptr;
}

class ObjectTransitionTest : public SceneModuleFixture {
protected:
    ObjectTransitionTest() {
        platform::SceneObject* cameraObject = world->CreateObject("Imposter Camera");
        cameraObject->SetLayer(kImposterLayer);
        imposterCamera = cameraObject->AddComponent<platform::Camera>();
        imposterCamera->view.orthographicSize = 9.6f;
        // With this single bit set, the camera sees an object only while that object is on the
        // imposter layer. Size and mask are compared again after the renders, as the imposter
        // changes the framing for them.
        imposterCamera->view.cullingMask = 1u << kImposterLayer;
        imposterCamera->SetEnabled(false);
        module->_imposterRenderCamera = imposterCamera;
        module->_objectFadeShader = platform::Shader::Find("ObjectTransition/Fade");
        // A box 2 × 4 world units: 200 × 400 scene units and pixels at this camera.
        StartChapter({{"bg", 1}, {"fg", 1}},
                     {Group("box", {BoxLeaf("box-body", "bg", {{0, 0, 0}, {1, 2, 0}})}),
                      Group("two", {BoxLeaf("two-back", "bg", {{1, 1, 0}, {1, 2, 0}}),
                                    BoxLeaf("two-front", "fg", {{1, 1, 0}, {1, 2, 0}})}),
                      Group("flat", {Leaf("flat-body")})});
        // Textures already lent out once the chapter has started are not the imposters' doing.
        // Lent() subtracts them, so it gives the number held by transitions.
        baseline = device.Pool().LentCount();
    }
    void Play(const story::CommandList& commands) {
        EnterState(commands);
        // Runs the commands due at time 0 without letting time pass, so a test can look at the
        // very start of a transition.
        timeline->Advance(0);
    }
    scene2d::SceneObject& Object(std::string_view id) { return *module->FindObject(id); }
    // Gives a leaf's engine object something to draw, so renders show which objects a camera saw.
    void Drawable(std::string_view leaf) {
        // The fake leaves name their engine objects "leaf:" plus the node id. Such an object
        // exists only after a state has added it, so Play has to come before Drawable.
        platform::SceneObject* object = FindNamed(std::string("leaf:") + std::string(leaf));
        ASSERT_NE(object, nullptr) << leaf;
        object->AddComponent<platform::MeshFilter>()->mesh = platform::Mesh::Quad({0, 0, 1, 1});
        object->AddComponent<platform::MeshRenderer>()->SetMaterial(
            std::make_shared<platform::Material>(platform::Shader::Find("Sprites/Default")));
    }
    // Searches the engine's own object tree from its roots, whereas Object() asks the module for a
    // scene object by its id.
    platform::SceneObject* FindNamed(std::string_view name) {
        for (platform::SceneObject* root : world->Roots())
            if (platform::SceneObject* found = Named(*root, name)) return found;
        return nullptr;
    }
    size_t Lent() { return device.Pool().LentCount() - baseline; }

    platform::Camera* imposterCamera = nullptr;
    size_t baseline = 0;
};

TEST_F(ObjectTransitionTest, InstantFormsShowOrHideWithoutAnImposter) {
    // Two ways to be instant: a time of zero or 0.0005 seconds, which is below one millisecond,
    // and a type outside the known kinds, here 42 and -1, even with a full second given.
    struct Case {
        Type type;
        float time;
        bool out;
    } cases[] = {{Type::Fade, 0, false},       {Type::Fade, 0.0005f, false}, {Type::Fade, 0, true},
                 {Type::WipeLeft, 0, false},   {Type::Flip, 0.0005f, true},  {static_cast<Type>(42), 1, false},
                 {static_cast<Type>(-1), 1, true}};
    for (const Case& c : cases) {
        Play({Add("A", "box"), Transition("A", c.type, c.out, 0, c.time)});
        const std::string name = std::to_string(static_cast<int>(c.type)) + (c.out ? " out" : " in") + " time " +
                                 std::to_string(c.time);
        EXPECT_EQ(Object("A").Visible(), !c.out) << name;
        EXPECT_EQ(Object("A").imposter, nullptr) << name;
        // Goes past the one second of the unknown kinds, to show that no later event turns the
        // visibility round.
        timeline->Advance(1.1f);
        EXPECT_EQ(Object("A").Visible(), !c.out) << name << " after its time";
        EXPECT_EQ(device.RenderCount("Imposter Camera"), 0u) << name;
    }
}

TEST_F(ObjectTransitionTest, MovementKindsSlideAndFlattenTheRoot) {
    auto at300 = At<cmd::MoveObjectXY>(0);
    at300->objectID = std::string("A");
    at300->x = 300;
    // The move and the slide are both due at time 0 with the move listed first, so the slide
    // starts from x 300: -(300 + 200) = -500.
    Play({Add("A", "box"), at300, Transition("A", Type::PopLeft, false, 0, 1)});
    EXPECT_FLOAT_EQ(Object("A").Root().Offset().x, -500) << "its x and its 200 wide box beyond the left edge";
    timeline->Advance(1.1f);
    // At 0.999 of an even slide, 500 × 0.001 = 0.5 units are left, which is why the tolerance is 1
    // and not an exact zero.
    EXPECT_NEAR(Object("A").Root().Offset().x, 0, 1) << "the last step's progress is 999 of 1000 ms";
    EXPECT_TRUE(Object("A").Visible());

    Play({Add("A", "box"), Transition("A", Type::Flip, true, 0, 1)});
    timeline->Advance(1.1f);
    EXPECT_NEAR(Object("A").Root().Stretch().x, 0, 0.01f) << "flat";
    // Unlike a shader kind going out, a movement kind leaves the object shown; it is out of sight
    // by its stretch or offset alone.
    EXPECT_TRUE(Object("A").Visible()) << "and shown by the closing event";

    Play({Add("A", "box"), Transition("A", Type::PopBottom, true, 0, 1)});
    timeline->Advance(1.1f);
    // The box is 400 high, and 0.999 of the way is 399.6, within the tolerance of 1.
    EXPECT_NEAR(Object("A").Root().Offset().y, -400, 1) << "one object height down";
    EXPECT_TRUE(Object("A").Visible());

    mainCamera->view.orthographicSize = 0;  // no view: the box adds nothing, and nothing divides by zero
    Play({Add("A", "box"), Transition("A", Type::PopBottom, false, 0, 1)});
    // The exact comparison also catches a division by zero, since a NaN is unequal to 0.
    EXPECT_EQ(Object("A").Root().Offset(), (Vector3{0, 0, 0}));
}

TEST_F(ObjectTransitionTest, AMissingWipeShaderFadesAndIsLookedUpOnce) {
    platform::ShaderCatalogue bare;  // no object transition shaders at all
    module->ObjectTransitionShaders().UseCatalogue(&bare);
    Play({Add("A", "box"), Transition("A", Type::WipeLeft, false, 0, 1),
          Transition("A", Type::WipeRight, false, 2, 1)});
    // Two wipes in one state, one lookup: the failed search is remembered and not repeated for the
    // second.
    EXPECT_EQ(bare.FindCount(), 1u);
    ASSERT_NE(Object("A").imposter, nullptr);
    ASSERT_FALSE(Object("A").imposter->Materials().empty());
    // The fall-back is the shader stored on the module by the fixture, so it needs nothing from
    // the empty catalogue.
    EXPECT_EQ(Object("A").imposter->Materials()[0]->GetShader(), module->_objectFadeShader);

    // Null brings the usual shaders back, so the next wipe finds its own. It also takes the module
    // off the local catalogue before that goes out of scope.
    module->ObjectTransitionShaders().UseCatalogue(nullptr);
    Play({Add("A", "box"), Transition("A", Type::WipeRight, false, 0, 1)});
    const auto& material = *Object("A").imposter->Materials().at(0);
    EXPECT_EQ(material.ShaderName(), "ObjectTransition/Wipe");
    EXPECT_EQ(material.name, "ObjectTransition/Wipe");
    // The direction is what sets one wipe apart from another on the shared shader; wiping right is
    // -1 along x.
    EXPECT_EQ(material.GetVector("_direction"), (platform::Vector4{-1, 0, 0, 0}));
}

TEST_F(ObjectTransitionTest, ATwoLayerImposterRendersEachLayerAloneAndGivesItsTexturesBack) {
    Play({Add("A", "two")});
    Drawable("two-back");
    Drawable("two-front");
    // The imposter renders when the transition starts, and by then the leaves need their meshes.
    // So the fade starts at 1 and is applied to the running timeline after Drawable, instead of
    // standing in Play's list.
    auto fade = Transition("A", Type::Fade, false, 1, 1);
    module->Apply(*timeline, fade, resources);
    timeline->Advance(1);

    scene2d::SceneObject& object = Object("A");
    ASSERT_NE(object.imposter, nullptr);
    EXPECT_FALSE(object.Visible()) << "the imposter stands in";
    EXPECT_EQ(device.RenderCount("Imposter Camera"), 2u);
    std::vector<const platform::RecordedRender*> renders;
    for (const auto& render : device.Renders())
        if (render.camera == "Imposter Camera") renders.push_back(&render);
    ASSERT_EQ(renders.size(), 2u);
    // Each render must hold one draw. Two would mean that the other layer's leaf was still on the
    // imposter layer.
    EXPECT_EQ(renders[0]->draws.size(), 1u);
    EXPECT_NE(renders[0]->draws.at(0).path.find("two-back"), std::string::npos) << "the back layer alone";
    EXPECT_NE(renders[1]->draws.at(0).path.find("two-front"), std::string::npos) << "the front layer alone";
    // Back on the render layer of the scene's layer objects.
    const int sceneLayer = object.Root().TryGetLayer("bg")->Layer();
    // Were the two layers the same number, the checks below could not tell a restored leaf from
    // one left on the imposter layer.
    EXPECT_NE(sceneLayer, kImposterLayer);
    EXPECT_EQ(FindNamed("leaf:two-back")->Layer(), sceneLayer) << "render layers put back";
    EXPECT_EQ(FindNamed("leaf:two-front")->Layer(), sceneLayer);
    EXPECT_EQ(imposterCamera->view.orthographicSize, 9.6f) << "the camera reframed only for its renders";
    EXPECT_EQ(imposterCamera->view.cullingMask, 1u << kImposterLayer);
    EXPECT_EQ(imposterCamera->view.targetTexture, nullptr);

    // This reference is valid until the transition ends and the object drops its imposter; after
    // that, object.imposter is read instead.
    const ObjectImposter& imposter = *object.imposter;
    ASSERT_EQ(imposter.Textures().size(), 2u);
    // The box is 2 × 4 world units at 100 pixels per unit, so the texture takes the size of the
    // object and not of the screen.
    EXPECT_EQ(imposter.Textures()[0]->Width(), 200);
    EXPECT_EQ(imposter.Textures()[0]->Height(), 400);
    EXPECT_EQ(imposter.Textures()[0]->Format(), platform::RenderTextureFormat::Default);
    EXPECT_EQ(Lent(), 2u);
    ASSERT_EQ(imposter.Materials().size(), 2u);
    EXPECT_EQ(imposter.Materials()[1]->MainTexture(), imposter.Textures()[1]);
    // One quad per layer on the container's layer object, spanning the box in that object's own space.
    platform::SceneObject* quadObject = object.imposter->Container().TryGetLayer("fg");
    ASSERT_NE(quadObject, nullptr);
    auto* filter = quadObject->GetComponent<platform::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // Vertices 0 and 3 are opposite corners of the quad. Taken to world space they must give the
    // box again: centre (1, 1) and half size (1, 2) make (0, -1) and (2, 3).
    const Vector3 low = quadObject->GetTransform().TransformPoint(filter->mesh->Vertices()[0]);
    const Vector3 high = quadObject->GetTransform().TransformPoint(filter->mesh->Vertices()[3]);
    EXPECT_NEAR(low.x, 0, 1e-4f);
    EXPECT_NEAR(low.y, -1, 1e-4f);
    EXPECT_NEAR(high.x, 2, 1e-4f);
    EXPECT_NEAR(high.y, 3, 1e-4f);
    EXPECT_EQ(quadObject->GetComponent<platform::MeshRenderer>()->GetMaterial(), imposter.Materials()[1]);

    // The timeline is now at 1.5, halfway through a fade from 1 to 2, and both layers' materials
    // must move together.
    timeline->Advance(0.5f);
    EXPECT_NEAR(imposter.Materials()[0]->GetFloat("_k"), 0.5f, 0.01f);
    EXPECT_NEAR(imposter.Materials()[1]->GetFloat("_k"), 0.5f, 0.01f);
    object.SetDepth(-3);
    EXPECT_FLOAT_EQ(object.imposter->Container().Depth(), -3) << "the imposter moves with its object";

    // Now at 2.1, past the end: the imposter goes, its two textures return to the pool and the
    // object itself is shown again.
    timeline->Advance(0.6f);
    EXPECT_EQ(object.imposter, nullptr);
    EXPECT_TRUE(object.Visible());
    EXPECT_EQ(Lent(), 0u);
    // A lent count of zero would not reveal a release that the pool turned down, so that is
    // checked apart.
    EXPECT_EQ(device.Pool().RefusedReleases(), 0u);
}

TEST_F(ObjectTransitionTest, AnObjectWithoutBoundsGetsAnEmptyImposterAndRestoreDropsImposters) {
    // Without bounds there is nothing to frame, so no texture is taken. The imposter still exists
    // and the object is hidden and shown as in any other shader transition.
    Play({Add("F", "flat"), Transition("F", Type::Fade, false, 0, 1)});
    ASSERT_NE(Object("F").imposter, nullptr);
    EXPECT_TRUE(Object("F").imposter->Textures().empty());
    EXPECT_FALSE(Object("F").Visible());
    timeline->Advance(1.1f);
    EXPECT_TRUE(Object("F").Visible()) << "shown at the end of an in-transition";

    Play({Add("A", "box"), Transition("A", Type::Blur, false, 0, 1)});
    ASSERT_NE(Object("A").imposter, nullptr);
    EXPECT_EQ(Lent(), 1u);
    // Entered in the middle of the blur and without advancing the timeline, so entering the state
    // must itself drop the imposter and return its texture.
    EnterState({Add("A", "box")});
    EXPECT_EQ(Object("A").imposter, nullptr);
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(ObjectTransitionTest, TwoOverlappingShaderTransitionsShareTheImposterSlot) {
    // The fade runs from 0 to 1 and the wipe from 0.5 to 2, so both are active between 0.5 and 1
    // although the object has a single slot.
    Play({Add("A", "box"), Transition("A", Type::Fade, false, 0, 1), Transition("A", Type::WipeLeft, true, 0.5f, 1.5f)});
    const ObjectImposter* first = Object("A").imposter.get();
    ASSERT_NE(first, nullptr);
    timeline->Advance(0.6f);
    ASSERT_NE(Object("A").imposter, nullptr);
    // One texture and not two: the fade's texture went back to the pool when the wipe put its own
    // imposter in the slot.
    EXPECT_EQ(Lent(), 1u) << "the second replaced the first's imposter";
    timeline->Advance(0.5f);  // the first ends: it takes the second's imposter and, as it came in, shows the object
    EXPECT_EQ(Object("A").imposter, nullptr);
    EXPECT_TRUE(Object("A").Visible());
    // The timeline stands at 1.6, within the wipe, whose steps must cope with an empty slot. The
    // next advance reaches 2.6, past its end at 2.
    timeline->Advance(0.5f);  // the second's steps find no imposter
    timeline->Advance(1);     // and its end, going out, leaves the object hidden
    EXPECT_FALSE(Object("A").Visible());
    EXPECT_EQ(Lent(), 0u);
    EXPECT_EQ(device.Pool().RefusedReleases(), 0u);
}

}  // namespace
}  // namespace plotwave::scene2d::test
