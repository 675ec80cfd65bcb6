// What each provider kind and the static front do beyond the shared contract.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProviderFixtures.h"
#include "platform/core/Log.h"
#include "platform/fs/Folders.h"

using namespace plotwave::resources;
using namespace plotwave::testing;
using plotwave::platform::FakeHttpClient;
using plotwave::platform::HttpResponse;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;

namespace {

std::string AsText(const std::optional<ByteArray>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<nothing>";
}

// Hands out a pooled buffer longer than the resource, with a dispose action, answering inside the call.
class PooledProvider : public ResourceProvider {
public:
    void LoadDataImplementation(const std::string&, OnBytes onLoaded) override { onLoaded(std::nullopt); }
    void LoadDataImplementation(const std::string&, OnSizedBytes onLoaded) override {
        pool_.assign(16, 0xEE);
        std::copy(std::begin(kData), std::end(kData), pool_.begin());
        onLoaded(&pool_, 5, [this] {
            ++disposed;
            pool_.assign(16, 0);  // the pool is reused at once: a receiver must have copied by now
        });
    }
    static constexpr std::uint8_t kData[5] = {'h', 'e', 'l', 'l', 'o'};
    int disposed = 0;

private:
    ByteArray pool_;
};

class ResourceFrontTest : public ::testing::Test {
protected:
    ResourceProvider::Scoped scopedProvider;
};

TEST_F(ResourceFrontTest, WithoutProviderOrNameEverythingAnswersNothingAtOnce) {
    int calls = 0;
    ResourceProvider::LoadData("a.txt", OnBytes([&](std::optional<ByteArray> b) { calls += !b; }));
    ResourceProvider::LoadData("a.txt", OnSizedBytes([&](ByteArray* b, std::size_t n, DisposeAction d) {
                                   calls += !b && n == 0 && !d;
                               }));
    ResourceProvider::LoadText("a.txt", [&](std::optional<std::string> t) { calls += !t; });
    EXPECT_FALSE(ResourceProvider::List("", [&](auto names) { calls += !names; }, true));
    std::string path = "stale";
    EXPECT_FALSE(ResourceProvider::TryGetCurrentPath("a.txt", path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(calls, 4);

    auto provider = std::make_shared<PooledProvider>();
    ResourceProvider::Replace(provider);
    ResourceProvider::LoadText("", [&](std::optional<std::string> t) { calls += !t; });
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(provider->disposed, 0);
}

TEST_F(ResourceFrontTest, LongerPooledArrayReachesAOneArgumentReceiverAsExactlySizeBytes) {
    auto provider = std::make_shared<PooledProvider>();
    ResourceProvider::Replace(provider);
    std::optional<ByteArray> got;
    ResourceProvider::LoadData("x", OnBytes([&](std::optional<ByteArray> b) { got = std::move(b); }));
    EXPECT_EQ(AsText(got), "hello");
    EXPECT_EQ(provider->disposed, 1);

    std::optional<std::string> text;
    ResourceProvider::LoadText("x", [&](std::optional<std::string> t) { text = std::move(t); });
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(provider->disposed, 2);
}

TEST(LocalFileProviderTest, PathsAreOnlyGivenForExistingContainedFiles) {
    TempDir temp("resources");
    WriteFile(temp / "root/a.txt", "a");
    LocalFileProvider provider(temp / "root");
    std::string path;
    EXPECT_TRUE(provider.TryGetPath("a.txt", path));
    EXPECT_EQ(path, temp / "root/a.txt");
    EXPECT_TRUE(provider.TryGetPath("missing.txt", path));  // true, with no path: callers test the path
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(provider.TryGetPath("../root/a.txt", path));
    EXPECT_TRUE(path.empty());

    int calls = 0;
    EXPECT_FALSE(provider.ListImplementation("no-such-folder", [&](auto names) { calls += !names; }));
    EXPECT_FALSE(provider.ListImplementation("../", [&](auto names) { calls += !names; }));
    EXPECT_EQ(calls, 2);
}

TEST(LocalFileProviderTest, ListingEndsWhenALinkLeadsBackToAFolderAbove) {
    TempDir temp("resources");
    WriteFile(temp / "root/a.txt", "a");
    WriteFile(temp / "root/sub/b.txt", "b");
    std::error_code error;
    std::filesystem::create_directory_symlink(temp / "root", temp / "root/sub/loop", error);
    ASSERT_FALSE(error) << error.message();
    LocalFileProvider provider(temp / "root");
    std::optional<std::vector<std::string>> names;
    EXPECT_TRUE(provider.ListImplementation("", [&](auto got) { names = std::move(got); }));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

TEST(ZipResourceProviderTest, NamesAreFoundWhateverTheirCase) {
    TempDir temp("resources");
    ASSERT_TRUE(WriteZip(temp / "p.zip", {{"Pics/", ""}, {"Pics/A.png", "png"}, {"Über.txt", "u"}}));
    ZipResourceProvider provider(temp / "p.zip");
    ASSERT_TRUE(provider.IsOpen());
    for (const char* name : {"pics/a.png", "PICS/A.PNG", "Pics/A.png"}) {
        std::optional<ByteArray> got;
        provider.LoadDataImplementation(name, OnBytes([&](auto b) { got = std::move(b); }));
        EXPECT_EQ(AsText(got), "png") << name;
    }
    std::optional<ByteArray> umlaut;
    provider.LoadDataImplementation("über.TXT", OnBytes([&](auto b) { umlaut = std::move(b); }));
    EXPECT_EQ(AsText(umlaut), "u");
    std::optional<std::vector<std::string>> names;
    provider.ListImplementation("PICS/", [&](auto n) { names = std::move(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"a.png"}));  // the folder entry itself is not listed
}

TEST(ZipResourceProviderTest, OfNamesThatDifferOnlyInCaseTheFirstEntryWins) {
    TempDir temp("resources");
    ASSERT_TRUE(WriteZip(temp / "dup.zip", {{"a.txt", "first", true}, {"B.TXT", "later", true}}));
    ByteArray bytes = ReadAll(temp / "dup.zip");
    const std::string from = "B.TXT", to = "A.TXT";  // rename in the local and the central header alike
    for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<long>(i)))
            std::copy(to.begin(), to.end(), bytes.begin() + static_cast<long>(i));
    ZipResourceProvider provider(std::move(bytes));
    ASSERT_TRUE(provider.IsOpen());
    std::optional<ByteArray> got;
    provider.LoadDataImplementation("A.txt", OnBytes([&](auto b) { got = std::move(b); }));
    EXPECT_EQ(AsText(got), "first");
    std::optional<std::vector<std::string>> names;
    provider.ListImplementation("", [&](auto n) { names = std::move(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt"}));
}

TEST(ZipResourceProviderTest, UnreadableArchiveIsLoggedOnceAndBehavesEmpty) {
    TempDir temp("resources");
    WriteFile(temp / "broken.zip", "this is not a zip archive at all");
    LogCapture log;
    ZipResourceProvider fromFile(temp / "broken.zip");
    ZipResourceProvider fromBytes(ByteArray{'P', 'K', 3, 4, 0});
    EXPECT_FALSE(fromFile.IsOpen());
    EXPECT_FALSE(fromBytes.IsOpen());
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to read zip file " + (temp / "broken.zip").string() + " error: "), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to read zip, error: "), 1u);
    int nothing = 0;
    fromFile.LoadDataImplementation("a", OnBytes([&](auto b) { nothing += !b; }));
    fromBytes.ListImplementation("", [&](auto names) { nothing += names && names->empty(); });
    EXPECT_EQ(nothing, 2);
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(WebResourceProviderTest, AddressesComeFromTheBaseOrPassItsOriginCheck) {
    struct Case {
        const char* base;
        bool foreign;
        const char* name;
        const char* address;  // "" = no address
    } cases[] = {
        {"https://cdn.host/res", false, "pics/a.png", "https://cdn.host/res/pics/a.png"},
        {"https://cdn.host/res/", false, "a.png", "https://cdn.host/res/a.png"},
        {"https://cdn.host/res", false, "https://cdn.host/res/a.png", "https://cdn.host/res/a.png"},
        {"https://cdn.host/res", false, "https://other.host/a.png", ""},
        {"https://cdn.host/res", false, "https://cdn.host.evil/res/a.png", ""},  // a text prefix would pass it
        {"https://cdn.host/res", false, "https://cdn.host/resources/a.png", ""},
        {"https://cdn.host/res", false, "http://cdn.host/res/a.png", ""},
        {"https://cdn.host/res", false, "../secret.png", ""},
        {"https://cdn.host/res", true, "https://other.host/a.png", "https://other.host/a.png"},
        {"not an address", false, "https://other.host/a.png", "https://other.host/a.png"},  // no base kept
        {"", false, "pics/a.png", "pics/a.png"},
    };
    for (const auto& c : cases) {
        WebResourceProvider provider(c.base, c.foreign);
        std::string address = "stale";
        EXPECT_TRUE(provider.TryGetPath(c.name, address)) << c.name;
        EXPECT_EQ(address, c.address) << c.base << " + " << c.name;
    }
    EXPECT_FALSE(WebResourceProvider("pics", false).BaseUrl().has_value());
    EXPECT_EQ(WebResourceProvider().MaxConnections(), 8);
}

TEST(WebDownloadRunnerTest, TenDownloadsWithLimitEightRunNineAtOnce) {
    std::vector<std::string> delivered;  // before the client: its destructor cancels what is still pending
    FakeHttpClient client;
    WebDownloadRunner runner(client);
    WebResourceProvider provider("http://cdn.test/", false, &runner);
    for (int i = 0; i < 10; ++i) {
        provider.LoadDataImplementation("f" + std::to_string(i),
                                        OnBytes([&, i](auto b) { delivered.push_back(std::to_string(i) + ":" + AsText(b)); }));
    }
    EXPECT_EQ(client.Requests().size(), 9u);
    EXPECT_EQ(runner.Running(), 9);
    EXPECT_EQ(runner.Waiting(), 1u);
    // Nine bodies in flight wait on disk, and end on stalled progress rather than on a total time.
    const plotwave::platform::HttpRequest& sent = client.Requests().front();
    EXPECT_EQ(sent.spillFolder, plotwave::platform::Folders::Current().temporaryCache);
    EXPECT_EQ(sent.timeout.count(), 0);
    EXPECT_GT(sent.lowSpeedBytesPerSecond, 0u);
    for (int frame = 0; frame < 3; ++frame) {
        client.Poll();
        runner.Step();
    }
    EXPECT_EQ(client.Requests().size(), 9u);  // nothing finished, nothing more starts

    HttpResponse ok;
    ok.status = 200;
    ok.body = {'x'};
    ASSERT_TRUE(client.Answer("http://cdn.test/f3", ok));
    client.Poll();  // the frame in which f3 finishes...
    runner.Step();  // ...starts the tenth
    EXPECT_EQ(delivered, (std::vector<std::string>{"3:x"}));
    ASSERT_EQ(client.Requests().size(), 10u);
    EXPECT_EQ(client.Requests().back().url, "http://cdn.test/f9");
    EXPECT_EQ(runner.Running(), 9);

    HttpResponse missing;
    missing.status = 404;
    missing.body = {'n', 'o'};
    ASSERT_TRUE(client.Answer("http://cdn.test/f9", missing));
    client.Poll();
    EXPECT_EQ(delivered.back(), "9:<nothing>");  // a non-2xx answer is a failure
    EXPECT_EQ(runner.Running(), 8);
}

TEST(WebDownloadRunnerTest, ADownloadStartedFromACompletionStillCountsTheFinishingOne) {
    FakeHttpClient client;
    WebDownloadRunner runner(client);
    client.RouteBody("http://a/1", "1");
    int running = -1;
    runner.Download("http://a/1", 1, [&](auto) {
        runner.Download("http://a/2", 1, [](auto) {});
        running = runner.Running();
    });
    runner.Download("http://a/3", 1, [](auto) {});
    client.Poll();
    EXPECT_EQ(running, 2);  // 1 is still counted inside its callback, so 2 has to wait
    EXPECT_EQ(runner.Waiting(), 1u);
    EXPECT_EQ(runner.Running(), 1);
    runner.Step();
    EXPECT_EQ(runner.Waiting(), 0u);
    EXPECT_EQ(runner.Running(), 2);
}

TEST(WebDownloadRunnerTest, ALimitBelowOneMeansNoLimit) {
    FakeHttpClient client;
    WebDownloadRunner runner(client);
    for (int i = 0; i < 20; ++i) runner.Download("http://a/" + std::to_string(i), 0, [](auto) {});
    EXPECT_EQ(runner.Running(), 20);
    EXPECT_EQ(runner.Waiting(), 0u);
}

TEST(CachingResourceProviderTest, SecondRequestComesFromTheCacheFile) {
    TempDir temp("resources");
    FakeHttpClient client;
    WebDownloadRunner runner(client);
    CachingResourceProvider provider(temp / "adbanners", &runner);
    std::string longAddress = "http://cdn.test/" + std::string(300, 'x') + ".png";
    for (const std::string& address : std::vector<std::string>{"http://cdn.test/banner.png", "http://cdn.test/q???.png", longAddress}) {
        client.RouteBody(address, "picture:" + address.substr(0, 20));
        for (int round = 0; round < 2; ++round) {
            std::optional<ByteArray> got;
            provider.LoadDataImplementation(address, OnBytes([&](auto b) { got = std::move(b); }));
            client.Poll();
            runner.Step();
            EXPECT_EQ(AsText(got), "picture:" + address.substr(0, 20)) << address << " round " << round;
        }
        EXPECT_EQ(client.RequestCount(address), 1u) << address;
        std::string file = CachingResourceProvider::CacheFileName(address);
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
        EXPECT_LE(file.size(), 200u);
        EXPECT_TRUE(std::filesystem::is_regular_file(temp / ("adbanners/" + file))) << file;
        EXPECT_FALSE(std::filesystem::exists(temp / ("adbanners/" + file + "_")));
    }
    // Standard Base64 of the address, with only its "/" made flat.
    struct {
        std::string address, file;
    } names[] = {
        {"???", "Pz8_"},  // standard Base64 would give "Pz8/"
        {"~~~", "fn5+"},  // "+" is a plain file-name character and stays
        {"ab", "YWI="},
        {"http://a/b.png", "aHR0cDovL2EvYi5wbmc="},
    };
    for (const auto& n : names) EXPECT_EQ(CachingResourceProvider::CacheFileName(n.address), n.file) << n.address;
}

TEST(CachingResourceProviderTest, FailedWritesStillDeliverAndFailedDownloadsCacheNothing) {
    TempDir temp("resources");
    WriteFile(temp / "blocker", "a file where the cache folder should be");
    FakeHttpClient client;
    client.SetRefuseUnknown(true);
    WebDownloadRunner runner(client);
    CachingResourceProvider blocked(temp / "blocker", &runner);
    client.RouteBody("http://cdn.test/a.png", "A");
    for (int round = 0; round < 2; ++round) {
        std::optional<ByteArray> got;
        blocked.LoadDataImplementation("http://cdn.test/a.png", OnBytes([&](auto b) { got = std::move(b); }));
        client.Poll();
        EXPECT_EQ(AsText(got), "A");
    }
    EXPECT_EQ(client.RequestCount("http://cdn.test/a.png"), 2u);

    CachingResourceProvider cache(temp / "announcements", &runner);
    std::optional<ByteArray> got = ByteArray{};
    cache.LoadDataImplementation("http://cdn.test/gone.png", OnBytes([&](auto b) { got = std::move(b); }));
    client.Poll();
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(std::filesystem::is_empty(temp / "announcements"));
}

}  // namespace
