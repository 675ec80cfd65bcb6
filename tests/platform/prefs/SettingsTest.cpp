#include "platform/core/Log.h"
#include "platform/fs/ExitedProcess.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"
#include "platform/prefs/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plotwave::platform;
using plotwave::testing::TempDir;

TEST(Settings, ValuesSurviveAReload) {
    TempDir dir;
    auto file = dir.Path() / "data" / Settings::kFileName;
    {
        Settings s(file);
        s.SetString("uuid", "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        s.SetString("empty", "");
        s.SetString("text", "line\n\"quoted\" ü 日本");
        s.SetInt("lreid", -1);
        s.SetInt("max", std::numeric_limits<int>::max());
        s.SetFloat("volume", 0.6f);
        s.SetFloat("tiny", 1e-30f);
        s.SetFloat("inf", std::numeric_limits<float>::infinity());
        EXPECT_TRUE(s.HasUnsavedChanges());
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.HasUnsavedChanges());
    }
    Settings s(file);
    EXPECT_EQ(s.GetString("uuid"), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("empty", "fallback"), "");
    EXPECT_EQ(s.GetString("text"), "line\n\"quoted\" ü 日本");
    EXPECT_EQ(s.GetInt("lreid"), -1);
    EXPECT_EQ(s.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(s.GetFloat("volume"), 0.6f);  // exact: floats go through double without loss
    EXPECT_EQ(s.GetFloat("tiny"), 1e-30f);
    EXPECT_TRUE(std::isinf(s.GetFloat("inf")));
}

TEST(Settings, TypesMissingKeysAndDeletion) {
    TempDir dir;
    Settings s(dir.Path() / "s.json");
    s.SetInt("n", 5);
    struct Case {
        const char* what;
        bool ok;
    };
    const Case cases[] = {
        {"int as int", s.GetInt("n", 9) == 5},
        {"int read as float gives the default", s.GetFloat("n", 2.5f) == 2.5f},
        {"int read as string gives the default", s.GetString("n", "d") == "d"},
        {"missing int gives the default", s.GetInt("missing", -1) == -1},
        {"missing string gives empty by default", s.GetString("missing").empty()},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.ok) << c.what;

    s.SetString("n", "now text");  // a new type replaces the old value
    EXPECT_EQ(s.GetInt("n", 7), 7);
    EXPECT_EQ(s.GetString("n"), "now text");
    s.DeleteKey("n");
    s.DeleteKey("n");
    EXPECT_FALSE(s.HasKey("n"));
    s.SetInt("a", 1);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("a"));
}

TEST(Settings, SaveWritesOnlyChangesAndReloadDropsUnsaved) {
    TempDir dir;
    auto file = dir.Path() / "s.json";
    Settings s(file);
    EXPECT_TRUE(s.Save());  // nothing to write: no file appears
    EXPECT_FALSE(std::filesystem::exists(file));
    s.SetInt("ep_count", 3);
    ASSERT_TRUE(s.Save());
    s.SetInt("ep_count", 3);  // same value: still clean
    EXPECT_FALSE(s.HasUnsavedChanges());
    s.SetInt("ep_count", 4);
    s.Reload();
    EXPECT_EQ(s.GetInt("ep_count"), 3);
}

TEST(Settings, MalformedFileGivesAnEmptyStoreAndOneError) {
    const char* cases[] = {
        "",                                        // empty file
        "{not json",                               // broken syntax
        "[1, 2, 3]",                               // not an object
        "{\"ints\": [1]}",                         // section of the wrong kind
        "{\"ints\": {\"a\": \"text\"}}",           // value of the wrong type
        "{\"ints\": {\"a\": 1e40}}",               // not an integer
        "{\"ints\": {\"a\": 99999999999}}",        // out of range
        "{\"strings\": {\"a\": 1}, \"ints\": {}}",  // string section with a number
        "\xff\xfe garbage",                        // not text at all
    };
    for (const char* content : cases) {
        TempDir dir;
        auto file = dir.Path() / "s.json";
        ASSERT_TRUE(Files::WriteAtomic(file, std::string_view(content)));
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.HasKey("a")) << content;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << content;
        EXPECT_EQ(log.Count(LogLevel::Error, "Settings: "), 1u) << content;
        // The store still works and a save replaces the broken file.
        s.SetInt("a", 2);
        ASSERT_TRUE(s.Save()) << content;
        EXPECT_EQ(Settings(file).GetInt("a"), 2) << content;
    }
}

TEST(Settings, FailedSaveKeepsTheFileAndTheChangesPending) {
    TempDir dir;
    auto file = dir.Path() / "s.json";
    Settings s(file);
    s.SetString("guid", "old");
    ASSERT_TRUE(s.Save());
    s.SetString("guid", "new");
    LogCapture log;
    Files::SetBeforeRenameHookForTests([](const std::filesystem::path&) { return false; });
    EXPECT_FALSE(s.Save());
    Files::SetBeforeRenameHookForTests({});
    EXPECT_TRUE(s.HasUnsavedChanges());
    EXPECT_EQ(Settings(file).GetString("guid"), "old");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Settings(file).GetString("guid"), "new");
}

// A save killed mid-write leaves a temporary holding the sign-in pair; the next save removes those of gone writers.
TEST(Settings, SaveRemovesTemporariesOfGoneWriters) {
    TempDir dir;
    const pid_t gone = plotwave::testing::ExitedProcessId();
    ASSERT_GT(gone, 0);
    auto file = dir.Path() / Settings::kFileName;
    const std::filesystem::path stale = file.string() + ".tmp." + std::to_string(gone) + ".0";
    const std::filesystem::path live = file.string() + ".tmp." + std::to_string(getpid()) + ".7";
    ASSERT_TRUE(Files::WriteAtomic(stale, std::string_view(R"({"strings":{"guid":"secret"}})")));
    ASSERT_TRUE(Files::WriteAtomic(live, std::string_view("in progress")));
    Settings s(file);
    s.SetString("guid", "g");
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_EQ(Settings(file).GetString("guid"), "g");
}

TEST(Settings, CurrentStoreLivesInThePersistentDataFolder) {
    TempDir dir;
    Folders::Scoped folders(Folders::RootedIn(dir.Path()));
    Settings::Scoped settings;  // opened in those folders on first use
    Settings::Current().SetInt("jackpot.mute", 1);
    ASSERT_TRUE(Settings::Current().Save());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / Settings::kFileName));
    Settings::Replace(nullptr);  // as at a restart
    EXPECT_EQ(Settings::Current().GetInt("jackpot.mute"), 1);
}
