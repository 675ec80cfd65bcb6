// The start after the first scene: build information, frame pacing, the scene-loading routine, the online
// services' component and the lifecycle hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppLifecycleHooks.h"
#include "app/core/AppPauseSource.h"
#include "app/core/BuildInfo.h"
#include "app/core/Init.h"
#include "app/core/OnlineServicesInit.h"
#include "app/core/SceneList.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/OnlineServices.h"
#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>

namespace plotwave::app {
namespace {

using platform::CrashReporter;
using platform::LogCapture;
using platform::LogLevel;
using platform::ScopedWorld;
using platform::World;

// Three kinds of input lead to three outcomes. A good record sets both crash-report keys and logs
// one line. Absent input, whether no text, JSON null or only white space, sets no key and logs
// nothing. Text that is present but is not a JSON object reports the build as "unknown" and leaves
// the commit unset, so "[1, 2]" is treated just like text that fails to parse.
TEST(BuildInfo, RecordMetadataAndLogLine) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<std::string> buildId;  // none: not set
        std::optional<std::string> gitCommit;
        const char* logged;  // "" : nothing logged
    };
    const Case cases[] = {
        {"valid", R"({"buildID": "0.1.0-ci", "gitCommit": "abc123", "date": "2026-12-30"})", "0.1.0-ci", "abc123",
         "BuildInfo: 0.1.0-ci commit abc123 date 2026-12-30"},
        {"missing", std::nullopt, std::nullopt, std::nullopt, ""},
        {"null", "null", std::nullopt, std::nullopt, ""},
        {"empty", "  \n", std::nullopt, std::nullopt, ""},
        {"not JSON", "{buildID: 3", "unknown", std::nullopt, "BuildInfo: unknown"},
        {"not an object", "[1, 2]", "unknown", std::nullopt, "BuildInfo: unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reporter is shared by the whole process, so a buildID set by one case would still be
        // there in the next. Without this, "missing" would find "0.1.0-ci" where it expects no
        // value.
        CrashReporter::Process().Clear();
        LogCapture log;
        BuildInfo::Initialize(c.text);
        EXPECT_EQ(CrashReporter::Process().Get("buildID"), c.buildId);
        EXPECT_EQ(CrashReporter::Process().Get("gitCommit"), c.gitCommit);
        if (*c.logged) {
            // ASSERT rather than EXPECT, because the next two lines index the first entry and must
            // not run on an empty list.
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].text, c.logged);
            EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
        } else {
            EXPECT_TRUE(log.Entries().empty());
        }
    }
    // Leaves no build keys behind for tests that run later in the same process.
    CrashReporter::Process().Clear();
}

// Reads the record from disk instead of a literal, so it passes only where the build has already
// put the file at ResourceFile(). The absence of "unknown" in the log shows that the real file did
// not take the fallback path for malformed text.
TEST(BuildInfo, TheBuildWritesItsRecord) {
    std::optional<std::string> text = platform::Files::ReadText(BuildInfo::ResourceFile());
    ASSERT_TRUE(text) << BuildInfo::ResourceFile();
    LogCapture log;
    BuildInfo::Initialize(text);
    EXPECT_EQ(log.Count(LogLevel::Info, "BuildInfo: "), 1u);
    EXPECT_FALSE(log.Contains("unknown")) << text.value();
    CrashReporter::Process().Clear();
}

// A scene list whose factories write into an event log.
struct ScenesFixture {
    // Indices in alreadyLoaded are flagged through MarkLoaded without running their factories;
    // those in invalid get a factory that logs its load and then returns false. The factories and
    // the launch action capture this, so a fixture must stay at the address where it was built.
    explicit ScenesFixture(int count, std::vector<int> alreadyLoaded = {}, std::vector<int> invalid = {}) {
        for (int i = 0; i < count; ++i) {
            bool valid = std::find(invalid.begin(), invalid.end(), i) == invalid.end();
            scenes->Add("Scenes/" + std::to_string(i), [this, i, valid](World&) {
                events.push_back("load " + std::to_string(i));
                return valid;
            });
        }
        // Scene 0 counts as already running before Init::Setup. Its "load 0" entry is wiped on the
        // next line, so expected events begin with scene 1.
        scenes->LoadFirst();
        events.clear();
        for (int i : alreadyLoaded) scenes->MarkLoaded(i);
        Init::SetLaunchAction([this] { events.push_back("launch active " + std::to_string(scenes->ActiveIndex())); });
    }
    // The launch action is held outside the fixture and points into it, so it is removed before
    // events and scenes are destroyed.
    ~ScenesFixture() { Init::SetLaunchAction(nullptr); }
    // Declared first and therefore destroyed last, after the scene list and the event log.
    ScopedWorld world;
    SceneList::Scoped scenes{std::make_shared<SceneList>()};
    std::vector<std::string> events;
};

// The launch event carries the active index, which shows which scene won. With three scenes and
// nothing preloaded, 1 and 2 load in turn and 2 ends up active; if 2 is invalid, its load is still
// attempted but 1 stays active. Scenes already marked as loaded are skipped and do not become
// active, hence "launch active 0".
TEST(Init, ScenesLoadOneAtATimeThenLaunch) {
    struct Case {
        const char* name;
        int count;
        std::vector<int> loaded;
        std::vector<int> invalid;
        // Zero for a single scene: with nothing to load, the launch happens inside Setup itself,
        // before any frame.
        int frames;  // frames stepped
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"one scene", 1, {}, {}, 0, {"launch active 0"}},
        {"all loaded", 3, {1, 2}, {}, 3, {"launch active 0"}},
        {"two to load", 3, {}, {}, 4, {"load 1", "load 2", "launch active 2"}},
        {"invalid last", 3, {}, {2}, 4, {"load 1", "load 2", "launch active 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenesFixture fixture(c.count, c.loaded, c.invalid);
        Init::Setup();
        EXPECT_EQ(World::Current().Loop().TargetFrameRate(), 30);
        EXPECT_EQ(World::Current().Loop().VSyncCount(), -1);
        for (int f = 0; f < c.frames; ++f) World::Current().Loop().Step(1.0 / 30);
        EXPECT_EQ(fixture.events, c.events);
        // Extra frames after the expected end would reveal a second launch or a repeated load.
        for (int f = 0; f < 5; ++f) World::Current().Loop().Step(1.0 / 30);
        EXPECT_EQ(fixture.events, c.events) << "launch runs once";
    }
}

// Steps frame by frame to catch overlap: after one frame scene 1 has been started and scene 2 is
// untouched, and two more frames are enough to finish scene 2.
TEST(Init, SecondLoadStartsOnlyAfterTheFirstFinished) {
    ScenesFixture fixture(3);
    Init::Setup();
    World::Current().Loop().Step(1.0 / 30);
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"load 1"}));
    EXPECT_FALSE(fixture.scenes->IsLoaded(2));
    World::Current().Loop().Step(1.0 / 30);
    World::Current().Loop().Step(1.0 / 30);
    EXPECT_TRUE(fixture.scenes->IsLoaded(2));
}

TEST(Init, LayoutScenesLoadFromTheirFiles) {
    testing::TempDir folder("layout-scenes");
    std::filesystem::create_directories(folder / "scenes");
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // scene is loaded.
    std::ofstream(folder / "scenes/Menu.json") << R"({"scene": "Scenes/Menu", "objects": [{"name": "Menu"}]})";
    // The object's name is a number instead of a string, which makes the loader refuse this file.
    std::ofstream(folder / "scenes/Broken.json") << R"({"scene": "Scenes/Broken", "objects": [{"name": 3}]})";
    ScopedWorld world;
    LogCapture log;
    SceneList::Scoped scenes{std::make_shared<SceneList>()};
    scenes->Add("Scenes/Boot", [](World&) { return true; });
    scenes->AddLayout("Scenes/Menu", folder / "scenes/Menu.json");
    scenes->AddLayout("Scenes/Broken", folder / "scenes/Broken.json");
    scenes->LoadFirst();
    std::vector<std::string> launched;
    Init::SetLaunchAction([&] { launched.push_back("active " + std::to_string(scenes->ActiveIndex())); });
    Init::Setup();
    for (int f = 0; f < 6; ++f) World::Current().Loop().Step(1.0 / 30);
    // The action refers to local variables by reference and must not outlive them.
    Init::SetLaunchAction(nullptr);
    EXPECT_NE(World::Current().FindObject("Menu"), nullptr);
    EXPECT_TRUE(scenes->IsValid(1));
    // Loaded means the attempt has ended, not that it succeeded. A refused scene is both loaded
    // and invalid, which lets the routine move on and launch with scene 1 still active.
    EXPECT_TRUE(scenes->IsLoaded(2));
    EXPECT_FALSE(scenes->IsValid(2)) << "a refused scene file is not valid";
    EXPECT_EQ(launched, (std::vector<std::string>{"active 1"}));
}

// Two components share one service. After one frame it is still initializing, the second component
// joins, and three more frames settle it. In the failing run the error must be counted once; a
// component that started its own attempt or logged separately would make it two.
TEST(OnlineServicesInit, InitialisesOnceAndLogsAFailure) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        ScopedWorld world;
        platform::OnlineServices::Scoped services(
            std::make_shared<platform::OnlineServices>(platform::OnlineServicesPolicy{2, fail, "no network"}));
        LogCapture log;
        World::Current().CreateObject("services")->AddComponent<OnlineServicesInit>();
        World::Current().Loop().Step(0.03);
        EXPECT_EQ(services->State(), platform::OnlineServicesState::Initializing);
        World::Current().CreateObject("again")->AddComponent<OnlineServicesInit>();  // waits for the same one
        for (int f = 0; f < 3; ++f) World::Current().Loop().Step(0.03);
        EXPECT_EQ(services->State(),
                  fail ? platform::OnlineServicesState::Failed : platform::OnlineServicesState::Initialized);
        EXPECT_EQ(log.Count(LogLevel::Error, "Online services: no network"), fail ? 1u : 0u);
    }
}

// Start and enabled callbacks are null here, so their notices must pass without a trace while
// frame and pause still arrive.
TEST(AppLifecycleHooks, ForwardsNoticesAndSkipsMissingCallbacks) {
    ScopedWorld world;
    std::vector<std::string> events;
    AppLifecycleHooks hooks(
        nullptr, [&] { events.push_back("frame"); }, nullptr,
        [&](bool paused) { events.push_back(paused ? "pause" : "resume"); });
    World::Current().Loop().Step(0.03);
    World::Current().Loop().SetApplicationPaused(true);
    World::Current().Loop().SetApplicationPaused(false);
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "pause", "resume"}));
    hooks.Dispose();
    // A second Dispose must be harmless. The frame stepped afterwards would add a fourth event if
    // the hooks were still attached.
    hooks.Dispose();
    World::Current().Loop().Step(0.03);
    EXPECT_EQ(events.size(), 3u);
}

// "enabled" is delivered during construction, before any frame, whereas "start" waits for the
// first step. The pause callback is the last argument, so finding it set covers the end of the
// assignment order.
TEST(AppLifecycleHooks, EnabledNoticeComesAfterAllFourCallbacksAreSet) {
    ScopedWorld world;
    std::vector<std::string> events;
    AppLifecycleHooks hooks([&] { events.push_back("start"); }, nullptr,
                            [&](bool enabled) { events.push_back(enabled ? "enabled" : "disabled"); },
                            [&](bool) { events.push_back("pause"); });
    ASSERT_TRUE(hooks.Hook());
    EXPECT_TRUE(hooks.Hook()->onPause);
    EXPECT_EQ(events, (std::vector<std::string>{"enabled"}));
    World::Current().Loop().Step(0.03);
    // Deactivating the object that owns the hook is what triggers the "disabled" notice.
    hooks.Hook()->Owner().SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"enabled", "start", "disabled"}));
}

// Focus and minimized state are combined, and Apply passes the result to the loop. Losing focus
// gives "pause"; regaining it while minimized changes nothing; restoring the window gives
// "resume". The stop signal then yields "pause" and "suspended" in one Apply, and the following
// Apply yields "resume".
TEST(AppPauseSource, WindowAndStopSignalPauseTheApp) {
    ScopedWorld world;
    std::vector<std::string> events;
    AppLifecycleHooks hooks(nullptr, nullptr, nullptr,
                            [&](bool paused) { events.push_back(paused ? "pause" : "resume"); });
    AppPauseSource source([&] { events.push_back("suspended"); });
    platform::FrameLoop& loop = World::Current().Loop();
    source.OnWindowFocus(false);
    source.Apply(loop);
    source.OnWindowFocus(true);
    source.OnWindowMinimized(true);
    source.Apply(loop);  // still in the background
    source.OnWindowMinimized(false);
    source.Apply(loop);
    // Must come before the raise, since the default action of SIGTSTP would stop the test process.
    AppPauseSource::InstallSignalHandlers();
    std::raise(SIGTSTP);
    source.Apply(loop);
    source.Apply(loop);
    // Puts the default action back so that the installed handler does not stay active for later
    // tests.
    std::signal(SIGTSTP, SIG_DFL);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume", "pause", "suspended", "resume"}));
}

}  // namespace
}  // namespace plotwave::app
