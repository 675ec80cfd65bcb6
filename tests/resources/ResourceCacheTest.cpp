// The per-state resource cache: requests, loading, reads, and the hand-over between two states.

#include <gtest/gtest.h>

#include <memory>

#include "resources/LruCache.h"
#include "resources/ResourceCache.h"

using namespace plotwave::resources;

namespace {

struct Texture {
    std::string name;
};
struct Clip {
    std::string name;
};
using TexturePtr = std::shared_ptr<Texture>;
using ClipPtr = std::shared_ptr<Clip>;

// What the loaders did, in order, and the completions still due.
struct Journal {
    std::vector<std::string> events;
    std::vector<std::function<void()>> late;
    void CompleteLate(std::size_t i) {
        auto done = std::move(late.at(i));
        late.at(i) = nullptr;
        done();
    }
};
Journal* g_journal = nullptr;

std::string Joined(const std::vector<std::string>& keys) { return MakeKey(keys); }

class SyncTextureLoader : public TypedResourceLoader<TexturePtr> {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override {
        g_journal->events.push_back("load " + Joined(keys));
        value = std::make_shared<Texture>(Texture{Joined(keys)});
        onComplete();
    }
    void Unload() override {
        g_journal->events.push_back("unload " + (value ? value->name : std::string("?")));
        value.reset();
    }
};

class LateTextureLoader : public TypedResourceLoader<TexturePtr> {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override {
        g_journal->events.push_back("start " + Joined(keys));
        // The pending request keeps the loader alive, as a download in flight would.
        auto self = std::static_pointer_cast<LateTextureLoader>(shared_from_this());
        std::string name = Joined(keys);
        g_journal->late.push_back([self, name, onComplete] {
            {
                if (self->unloaded_) {
                    g_journal->events.push_back("released late " + name);  // arrived after Unload
                } else {
                    self->value = std::make_shared<Texture>(Texture{name});
                }
            }
            onComplete();
        });
    }
    void Unload() override {
        g_journal->events.push_back("unload late");
        unloaded_ = true;
        value.reset();
    }

private:
    bool unloaded_ = false;
};

class SyncClipLoader : public TypedResourceLoader<ClipPtr> {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override {
        value = std::make_shared<Clip>(Clip{Joined(keys)});
        onComplete();
    }
    void Unload() override { value.reset(); }
};

class FailingLoader : public TypedResourceLoader<TexturePtr> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override { onComplete(); }
    void Unload() override {}
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal_; }
    void TearDown() override { g_journal = nullptr; }
    Journal journal_;
};

TEST_F(ResourceCacheTest, EmptyCacheCompletesAtOnceWithoutEnteringLoading) {
    ResourceCache cache;
    int done = 0;
    cache.Load([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cache.IsLoading());
    cache.Add<SyncTextureLoader>("a", {});  // still accepted: the cache never entered loading
    EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(ResourceCacheTest, RequestsAreKeyedByKeysJoinedWithAt) {
    ResourceCache cache;
    cache.Add<SyncTextureLoader>({"a", "b"});
    cache.Add<SyncTextureLoader>("a@b", {});
    cache.Add<SyncClipLoader>("a", {"b"});  // same key, another type: the first request stays
    cache.Add<SyncTextureLoader>("", {});
    cache.Add<SyncTextureLoader>(std::vector<std::string>{});
    EXPECT_EQ(cache.Count(), 1u);
    cache.Load(nullptr);
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"load a@b"}));
    auto joined = cache.Get<TexturePtr>("a@b", {});
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined, (cache.Get<TexturePtr>({"a", "b"})));
    EXPECT_EQ(cache.Get<ClipPtr>("a", {"b"}), nullptr);  // a texture loader gives no clip
    EXPECT_EQ(cache.Get<TexturePtr>("missing", {}), nullptr);
    EXPECT_EQ(cache.Get<TexturePtr>("", {}), nullptr);
}

TEST_F(ResourceCacheTest, SynchronousLoadersCompleteBeforeLoadReturns) {
    ResourceCache cache;
    cache.Add<SyncTextureLoader>("a", {});
    cache.Add<FailingLoader>("broken", {});
    cache.Add<SyncClipLoader>("c", {});
    bool done = false;
    cache.Load([&] {
        done = true;
        EXPECT_FALSE(cache.IsLoading());
    });
    EXPECT_TRUE(done);
    EXPECT_NE(cache.Get<TexturePtr>("a", {}), nullptr);
    EXPECT_EQ(cache.Get<TexturePtr>("broken", {}), nullptr);  // a failed loader still reported
    EXPECT_NE(cache.Get<ClipPtr>("c", {}), nullptr);
}

TEST_F(ResourceCacheTest, WhileLoadingRequestsAreIgnoredAndReadsGiveNothing) {
    ResourceCache cache;
    cache.Add<SyncTextureLoader>("a", {});
    cache.Add<LateTextureLoader>("b", {});
    int done = 0;
    cache.Load([&] { ++done; });
    EXPECT_TRUE(cache.IsLoading());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(cache.Get<TexturePtr>("a", {}), nullptr);  // loaded, but the cache is still loading
    cache.Add<SyncTextureLoader>("c", {});
    EXPECT_EQ(cache.Count(), 2u);
    journal_.CompleteLate(0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cache.IsLoading());
    EXPECT_NE(cache.Get<TexturePtr>("a", {}), nullptr);
    EXPECT_NE(cache.Get<TexturePtr>("b", {}), nullptr);
}

TEST_F(ResourceCacheTest, NextStateTakesOverWhatItStillNeedsAndTheRestIsReleased) {
    auto first = std::make_unique<ResourceCache>();
    first->Add<SyncTextureLoader>("a", {});
    first->Add<LateTextureLoader>("b", {});
    first->Add<SyncTextureLoader>("c", {});
    int firstDone = 0;
    first->Load([&] { ++firstDone; });
    journal_.CompleteLate(0);
    ASSERT_EQ(firstDone, 1);
    TexturePtr b = first->Get<TexturePtr>("b", {});
    ASSERT_NE(b, nullptr);

    ResourceCache second;
    second.Add<LateTextureLoader>("b", {});
    second.Add<SyncTextureLoader>("d", {});
    second.TakeOver(first.get(), true);
    journal_.events.clear();
    int secondDone = 0;
    second.Load([&] { ++secondDone; });
    EXPECT_EQ(secondDone, 1);  // b counted complete at once, d synchronous
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"load d"}));
    EXPECT_EQ(second.Get<TexturePtr>("b", {}), b);  // the same value, not loaded twice

    first->Unload();
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"load d", "unload a", "unload c"}));
    EXPECT_EQ(first->Count(), 0u);
    first.reset();
    EXPECT_EQ(second.Get<TexturePtr>("b", {}), b);
}

TEST_F(ResourceCacheTest, CapacityKeepsRecentlyUsedResourcesAcrossStates) {
    ResourceCache first;
    first.SetCapacity<SyncTextureLoader>(2);
    for (const char* key : {"a", "b", "c"}) first.Add<SyncTextureLoader>(key, {});
    first.Add<SyncClipLoader>("music", {});
    first.Load(nullptr);
    for (const char* key : {"a", "b", "c"}) EXPECT_NE(first.Get<TexturePtr>(key, {}), nullptr);
    first.Get<ClipPtr>("music", {});  // no capacity for clips: not held
    ASSERT_NE(first.PolicyOf<SyncTextureLoader>(), nullptr);
    EXPECT_EQ(first.PolicyOf<SyncTextureLoader>()->keys, (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(first.Find("a")->inUse);
    EXPECT_TRUE(first.Find("b")->inUse);

    ResourceCache second;
    second.SetCapacity<SyncTextureLoader>(5);  // replaced by the policies that travel with the takeover
    second.Add<SyncTextureLoader>("z", {});
    second.TakeOver(&first, true);
    EXPECT_NE(second.Find("b"), nullptr);
    EXPECT_NE(second.Find("c"), nullptr);
    EXPECT_EQ(second.Find("a"), nullptr);
    EXPECT_EQ(second.PolicyOf<SyncTextureLoader>()->capacity, 2);
    EXPECT_EQ(first.PolicyOf<SyncTextureLoader>(), nullptr);
    journal_.events.clear();
    second.Load(nullptr);
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"load z"}));
    first.Unload();
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"load z", "unload a"}));  // music's loader logs nothing

    // Without keepInUse only the requested keys move.
    ResourceCache third;
    third.Add<SyncTextureLoader>("z", {});
    third.TakeOver(&second, false);
    EXPECT_EQ(third.Count(), 1u);
    EXPECT_EQ(third.PolicyOf<SyncTextureLoader>(), nullptr);
    EXPECT_NE(second.Find("b"), nullptr);
}

TEST_F(ResourceCacheTest, LateCompletionAfterUnloadIsReleasedAndNeverCompletesTheLoad) {
    ResourceCache cache;
    cache.Add<LateTextureLoader>("a", {});
    cache.Add<LateTextureLoader>("b", {});
    int done = 0;
    cache.Load([&] { ++done; });
    cache.Unload();
    EXPECT_FALSE(cache.IsLoading());
    journal_.CompleteLate(0);
    journal_.CompleteLate(1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"start a", "start b", "unload late", "unload late",
                                                         "released late a", "released late b"}));

    // A cache that is gone ignores its loaders' late reports.
    auto gone = std::make_unique<ResourceCache>();
    gone->Add<LateTextureLoader>("c", {});
    gone->Load([&] { ++done; });
    gone.reset();
    journal_.CompleteLate(2);
    EXPECT_EQ(done, 0);
}

TEST_F(ResourceCacheTest, LoaderStillRunningWhenTakenOverCompletesBothStates) {
    ResourceCache first;
    first.Add<LateTextureLoader>("a", {});
    int firstDone = 0;
    first.Load([&] { ++firstDone; });
    ResourceCache second;
    second.Add<LateTextureLoader>("a", {});
    second.TakeOver(&first, true);
    int secondDone = 0;
    second.Load([&] { ++secondDone; });
    EXPECT_EQ(secondDone, 1);  // taken over as started: counted at once
    EXPECT_EQ(second.Get<TexturePtr>("a", {}), nullptr);
    journal_.CompleteLate(0);
    EXPECT_EQ(firstDone, 1);
    EXPECT_NE(second.Get<TexturePtr>("a", {}), nullptr);
    EXPECT_EQ(journal_.late.size(), 1u);  // loaded once
}

TEST(LruCacheTest, KeepsTheMostRecentlyUsedWithinCapacity) {
    auto keys = [](const LruCache<int>& cache) {
        std::string out;
        cache.ForEachKey([&](const std::string& key) { out += key; });
        return out;
    };
    LruCache<int> cache(2);
    cache.Add("a", 1);
    cache.Add("b", 2);
    cache.Add("c", 3);
    EXPECT_EQ(keys(cache), "cb");
    EXPECT_EQ(cache.Get("b"), 2);
    cache.Add("d", 4);
    EXPECT_EQ(keys(cache), "db");
    EXPECT_EQ(cache.Get("c"), 0);
    cache.Add("", 9);
    cache.Add("b", 5);  // replaced, to the front
    EXPECT_EQ(keys(cache), "bd");
    EXPECT_EQ(cache.Get("b"), 5);
    EXPECT_EQ(cache.Count(), 2u);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);

    LruCache<int> unbounded(0);
    for (int i = 0; i < 50; ++i) unbounded.Add(std::to_string(i), i);
    EXPECT_EQ(unbounded.Count(), 50u);
}

}  // namespace
