#include "platform/core/Log.h"

#include <gtest/gtest.h>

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
