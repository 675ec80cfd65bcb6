// The manifest provider against a loopback content store (cpp-httplib on a port chosen at run time), through the
// real libcurl client and the shared-runner path the app uses.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "ManifestTestSupport.h"
#include "platform/codec/Base64.h"
#include "platform/core/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "resources/ManifestResourceProvider.h"

using namespace plotwave::resources;
using namespace plotwave::resources::testing;
using namespace std::chrono_literals;
using plotwave::platform::CurlHttpClient;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;
namespace fs = std::filesystem;

namespace {

// A content store: each path serves a body, with or without the hash header, possibly damaged on the way.
class ContentStore {
public:
    enum class Fault { None, CorruptBody, WrongHeader, NoHeader };

    ContentStore() {
        server_.Get(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            const int now = ++concurrent_;
            int seen = maxConcurrent_.load();
            while (now > seen && !maxConcurrent_.compare_exchange_weak(seen, now)) {
            }
            Item item;
            {
                std::lock_guard lock(mutex_);
                ++requests_[request.path];
                lastKey_ = request.get_header_value("x-amz-server-side-encryption-customer-key");
                lastKeyMd5_ = request.get_header_value("x-amz-server-side-encryption-customer-key-MD5");
                lastAlgorithm_ = request.get_header_value("x-amz-server-side-encryption-customer-algorithm");
                const auto it = items_.find(request.path);
                if (it == items_.end()) {
                    response.status = 404;
                    --concurrent_;
                    return;
                }
                item = it->second;
            }
            if (item.delay.count() > 0) std::this_thread::sleep_for(item.delay);
            std::string body = item.body;
            if (item.fault == Fault::CorruptBody && !body.empty()) body[body.size() / 2] ^= 0x20;
            if (item.fault == Fault::WrongHeader) {
                response.set_header("x-amz-meta-customhash", Md5Of(item.body + "?"));
            } else if (item.fault != Fault::NoHeader) {
                response.set_header("x-amz-meta-customhash", Md5Of(item.body));
            }
            response.set_content(body, "application/octet-stream");
            --concurrent_;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~ContentStore() { Stop(); }

    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    void Put(const std::string& path, std::string body, Fault fault = Fault::None,
             std::chrono::milliseconds delay = 0ms) {
        std::lock_guard lock(mutex_);
        items_[path] = Item{std::move(body), fault, delay};
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }
    int TotalRequests() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : requests_) n += count;
        return n;
    }
    int MaxConcurrent() const { return maxConcurrent_.load(); }
    std::string LastKey() {
        std::lock_guard lock(mutex_);
        return lastKey_ + "|" + lastKeyMd5_ + "|" + lastAlgorithm_;
    }

private:
    struct Item {
        std::string body;
        Fault fault = Fault::None;
        std::chrono::milliseconds delay{0};
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Item> items_;
    std::map<std::string, int> requests_;
    std::atomic<int> concurrent_{0};
    std::atomic<int> maxConcurrent_{0};
    std::string lastKey_, lastKeyMd5_, lastAlgorithm_;
};

struct Loaded {
    bool done = false;
    bool delivered = false;
    std::string bytes;
};

class ManifestLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override { cache_ = folder_ / "cache"; }

    std::shared_ptr<ManifestResourceProvider> Make(std::vector<ManifestEntry> entries, ManifestCacheSettings settings = {},
                                                   bool allowDownload = true) {
        return std::make_shared<ManifestResourceProvider>(std::move(entries), allowDownload, cache_, std::nullopt,
                                                          std::move(settings));
    }

    // Polls the client, as the frame loop does, until `done` holds or 10 s pass.
    template <typename Done>
    void PollUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) {
            client_->Poll();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(done()) << "timed out";
    }

    Loaded Load(const std::shared_ptr<ManifestResourceProvider>& provider, const std::string& name) {
        auto loaded = std::make_shared<Loaded>();
        ResourceProvider::LoadData(provider.get(), name,
                                   OnBytes([loaded](std::optional<ByteArray> bytes) {
                                       loaded->done = true;
                                       loaded->delivered = bytes.has_value();
                                       if (bytes) loaded->bytes.assign(bytes->begin(), bytes->end());
                                   }));
        PollUntil([&] { return loaded->done; });
        return *loaded;
    }

    ContentStore store_;
    std::unique_ptr<CurlHttpClient> client_ = std::make_unique<CurlHttpClient>();
    ManifestDownloadRunner::Scoped runner_{std::make_shared<ManifestDownloadRunner>(*client_)};  // before the client
    plotwave::testing::TempDir folder_{"manifest"};
    std::string cache_;
};

}  // namespace

TEST_F(ManifestLoopbackTest, FreshThenCachedThenAfterARestartWithoutADownload) {
    store_.Put("/pics/a.png", "PNG picture bytes");
    auto provider = Make({Entry("Pics/A.png", "PNG picture bytes", store_.Url("/pics/a.png"))});
    EXPECT_EQ(Load(provider, "pics/a.png").bytes, "PNG picture bytes");
    EXPECT_EQ(store_.Requests("/pics/a.png"), 1);
    EXPECT_TRUE(fs::exists(fs::path(cache_) / Md5Of("PNG picture bytes")));

    EXPECT_EQ(Load(provider, "PICS\\A.PNG").bytes, "PNG picture bytes");
    EXPECT_EQ(store_.Requests("/pics/a.png"), 1);

    // A restart: new client, new runner, new provider over the same folder; the store is gone too.
    provider.reset();
    TearDown();
    store_.Stop();
    SetUp();
    auto again = Make({Entry("pics/a.png", "PNG picture bytes", store_.Url("/pics/a.png"))});
    EXPECT_EQ(Load(again, "pics/a.png").bytes, "PNG picture bytes");
    EXPECT_EQ(store_.TotalRequests(), 1);
}

TEST_F(ManifestLoopbackTest, DamagedAnswersAreRetriedAndNeverCached) {
    struct Case {
        const char* what;
        ContentStore::Fault fault;
        bool delivered;
        int requests;
    };
    const Case cases[] = {
        {"missing hash header", ContentStore::Fault::NoHeader, true, 1},
        {"wrong hash header", ContentStore::Fault::WrongHeader, false, 5},
        {"corrupt body under a correct header", ContentStore::Fault::CorruptBody, false, 5},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = "/file" + std::to_string(index++);
        const std::string body = std::string("content of ") + c.what;
        store_.Put(path, body, c.fault);
        LogCapture log;
        auto provider = Make({Entry("f", body, store_.Url(path))});
        const Loaded loaded = Load(provider, "f");
        EXPECT_EQ(loaded.delivered, c.delivered) << c.what;
        if (c.delivered) {
            EXPECT_EQ(loaded.bytes, body) << c.what;
        }
        EXPECT_EQ(store_.Requests(path), c.requests) << c.what;
        EXPECT_EQ(fs::exists(fs::path(cache_) / Md5Of(body)), c.delivered) << c.what;
    }
}

TEST_F(ManifestLoopbackTest, AServerThatIsDownEndsTheChapterDownloadCleanly) {
    store_.Put("/1", "one");
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [] { return 10000LL; };
    const std::string deadUrl = store_.Url("/2");
    auto provider = Make({Entry("1", "one", store_.Url("/1"), "", 4), Entry("2", "two", deadUrl, "", 6)}, settings);
    EXPECT_EQ(Load(provider, "1").bytes, "one");
    store_.Stop();

    std::vector<std::tuple<int, int, bool, bool>> seen;
    LogCapture log;
    provider->Download({"1", "2"}, [&](int d, int t, bool o, bool f) { seen.emplace_back(d, t, o, f); }, 0);
    PollUntil([&] { return !seen.empty() && std::get<3>(seen.back()); });
    // "1" is cached, so only "2" is missing: one start report, then the failure after its five attempts.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(0, 6, false, false));
    EXPECT_EQ(seen[1], std::make_tuple(0, 6, false, true));
    EXPECT_EQ(log.Count(LogLevel::Warning, "download of '2' failed"), 4u);
    EXPECT_EQ(log.Count(LogLevel::Error, "could not download '2'"), 1u);
}

TEST_F(ManifestLoopbackTest, AChapterDownloadFetchesWhatIsMissingAndReportsProgress) {
    std::vector<ManifestEntry> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        const std::string body = "resource " + std::to_string(i) + std::string(1000 * i, 'x');
        store_.Put("/r" + std::to_string(i), body);
        entries.push_back(Entry("r" + std::to_string(i), body, store_.Url("/r" + std::to_string(i)), "", 2));
        names.push_back("r" + std::to_string(i));
    }
    long long freeMb = 10000;
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [&freeMb] { return freeMb; };
    auto provider = Make(entries, settings);

    // A full disk first: nothing is fetched.
    freeMb = 1;
    std::vector<std::tuple<int, int, bool, bool>> seen;
    provider->Download(names, [&](int d, int t, bool o, bool f) { seen.emplace_back(d, t, o, f); }, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(0, 12, true, true));
    EXPECT_EQ(store_.TotalRequests(), 0);

    freeMb = 10000;
    seen.clear();
    provider->Download(names, [&](int d, int t, bool o, bool f) { seen.emplace_back(d, t, o, f); }, 100);
    PollUntil([&] { return !seen.empty() && std::get<3>(seen.back()); });
    ASSERT_EQ(seen.size(), 7u);
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(seen[i], std::make_tuple(2 * i, 12, false, i == 6)) << i;
    EXPECT_TRUE(provider->GetMissingEntries(names).empty());
    EXPECT_EQ(store_.TotalRequests(), 6);
}

TEST_F(ManifestLoopbackTest, AStaleFileIsReplacedAndCleanedUp) {
    store_.Put("/story", "version 1");
    auto first = Make({Entry("story.bytes", "version 1", store_.Url("/story"))});
    EXPECT_EQ(Load(first, "story.bytes").bytes, "version 1");

    // The server publishes a new version: a new digest, so a new file; the old one goes at clean-up.
    store_.Put("/story", "version 2");
    auto second = Make({Entry("story.bytes", "version 2", store_.Url("/story"))});
    second->Cleanup(nullptr);
    EXPECT_FALSE(fs::exists(fs::path(cache_) / Md5Of("version 1")));
    EXPECT_EQ(Load(second, "story.bytes").bytes, "version 2");
    EXPECT_TRUE(fs::exists(fs::path(cache_) / Md5Of("version 2")));
    EXPECT_EQ(store_.Requests("/story"), 2);
}

TEST_F(ManifestLoopbackTest, KeyedEntriesCarryTheCustomerKeyToTheStore) {
    store_.Put("/keyed", "keyed content");
    auto provider = Make({Entry("k", "keyed content", store_.Url("/keyed"), "0123456789abcdef0123456789abcdef")});
    EXPECT_EQ(Load(provider, "k").bytes, "keyed content");
    EXPECT_EQ(store_.LastKey(), "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=|" +
                                    plotwave::platform::Base64Encode(plotwave::platform::Md5::Of(
                                        std::string_view("0123456789abcdef0123456789abcdef"))) +
                                    "|AES256");
}

TEST_F(ManifestLoopbackTest, AtMostFiveDownloadsRunAtOnce) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 12; ++i) {
        const std::string body = "slow " + std::to_string(i);
        store_.Put("/slow" + std::to_string(i), body, ContentStore::Fault::None, 60ms);
        entries.push_back(Entry("s" + std::to_string(i), body, store_.Url("/slow" + std::to_string(i))));
    }
    auto provider = Make(entries);
    int done = 0;
    for (int i = 0; i < 12; ++i) {
        ResourceProvider::LoadData(provider.get(), "s" + std::to_string(i),
                                   OnBytes([&done](std::optional<ByteArray> bytes) { done += bytes ? 1 : 100; }));
    }
    EXPECT_EQ(ManifestDownloadRunner::Current()->Running(), 5);
    PollUntil([&] { return done >= 12; });
    EXPECT_EQ(done, 12);
    EXPECT_LE(store_.MaxConcurrent(), 5);
    EXPECT_GE(store_.MaxConcurrent(), 2);
}
