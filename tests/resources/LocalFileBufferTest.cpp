#include "resources/LocalFileBuffer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

using namespace plotwave::resources;
namespace fs = std::filesystem;

namespace {

constexpr size_t MiB = 1048576;

class LocalFileBufferTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, size_t size, char fill) {
        const fs::path path = temp_ / name;
        std::ofstream(path, std::ios::binary) << std::string(size, fill);
        return path;
    }

    plotwave::testing::TempDir temp_{"buffer"};
};

}  // namespace

TEST_F(LocalFileBufferTest, SharedArrayGrowsInStepsAndIsReusedOnlyWhenLonger) {
    struct Case {
        size_t length;
        bool shared;
        size_t capacity;
        bool newArray;
    };
    // In order: each case sees the shared array the previous one left.
    const Case cases[] = {
        {MiB, true, MiB, true},            // first read: a new 1 MiB array
        {MiB, true, MiB, true},            // not strictly longer: a new one again
        {MiB + 1, true, 2 * MiB, true},    // rounded up to the next step
        {1000, true, 2 * MiB, false},      // reused
        {2 * MiB - 1, true, 2 * MiB, false},
        {4 * MiB, true, 4 * MiB, true},    // the largest pooled length
        {4 * MiB + 1, false, 4 * MiB + 1, false},  // too long: private, exactly the length
    };
    LocalFileBuffer::DropShared();
    EXPECT_EQ(LocalFileBuffer::SharedCapacity(), 0u);
    const std::uint8_t* previous = nullptr;
    for (const auto& c : cases) {
        LocalFileBuffer buffer(static_cast<long long>(c.length));
        EXPECT_EQ(buffer.OwnsShared(), c.shared) << c.length;
        EXPECT_EQ(buffer.Length(), c.length);
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.length;
        if (c.shared) {
            EXPECT_EQ(buffer.Data() != previous, c.newArray) << c.length;
            previous = buffer.Data();
        }
    }
    EXPECT_FALSE(LocalFileBuffer::SharedInUse());
}

TEST_F(LocalFileBufferTest, ASecondReadWhileTheFirstIsHeldGetsAPrivateArray) {
    const fs::path a = Write("a", 5000, 'a');
    const fs::path b = Write("b", 7000, 'b');
    auto first = LocalFileBuffer::Open(a);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->OwnsShared());
    auto second = LocalFileBuffer::Open(b);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->OwnsShared());
    EXPECT_EQ(second->Capacity(), 7000u);
    EXPECT_EQ(first->Data()[4999], 'a');  // untouched by the second read
    EXPECT_EQ(second->Data()[6999], 'b');

    first->Release();
    first->Release();  // again: nothing more
    EXPECT_FALSE(LocalFileBuffer::SharedInUse());
    auto third = LocalFileBuffer::Open(a);
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(third->OwnsShared());
}

TEST_F(LocalFileBufferTest, MovingKeepsOneOwnerOfTheSharedArray) {
    std::optional<LocalFileBuffer> outer;
    {
        LocalFileBuffer buffer(100);
        ASSERT_TRUE(buffer.OwnsShared());
        outer.emplace(std::move(buffer));
    }  // the moved-from buffer gives nothing back
    EXPECT_TRUE(LocalFileBuffer::SharedInUse());
    outer.reset();
    EXPECT_FALSE(LocalFileBuffer::SharedInUse());
}

TEST_F(LocalFileBufferTest, OpenRefusesWhatIsNotAReadableFile) {
    EXPECT_FALSE(LocalFileBuffer::Open(temp_ / "missing").has_value());
    EXPECT_FALSE(LocalFileBuffer::Open(temp_.Path()).has_value());  // a folder
    const auto empty = LocalFileBuffer::Open(Write("empty", 0, 'x'));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->Length(), 0u);
    EXPECT_FALSE(LocalFileBuffer::SharedInUse());

    LocalFileBuffer negative(-5);
    EXPECT_EQ(negative.Length(), 0u);
    EXPECT_FALSE(negative.OwnsShared());
}
