// The first chapter of each of the sample's episodes as the build made it, played into the 2D scene: the player's manifest provider takes
// the built content store as its seed folder, the chapter's assets go into its cache, and the scene's stage is
// added with its pictures loaded and its sign text. Off screen it draws the harbour behind Mia (with
// PLOTWAVE_SAMPLE_SCENE_PNG set to a file name, the picture is kept there for a look). The drawing skips, saying
// why, only when EGL cannot create a context on this machine.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/GlDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "resources/ManifestResourceProvider.h"
#include "scene2d/SceneModuleSupport.h"
#include "scene2d/nodes/ImageNode.h"
#include "scene2d/nodes/TextNode.h"
#include "server/api/GameServiceHarness.h"
#include "story/DramaData.h"
#include "story/StoryFileLoader.h"
#include "support/TempDir.h"
#include "tools/storybuild/StoredLists.h"

namespace plotwave::tools::storybuild {
namespace {

namespace fs = std::filesystem;
using Rgba = std::array<int, 4>;

// The content store's files by name, none downloadable: the provider fills its cache from the seed folder.
std::vector<resources::ManifestEntry> SampleEntries() {
    std::vector<resources::ManifestEntry> entries;
    for (const auto& file : server::testing::SampleFixture().content) {
        resources::ManifestEntry entry;
        entry.name = file.name;
        entry.md5 = file.md5;
        entry.sizeKb = file.sizeKb;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The first chapter of an episode and what its first state shows.
struct Stage {
    size_t episode;
    const char* object;      // the stage object, added from the description of the same id
    const char* background;  // the harbour picture, filling the scene
    const char* character;   // Mia
    const char* sign;
    const char* text;
};

void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.object; }

class SampleScene : public scene2d::test::LoadingSceneModuleFixture, public ::testing::WithParamInterface<Stage> {
protected:
    SampleScene() {
        platform::SceneObject* handlers = world->CreateObject("picture handlers");
        auto* image = handlers->AddComponent<scene2d::ImageNode>();
        image->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Image");
        handlers->AddComponent<scene2d::TextNode>();
    }

    // Fetches `names` into the cache; false when one is missing.
    bool Fetch(const std::vector<std::string>& names) {
        bool finished = false;
        sample_->Download(names, [&](int, int, bool, bool end) { finished = finished || end; }, 0);
        return finished && sample_->GetMissingEntries(names).empty();
    }
    // Steps a few frames until `done`; its value then.
    bool StepUntil(const bool& done) {
        for (int i = 0; i < 10 && !done; ++i) EndFrame();
        return done;
    }

    // The episode's first chapter: its scene set and its stage added, as the app and the chapter's first state do.
    void PlayFirstChapter() {
        ASSERT_TRUE(Fetch({"drama.bytes"}));
        std::shared_ptr<story::DramaData> drama;
        resources::ResourceProvider::LoadData(sample_.get(), "drama.bytes", [&](std::optional<resources::ByteArray> b) {
            if (b) drama = storage::BinarySerializer::Deserialize<story::DramaData>(*b);
        });
        ASSERT_TRUE(drama);
        const auto& chapter = *Items(Items(drama->episodes).at(GetParam().episode)->chapters).at(0);
        ASSERT_TRUE(Fetch(std::vector<std::string>(Items(chapter.assets).begin(), Items(chapter.assets).end())));

        std::shared_ptr<story::Scene2DData> scene;
        std::shared_ptr<story::Chapter> story;
        bool sceneRead = false, storyRead = false;
        story::StoryFileLoader::LoadScene2DData(*chapter.modules.Find("Scene2D"), [&](auto s) {
            scene = std::move(s);
            sceneRead = true;
        });
        story::StoryFileLoader::LoadChapter(chapter.path.value_or(""), [&](auto c) {
            story = std::move(c);
            storyRead = true;
        });
        ASSERT_TRUE(StepUntil(sceneRead) && StepUntil(storyRead));
        ASSERT_TRUE(scene && story);

        scene2d::Scene2D::SetSceneSize(scene->width, scene->height);
        scene2d::Scene2D::SetLayers(scene->layers);
        bool described = false;
        scene2d::Scene2D::SetDescriptions(scene->descriptions, [&] { described = true; });
        ASSERT_TRUE(StepUntil(described));

        story::CommandList sceneCommands;
        for (const auto& command : Items(Items(story->states).at(0)->commands))
            if (dynamic_cast<story::commands::scene::AddObject*>(command.get())) sceneCommands.push_back(command);
        ASSERT_EQ(sceneCommands.size(), 1u);
        Play(sceneCommands);
        auto objects = ObjectsNamed(GetParam().object);
        ASSERT_EQ(objects.size(), 1u);
        stage_ = objects[0];
    }

    plotwave::testing::TempDir cacheFolder_{"sample-scene"};
    std::shared_ptr<resources::ManifestResourceProvider> sample_ = std::make_shared<resources::ManifestResourceProvider>(
        SampleEntries(), false, cacheFolder_.Path().string(),
        (server::testing::SampleFolder() / "content").string());
    resources::ResourceProvider::Scoped sampleScope_{sample_};
    scene2d::SceneObject* stage_ = nullptr;
};

TEST_P(SampleScene, TheStageShowsTheHarbourMiaAndTheSign) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstChapter());
    const Stage& stage = GetParam();
    scene2d::TransformNodeInstance& root = stage_->Root();
    struct Picture {
        const char* id;
        const char* layer;
        int width, height;  // of the picture file
    };
    for (const Picture& p : {Picture{stage.background, "background", 90, 160}, Picture{stage.character, "characters", 40, 80}}) {
        SCOPED_TRACE(p.id);
        auto* node = dynamic_cast<scene2d::ImageNodeInstance*>(root.FindNode(p.id));
        ASSERT_TRUE(node) << "an image node";
        ASSERT_TRUE(node->SpriteObject());
        auto* renderer = node->SpriteObject()->GetComponent<platform::SpriteRenderer>();
        ASSERT_TRUE(renderer && renderer->GetSprite().texture) << "the picture is loaded";
        EXPECT_EQ(renderer->GetSprite().texture->Width(), p.width);
        EXPECT_EQ(renderer->GetSprite().texture->Height(), p.height);
        EXPECT_EQ(*node->GetLayers(), std::vector<std::string>{p.layer});
        EXPECT_TRUE(node->SpriteObject()->ActiveInHierarchy());
    }
    auto* sign = dynamic_cast<scene2d::TextNodeInstance*>(root.FindNode(stage.sign));
    ASSERT_TRUE(sign && sign->Mesh());
    EXPECT_EQ(sign->Mesh()->Text(), stage.text);

    // The background spans the scene, Mia stands in front of it.
    scene2d::Bounds harbor, mia;
    ASSERT_TRUE(root.FindNode(stage.background)->TryGetBounds(harbor));
    ASSERT_TRUE(root.FindNode(stage.character)->TryGetBounds(mia));
    EXPECT_NEAR(harbor.Size().y, 2 * mainCamera->view.orthographicSize, 0.01f) << "the full height of the view";
    EXPECT_GT(harbor.Size().x, mia.Size().x);
}

TEST_P(SampleScene, OffScreenTheHarbourIsDrawnBehindMia) {
    std::string why;
    std::unique_ptr<platform::GlDevice> gl = platform::GlDevice::CreateOffscreen({270, 480}, &why);
    if (!gl) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    platform::ScopedDevice glScope(*gl);
    ASSERT_NO_FATAL_FAILURE(PlayFirstChapter());

    mainCamera->view.backgroundColor = {1, 0, 1, 1};  // magenta where nothing draws
    platform::RgbaImage shot;
    ASSERT_TRUE(mainCamera->Capture(shot, &why)) << why;
    ASSERT_EQ(shot.width, 270);
    if (const char* keep = std::getenv("PLOTWAVE_SAMPLE_SCENE_PNG")) {
        fs::path file = fs::path(keep).replace_extension(std::string(GetParam().object) + ".png");
        EXPECT_TRUE(platform::WritePng(file, shot, &why)) << why;
    }
    platform::Graphics::EndFrame();

    auto at = [&](int x, int y) {  // y from the top of the picture
        const size_t row = static_cast<size_t>(shot.height - 1 - y);
        const uint8_t* p = &shot.pixels[(row * static_cast<size_t>(shot.width) + static_cast<size_t>(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    const Rgba sky = at(10, 10), quay = at(10, 470);
    EXPECT_FALSE(sky[0] == 255 && sky[2] == 255) << "the background covers the top";
    EXPECT_LT(sky[0], sky[2]) << "a dark blue sky";
    EXPECT_GT(quay[0], quay[2]) << "an orange quay";
    const int mia = GetParam().episode == 0 ? 135 : 75;  // the middle of her coat, in pixels from the left
    EXPECT_FALSE(at(mia, 400) == at(10, 400)) << "Mia stands in front of the harbour";
    EXPECT_FALSE(at(mia, 400) == at(mia, 200)) << "above Mia the harbour shows";
}

INSTANTIATE_TEST_SUITE_P(FirstChapters, SampleScene,
                         ::testing::Values(Stage{0, "stage", "harbor", "mia", "sign-text", "HARBOR LIGHTS"},
                                           Stage{1, "market", "market-night", "market-mia", "market-sign-text",
                                                 "NIGHT MARKET"}));

}  // namespace
}  // namespace plotwave::tools::storybuild
