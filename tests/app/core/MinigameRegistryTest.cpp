// The minigame registry: registration order, the one active slot, points and availability.

#include "app/core/MinigameRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace plotwave::app {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Runs the static MinigameRegistry against fake games that write each call they receive into a
// list owned by the test. The registry hands StartGame an exit callback, which the fake keeps
// until a test calls ReportExit to play a game ending by itself. Comparing the shared list shows
// which game was reached and in what order.
class FakeMinigame : public IMinigame {
public:
    explicit FakeMinigame(std::string name, std::vector<std::string>* calls) : name_(std::move(name)), calls_(calls) {}
    std::string Name() const override { return name_; }
    void StartGame(MinigameRequestResult, std::function<void()>, std::function<void()> onExit) override {
        calls_->push_back(name_ + ".StartGame");
        exit_ = std::move(onExit);
    }
    // Records the request and does not run the callback, so a test decides when, or whether, the
    // game's own report follows.
    void Exit() override { calls_->push_back(name_ + ".Exit"); }
    void SetAvailable(bool available) override {
        calls_->push_back(name_ + ".SetAvailable " + (available ? "1" : "0"));
    }
    void SetPoints(int points) override { calls_->push_back(name_ + ".SetPoints " + std::to_string(points)); }
    void ReportExit() {
        // Empty until the first start, so an early report does nothing. The callback is kept after
        // use, which lets a game report more than once.
        if (exit_) exit_();
    }

private:
    std::string name_;
    std::vector<std::string>* calls_;
    std::function<void()> exit_;
};

// The registry is static and refers to games on a test's stack. Resetting on both sides stops
// entries from outliving their games and keeps the reused name "slot" from counting as a duplicate
// in the next test.
struct RegistryTest : ::testing::Test {
    RegistryTest() { MinigameRegistry::ResetForTests(); }
    ~RegistryTest() override { MinigameRegistry::ResetForTests(); }
    std::vector<std::string> calls;
};

TEST_F(RegistryTest, EmptyOrUnknownNameStartsNothing) {
    FakeMinigame slot("slot", &calls);
    MinigameRegistry::Register(slot);
    int exits = 0;
    for (const char* name : {"", "poker"}) {
        MinigameRegistry::StartGame(name, nullptr, nullptr, [&] { ++exits; });
        EXPECT_FALSE(MinigameRegistry::IsRunning()) << name;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(exits, 0);
}

TEST_F(RegistryTest, StoredPointsReachTheGameRightAfterItsStart) {
    FakeMinigame slot("slot", &calls);
    MinigameRegistry::Register(slot);
    MinigameRegistry::SetPoints(120);
    // Drops whatever the SetPoints call above recorded, so the list holds just what the start
    // causes.
    calls.clear();
    MinigameRegistry::StartGame("slot", nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"slot.StartGame", "slot.SetPoints 120"}));
    EXPECT_TRUE(MinigameRegistry::IsRunning());
}

TEST_F(RegistryTest, DuplicateNameIsLoggedAndTheFirstStays) {
    FakeMinigame first("slot", &calls), second("slot", &calls), other("dice", &calls);
    LogCapture log;
    MinigameRegistry::Register(first);
    MinigameRegistry::Register(second);
    MinigameRegistry::Register(other);
    EXPECT_EQ(log.Count(LogLevel::Error, "Error: minigame slot is already registered at Minigames"), 1u);
    EXPECT_EQ(MinigameRegistry::Names(), (std::vector<std::string>{"slot", "dice"}));
    MinigameRegistry::SetAvailable(true);
    // Both rivals are called "slot", so a second "slot.SetAvailable 1" would betray that the
    // duplicate got in too.
    EXPECT_EQ(calls, (std::vector<std::string>{"slot.SetAvailable 1", "dice.SetAvailable 1"}));
}

TEST_F(RegistryTest, OwnExitClearsTheSlotBeforeOnExit) {
    FakeMinigame slot("slot", &calls);
    MinigameRegistry::Register(slot);
    // Starts as true so that a callback that never runs fails the test as well.
    bool runningInsideOnExit = true;
    MinigameRegistry::StartGame("slot", nullptr, nullptr, [&] { runningInsideOnExit = MinigameRegistry::IsRunning(); });
    slot.ReportExit();
    EXPECT_FALSE(runningInsideOnExit);
    EXPECT_FALSE(MinigameRegistry::IsRunning());
}

TEST_F(RegistryTest, ExitThenTheGamesOwnReportRunsOnExitOnce) {
    FakeMinigame slot("slot", &calls);
    MinigameRegistry::Register(slot);
    int exits = 0;
    MinigameRegistry::StartGame("slot", nullptr, nullptr, [&] { ++exits; });
    // Empties the slot at once and asks the game to leave; the fake answers later through
    // ReportExit, as a game with a closing animation might.
    MinigameRegistry::Exit();
    EXPECT_FALSE(MinigameRegistry::IsRunning());
    EXPECT_EQ(calls.back(), "slot.Exit");
    slot.ReportExit();
    MinigameRegistry::Exit();  // harmless again
    EXPECT_EQ(exits, 1);
    // The second Exit finds the slot empty and must not reach the game again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "slot.Exit"), 1);
}

TEST_F(RegistryTest, LastStartedFillsTheSlotAndAnyExitClearsIt) {
    FakeMinigame a("a", &calls), b("b", &calls);
    MinigameRegistry::Register(a);
    MinigameRegistry::Register(b);
    MinigameRegistry::StartGame("a", nullptr, nullptr, nullptr);
    // Starting "b" does not make "a" leave: "a" merely loses the slot, and the Exit below goes to
    // "b" alone.
    MinigameRegistry::StartGame("b", nullptr, nullptr, nullptr);
    calls.clear();
    MinigameRegistry::Exit();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Exit"}));
    MinigameRegistry::StartGame("b", nullptr, nullptr, nullptr);
    a.ReportExit();  // an older game's exit empties the slot too
    EXPECT_FALSE(MinigameRegistry::IsRunning());
}

TEST_F(RegistryTest, DestroyedGameLeavesTheTable) {
    {
        FakeMinigame gone("slot", &calls);
        MinigameRegistry::Register(gone);
        MinigameRegistry::StartGame("slot", nullptr, nullptr, nullptr);
        // Unregistering must come before the game's destructor, and it also frees the active slot
        // the game still holds.
        MinigameRegistry::Unregister(gone);
    }
    EXPECT_FALSE(MinigameRegistry::IsRunning());
    EXPECT_TRUE(MinigameRegistry::Names().empty());
    MinigameRegistry::SetPoints(5);  // reaches no destroyed game
}

}  // namespace
}  // namespace plotwave::app
