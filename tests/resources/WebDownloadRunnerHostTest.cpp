// The shared runner lives on the object "WebResProvider" of the current world and runs with the frame loop.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/net/FakeHttpClient.h"
#include "resources/WebDownloadRunner.h"
#include "resources/WebResourceProvider.h"

using namespace plotwave::resources;
using plotwave::platform::FakeHttpClient;
using plotwave::platform::IHttpClient;
using plotwave::platform::ScopedWorld;

namespace {

class SharedRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebDownloadRunner::SetClientFactory([this]() -> std::unique_ptr<IHttpClient> {
            auto client = std::make_unique<FakeHttpClient>();
            client->RouteBody("http://cdn.test/res/a.txt", "A");
            clients_.push_back(client.get());
            return client;
        });
    }
    void TearDown() override { WebDownloadRunner::SetClientFactory(nullptr); }

    std::vector<FakeHttpClient*> clients_;
};

TEST_F(SharedRunnerTest, CreatedOnFirstUseSteppedByTheFrameLoopAndCreatedAgainWhenGone) {
    ScopedWorld world;
    WebResourceProvider provider("http://cdn.test/res", false);  // no runner given: the shared one
    std::optional<ByteArray> got;
    ResourceProvider::LoadData(&provider, "a.txt", OnBytes([&](auto b) { got = std::move(b); }));
    auto* object = world->FindObject("WebResProvider");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(clients_.size(), 1u);
    EXPECT_FALSE(got.has_value());
    world->Loop().Step(1.0 / 30);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), "A");

    EXPECT_EQ(WebDownloadRunner::Shared(), WebDownloadRunner::Shared());
    EXPECT_EQ(clients_.size(), 1u);

    object->Destroy();
    world->Loop().Step(1.0 / 30);
    ASSERT_EQ(world->FindObject("WebResProvider"), nullptr);
    got.reset();
    ResourceProvider::LoadData(&provider, "a.txt", OnBytes([&](auto b) { got = std::move(b); }));
    EXPECT_EQ(clients_.size(), 2u);
    EXPECT_NE(world->FindObject("WebResProvider"), nullptr);
    world->Loop().Step(1.0 / 30);
    EXPECT_TRUE(got.has_value());
}

TEST_F(SharedRunnerTest, DestroyingTheHostDeliversNothingToPendingDownloadsOnce) {
    ScopedWorld world;
    WebResourceProvider provider("http://cdn.test/res", false);
    int nothing = 0;
    ResourceProvider::LoadData(&provider, "held.txt", OnBytes([&](auto b) { nothing += !b; }));
    world->FindObject("WebResProvider")->Destroy();
    world->Loop().Step(1.0 / 30);
    EXPECT_EQ(nothing, 1);
}

}  // namespace
