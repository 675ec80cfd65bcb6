// The contract every resource provider keeps, run against each kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "ProviderFixtures.h"

using namespace plotwave::resources;
using namespace plotwave::testing;

namespace {

const Files kFiles = {
    {"a.txt", "alpha"},
    {"empty.bin", ""},
    {"pics/b.png", std::string("\x89PNG\0\0\x01\x02", 8)},
    {"pics/deep/c.txt", "gamma"},
    {"utf16.txt", std::string("\xFF\xFEh\0i\0", 6)},
};

struct KindParam {
    const char* name;
    std::function<std::unique_ptr<ProviderKind>()> make;
    friend void PrintTo(const KindParam& p, std::ostream* os) { *os << p.name; }
};

class ProviderContract : public ::testing::TestWithParam<KindParam> {
protected:
    void SetUp() override {
        kind_ = GetParam().make();
        kind_->SetUp(kFiles);
    }

    // Frames until `done` (at most 5 s, for the loopback kind).
    void PumpUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) kind_->Pump();
    }

    // Runs `start`, then frames until its callback has run; fails unless it ran exactly once.
    template <class Result>
    std::optional<Result> Await(const std::function<void(std::function<void(Result)>)>& start,
                                const std::string& what) {
        int calls = 0;
        std::optional<Result> result;
        start([&](Result r) {
            ++calls;
            result = std::move(r);
        });
        PumpUntil([&] { return calls > 0; });
        for (int frame = 0; frame < 3; ++frame) kind_->Pump();
        EXPECT_EQ(calls, 1) << what;
        return result;
    }

    std::optional<ByteArray> Bytes(const std::string& name) {
        auto r = Await<std::optional<ByteArray>>(
            [&](auto done) { ResourceProvider::LoadData(kind_->Provider(), name, OnBytes(done)); }, name);
        return r ? *r : std::nullopt;
    }
    std::optional<std::string> Text(const std::string& name) {
        auto r = Await<std::optional<std::string>>(
            [&](auto done) { ResourceProvider::LoadText(kind_->Provider(), name, OnText(done)); }, name);
        return r ? *r : std::nullopt;
    }
    std::optional<std::vector<std::string>> Listing(const std::string& subPath, bool fullPaths) {
        ResourceProvider::Replace(std::shared_ptr<ResourceProvider>(kind_->Provider(), [](ResourceProvider*) {}));
        auto r = Await<std::optional<std::vector<std::string>>>(
            [&](auto done) { ResourceProvider::List(subPath, OnNames(done), fullPaths); }, "list " + subPath);
        auto names = r ? *r : std::nullopt;
        if (names) std::sort(names->begin(), names->end());
        return names;
    }

    std::unique_ptr<ProviderKind> kind_;
    ResourceProvider::Scoped scopedProvider_;  // after kind_: gone before the provider it may hold without owning
};

TEST_P(ProviderContract, DeliversEveryFileWholeInBothForms) {
    for (const auto& [relative, data] : kFiles) {
        std::string name = kind_->NameOf(relative);
        auto bytes = Bytes(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), data) << name;

        int calls = 0;
        std::string sized;
        ResourceProvider::LoadData(kind_->Provider(), name,
                                   OnSizedBytes([&](ByteArray* b, std::size_t size, DisposeAction dispose) {
                                       ++calls;
                                       ASSERT_NE(b, nullptr) << name;
                                       ASSERT_LE(size, b->size()) << name;
                                       sized.assign(b->begin(), b->begin() + static_cast<long>(size));
                                       if (dispose) dispose();
                                   }));
        PumpUntil([&] { return calls > 0; });
        EXPECT_EQ(calls, 1) << name;
        EXPECT_EQ(sized, data) << name;
    }
}

TEST_P(ProviderContract, MissingAndEmptyNamesDeliverNothing) {
    for (const std::string relative : {"nothing-here.txt", "pics/none.png", "pics"}) {
        std::string name = kind_->NameOf(relative);
        EXPECT_FALSE(Bytes(name).has_value()) << name;
        EXPECT_FALSE(Text(name).has_value()) << name;  // no text, not the empty text
    }
    bool calledAtOnce = false;
    ResourceProvider::LoadText(kind_->Provider(), "", [&](std::optional<std::string> text) {
        calledAtOnce = true;
        EXPECT_FALSE(text.has_value());
    });
    EXPECT_TRUE(calledAtOnce);
}

TEST_P(ProviderContract, DecodesTextByItsByteOrderMark) {
    EXPECT_EQ(Text(kind_->NameOf("a.txt")), "alpha");
    EXPECT_EQ(Text(kind_->NameOf("utf16.txt")), "hi");
    EXPECT_EQ(Text(kind_->NameOf("empty.bin")), "");
}

TEST_P(ProviderContract, NamesNeverReachOutsideTheRoot) {
    if (!kind_->PlantOutside("secret")) GTEST_SKIP() << "no root to climb out of";
    for (const char* name : {"../outside.txt", "pics/../../outside.txt", "/outside.txt", "..\\outside.txt"}) {
        EXPECT_FALSE(Bytes(kind_->NameOf(name)).has_value()) << name;
        std::string path;
        kind_->Provider()->TryGetPath(kind_->NameOf(name), path);
        EXPECT_EQ(path.find("outside"), std::string::npos) << name << " -> " << path;
    }
}

TEST_P(ProviderContract, ListsFoldersRecursively) {
    if (!kind_->Lists()) {
        EXPECT_FALSE(Listing("", false).has_value());
        return;
    }
    EXPECT_EQ(Listing("", false),
              (std::vector<std::string>{"a.txt", "empty.bin", "pics/b.png", "pics/deep/c.txt", "utf16.txt"}));
    EXPECT_EQ(Listing("pics/", false), (std::vector<std::string>{"b.png", "deep/c.txt"}));
    EXPECT_EQ(Listing("pics/", true), (std::vector<std::string>{"pics/b.png", "pics/deep/c.txt"}));
    EXPECT_EQ(Listing("pics", true), (std::vector<std::string>{"pics/b.png", "pics/deep/c.txt"}));
    // Every listed name loads.
    auto all = Listing("", false);
    ASSERT_TRUE(all.has_value());
    for (const auto& name : *all) EXPECT_TRUE(Bytes(name).has_value()) << name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ProviderContract,
    ::testing::Values(KindParam{"LocalFolder", [] { return std::make_unique<LocalKind>(); }},
                      KindParam{"ZipFile", [] { return std::make_unique<ZipKind>(false); }},
                      KindParam{"ZipInMemory", [] { return std::make_unique<ZipKind>(true); }},
                      KindParam{"Web", [] { return std::make_unique<WebKind>(); }},
                      KindParam{"WebLoopback", [] { return std::make_unique<LoopbackWebKind>(); }},
                      KindParam{"CachingWeb", [] { return std::make_unique<CachingKind>(); }},
                      KindParam{"Manifest", [] { return std::make_unique<ManifestKind>(); }}),
    [](const ::testing::TestParamInfo<KindParam>& instance) { return std::string(instance.param.name); });

}  // namespace
