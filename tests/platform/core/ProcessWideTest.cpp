#include "platform/core/ProcessWide.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace plotwave::platform {
namespace {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Made on first use; its teardown records which instance it finds current.
class Service {
public:
    explicit Service(std::string name) : name_(std::move(name)) {}
    ~Service() {
        const bool current = &Current() == this;
        Events().push_back(name_ + (current ? " goes as current" : " goes elsewhere"));
        Events().push_back(ProcessWide<Service>::Shared() ? "another is current" : "none is made meanwhile");
    }
    static Service& Current() { return ProcessWide<Service>::Get(); }
    static std::shared_ptr<Service> Replace(std::shared_ptr<Service> next) {
        return ProcessWide<Service>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<Service>;
    const std::string& Name() const { return name_; }

private:
    friend class ProcessWide<Service>;
    static std::shared_ptr<Service> MakeCurrent() { return std::make_shared<Service>("made"); }
    std::string name_;
};

// Has none until one is installed.
struct Source {
    int id = 0;
    static std::shared_ptr<Source> Current() { return ProcessWide<Source>::Shared(); }
    using Scoped = ScopedCurrent<Source>;
};

TEST(ProcessWide, ScopesNestAndPutThePreviousInstanceBack) {
    Events().clear();
    Service::Scoped outer;
    EXPECT_EQ(Service::Current().Name(), "made");  // a fresh one on first use
    Service* made = &Service::Current();
    {
        Service::Scoped inner(std::make_shared<Service>("inner"));
        EXPECT_EQ(Service::Current().Name(), "inner");
        EXPECT_EQ(&inner.Get(), &Service::Current());
    }
    EXPECT_EQ(&Service::Current(), made);
    EXPECT_EQ(Events(), (std::vector<std::string>{"inner goes as current", "none is made meanwhile"}));

    // A Replace inside a scope is undone by the scope; the replaced one goes with its last holder.
    std::shared_ptr<Service> previous = Service::Replace(std::make_shared<Service>("replaced"));
    EXPECT_EQ(previous.get(), made);
    EXPECT_EQ(Service::Current().Name(), "replaced");
    Events().clear();
    previous.reset();
    EXPECT_EQ(Events(), (std::vector<std::string>{"made goes elsewhere", "another is current"}));
}

TEST(ProcessWide, AnInstanceStillHeldElsewhereOutlivesItsScope) {
    std::shared_ptr<Service> kept;
    {
        Service::Scoped scoped(std::make_shared<Service>("kept"));
        kept = ProcessWide<Service>::Shared();
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Name(), "kept");
    EXPECT_NE(&Service::Current(), kept.get());
    Events().clear();
    kept.reset();
    EXPECT_EQ(Events(), (std::vector<std::string>{"kept goes elsewhere", "another is current"}));
}

TEST(ProcessWide, ATypeWithoutAMakerHasNoneUntilOneIsInstalled) {
    Source::Scoped none;
    EXPECT_EQ(Source::Current(), nullptr);
    {
        Source::Scoped scoped(Source{7});  // a copyable value as it is
        ASSERT_NE(Source::Current(), nullptr);
        EXPECT_EQ(Source::Current()->id, 7);
        EXPECT_EQ(scoped->id, 7);
    }
    EXPECT_EQ(Source::Current(), nullptr);
}

}  // namespace
}  // namespace plotwave::platform
