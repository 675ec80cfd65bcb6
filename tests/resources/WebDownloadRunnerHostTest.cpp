// The shared runner lives on the object "WebResProvider" of the current world and runs with the frame loop.

#include <gtest/gtest.h>

#include "platform/codec/Md5.h"
#include "platform/core/World.h"
#include "platform/net/FakeHttpClient.h"
#include "resources/ManifestDownloadRunner.h"
#include "resources/ManifestResourceProvider.h"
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

    EXPECT_EQ(&WebDownloadRunner::Current(), &WebDownloadRunner::Current());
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

class SharedManifestRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ManifestDownloadRunner::SetClientFactory([this]() -> std::unique_ptr<IHttpClient> {
            auto client = std::make_unique<FakeHttpClient>();
            client->RouteBody("https://store.test/a", "A");
            clients_.push_back(client.get());
            return client;
        });
    }
    void TearDown() override { ManifestDownloadRunner::SetClientFactory(nullptr); }

    static ManifestEntry EntryA() {
        ManifestEntry entry;
        entry.name = "a.txt";
        entry.md5 = plotwave::platform::Md5::HexOf(std::string_view("A"));
        entry.url = "https://store.test/a";
        return entry;
    }

    std::vector<FakeHttpClient*> clients_;
    ManifestDownloadRunner::Scoped noneInstalled_;  // the one on the world's object is used
};

TEST_F(SharedManifestRunnerTest, CreatedOnFirstUseOnItsOwnObjectAndCreatedAgainWhenGone) {
    ScopedWorld world;
    ManifestResourceProvider provider({EntryA()}, true, std::nullopt, std::nullopt);  // no runner: the shared one
    std::optional<ByteArray> got;
    ResourceProvider::LoadData(&provider, "a.txt", OnBytes([&](auto b) { got = std::move(b); }));
    ASSERT_EQ(clients_.size(), 1u);
    auto host = ManifestDownloadRunner::Current();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->MaxConcurrent(), ManifestResourceProvider::MaxConcurrentRequests);
    EXPECT_EQ(clients_.size(), 1u);  // found again, not made twice
    host.reset();
    auto* object = world->FindObject("WebResProvider");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<ManifestDownloadRunnerHost>(), nullptr);
    EXPECT_FALSE(got.has_value());
    world->Loop().Step(1.0 / 30);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), "A");

    // The web providers' runner lives on an object of the same name, apart from this one.
    WebDownloadRunner::SetClientFactory([] { return std::make_unique<FakeHttpClient>(); });
    WebDownloadRunner* web = &WebDownloadRunner::Current();
    WebDownloadRunner::SetClientFactory(nullptr);
    ASSERT_NE(web, nullptr);
    int hosts = 0;
    for (auto* root : world->Roots()) hosts += root->Name() == "WebResProvider";
    EXPECT_EQ(hosts, 2);

    object->Destroy();
    world->Loop().Step(1.0 / 30);
    got.reset();
    ResourceProvider::LoadData(&provider, "a.txt", OnBytes([&](auto b) { got = std::move(b); }));
    EXPECT_EQ(clients_.size(), 2u);
    world->Loop().Step(1.0 / 30);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), "A");
}

TEST_F(SharedManifestRunnerTest, DestroyingTheHostDeliversNothingOnceAndAKeptRunnerSendsNoMore) {
    ScopedWorld world;
    ManifestResourceProvider provider({EntryA(), [] {
                                           ManifestEntry held = EntryA();
                                           held.name = "held.txt";
                                           held.url = "https://store.test/held";
                                           return held;
                                       }()},
                                      true, std::nullopt, std::nullopt);
    int nothing = 0;
    ResourceProvider::LoadData(&provider, "held.txt", OnBytes([&](auto b) { nothing += !b; }));
    std::shared_ptr<ManifestDownloadRunner> kept = ManifestDownloadRunner::Current();
    world->FindObject("WebResProvider")->Destroy();
    world->Loop().Step(1.0 / 30);
    EXPECT_EQ(nothing, 1);  // cancelled, not retried

    int failures = 0;
    kept->Request("https://store.test/a", {}, [](std::vector<std::uint8_t>, const HeaderList&) { FAIL(); },
                  [&](const std::string& error) {
                      EXPECT_EQ(error, "cancelled");
                      ++failures;
                  });
    EXPECT_EQ(failures, 1);
}

}  // namespace
