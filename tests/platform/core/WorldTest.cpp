#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace plotwave::platform;

namespace {

// Records every hook as "name:hook"; each hook can also run an action given by the test.
class Probe : public Component {
public:
    Probe(std::vector<std::string>& events, std::string tag) : events_(events), tag_(std::move(tag)) {}
    std::function<void()> onUpdate, onLateUpdate, onEnable, onDestroy, onCreated;

protected:
    void OnCreated() override { Record("created", onCreated); }
    void OnEnable() override { Record("enable", onEnable); }
    void Start() override { Record("start", {}); }
    void Update() override { Record("update", onUpdate); }
    void LateUpdate() override { Record("late", onLateUpdate); }
    void OnDisable() override { Record("disable", {}); }
    void OnDestroy() override { Record("destroy", onDestroy); }
    void OnApplicationPause(bool paused) override { Record(paused ? "pause" : "resume", {}); }

private:
    void Record(const char* hook, const std::function<void()>& action) {
        events_.push_back(tag_ + ":" + hook);
        if (action) action();
    }
    std::vector<std::string>& events_;
    std::string tag_;
};

using Events = std::vector<std::string>;

class WorldTest : public ::testing::Test {
protected:
    // The events of one frame, cleared before it runs.
    Events Frame(double dt = 1.0 / 30) {
        events.clear();
        world->Loop().Step(dt);
        return events;
    }
    Probe* AddProbe(SceneObject* object, const std::string& tag) {
        return object->AddComponent<Probe>(events, tag);
    }

    Events events;  // declared first: the world's teardown still records into it
    ScopedWorld world;
};

}  // namespace

TEST_F(WorldTest, HooksRunInFrameOrderAndStartOnce) {
    SceneObject* object = world->CreateObject("a");
    Probe* probe = AddProbe(object, "a");
    EXPECT_EQ(events, (Events{"a:created", "a:enable"}));

    probe->StartRoutine([](Events& e) -> Routine {
        for (;;) {
            co_await NextFrame{};
            e.push_back("a:routine");
            co_await EndOfFrame{};
            e.push_back("a:end-of-frame");
        }
    }(events));

    EXPECT_EQ(Frame(), (Events{"a:start", "a:update", "a:routine", "a:late", "a:end-of-frame"}));
    EXPECT_EQ(Frame(), (Events{"a:update", "a:routine", "a:late", "a:end-of-frame"}));

    object->Destroy();
    EXPECT_EQ(Frame(), (Events{"a:disable", "a:destroy"}));
    EXPECT_EQ(Frame(), Events{});
}

TEST_F(WorldTest, InactiveObjectDefersCreationUntilFirstActivation) {
    SceneObject* parent = world->CreateObject("parent");
    SceneObject* child = world->CreateObject("child", parent);
    parent->SetActive(false);
    AddProbe(child, "c");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(Frame(), Events{});

    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"c:created", "c:enable"}));
    EXPECT_EQ(Frame(), (Events{"c:start", "c:update", "c:late"}));

    events.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"c:disable", "c:enable"}));  // no second creation
    EXPECT_EQ(Frame(), (Events{"c:update", "c:late"}));    // no second start
}

TEST_F(WorldTest, DisabledComponentIsCreatedButNeitherStartedNorUpdated) {
    SceneObject* object = world->CreateObject("a");
    object->SetActive(false);
    Probe* probe = AddProbe(object, "a");
    probe->SetEnabled(false);
    object->SetActive(true);
    EXPECT_EQ(events, (Events{"a:created"}));
    EXPECT_EQ(Frame(), Events{});
    probe->SetEnabled(true);
    EXPECT_EQ(events, (Events{"a:enable"}));
    EXPECT_EQ(Frame(), (Events{"a:start", "a:update", "a:late"}));
    events.clear();
    probe->SetEnabled(false);
    EXPECT_EQ(events, (Events{"a:disable"}));
    EXPECT_FALSE(probe->IsActiveAndEnabled());
}

TEST_F(WorldTest, ActivationChangesInsideAnUpdateTakeEffectAtOnce) {
    SceneObject* a = world->CreateObject("a");
    SceneObject* b = world->CreateObject("b");
    SceneObject* c = world->CreateObject("c");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    AddProbe(c, "c");
    Frame();
    c->SetActive(false);

    // a runs first: it hides b (later in order) and shows c again, and adds a new component.
    SceneObject* d = nullptr;
    pa->onUpdate = [&] {
        b->SetActive(false);
        c->SetActive(true);
        d = world->CreateObject("d");
        AddProbe(d, "d");
        pa->onUpdate = nullptr;
    };
    EXPECT_EQ(Frame(), (Events{"a:update", "b:disable", "c:enable", "d:created", "d:enable", "c:update",
                               "a:late", "c:late"}));
    EXPECT_EQ(Frame(), (Events{"d:start", "a:update", "c:update", "d:update", "a:late", "c:late", "d:late"}));
}

TEST_F(WorldTest, ReparentingUnderAnInactiveObjectDisables) {
    SceneObject* hidden = world->CreateObject("hidden");
    hidden->SetActive(false);
    SceneObject* object = world->CreateObject("a");
    AddProbe(object, "a");
    events.clear();
    object->SetParent(hidden);
    EXPECT_EQ(events, (Events{"a:disable"}));
    EXPECT_FALSE(object->ActiveInHierarchy());
    object->SetParent(nullptr);
    EXPECT_TRUE(object->ActiveInHierarchy());
    EXPECT_EQ(world->Roots().back(), object);
}

TEST_F(WorldTest, DestroyInsideUpdateKeepsObjectUsableUntilTheFrameEnds) {
    SceneObject* killer = world->CreateObject("killer");
    SceneObject* victim = world->CreateObject("victim");
    SceneObject* child = world->CreateObject("child", victim);
    Probe* pk = AddProbe(killer, "k");
    Probe* pv = AddProbe(victim, "v");
    AddProbe(child, "ch");
    Ref<SceneObject> victimRef = victim;
    Ref<SceneObject> childRef = child;
    Ref<Probe> probeRef = pv;
    Frame();

    bool seenDuringFrame = false;
    pk->onUpdate = [&] {
        victim->Destroy();
        victim->Destroy();  // twice is harmless
        pk->onUpdate = nullptr;
    };
    pk->onLateUpdate = [&] {
        seenDuringFrame = victimRef && victimRef->IsDestroyPending() && victimRef->Name() == "victim";
        pk->onLateUpdate = nullptr;
    };
    Events frame = Frame();
    EXPECT_TRUE(seenDuringFrame);
    // The victim gets no more updates once asked to go; its subtree goes with it at the end of the frame.
    EXPECT_EQ(frame, (Events{"k:update", "k:late", "v:disable", "v:destroy", "ch:disable", "ch:destroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_TRUE(victimRef == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(world->ObjectCount(), 1u);
    EXPECT_EQ(world->Roots().size(), 1u);
    EXPECT_EQ(Frame(), (Events{"k:update", "k:late"}));
}

TEST_F(WorldTest, RemovingAComponentKeepsTheObject) {
    SceneObject* object = world->CreateObject("a");
    Probe* first = AddProbe(object, "1");
    AddProbe(object, "2");
    Frame();
    EXPECT_TRUE(object->RemoveComponent(first));
    EXPECT_EQ(Frame(), (Events{"2:update", "2:late", "1:disable", "1:destroy"}));
    ASSERT_EQ(object->Components().size(), 1u);
    EXPECT_NE(object->GetComponent<Probe>(), nullptr);
    EXPECT_FALSE(object->RemoveComponent(nullptr));
}

TEST_F(WorldTest, DestroyRequestedFromOnDestroyRunsInTheSameFrame) {
    SceneObject* a = world->CreateObject("a");
    SceneObject* b = world->CreateObject("b");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    pa->onDestroy = [&] { b->Destroy(); };
    Frame();
    a->Destroy();
    EXPECT_EQ(Frame(), (Events{"b:update", "b:late", "a:disable", "a:destroy", "b:disable", "b:destroy"}));
    EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(WorldTest, DestroyedInactiveComponentGetsNoDestroyHook) {
    SceneObject* object = world->CreateObject("a");
    object->SetActive(false);
    AddProbe(object, "a");
    object->Destroy();
    EXPECT_EQ(Frame(), Events{});
    EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(WorldTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    SceneObject* a = world->CreateObject("bad");
    Probe* pa = AddProbe(a, "a");
    AddProbe(world->CreateObject("good"), "b");
    pa->onUpdate = [] { throw std::runtime_error("boom"); };
    Frame();
    EXPECT_EQ(Frame(), (Events{"a:update", "b:update", "a:late", "b:late"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Objects: Update of 'bad' failed: boom"), 2u);
}

TEST_F(WorldTest, ApplicationPauseReachesActiveEnabledComponentsOnce) {
    AddProbe(world->CreateObject("on"), "on");
    SceneObject* off = world->CreateObject("off");
    AddProbe(off, "off");
    off->SetActive(false);
    events.clear();
    world->Loop().SetApplicationPaused(true);
    world->Loop().SetApplicationPaused(true);
    world->Loop().SetApplicationPaused(false);
    EXPECT_EQ(events, (Events{"on:pause", "on:resume"}));
    EXPECT_FALSE(world->Loop().ApplicationPaused());
}

TEST_F(WorldTest, FindsObjectsByNameAndPath) {
    SceneObject* root = world->CreateObject("ui");
    SceneObject* menu = world->CreateObject("menu", root);
    SceneObject* button = world->CreateObject("ok", menu);
    world->CreateObject("ok", root);
    menu->SetActive(false);  // inactive objects are found too

    struct Case {
        const char* path;
        SceneObject* expected;
    };
    for (const Case& c : {Case{"menu/ok", button}, Case{"menu", menu}, Case{"menu//ok/", button},
                          Case{"missing", nullptr}, Case{"menu/ok/deeper", nullptr}, Case{"", root}}) {
        EXPECT_EQ(root->Find(c.path), c.expected) << "path '" << c.path << "'";
    }
    EXPECT_EQ(world->FindObject("ui/menu/ok"), button);
    EXPECT_EQ(world->FindObject("nope/menu"), nullptr);
    SceneObject* twin = world->CreateObject("ui");  // a second root of the same name
    SceneObject* onlyInTwin = world->CreateObject("status", twin);
    EXPECT_EQ(world->FindObject("ui/status"), onlyInTwin);
    EXPECT_EQ(world->FindObject("ui"), root);
    EXPECT_EQ(root->FindChild("ok"), root->Child(1));
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), nullptr);
}

TEST_F(WorldTest, SiblingOrderAndParentingRules) {
    SceneObject* root = world->CreateObject("root");
    SceneObject* a = world->CreateObject("a", root);
    SceneObject* b = world->CreateObject("b", root);
    SceneObject* c = world->CreateObject("c", root);
    c->SetSiblingIndex(0);
    EXPECT_EQ(root->Children(), (std::vector<SceneObject*>{c, a, b}));
    c->SetSiblingIndex(99);
    EXPECT_EQ(root->Children(), (std::vector<SceneObject*>{a, b, c}));
    EXPECT_EQ(b->SiblingIndex(), 1u);

    LogCapture log;
    root->SetParent(a);  // a cycle is refused
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot be placed under"), 1u);
    EXPECT_TRUE(a->IsChildOf(root));
}

TEST_F(WorldTest, RefsTellDestroyedFromLiveAndCompareEqualToNone) {
    SceneObject* a = world->CreateObject("a");
    Probe* probe = AddProbe(a, "a");
    Ref<Component> asComponent = Ref<Probe>(probe);
    EXPECT_EQ(asComponent.As<Probe>().Get(), probe);
    Ref<SceneObject> empty;
    EXPECT_TRUE(empty == nullptr);
    a->Destroy();
    Frame();
    // A new object may reuse the slot; the old handle must still read as empty.
    SceneObject* b = world->CreateObject("b");
    EXPECT_TRUE(asComponent == nullptr);
    EXPECT_EQ(asComponent.As<Probe>(), nullptr);
    EXPECT_NE(Ref<SceneObject>(b), nullptr);
}

TEST_F(WorldTest, TearingDownTheWorldRunsDisableAndDestroy) {
    Events local;
    {
        ScopedWorld inner;
        inner->CreateObject("x")->AddComponent<Probe>(local, "x");
        inner->Loop().Step(0.1);
        local.clear();
    }
    EXPECT_EQ(local, (Events{"x:disable", "x:destroy"}));
}

TEST_F(WorldTest, TimeAdvancesScaledAndUnscaled) {
    Time& time = world->GetTime();
    world->Loop().Step(0.5);
    time.SetTimeScale(0.5f);
    world->Loop().Step(0.5);
    EXPECT_EQ(time.FrameCount(), 2u);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(time.Elapsed(), 0.75);
    EXPECT_DOUBLE_EQ(time.UnscaledElapsed(), 1.0);
    world->Loop().Step(-3);  // a clock going backwards counts as no time
    EXPECT_DOUBLE_EQ(time.UnscaledElapsed(), 1.0);
    EXPECT_EQ(world->Loop().TargetFrameRate(), 30);
}

TEST_F(WorldTest, PollersRunFirstAndCanBeRemovedFromInside) {
    SceneObject* object = world->CreateObject("a");
    AddProbe(object, "a");
    PollerId second;
    PollerId first = world->Loop().AddPoller([&] { events.push_back("poll1"); });
    second = world->Loop().AddPoller([&] {
        events.push_back("poll2");
        world->Loop().RemovePoller(second);
    });
    EXPECT_EQ(Frame(), (Events{"poll1", "poll2", "a:start", "a:update", "a:late"}));
    EXPECT_EQ(Frame(), (Events{"poll1", "a:update", "a:late"}));
    world->Loop().RemovePoller(first);
    world->Loop().RemovePoller(first);
    EXPECT_EQ(Frame(), (Events{"a:update", "a:late"}));
}
