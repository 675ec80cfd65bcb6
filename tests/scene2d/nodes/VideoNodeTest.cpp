/*
 * Runs video nodes against a scripted back-end in place of a real player and checks the quad, its
 * material, the bounds, the playback calls and the loaders they ask for. The fixture owns the
 * script, in which the fake back-ends record their calls and find the texture to show. A node
 * exists from its creation but has no bounds until a test delivers a texture and steps the loop,
 * so the usual order is create, arrive, inspect, destroy. The last test builds no node: it checks
 * the resource requests and then runs both loaders against a provider of its own.
 */
#include "scene2d/nodes/VideoNode.h"

#include <gtest/gtest.h>

#include <typeindex>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "resources/ResourceProvider.h"
#include "scene2d/SceneTestSupport.h"
#include "video/FakeVideoBackend.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::scene2d::test {
namespace {

using platform::Material;
using platform::MeshFilter;
using platform::MeshRenderer;
using video::NativeVideoPlayer;
using video::testing::FakeBackend;

// Serves VideoData loaders by name, as the state's cache would.
class VideoResources : public resources::IResourceSource {
public:
    // The loader gets its value directly, without a Load, so it counts as finished at once. The
    // key is built by the same MakeKey that requests use, and a second Put under one name replaces
    // the first loader.
    void Put(const std::string& name, std::shared_ptr<VideoData> data) {
        auto loader = std::make_unique<VideoDataLoader>();
        loader->value = std::move(data);
        loaders_[resources::MakeKey(name, {})] = std::move(loader);
    }

protected:
    // Null for a name that was not put in; the handler then builds no node.
    resources::ResourceLoader* FindLoader(const std::string& key) override {
        auto it = loaders_.find(key);
        return it == loaders_.end() ? nullptr : it->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<VideoDataLoader>> loaders_;
};

// Records the loader type of each request.
class TypedRequests : public resources::IResourceRequests {
public:
    std::vector<std::pair<std::string, std::type_index>> added;

protected:
    // Keeps the joined key and the type and drops the factory, so nothing is loaded by a request.
    void AddLoader(const std::vector<std::string>& keys, std::type_index type, resources::ResourceLoaderFactory) override {
        added.emplace_back(resources::MakeKey(keys), type);
    }
    void SetCapacityFor(std::type_index, int) override {}
};

// A provider with one file, reachable by path or not.
class OneFileProvider : public resources::ResourceProvider {
public:
    bool hasPath = true;
    // Calls back before it returns, with nullopt for an unknown name. The loader test depends on
    // this when it counts completions straight after Load.
    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override {
        if (name == "movies/a.mp4") onLoaded(resources::ByteArray{1, 2, 3});
        else onLoaded(std::nullopt);
    }
    // On false the path is left untouched, which sends the file loader back to reading bytes.
    bool TryGetPath(const std::string& name, std::string& path) override {
        if (!hasPath || name != "movies/a.mp4") return false;
        path = "/local/movies/a.mp4";
        return true;
    }
};

std::shared_ptr<VideoNode::Description> VideoDescription(std::string id, float w, float h, std::string layer = "bg") {
    auto d = std::make_shared<VideoNode::Description>();
    d->id = std::move(id);
    d->path = std::string("movies/a.mp4");
    d->layer = std::move(layer);
    d->w = w;
    d->h = h;
    return d;
}

class VideoNodeTest : public SceneFixture {
protected:
    VideoNodeTest() {
        platform::SceneObject* handlers = world->CreateObject("video handlers");
        handler = handlers->AddComponent<VideoNode>();
        handler->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Video");
        auto bytes = std::make_shared<VideoData>();
        bytes->bytes = {1, 2, 3, 4};
        videos.Put("movies/a.mp4", bytes);
        // Each player gets a new back-end on the fixture's one script. The function holds this
        // fixture, so the destructor has to clear it before the fixture is gone.
        NativeVideoPlayer::SetChoiceForTests([this] { return std::make_unique<FakeBackend>(script); });
        // Taken last, so the handler's own object belongs to the baseline and NodeObjects counts
        // what the nodes add.
        baseObjects = LiveObjects(*world);
    }
    ~VideoNodeTest() override {
        rig.reset();  // the nodes and their players go while the script their back-ends use is still here
        for (int i = 0; i < 5; ++i) world->Loop().Step(1.0 / 30);
        NativeVideoPlayer::SetChoiceForTests(nullptr);
    }

    // Null when the handler refuses, which is how the tests see a missing layer, resource or file.
    VideoNodeInstance* MakeVideo(const std::shared_ptr<VideoNode::Description>& d) {
        return dynamic_cast<VideoNodeInstance*>(handler->Create(videos, d, *rig));
    }
    // The video arrives with `width` x `height` and the frames of the next step.
    void Arrive(int width, int height) {
        video::testing::DeliverTexture(script, width, height);
        world->Loop().Step(1.0 / 30);
    }
    static const platform::Mesh& MeshOf(VideoNodeInstance& node) {
        return *node.QuadObject()->GetComponent<MeshFilter>()->mesh;
    }

    video::testing::Script script;
    VideoResources videos;
    VideoNode* handler = nullptr;
};

TEST_F(VideoNodeTest, DerivedSizesFollowTheVideosAspect) {
    struct Case {
        float w, h;
        int videoWidth, videoHeight;
        float width, height, x, y;
    };
    // A size of zero follows from the other one: 360 high gives 360 * 1280 / 720 = 640 wide,
    // shifted by half to 100 - 320 = -220, and 200 wide gives 200 * 720 / 1280 = 112.5 high. Two
    // zeros stay zero, as each has only the other to go by. A width of 0.005 counts as zero: 90 *
    // 160 / 90 = 160.
    const std::vector<Case> cases = {
        {0, 360, 1280, 720, 640, 360, 100 - 320, 50},  // width from the height, centred on x
        {200, 0, 1280, 720, 200, 112.5f, 100, 50 - 56.25f},
        {0, 0, 1280, 720, 0, 0, 100, 50},  // each derived size uses the description's other size
        {300, 100, 1280, 720, 300, 100, 100, 50},
        {0.005f, 90, 160, 90, 160, 90, 100 - 80, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Drops the calls and the texture of the case before, so a new node cannot pick them up.
        script = {};
        auto d = VideoDescription("v", c.w, c.h);
        d->x = 100;
        d->y = 50;
        VideoNodeInstance* node = MakeVideo(d);
        ASSERT_NE(node, nullptr);
        Arrive(c.videoWidth, c.videoHeight);
        const auto& vertices = MeshOf(*node).Vertices();
        ASSERT_EQ(vertices.size(), 4u);
        float maxX = 0, maxY = 0;
        for (const auto& v : vertices) {
            // The mesh starts at its own origin and holds no negative corner, so its largest
            // coordinates are the size. Centring shows in the object's position, not in the
            // vertices.
            EXPECT_GE(v.x, 0);
            EXPECT_GE(v.y, 0);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        EXPECT_FLOAT_EQ(maxX, c.width);
        EXPECT_FLOAT_EQ(maxY, c.height);
        const platform::Vector3 p = node->QuadObject()->GetTransform().LocalPosition();
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        node->Destroy();
    }
}

TEST_F(VideoNodeTest, TextureCoordinatesTrimThePaddedEdges) {
    struct Case {
        int width, height;
        float right, bottom;
    };
    // Among these sizes the multiples of 16 (1280, 720, 1920) keep their full edge, and the others
    // lose one and a half texels: 33 wide ends at 1 - 1.5 / 33 = 0.9545, and 17 high starts at 1.5
    // / 17 = 0.0882.
    for (const Case& c : {Case{1080, 1920, 1 - 1.5f / 1080, 0}, Case{1280, 720, 1, 0}, Case{33, 17, 1 - 1.5f / 33, 1.5f / 17}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        script = {};
        VideoNodeInstance* node = MakeVideo(VideoDescription("v", 100, 100));
        Arrive(c.width, c.height);
        // Minimum and maximum start at the opposite ends of the range, so the first coordinate
        // replaces them.
        float umin = 1, umax = 0, vmin = 1, vmax = 0;
        for (const auto& uv : MeshOf(*node).UVs()) {
            umin = std::min(umin, uv.x);
            umax = std::max(umax, uv.x);
            vmin = std::min(vmin, uv.y);
            vmax = std::max(vmax, uv.y);
        }
        EXPECT_FLOAT_EQ(umin, 0);
        EXPECT_FLOAT_EQ(umax, c.right);
        EXPECT_FLOAT_EQ(vmin, c.bottom);
        EXPECT_FLOAT_EQ(vmax, 1);  // only the padded bottom edge moves
        EXPECT_EQ(node->GetMaterial()->MainTexture(), script.texture->texture);
        node->Destroy();
    }
}

TEST_F(VideoNodeTest, AlphaLayoutsSetTheKeywordAndOffsets) {
    struct Case {
        SeparateAlpha layout;
        bool keyword;
        platform::Vector4 offset;
    };
    // The halved component follows the split: x when the alpha lies on the right, y when it lies
    // at the bottom. Interleaved video leaves the keyword off, and its offset is not compared.
    for (const Case& c : {Case{SeparateAlpha::Interleaved, false, {}}, Case{SeparateAlpha::AlphaOnRight, true, {0.5f, 1, 0.5f, 0}},
                          Case{SeparateAlpha::AlphaOnBottom, true, {1, 0.5f, 0, 0.5f}}}) {
        auto d = VideoDescription("v", 10, 10);
        d->separateAlpha = c.layout;
        VideoNodeInstance* node = MakeVideo(d);
        ASSERT_NE(node, nullptr);
        const Material& m = *node->GetMaterial();
        EXPECT_EQ(m.IsKeywordEnabled("SEPARATE_ALPHA"), c.keyword);
        if (c.keyword) {
            EXPECT_EQ(m.GetVector("_AlphaOffset"), c.offset);
        }
        // The blend settings are the same whatever the alpha layout.
        EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
        EXPECT_EQ(m.GetInt("_DstBlend"), 10);
        EXPECT_EQ(m.GetInt("_BlendOp"), 0);
        node->Destroy();
    }
}

TEST_F(VideoNodeTest, NoBoundsBeforeTheVideoAndHidingPauses) {
    VideoNodeInstance* node = MakeVideo(VideoDescription("v", 64, 32));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->QuadObject()->Parent(), rig->GetLayer("bg"));
    EXPECT_EQ(node->QuadObject()->Layer(), rig->GetLayer("bg")->Layer());
    // Starts with other values than zero, to show that a failed TryGetBounds clears the box and
    // does not just leave it alone.
    Bounds box{{1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(node->TryGetBounds(box));
    EXPECT_EQ(box.center, (platform::Vector3{}));
    EXPECT_EQ(box.extents, (platform::Vector3{}));
    EXPECT_FALSE(node->HitTest({1, 1}));
    Arrive(64, 32);
    // The 4 is the length of the bytes the fixture stored under the video's name.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"data 4", "play"})) << "plays from its creation";
    ASSERT_TRUE(node->TryGetBounds(box));
    EXPECT_FLOAT_EQ(box.Max().x, 64);
    EXPECT_TRUE(node->HitTest({10, 10}));
    // The quad is 64 wide from x = 0, so 70 is past its right edge while 10 is inside.
    EXPECT_FALSE(node->HitTest({70, 10}));
    node->SetVisible(false);
    EXPECT_FALSE(node->TryGetBounds(box));
    node->SetVisible(true);
    // Showing the node again resumes play on the same back-end; no second "data" call means
    // nothing was loaded anew.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"data 4", "play", "pause", "play"}));
    node->Destroy();
    EXPECT_EQ(script.calls.back(), "stop");
}

TEST_F(VideoNodeTest, ATintGivenWhileLoadingSurvivesTheLoad) {
    auto d = VideoDescription("v", 10, 10);
    d->r = 0.5f;
    d->a = 0.75f;
    VideoNodeInstance* node = MakeVideo(d);
    // Both tints arrive before there is a texture. The material has to keep the second one through
    // the load: 0.5 * 0.5 = 0.25 red, 1 * 0.5 = 0.5 green, 1 * 1 = 1 blue.
    node->SetColor("fg", {0, 0, 0, 1}, 1);  // another layer: nothing
    node->SetColor("bg", {0.5f, 0.5f, 1, 1}, 1);
    Arrive(16, 16);
    const Color c = node->GetMaterial()->GetMainColor();
    EXPECT_NEAR(c.r, 0.25f, 1e-4);
    EXPECT_NEAR(c.g, 0.5f, 1e-4);
    EXPECT_NEAR(c.b, 1, 1e-4);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    // The last argument goes to the material's saturation and leaves alpha alone: 0.75 times the
    // white tint's 1 is still 0.75.
    node->SetColor("bg", {1, 1, 1, 1}, 0.5f);
    EXPECT_FLOAT_EQ(node->GetMaterial()->GetFloat("_Saturation"), 0.5f);
    EXPECT_FLOAT_EQ(node->GetMaterial()->GetMainColor().a, 0.75f);
}

TEST_F(VideoNodeTest, MissingPiecesOrARefusalBuildNothing) {
    // Three separate refusals: a layer the rig lacks, a path without a loader, and a loaded path
    // to a file that does not exist. The third is found only once a player is involved, so
    // whatever was built by then has to be taken back.
    EXPECT_EQ(MakeVideo(VideoDescription("a", 10, 10, "nowhere")), nullptr);
    auto unknown = VideoDescription("b", 10, 10);
    unknown->path = std::string("movies/missing.mp4");
    EXPECT_EQ(MakeVideo(unknown), nullptr);
    auto file = std::make_shared<VideoData>();
    file->path = "/no/such/file.mp4";
    videos.Put("movies/gone.mp4", file);
    auto gone = VideoDescription("c", 10, 10);
    gone->path = std::string("movies/gone.mp4");
    EXPECT_EQ(MakeVideo(gone), nullptr) << "the player refuses a missing file";
    // Objects given up during creation leave the world with a step, so the counts are read after
    // one.
    world->Loop().Step(1.0 / 30);
    EXPECT_EQ(NodeObjects(), 0u);
    EXPECT_EQ(rig->ChildCount(), 0u);
}

TEST_F(VideoNodeTest, DestroyingBeforeTheVideoLoadedLeavesNothing) {
    VideoNodeInstance* node = MakeVideo(VideoDescription("v", 10, 10));
    ASSERT_NE(node, nullptr);
    node->SetDepth(2);
    // Depth acts on the quad's transform at once and does not wait for a texture.
    EXPECT_FLOAT_EQ(node->QuadObject()->GetTransform().LocalPosition().z, 2);
    node->Destroy();
    for (int i = 0; i < 6; ++i) world->Loop().Step(1.0 / 30);
    EXPECT_EQ(NodeObjects(), 0u) << "the quad and the player's holder are gone";
    // Here the video never arrived, and the back-end still has to be let go: its last call must be
    // "release".
    EXPECT_EQ(script.calls.back(), "release");
}

TEST_F(VideoNodeTest, LoopingVideosComeAsBytesAndOneShotsByFile) {
    TypedRequests requests;
    auto loop = VideoDescription("a", 1, 1);
    // The looping flag alone decides the loader: the description without it asks for
    // VideoFileLoader. The third description has an empty path and adds no request, which leaves
    // two.
    loop->loop = true;
    handler->RequestResources(requests, *loop);
    handler->RequestResources(requests, *VideoDescription("b", 1, 1));
    auto none = VideoDescription("c", 1, 1);
    none->path = std::string();
    handler->RequestResources(requests, *none);
    ASSERT_EQ(requests.added.size(), 2u);
    EXPECT_EQ(requests.added[0].second, std::type_index(typeid(VideoDataLoader)));
    EXPECT_EQ(requests.added[1].second, std::type_index(typeid(VideoFileLoader)));

    auto provider = std::make_shared<OneFileProvider>();
    // Makes the provider the current one for the rest of the test, since the loaders find it by
    // themselves.
    resources::ResourceProvider::Scoped scoped(provider);
    struct Case {
        bool fileLoader;
        bool hasPath;
        std::string key;
        std::string path;
        std::vector<uint8_t> bytes;
        bool loaded;
    };
    // The file loader takes a path if the provider has one and falls back to bytes if not. The
    // plain loader reads bytes even when a path is on offer. An unknown name leaves the value null
    // but still reports completion, so a waiting caller is not stuck.
    const std::vector<Case> cases = {
        {true, true, "movies/a.mp4", "/local/movies/a.mp4", {}, true},
        {true, false, "movies/a.mp4", "", {1, 2, 3}, true},
        {false, true, "movies/a.mp4", "", {1, 2, 3}, true},
        {false, true, "movies/none.mp4", "", {}, false},
    };
    for (const Case& c : cases) {
        provider->hasPath = c.hasPath;
        std::shared_ptr<VideoDataLoader> loader =
            c.fileLoader ? std::make_shared<VideoFileLoader>() : std::make_shared<VideoDataLoader>();
        int completed = 0;
        loader->Load({c.key}, [&] { ++completed; });
        EXPECT_EQ(completed, 1) << c.key;
        ASSERT_EQ(loader->value != nullptr, c.loaded) << c.key;
        // A failed load has no value to look into.
        if (!c.loaded) continue;
        EXPECT_EQ(loader->value->path, c.path) << c.key;
        EXPECT_EQ(loader->value->bytes, c.bytes) << c.key;
        EXPECT_EQ(loader->value->PathEmpty(), c.path.empty());
    }
}

}  // namespace
}  // namespace plotwave::scene2d::test
