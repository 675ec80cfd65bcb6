#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace plotwave::platform;

TEST(Log, CaptureRecordsLevelsAndRestoresPreviousSink) {
    std::vector<std::string> outer;
    LogSink before = Log::SetSink([&](LogLevel, std::string_view text) { outer.emplace_back(text); });
    {
        LogCapture capture;
        Log::Info("Story: one");
        Log::Warning("Story: two");
        std::thread([] { Log::Error("Resources: three"); }).join();
        EXPECT_EQ(capture.Entries().size(), 3u);
        EXPECT_EQ(capture.Count(LogLevel::Error, "Resources:"), 1u);
        EXPECT_EQ(capture.Count(LogLevel::Info), 1u);
        EXPECT_TRUE(capture.Contains("two"));
    }
    Log::Info("after");
    Log::SetSink(std::move(before));
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], "after");
}

TEST(Log, ExceptionsAreLoggedWithTheirTextOrAsUnknown) {
    LogCapture capture;
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        Log::Exception("Storage: could not save");
    }
    try {
        throw 42;
    } catch (...) {
        Log::Exception("Story: a module failed");
    }
    Log::Exception("Routines: a routine failed", nullptr);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "Storage: could not save: disk full");
    EXPECT_EQ(entries[1].text, "Story: a module failed: unknown error");
    EXPECT_EQ(entries[2].text, "Routines: a routine failed: unknown error");
    EXPECT_EQ(capture.Count(LogLevel::Error), 3u);
}
