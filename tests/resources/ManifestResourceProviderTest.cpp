#include "resources/ManifestResourceProvider.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ManifestTestSupport.h"
#include "platform/codec/Base64.h"
#include "platform/core/Log.h"
#include "resources/LocalFileBuffer.h"
#include "resources/ResourceManifest.h"

using namespace plotwave::resources;
using namespace plotwave::resources::testing;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;
namespace fs = std::filesystem;

namespace {

struct Loaded {
    int calls = 0;
    bool delivered = false;
    std::string bytes;
};

OnSizedBytes Capture(Loaded& out) {
    return [&out](ByteArray* bytes, size_t size, const DisposeAction&) {
        ++out.calls;
        out.delivered = bytes != nullptr;
        if (bytes != nullptr) out.bytes.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(size));
    };
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct Progress {
    int doneKb, totalKb;
    bool outOfSpace, finished;
    bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Progress& p) {
    return out << "(" << p.doneKb << ", " << p.totalKb << ", " << p.outOfSpace << ", " << p.finished << ")";
}

class ManifestProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner_ = std::make_shared<ManifestDownloadRunner>(transport_.Bind());
        cache_ = folder_ / "cache";
    }

    std::unique_ptr<ManifestResourceProvider> Make(std::vector<ManifestEntry> entries, bool allowDownload = true,
                                                   std::optional<std::string> cacheDir = std::nullopt,
                                                   ManifestCacheSettings settings = {},
                                                   std::optional<std::string> seedRoot = std::nullopt) {
        return std::make_unique<ManifestResourceProvider>(std::move(entries), allowDownload,
                                                          cacheDir ? cacheDir : std::optional<std::string>(cache_),
                                                          seedRoot, std::move(settings), runner_);
    }

    Loaded Load(ManifestResourceProvider& provider, const std::string& name) {
        Loaded loaded;
        ResourceProvider::LoadData(&provider, name, Capture(loaded));
        transport_.Flush();
        return loaded;
    }

    ScriptedTransport transport_;
    std::shared_ptr<ManifestDownloadRunner> runner_;
    plotwave::testing::TempDir folder_{"manifest"};
    std::string cache_;
};

const std::string kUrl = "https://cdn.test/a";

}  // namespace

// ---- Loading and caching -------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, DownloadsOnceThenServesFromTheCacheAlsoAfterARestart) {
    transport_.Serve(kUrl, "picture bytes");
    auto provider = Make({Entry("Pics/A.png", "picture bytes", kUrl)});
    Loaded first = Load(*provider, "pics/a.png");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.bytes, "picture bytes");
    const fs::path cached = fs::path(cache_) / Md5Of("picture bytes");
    EXPECT_EQ(ReadFile(cached), "picture bytes");
    EXPECT_FALSE(fs::exists(cached.string() + ".tmp"));

    EXPECT_EQ(Load(*provider, "PICS\\A.PNG").bytes, "picture bytes");
    EXPECT_EQ(transport_.sent.size(), 1u);

    provider.reset();  // the app restarts: a new provider over the same folder, downloads not even allowed
    auto again = Make({Entry("pics/a.png", "picture bytes", kUrl)}, false);
    EXPECT_EQ(Load(*again, "pics/a.png").bytes, "picture bytes");
    EXPECT_EQ(transport_.sent.size(), 1u);
}

TEST_F(ManifestProviderTest, UnknownNamesAndDisallowedDownloadsDeliverNothingAtOnce) {
    transport_.Serve(kUrl, "x");
    auto provider = Make({Entry("a", "x", kUrl)}, false);
    Loaded unknown;
    ResourceProvider::LoadData(provider.get(), "nothing/here", Capture(unknown));
    EXPECT_EQ(unknown.calls, 1);
    EXPECT_FALSE(unknown.delivered);
    Loaded notCached;
    ResourceProvider::LoadData(provider.get(), "a", Capture(notCached));
    EXPECT_EQ(notCached.calls, 1);
    EXPECT_FALSE(notCached.delivered);
    EXPECT_TRUE(transport_.sent.empty());
}

TEST_F(ManifestProviderTest, BodiesAreCheckedAgainstTheEntryAndTheHashHeader) {
    const std::string good = "chapter text";
    const std::string goodHex = Md5Of(good);
    std::string upper = goodHex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string body;
        HeaderList headers;
        bool delivered;
        size_t attempts;
    };
    const Case cases[] = {
        {"no header", good, {}, true, 1},
        {"matching header", good, {{"x-amz-meta-customhash", goodHex}}, true, 1},
        {"header name in other case", good, {{"X-Amz-Meta-CustomHash", goodHex}}, true, 1},
        {"upper-case header value", good, {{"x-amz-meta-customhash", upper}}, false, 5},
        {"wrong header", good, {{"x-amz-meta-customhash", Md5Of("other")}}, false, 5},
        {"corrupt body, no header", "chapter texT", {}, false, 5},
        {"corrupt body, header of the corrupt body", "chapter texT",
         {{"x-amz-meta-customhash", Md5Of("chapter texT")}}, false, 5},
        {"empty body", "", {}, false, 5},
    };
    for (const auto& c : cases) {
        plotwave::testing::TempDir scratch("manifest");
        transport_.sent.clear();
        transport_.Serve(kUrl, c.body, c.headers);
        LogCapture log;
        auto provider = Make({Entry("story.bytes", good, kUrl)}, true, scratch / "cache");
        const Loaded loaded = Load(*provider, "story.bytes");
        EXPECT_EQ(loaded.calls, 1) << c.what;
        EXPECT_EQ(loaded.delivered, c.delivered) << c.what;
        if (c.delivered) {
            EXPECT_EQ(loaded.bytes, good) << c.what;
        }
        EXPECT_EQ(transport_.sent.size(), c.attempts) << c.what;
        EXPECT_EQ(fs::exists(fs::path(scratch / "cache") / goodHex), c.delivered) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Error, "could not download 'story.bytes'"), c.delivered ? 0u : 1u) << c.what;
    }
}

TEST_F(ManifestProviderTest, AFailingFileIsTriedFiveTimesBackToBackThenDeliversNothing) {
    transport_.Fail(kUrl, "HTTP 503");
    auto provider = Make({Entry("a", "x", kUrl)});
    Loaded loaded;
    ResourceProvider::LoadData(provider.get(), "a", Capture(loaded));
    for (size_t attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(transport_.sent.size(), attempt);
        EXPECT_EQ(transport_.Held(), 1u);  // each retry is sent as soon as the failure arrives
        EXPECT_EQ(loaded.calls, 0);
        transport_.CompleteOne();
    }
    EXPECT_EQ(transport_.sent.size(), 5u);
    EXPECT_EQ(loaded.calls, 1);
    EXPECT_FALSE(loaded.delivered);
}

TEST_F(ManifestProviderTest, ASuccessAfterFailuresIsAccepted) {
    transport_.answers[kUrl] = {DownloadAnswer{false, "timed out", {}, {}},
                                DownloadAnswer{true, "", {}, {'z', 'z'}},  // corrupt
                                DownloadAnswer{true, "", {}, {'o', 'k'}}};
    auto provider = Make({Entry("a", "ok", kUrl)});
    EXPECT_EQ(Load(*provider, "a").bytes, "ok");
    EXPECT_EQ(transport_.sent.size(), 3u);
}

TEST_F(ManifestProviderTest, KeyedEntriesSendTheCustomerKeyHeadersOnlyOverHttps) {
    transport_.Serve(kUrl, "secret chapter");
    transport_.Serve("https://cdn.test/p", "x");
    auto provider = Make({Entry("k", "secret chapter", kUrl, "abc"), Entry("plain", "x", "https://cdn.test/p"),
                          Entry("clear", "clear text", "http://cdn.test/c", "abc")});
    EXPECT_EQ(Load(*provider, "k").bytes, "secret chapter");
    ASSERT_EQ(transport_.sent.size(), 1u);
    const HeaderList expected = {
        {"x-amz-server-side-encryption-customer-algorithm", "AES256"},
        {"x-amz-server-side-encryption-customer-key", "YWJj"},                      // "abc"
        {"x-amz-server-side-encryption-customer-key-MD5", "kAFQmDzST7DWlj99KOF/cg=="},  // MD5 of "abc"
    };
    EXPECT_EQ(transport_.sent[0].headers, expected);

    Load(*provider, "plain");
    ASSERT_EQ(transport_.sent.size(), 2u);
    EXPECT_TRUE(transport_.sent[1].headers.empty());

    LogCapture log;
    EXPECT_FALSE(Load(*provider, "clear").delivered);
    EXPECT_EQ(transport_.sent.size(), 2u);  // the key never leaves over plain http
    EXPECT_EQ(log.Count(LogLevel::Error, "only sent over https"), 1u);
    EXPECT_FALSE(log.Contains("abc"));
}

TEST_F(ManifestProviderTest, OnlyAnExactMd5TextNamesACacheFile) {
    LogCapture log;
    ManifestEntry traversal{"evil", "../../../../../../tmp/plotwave-x", kUrl, "", false, 1};
    ManifestEntry shortHex{"short", "abc", kUrl, "", false, 1};
    ManifestEntry nonHex{"word", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", kUrl, "", false, 1};
    transport_.Serve(kUrl, "payload");
    auto provider = Make({traversal, shortHex, nonHex});
    EXPECT_EQ(log.Count(LogLevel::Error, "no valid MD5 text"), 3u);
    for (const auto& entry : {traversal, shortHex, nonHex}) {
        EXPECT_FALSE(ManifestResourceProvider::GetCacheFileName(entry).has_value()) << entry.md5;
        EXPECT_FALSE(provider->GetCachePath(entry).has_value()) << entry.md5;
        EXPECT_FALSE(Load(*provider, entry.name).delivered) << entry.md5;  // nothing to check the body against
    }
    EXPECT_TRUE(fs::is_empty(cache_));
    EXPECT_FALSE(fs::exists("/tmp/plotwave-x"));
}

TEST_F(ManifestProviderTest, ACacheWriteThatFailsStillDeliversAndLeavesNoFile) {
    // A full disk: the temporary file is the device that always reports no space left.
    const std::string content = "a large picture";
    const fs::path target = fs::path(cache_) / Md5Of(content);
    fs::create_directories(cache_);
    fs::create_symlink("/dev/full", target.string() + ".tmp");
    transport_.Serve(kUrl, content);
    auto provider = Make({Entry("p", content, kUrl)});
    const Loaded loaded = Load(*provider, "p");
    EXPECT_EQ(loaded.bytes, content);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".tmp")));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(ManifestProviderTest, WithoutACacheFolderNothingIsWritten) {
    transport_.Serve(kUrl, "x");
    auto provider = Make({Entry("a", "x", kUrl)}, true, std::string());
    EXPECT_FALSE(provider->CacheDir().has_value());
    EXPECT_EQ(Load(*provider, "a").bytes, "x");
    EXPECT_EQ(Load(*provider, "a").bytes, "x");
    EXPECT_EQ(transport_.sent.size(), 2u);
    EXPECT_FALSE(fs::exists(cache_));
}

// ---- Encryption at rest --------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, EncryptedEntriesAreStoredSealedAndServedExactly) {
    const std::string key = "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe";
    const std::string content = std::string("ends in zero bytes") + std::string(3, '\0');
    ManifestEntry entry = Entry("secret.bytes", content, kUrl, key);
    entry.encryptLocal = true;
    transport_.Serve(kUrl, content);
    auto provider = Make({entry});
    EXPECT_EQ(Load(*provider, "secret.bytes").bytes, content);

    const fs::path cached = fs::path(cache_) / entry.md5;
    const std::string stored = ReadFile(cached);
    const auto expected = FileCipher::Encrypt(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()),
                                              FileCipher::GetIv(), key, CipherStrength::Bits256);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(stored, std::string(expected->begin(), expected->end()));
    EXPECT_EQ(stored.size(), 32u);

    // Served from the sealed file with its own length, not the padded one.
    EXPECT_EQ(Load(*provider, "secret.bytes").bytes, content);
    EXPECT_EQ(transport_.sent.size(), 1u);

    // A paths-reading player cannot use a sealed file, and a keyed entry has no open address.
    std::string path = "unchanged";
    EXPECT_TRUE(provider->TryGetPath("secret.bytes", path));
    EXPECT_EQ(path, "");

    // A damaged sealed file is fetched again.
    WriteFile(cached, std::string(32, 'x'));
    LogCapture log;
    EXPECT_EQ(Load(*provider, "secret.bytes").bytes, content);
    EXPECT_EQ(transport_.sent.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be decrypted"), 1u);
}

TEST_F(ManifestProviderTest, AnAtRestIvSettingOfTheWrongLengthCachesNothing) {
    const std::string key = "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe";
    ManifestEntry entry = Entry("s", "content", kUrl, key);
    entry.encryptLocal = true;
    transport_.Serve(kUrl, "content");
    ManifestCacheSettings settings;
    settings.atRestIv = "short";
    LogCapture log;
    auto provider = Make({entry}, true, std::nullopt, settings);
    EXPECT_EQ(Load(*provider, "s").bytes, "content");
    EXPECT_FALSE(fs::exists(fs::path(cache_) / entry.md5));
    EXPECT_EQ(log.Count(LogLevel::Error, "could not encrypt 's'"), 1u);
}

// ---- Pooled reads --------------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, BytesStayValidForTheWholeCallbackEvenAcrossANestedRead) {
    auto provider = Make({Entry("a", std::string(3000, 'a'), "https://x/a"), Entry("b", std::string(5000, 'b'), "https://x/b")},
                         false);
    fs::create_directories(cache_);
    WriteFile(fs::path(cache_) / Md5Of(std::string(3000, 'a')), std::string(3000, 'a'));
    WriteFile(fs::path(cache_) / Md5Of(std::string(5000, 'b')), std::string(5000, 'b'));
    LocalFileBuffer::DropShared();

    const std::uint8_t* outerBytes = nullptr;
    const std::uint8_t* innerBytes = nullptr;
    bool outerIntact = false, outerPooled = false, innerOwned = false;
    provider->LoadEntry("a", false, [&](ByteArray* bytes, size_t size, DisposeAction dispose) {
        outerBytes = bytes->data();
        outerPooled = static_cast<bool>(dispose);
        dispose();  // given up early: still must not be handed to the next file inside this callback
        dispose();
        provider->LoadEntry("b", false, [&](ByteArray* inner, size_t innerSize, DisposeAction innerDispose) {
            innerBytes = inner->data();
            innerOwned = !innerDispose && inner->size() == innerSize;  // a private array, the receiver's own
            EXPECT_EQ(innerSize, 5000u);
            EXPECT_EQ((*inner)[0], 'b');
        });
        outerIntact = size == 3000 && std::all_of(bytes->begin(), bytes->begin() + 3000, [](std::uint8_t c) { return c == 'a'; });
    });
    EXPECT_TRUE(outerPooled);
    EXPECT_TRUE(innerOwned);
    EXPECT_TRUE(outerIntact);
    EXPECT_NE(outerBytes, innerBytes);
    EXPECT_FALSE(LocalFileBuffer::SharedInUse());

    // Through the one-argument front the pooled bytes arrive as a copy of exactly the file's length.
    std::optional<ByteArray> copy;
    ResourceProvider::LoadData(provider.get(), "a", OnBytes([&](std::optional<ByteArray> bytes) { copy = std::move(bytes); }));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->size(), 3000u);
}

// ---- Names, paths, listing -----------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, NamesPathsAndListing) {
    EXPECT_EQ(ManifestResourceProvider::NormalizeName("Pics\\Ch1\\A.PNG"), "pics/ch1/a.png");
    const std::string md5 = Md5Of("v");
    EXPECT_EQ(ManifestResourceProvider::GetCacheFileName({"clip.mp4", md5, "", "", false, 1}), md5 + ".mp4");
    EXPECT_EQ(ManifestResourceProvider::GetCacheFileName({"clip.MP4", md5, "", "", false, 1}), md5);
    EXPECT_EQ(ManifestResourceProvider::GetCacheFileName({"clip.mp4.bak", md5, "", "", false, 1}), md5);

    auto provider = Make({Entry("Pics/A.png", "a", "https://x/a"), Entry("pics/b.png", "b", "https://x/b"),
                          Entry("Sounds/K.ogg", "k", "https://x/k", "key"), Entry("pics\\a.png", "a2", "https://x/a2")});
    fs::create_directories(cache_);
    WriteFile(fs::path(cache_) / Md5Of("b"), "b");

    struct PathCase {
        const char* name;
        std::string path;
    };
    const PathCase paths[] = {
        {"pics/b.png", (fs::path(cache_) / Md5Of("b")).string()},  // cached
        {"PICS/A.PNG", "https://x/a2"},                             // the later entry of the same name, not cached
        {"sounds/k.ogg", ""},                                       // keyed, not cached
        {"missing", ""},
    };
    for (const auto& c : paths) {
        std::string path = "unchanged";
        EXPECT_TRUE(provider->TryGetPath(c.name, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
    auto offline = Make({Entry("pics/a.png", "a", "https://x/a")}, false);
    std::string path = "unchanged";
    EXPECT_TRUE(offline->TryGetPath("pics/a.png", path));
    EXPECT_EQ(path, "");

    std::vector<std::string> all, pics;
    EXPECT_TRUE(provider->ListImplementation("", [&](std::optional<std::vector<std::string>> names) { all = *names; }));
    EXPECT_TRUE(provider->ListImplementation("PICS\\", [&](std::optional<std::vector<std::string>> names) { pics = *names; }));
    EXPECT_EQ(all, (std::vector<std::string>{"pics/a.png", "pics/b.png", "sounds/k.ogg"}));
    EXPECT_EQ(pics, (std::vector<std::string>{"a.png", "b.png"}));
}

// ---- Cleanup -------------------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, CleanupRemovesStaleAndTemporaryCacheFilesOnly) {
    auto provider = Make({Entry("a", "a", "https://x/a"), Entry("clip.mp4", "v", "https://x/v")});
    const fs::path dir = cache_;
    const std::string stale = Md5Of("old chapter");
    const std::string keptBySet = Md5Of("kept by the caller");
    const std::vector<std::pair<std::string, bool>> files = {
        {Md5Of("a"), true},                // listed entry
        {Md5Of("v") + ".mp4", true},       // listed video
        {stale, false},                    // no longer listed
        {Md5Of("v"), false},               // the video's name without its suffix is not the video's file
        {Md5Of("a") + ".tmp", false},      // an interrupted write
        {keptBySet, true},
        {"notes.txt", true},               // not a name the cache writes
        {"D41D8CD98F00B204E9800998ECF8427E.tmp", false},
    };
    for (const auto& [name, kept] : files) WriteFile(dir / name, "x");
    fs::create_directories(dir / "sub");
    WriteFile(dir / "sub" / stale, "x");

    const std::set<std::string> keep = {keptBySet};
    provider->Cleanup(&keep);
    for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(dir / name), kept) << name;
    EXPECT_TRUE(fs::exists(dir / "sub" / stale));

    provider->Cleanup(nullptr);
    EXPECT_FALSE(fs::exists(dir / keptBySet));
    EXPECT_TRUE(fs::exists(dir / Md5Of("a")));
}

// ---- Bulk download -------------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, DownloadReportsProgressPerFileAndStopsAtTheFirstFailure) {
    transport_.Serve("https://x/1", "one");
    transport_.Fail("https://x/2", "HTTP 404");
    transport_.Serve("https://x/3", "three");
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [] { return 1000LL; };
    auto provider = Make({Entry("1", "one", "https://x/1", "", 10), Entry("2", "two", "https://x/2", "", 20),
                          Entry("3", "three", "https://x/3", "", 30)},
                         true, std::nullopt, settings);
    EXPECT_EQ(provider->GetDownloadSizeKb({"1", "2", "3", "unknown"}), 60);
    std::vector<Progress> seen;
    provider->Download({"1", "2", "3"}, [&](int d, int t, bool o, bool f) { seen.push_back({d, t, o, f}); }, 0);
    transport_.Flush();
    EXPECT_EQ(seen, (std::vector<Progress>{{0, 60, false, false}, {10, 60, false, false}, {10, 60, false, true}}));
    EXPECT_EQ(transport_.Count("https://x/3"), 0u);

    // Only what is still missing is fetched the next time.
    transport_.Serve("https://x/2", "two");
    seen.clear();
    provider->Download({"1", "2", "3"}, [&](int d, int t, bool o, bool f) { seen.push_back({d, t, o, f}); }, 0);
    transport_.Flush();
    EXPECT_EQ(seen, (std::vector<Progress>{{0, 50, false, false}, {20, 50, false, false}, {50, 50, false, true}}));
    EXPECT_EQ(transport_.Count("https://x/1"), 1u);
    EXPECT_TRUE(provider->GetMissingEntries({"1", "2", "3"}).empty());
}

TEST_F(ManifestProviderTest, DownloadChecksFreeSpaceFirst) {
    struct Case {
        const char* what;
        std::optional<std::string> cacheDir;  // nullopt: the fixture's
        long long freeMb;
        int preserveMb;
        std::vector<std::string> names;
        std::vector<Progress> expected;
    };
    const std::vector<Case> cases = {
        {"empty list, space free", std::nullopt, 100, 0, {}, {{0, 0, false, true}}},
        {"no cache folder counts as no space", std::string(), 100, 0, {}, {{0, 0, true, true}}},
        {"reserve plus download reaches the free space", std::nullopt, 10, 5, {"big"}, {{0, 5000, true, true}}},
        {"a negative reserve counts as none", std::nullopt, 10, -50, {"big"}, {{0, 5000, false, false}}},
        {"unknown free space is not out of space", std::nullopt, -1, 0, {"big"}, {{0, 5000, false, false}}},
    };
    for (const auto& c : cases) {
        ManifestCacheSettings settings;
        const long long free = c.freeMb;
        settings.freeSpaceMb = [free] { return free; };
        auto provider = Make({Entry("big", "b", "https://x/big", "", 5000)}, true, c.cacheDir, settings);
        std::vector<Progress> seen;
        provider->Download(c.names, [&](int d, int t, bool o, bool f) { seen.push_back({d, t, o, f}); }, c.preserveMb);
        EXPECT_EQ(seen, c.expected) << c.what;
        transport_.Flush();
    }
}

TEST_F(ManifestProviderTest, ADownloadFailingForLackOfSpaceSaysSo) {
    transport_.Fail("https://x/1", "could not write");
    long long free = 100;
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [&free] { return free; };
    auto provider = Make({Entry("1", "one", "https://x/1", "", 2048)}, true, std::nullopt, settings);
    std::vector<Progress> seen;
    provider->Download({"1"}, [&](int d, int t, bool o, bool f) { seen.push_back({d, t, o, f}); }, 0);
    free = 1;  // the disk filled up meanwhile
    transport_.Flush();
    EXPECT_EQ(seen, (std::vector<Progress>{{0, 2048, false, false}, {0, 2048, true, true}}));
}

TEST_F(ManifestProviderTest, SeedFilesWithTheRightContentAreCopiedInsteadOfDownloaded) {
    // The cache folder lies inside the seed folder, as when the app's own data folder is searched.
    const fs::path seeds = fs::path(cache_).parent_path();
    fs::create_directories(seeds / "deep" / "er");
    fs::create_directories(cache_);
    const std::string good = "seeded content", other = "wrong content", inCache = "found only in the cache folder";
    WriteFile(seeds / "deep" / "er" / (Md5Of(good) + ".bin"), good);
    WriteFile(seeds / (Md5Of(other) + ".bin"), "not what the name says");
    WriteFile(fs::path(cache_) / (Md5Of(inCache) + ".bin"), inCache);  // not a cache name, and never a seed
    transport_.Serve("https://x/o", other);
    transport_.Serve("https://x/c", inCache);
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [] { return 1000LL; };
    auto provider = Make({Entry("g", good, "https://x/g"), Entry("o", other, "https://x/o"), Entry("c", inCache, "https://x/c")},
                         true, std::nullopt, settings, seeds.string());
    std::vector<Progress> seen;
    provider->Download({"g", "o", "c"}, [&](int d, int t, bool o, bool f) { seen.push_back({d, t, o, f}); }, 0);
    transport_.Flush();
    EXPECT_EQ(seen.back(), (Progress{3, 3, false, true}));
    EXPECT_EQ(transport_.Count("https://x/g"), 0u);
    EXPECT_EQ(transport_.Count("https://x/o"), 1u);  // its seed file did not match its MD5
    EXPECT_EQ(transport_.Count("https://x/c"), 1u);
    EXPECT_EQ(ReadFile(fs::path(cache_) / Md5Of(good)), good);
    EXPECT_EQ(ReadFile(fs::path(cache_) / Md5Of(other)), other);
}

TEST_F(ManifestProviderTest, ALongRunOfImmediateCompletionsDoesNotDeepenTheStack) {
    // Thousands of entries of the same content: the first is downloaded, every later one is then already cached
    // and completes inside the call.
    std::vector<ManifestEntry> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "copy" + std::to_string(i);
        entries.push_back(Entry(name, "shared content", kUrl));
        names.push_back(name);
    }
    transport_.Serve(kUrl, "shared content");
    ManifestCacheSettings settings;
    settings.freeSpaceMb = [] { return 1000LL; };
    auto provider = Make(entries, true, std::nullopt, settings);
    std::uintptr_t highest = 0, lowest = UINTPTR_MAX;
    int reports = 0;
    bool finished = false;
    provider->Download(names, [&](int done, int, bool, bool f) {
        int marker = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&marker);
        if (done > 0) {  // from the download's completion on
            highest = std::max(highest, at);
            lowest = std::min(lowest, at);
        }
        ++reports;
        finished = f;
    }, 0);
    transport_.Flush();
    EXPECT_TRUE(finished);
    EXPECT_EQ(reports, 3001);
    EXPECT_EQ(transport_.sent.size(), 1u);
    EXPECT_LT(highest - lowest, 16u * 1024u) << "the stack grew with the number of files";
}

// ---- Login ---------------------------------------------------------------------------------------------------

TEST_F(ManifestProviderTest, LoginFetchesTheManifestByItsHashAndReadsItsFileList) {
    const std::string xml = "\xEF\xBB\xBF<manifest data='drama.bytes'><episodes><episode><assets>"
                            "<asset hash='11111111111111111111111111111111' path='pics/a.png'/>"
                            "</assets></episode></episodes></manifest>";
    const std::string hash = Md5Of(xml);
    transport_.Serve("https://x/manifest", xml);
    auto login = std::make_shared<ManifestResourceProvider>(
        std::vector<ManifestEntry>{{hash, hash, "https://x/manifest", "", false, 1}}, true, std::nullopt,
        std::nullopt, ManifestCacheSettings{}, runner_);
    std::optional<std::string> text;
    ResourceProvider::LoadText(login.get(), hash, [&](std::optional<std::string> t) { text = std::move(t); });
    transport_.Flush();
    ASSERT_TRUE(text.has_value());
    const auto manifest = ResourceManifest::Parse(*text);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->data, "drama.bytes");
    ASSERT_EQ(manifest->GetFiles().size(), 1u);
    EXPECT_EQ(manifest->GetFiles()[0].path, "pics/a.png");
}

// ---- The runner ----------------------------------------------------------------------------------------------

TEST(ManifestDownloadRunner, RunsOneMoreThanTheLimitAtOnceAndStartsWaitingOnesInOrder) {
    ScriptedTransport transport;
    auto runner = std::make_shared<ManifestDownloadRunner>(transport.Bind());
    runner->SetMaxConcurrent(ManifestResourceProvider::MaxConcurrentRequests);
    std::vector<std::string> finished;
    for (int i = 0; i < 10; ++i) {
        const std::string url = "https://x/" + std::to_string(i);
        transport.Serve(url, "b");
        runner->Request(url, {}, [&finished, url](std::vector<std::uint8_t>, const HeaderList&) { finished.push_back(url); },
                        [](const std::string&) {});
    }
    // Five with the limit 4, as the web runner runs nine with its limit 8.
    EXPECT_EQ(runner->Running(), 5);
    EXPECT_EQ(runner->Waiting(), 5u);
    EXPECT_EQ(transport.sent.size(), 5u);
    transport.CompleteOne();
    EXPECT_EQ(runner->Running(), 5);
    EXPECT_EQ(transport.sent.size(), 6u);
    EXPECT_EQ(transport.sent.back().url, "https://x/5");
    transport.Flush();
    EXPECT_EQ(finished.size(), 10u);
    EXPECT_EQ(runner->Running(), 0);
}

TEST(ManifestDownloadRunner, WaitingRequestsFailWhenTheRunnerGoes) {
    ScriptedTransport transport;
    auto runner = std::make_unique<ManifestDownloadRunner>(transport.Bind());
    runner->SetMaxConcurrent(1);
    std::vector<std::string> outcomes;
    for (int i = 0; i < 3; ++i) {
        transport.Serve("https://x/" + std::to_string(i), "b");
        runner->Request("https://x/" + std::to_string(i), {},
                        [&](std::vector<std::uint8_t>, const HeaderList&) { outcomes.push_back("loaded"); },
                        [&](const std::string& error) { outcomes.push_back(error); });
    }
    runner.reset();  // two run with the limit 1; the third was waiting
    EXPECT_EQ(outcomes, (std::vector<std::string>{"cancelled"}));
    transport.Flush();  // the running ones still complete
    EXPECT_EQ(outcomes, (std::vector<std::string>{"cancelled", "loaded", "loaded"}));
}
