// The story file loads through the current resource provider: what the provider delivers, when its bytes are
// handed back, and how often the caller hears of the result.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/ResourceProvider.h"
#include "storage/BinarySerializer.h"
#include "story/StoryFileLoader.h"
#include "story/StoryRecords.h"

namespace plotwave::story {
namespace {

// Delivers `bytes` for every name (none when unset), `reports` times, with a dispose action that logs.
class FakeProvider : public resources::ResourceProvider {
public:
    std::optional<resources::ByteArray> bytes;
    int reports = 1;
    std::vector<std::string>* log = nullptr;

    // Delivers without a dispose action, so a load through this overload would log no "dispose"
    // and fail the expectations below.
    void LoadDataImplementation(const std::string&, resources::OnBytes onLoaded) override { onLoaded(bytes); }
    void LoadDataImplementation(const std::string&, resources::OnSizedBytes onLoaded) override {
        for (int i = 0; i < reports; ++i) {
            // Unset bytes are reported as null with size 0. Each report carries its own dispose
            // action, so one that the loader acted on shows up in the log.
            auto* data = bytes ? &*bytes : nullptr;
            onLoaded(data, data ? data->size() : 0, [this] { log->push_back("dispose"); });
        }
    }
};

class StoryFileLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoryRecords();
        provider->log = &log;
    }

    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    // Built from provider, so it has to stay declared after it: members are initialised in
    // declaration order.
    resources::ResourceProvider::Scoped scopedProvider{provider};
    std::vector<std::string> log;
};

TEST_F(StoryFileLoadingTest, TheProvidersBytesAreHandedBackBeforeTheResultIsReported) {
    Chapter chapter;
    // The id "ch" and the width 640 are the marks by which the callbacks tell a real read from a
    // default record.
    chapter.id = "ch";
    auto chapterBytes = storage::BinarySerializer::Serialize(chapter, {});
    ASSERT_TRUE(chapterBytes);
    Scene2DData scene;
    scene.width = 640;
    auto sceneBytes = storage::BinarySerializer::Serialize(scene, {});
    ASSERT_TRUE(sceneBytes);

    struct Case {
        const char* name;
        std::optional<resources::ByteArray> bytes;
        int reports;
        bool scene;
        std::vector<std::string> log;
    };
    // Every case expects one dispose followed by one result, even with unreadable or absent bytes.
    // In the double report the second delivery is ignored completely: neither its dispose action
    // nor a second result may appear.
    const Case cases[] = {
        {"a chapter", *chapterBytes, 1, false, {"dispose", "result:read"}},
        {"a scene", *sceneBytes, 1, true, {"dispose", "result:read"}},
        {"a provider that reports twice", *chapterBytes, 2, false, {"dispose", "result:read"}},
        {"bytes that are not a story file", resources::ByteArray{1, 2, 3}, 1, false, {"dispose", "result:none"}},
        {"no bytes", std::nullopt, 1, true, {"dispose", "result:none"}},
    };
    // All cases share one provider and log, so both are reset before each load. The provider
    // reports during the call, so the log is complete when the load returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        provider->bytes = c.bytes;
        provider->reports = c.reports;
        if (c.scene) {
            StoryFileLoader::LoadScene2DData("scene.bin", [&](std::shared_ptr<Scene2DData> s) {
                log.push_back(std::string("result:") + (s && s->width == 640 ? "read" : "none"));
            });
        } else {
            StoryFileLoader::LoadChapter("chapter.bin", [&](std::shared_ptr<Chapter> ch) {
                log.push_back(std::string("result:") + (ch && ch->id == "ch" ? "read" : "none"));
            });
        }
        EXPECT_EQ(log, c.log);
    }
}

}  // namespace
}  // namespace plotwave::story
