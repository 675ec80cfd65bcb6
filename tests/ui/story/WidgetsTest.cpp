// The small scene widgets: the built-in assets, DynamicImage, RoundedCorners and the tap-effect raycaster.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Shader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiParticleEffect.h"
#include "resources/ResourceProvider.h"
#include "ui/story/BuiltInResourceProvider.h"
#include "ui/story/DynamicImage.h"
#include "ui/story/RoundedCorners.h"
#include "ui/story/StoryUiStage.h"

namespace plotwave::ui {
namespace {

using platform::SceneObject;
using platform::World;
using platform::ui::RectOf;

// Binary mode keeps the bytes as they are on disk, which the comparison with the packed copy
// depends on. A file that cannot be opened gives an empty array.
resources::ByteArray ReadSourceFile(const std::string& path) {
    std::ifstream in(std::string(PLOTWAVE_SOURCE_DIR) + "/" + path, std::ios::binary);
    return resources::ByteArray(std::istreambuf_iterator<char>(in), {});
}

TEST(BuiltInResourceProviderTest, AnswersAtOnceWithThePackedBytesOrNothing) {
    BuiltInResourceProvider& provider = BuiltInResourceProvider::Shared();
    for (const char* path : {"ui/story/TextBox.json", "ui/story/images/Plate.png", "ui/story/BacklogLine.json"}) {
        // Set inside the callback and checked right after the call, so an answer that came later
        // would fail here.
        bool answered = false;
        resources::ResourceProvider::LoadData(&provider, path, [&](std::optional<resources::ByteArray> bytes) {
            answered = true;
            ASSERT_TRUE(bytes) << path;
            EXPECT_EQ(*bytes, ReadSourceFile(std::string("assets/") + path)) << path;
        });
        EXPECT_TRUE(answered) << path << ": inside the call";
    }
    // Paths must match exactly: a parent step or another letter case finds nothing, even though
    // TextBox.json itself is packed.
    for (const char* missing : {"ui/story/Nothing.json", "", "../ui/story/TextBox.json", "UI/STORY/TEXTBOX.JSON"}) {
        bool answered = false;
        resources::ResourceProvider::LoadData(&provider, missing, [&](std::optional<resources::ByteArray> bytes) {
            answered = true;
            EXPECT_FALSE(bytes) << missing;
        });
        // An empty path may go unanswered, but if an answer comes it must be without bytes. The
        // other paths must be answered within the call.
        EXPECT_TRUE(answered || std::string(missing).empty()) << missing;
    }
    std::vector<std::string> names;
    // Listed names are relative to the folder asked for and include subfolders, so Plate.png
    // appears as "images/Plate.png".
    EXPECT_TRUE(provider.ListImplementation("ui/story", [&](std::optional<std::vector<std::string>> listed) {
        names = listed.value_or(std::vector<std::string>{});
    }));
    EXPECT_NE(std::find(names.begin(), names.end(), "images/Plate.png"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Choice.json"), names.end());
}

struct WidgetStage : ::testing::Test {
    test::StoryUiStage stage;

    // Passing `active` as false lets a test add components and fill in their fields first, then
    // switch the object on, so that activation already sees the final values.
    SceneObject* Object(const char* name, platform::Vector2 size, bool active = true) {
        SceneObject* object = World::Current().CreateObject(name, stage.canvas);
        RectOf(*object).SetSizeDelta(size);
        object->SetActive(active);
        return object;
    }
};

TEST_F(WidgetStage, ADynamicImageLoadsOnEveryActivationAndHoldsNothingWhileOff) {
    SceneObject* object = Object("Picture", {100, 100}, false);
    auto* picture = object->AddComponent<DynamicImage>();
    // Loading happens on activation, so the path has to be set while the object is still off.
    picture->_path = "ui/story/images/Plate.png";
    picture->_keepAspect = true;
    object->SetActive(true);
    ASSERT_TRUE(picture->Texture());
    EXPECT_EQ(picture->Texture()->Width(), 8);
    EXPECT_EQ(picture->Texture()->Height(), 4);
    const platform::ui::Image* image = object->GetComponent<platform::ui::Image>();
    ASSERT_NE(image, nullptr) << "the image is added when missing";
    EXPECT_EQ(image->GetSprite().texture, picture->Texture());
    EXPECT_FLOAT_EQ(image->GetSprite().pixelsPerUnit, 1);
    EXPECT_FLOAT_EQ(image->GetSprite().rect.width, 8);
    const uint64_t first = picture->Texture()->Id();

    // Kept proportions: 8 × 4 inside 100 × 100 draws 100 × 50.
    platform::ui::Canvas& canvas = *stage.canvas->GetComponent<platform::ui::Canvas>();
    // Refresh rebuilds the draw list that the next lines read. The scale is the smaller of 100 / 8
    // = 12.5 and 100 / 4 = 25, so the height becomes 4 × 12.5 = 50. Vertices 0 and 2 are opposite
    // corners, and 0 and 1 share a vertical edge.
    canvas.Refresh();
    const auto& vertices = canvas.GetDrawList().Vertices();
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FLOAT_EQ(vertices[2].position.x - vertices[0].position.x, 100);
    EXPECT_FLOAT_EQ(vertices[1].position.y - vertices[0].position.y, 50);

    // Going off drops the texture and gives the image the black one, so the image does not keep
    // the picture alive.
    object->SetActive(false);
    EXPECT_FALSE(picture->Texture());
    EXPECT_EQ(image->GetSprite().texture, platform::Texture2D::Black());
    object->SetActive(true);
    ASSERT_TRUE(picture->Texture());
    // A different id proves a new texture; the old one was not kept aside and reused.
    EXPECT_NE(picture->Texture()->Id(), first) << "loaded again";
    EXPECT_EQ(image->GetSprite().texture, picture->Texture());

    SceneObject* missing = Object("Missing", {50, 50}, false);
    auto* none = missing->AddComponent<DynamicImage>();
    none->_path = "ui/story/images/NoSuchPicture.png";
    // A picture that is not found leaves the widget without a texture, yet the image is still
    // added and drawn with the black one.
    missing->SetActive(true);
    EXPECT_FALSE(none->Texture());
    EXPECT_EQ(missing->GetComponent<platform::ui::Image>()->GetSprite().texture, platform::Texture2D::Black());
}

TEST_F(WidgetStage, RoundedCornersTellTheShaderOfWholeUnitResizesAndEveryRadiusChange) {
    const std::shared_ptr<platform::Shader> shader = platform::Shader::Find(RoundedCorners::kShaderName);
    ASSERT_TRUE(shader);
    for (const char* property : {"_Width", "_Height", "_Radius", "_MainTex"}) EXPECT_TRUE(shader->HasProperty(property));

    SceneObject* object = Object("Card", {200, 100}, false);
    auto* image = object->AddComponent<platform::ui::Image>();
    auto* corners = object->AddComponent<RoundedCorners>();
    corners->_radius = 12;
    object->SetActive(true);
    stage.ui->Frame();
    const std::shared_ptr<platform::Material> material = corners->GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(image->GetMaterial(), material);
    EXPECT_EQ(material->ShaderName(), RoundedCorners::kShaderName);
    EXPECT_EQ(material->MainTexture(), image->MainTexture());
    // Reads the material anew at each call. to_string prints six decimals, so a float such as
    // 200.6f shows up as 200.600006 in the expected strings.
    const auto values = [&] {
        return std::to_string(material->GetFloat("_Width")) + " " + std::to_string(material->GetFloat("_Height")) + " " +
               std::to_string(material->GetFloat("_Radius"));
    };
    EXPECT_EQ(values(), "200.000000 100.000000 12.000000");

    // The changes of 0.6 and 0.4 are both below one unit, so the shader keeps the old size for
    // now.
    RectOf(*object).SetSizeDelta({200.6f, 100.4f});
    stage.ui->Frame();
    EXPECT_EQ(values(), "200.000000 100.000000 12.000000") << "less than a unit: no update";
    // A new radius sends width and height along with it, so the small resize held back above
    // arrives here too.
    corners->_radius = 20;
    stage.ui->Frame();
    EXPECT_EQ(values(), "200.600006 100.400002 20.000000") << "a radius change updates at once";
    // From 200.6 to 230 is more than a unit, so this resize is passed on by itself.
    RectOf(*object).SetSizeDelta({230, 100.4f});
    stage.ui->Frame();
    EXPECT_EQ(values(), "230.000000 100.400002 20.000000");
    EXPECT_EQ(corners->GetMaterial(), material) << "the same shader keeps its material";

    // The image's picture changes: the material draws the new one.
    image->SetSprite(platform::Sprite::Whole(platform::Texture2D::Black()));
    // The material takes over the image's new texture during a frame, not inside SetSprite, so one
    // has to run before the check.
    stage.ui->Frame();
    EXPECT_EQ(material->MainTexture(), platform::Texture2D::Black());

    SceneObject* bare = Object("Bare", {50, 50});
    auto* alone = bare->AddComponent<RoundedCorners>();
    stage.ui->Frame();
    EXPECT_FALSE(alone->GetMaterial()) << "without an image it does nothing";
}

TEST_F(WidgetStage, EveryClickPlaysOneTapEffectAtThePointer) {
    stage.raycaster->effectEnabled = true;
    // A panel over the whole screen gives the raycasts an image to hit at each point clicked
    // below.
    Object("Panel", {1080, 1920})->AddComponent<platform::ui::Image>();
    platform::ui::EventSystem& events = *platform::ui::EventSystem::Current();
    std::vector<platform::ui::RaycastHit> hits;
    // Counts the effect objects now in the canvas, whereas EffectCount() tells how many were
    // played.
    const auto count = [&] {
        int n = 0;
        for (SceneObject* child : stage.canvas->Children()) n += child->Name() == "TapEffect" ? 1 : 0;
        return n;
    };

    // A press: the event system raycasts, and so do two more raycasts of the same frame.
    stage.ui->Frame({platform::InputEvent::Move(300, 1519), platform::InputEvent::Press(300, 1519)});
    // The same point as the press: input events count y from the top and raycasts from the bottom,
    // so 1919 − 1519 = 400. Three raycasts in one frame must still play a single effect.
    events.RaycastAll({300, 400}, hits);
    events.RaycastAll({300, 400}, hits);
    EXPECT_EQ(stage.raycaster->EffectCount(), 1);
    ASSERT_EQ(count(), 1);
    SceneObject* effect = stage.canvas->FindChild("TapEffect");
    const platform::Vector2 at = RectOf(*effect).WorldPivot();
    EXPECT_FLOAT_EQ(at.x, 300);
    EXPECT_FLOAT_EQ(at.y, 400);
    EXPECT_FLOAT_EQ(effect->GetTransform().LocalPosition().z, 1);
    EXPECT_EQ(effect->Layer(), stage.canvas->Layer());
    EXPECT_TRUE(effect->GetComponent<platform::ui::UiParticleEffect>()->IsPlaying());
    stage.ui->Frame({platform::InputEvent::Release(300, 1519)});
    EXPECT_EQ(stage.raycaster->EffectCount(), 1) << "the release is the same click";

    // A double tap is two clicks.
    stage.ui->TapAt({500, 500});
    // Close to the first tap and right after it, yet it has its own press and so plays its own
    // effect: 1 + 2 = 3.
    stage.ui->TapAt({520, 500});
    EXPECT_EQ(stage.raycaster->EffectCount(), 3);

    // Switched off, clicks play nothing; every copy is gone once its effect has ended.
    stage.raycaster->effectEnabled = false;
    stage.ui->TapAt({500, 500});
    EXPECT_EQ(stage.raycaster->EffectCount(), 3);
    // Thirty frames are one second, long enough for the three effects to end and their objects to
    // leave the canvas.
    stage.ui->Frames(30);
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace plotwave::ui
