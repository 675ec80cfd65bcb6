// The slot machine driven through its layout as a player would: taps, the host's results, the win and loss
// displays, the sound switch, leaving and coming back.
#include <algorithm>
#include <cmath>
#include <set>

#include "minigames/jackpot/JackpotFixture.h"
#include "story/Ease.h"

namespace plotwave::minigames::jackpot::test {
namespace {

using platform::LogLevel;

TEST_F(JackpotFixture, IsRegisteredAsSlotAndHiddenUntilStarted) {
    EXPECT_EQ(app::MinigameRegistry::Names(), std::vector<std::string>{"slot"});
    EXPECT_FALSE(machine->Owner().ActiveSelf());
    EXPECT_FALSE(machine->MachineCamera().Enabled());
    EXPECT_EQ(machine->ReelCount(), 3u);
    Start();
    EXPECT_TRUE(machine->Owner().ActiveInHierarchy());
    EXPECT_TRUE(machine->MachineCamera().Enabled());
    EXPECT_TRUE(Shown("Fade"));
    ui.Frames(20);
    EXPECT_FALSE(Shown("Fade")) << "the fade-in ends after 0.5 s";
}

// A tap needs both the callbacks from the start and availability. The first half sets availability
// without starting, the second starts without availability, and neither may leave Idle.
TEST_F(JackpotFixture, ATapInIdleDoesNothingWhileUnavailableOrBeforeStart) {
    machine->SetAvailable(true);
    machine->OnInput();  // before StartGame: no callbacks yet
    EXPECT_EQ(machine->Phase(), JackpotPhase::Idle);

    app::MinigameRegistry::SetAvailable(false);
    Start();
    ui.Frames(20);
    EXPECT_TRUE(Shown("UnavailableText"));
    EXPECT_FALSE(Shown("AvailableText"));
    ASSERT_TRUE(Tap()) << ui.LastError();
    EXPECT_EQ(machine->Phase(), JackpotPhase::Idle);
    EXPECT_EQ(requests, 0);
    // Starting may play the music once or twice, and both are accepted. What matters is that no
    // other entry, such as the click of an accepted tap, is in the list.
    EXPECT_TRUE(PlayedSince(0) == std::vector<std::string>{"music"} ||
                PlayedSince(0) == (std::vector<std::string>{"music", "music"}))
        << "no effect plays";
}

// One whole turn: a tap asks the host, its result starts all three reels, three taps stop them in
// order, and the win timeline starts once the last has come to rest. A tap during that timeline is
// ignored; one after it has run out ends the turn and reports it to the host.
TEST_F(JackpotFixture, AWinOfTwentyFiveWithSevenShowsThreeSevensAndCountsUp) {
    Ready();
    ASSERT_TRUE(Tap()) << ui.LastError();
    EXPECT_EQ(machine->Phase(), JackpotPhase::WaitingForResult);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(Shown("ExitButton"));
    EXPECT_FALSE(Shown("AvailableText"));
    EXPECT_EQ(played.back().what, "click003");

    deliver(25, "seven");
    EXPECT_EQ(machine->Phase(), JackpotPhase::StopReel0);
    for (size_t i = 0; i < machine->ReelCount(); ++i) {
        EXPECT_GE(machine->Reel(i).Speed(), 0.9f) << "reel " << i;
        EXPECT_LE(machine->Reel(i).Speed(), 1.1f) << "reel " << i;
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap()) << ui.LastError();
    EXPECT_EQ(machine->Phase(), JackpotPhase::WaitReels);
    // The icon name picks the symbol: "seven" is index 3 among this machine's four symbols, and a
    // win sends all the reels to it.
    for (size_t i = 0; i < machine->ReelCount(); ++i) EXPECT_EQ(machine->Reel(i).Target(), 3) << "reel " << i;
    ASSERT_TRUE(FramesUntil([&] { return machine->Phase() == JackpotPhase::ShowResult; }));

    const size_t winStart = played.size();
    std::vector<std::string> counts;
    auto* winPoints = Part<platform::ui::Text>("WinPoints");
    bool tappedMidWin = false;
    // The text is sampled after each frame and stored when it differs from the last entry. The 26
    // entries for 0 to 25 therefore also need a count that rises by no more than one per frame.
    // The loop ends by the timeline, so a timeline that stood still would hang it.
    while (machine->MachineTimeline().GetRemaining() > 0) {
        ui.Frame();
        if (Shown("WinPoints") && (counts.empty() || counts.back() != winPoints->GetText()))
            counts.push_back(winPoints->GetText());
        // The flag makes this a single tap, placed at 5 s, between two sounds of the timeline. The
        // exact sound count below would show it if the ignored tap had played a click.
        if (!tappedMidWin && machine->MachineTimeline().CurrentTimeMs() > 5000) {
            tappedMidWin = true;
            ASSERT_TRUE(Tap()) << ui.LastError();
            EXPECT_EQ(machine->Phase(), JackpotPhase::ShowResult) << "taps are ignored during the win";
        }
    }
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), "0 pts");
    EXPECT_EQ(counts.back(), "25 pts");
    ASSERT_EQ(counts.size(), 26u) << "every count from 0 to 25 once, in order";
    for (int i = 0; i <= 25; ++i) EXPECT_EQ(counts[static_cast<size_t>(i)], std::to_string(i) + " pts");

    const std::vector<std::pair<const char*, double>> expected = {
        {"charge001", 0}, {"win001", 3}, {"coins001", 6}, {"chest001", 11},
        {"coins001", 12}, {"click002", 14.3}, {"win003", 15.3}};
    ASSERT_EQ(played.size() - winStart, expected.size()) << ::testing::PrintToString(PlayedSince(winStart));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(played[winStart + i].what, expected[i].first);
        EXPECT_NEAR(played[winStart + i].time, expected[i].second, 0.04) << expected[i].first;
    }
    EXPECT_TRUE(Shown("Stars"));
    EXPECT_TRUE(Shown("ChestOpened"));
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(Tap()) << ui.LastError();
    EXPECT_EQ(machine->Phase(), JackpotPhase::Idle);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Shown("ExitButton"));
    EXPECT_TRUE(Shown("AvailableText"));
    EXPECT_FALSE(Shown("Glow0"));
    EXPECT_FALSE(Shown("WinPoints"));
}

TEST_F(JackpotFixture, TheWinDisplayFollowsTheTimelineCurvesExactly) {
    Ready();
    Spin(5, "lemon");
    auto* glow = Part<platform::ui::Image>("Glow0");
    auto* chest = Part<platform::ui::Image>("ChestClosed");
    const platform::Color base{1, 0.82f, 0.25f, 0.5f};  // the layout's colour of Glow0
    ui.Frames(30);
    int32_t ms = machine->MachineTimeline().CurrentTimeMs();
    ASSERT_LT(ms, 3000);
    // The glow comes in over 3000 ms, so at 1500 ms the curve is read at 0.5. The same factor
    // scales alpha and green. The check above keeps the sample before the end, where the clamp
    // would hold the curve's input at 1.
    const float k = story::Ease(story::EaseType::OutBack, std::clamp(0.001f / 3.0f * static_cast<float>(ms), 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(glow->GetColor().a, base.a * k);
    EXPECT_FLOAT_EQ(glow->GetColor().g, base.g * k);
    EXPECT_TRUE(FramesUntil([&] { return machine->MachineTimeline().CurrentTimeMs() > 3500; }));
    ms = machine->MachineTimeline().CurrentTimeMs();
    // The chest's curve starts at 2999 ms and lasts 2 s, so 3999 ms would read it at 0.5. The
    // sample is taken just after 3500 ms, about a quarter of the way in, while the scale is still
    // moving.
    const float chestK = story::Ease(story::EaseType::OutElastic, 0.001f / 2.0f * static_cast<float>(ms - 2999));
    EXPECT_FLOAT_EQ(chest->Rect().LocalScale().y, chestK);
    EXPECT_FLOAT_EQ(Part<platform::ui::Image>("Background")->GetColor().r, 0.7f) << "the background is darkened";
    EXPECT_NE(glow->Owner().GetTransform().LocalEulerAngles().z, 0.0f) << "the glows turn";
    EXPECT_FLOAT_EQ(Part<platform::ui::Image>("Glow2")->Owner().GetTransform().LocalEulerAngles().z,
                    glow->Owner().GetTransform().LocalEulerAngles().z);
}

TEST_F(JackpotFixture, TheGlowsTurnAtTheirRatesAndTheAvailableTextPulses) {
    Ready();
    Spin(5, "lemon");
    ui.Frames(3);
    const auto angle = [&](const char* glow) {
        return Part<platform::ui::Image>(glow)->Owner().GetTransform().LocalEulerAngles().z;
    };
    // Only the change over one frame is compared, using that frame's own delta time, so neither
    // the start angle nor the frame length matters. Glow0 and Glow1 turn in opposite directions.
    const float before0 = angle("Glow0"), before1 = angle("Glow1");
    ui.Frame();
    const float dt = world->GetTime().DeltaTime();
    EXPECT_NEAR(angle("Glow0") - before0, 13.3f * dt, 1e-3f);
    EXPECT_NEAR(angle("Glow1") - before1, -17.1f * dt, 1e-3f);
    EXPECT_FLOAT_EQ(angle("Glow3"), angle("Glow1"));

    // The pulse runs on unscaled time and stays between 0.8 and 1.0. It goes on while the text is
    // hidden, as it is during this win.
    const float t = static_cast<float>(world->GetTime().UnscaledElapsed());
    EXPECT_NEAR(Part<platform::ui::Text>("AvailableText")->Rect().LocalScale().x, 0.9f + 0.1f * std::sin(t * 1.5f), 1e-5f);
}

// Only the last text is checked, since a count this large need not show each number on its way.
// What must hold is that the display does not stop short of the total.
TEST_F(JackpotFixture, ALargeWinEndsOnTheFullAmount) {
    Ready();
    Spin(1000, "seven");
    ASSERT_TRUE(FramesUntil([&] { return machine->MachineTimeline().GetRemaining() <= 0; }));
    EXPECT_EQ(Part<platform::ui::Text>("WinPoints")->GetText(), "1000 pts");
}

// A name that matches no symbol must not break the win. The test leaves open which symbol is
// chosen and asks only that it is not -1, the value of a reel without a target, and that the reels
// agree.
TEST_F(JackpotFixture, AWinWithAnUnknownIconStillShowsThreeEqualSymbols) {
    Ready();
    Spin(10, "banana");
    const int first = machine->Reel(0).Target();
    EXPECT_GE(first, 0);
    EXPECT_EQ(machine->Reel(1).Target(), first);
    EXPECT_EQ(machine->Reel(2).Target(), first);
}

TEST_F(JackpotFixture, LossesNeverShowOneSymbolOnNeighbouringReelsAndPlayNoSound) {
    Ready();
    std::set<int> firstSymbols;
    // Fixed seeds make the 200 draws repeatable. Even seeds lose with 0 points and odd ones with
    // -5, and both carry "seven", which must not turn a loss into three equal symbols.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        random->Seed(seed);
        const int points = seed % 2 == 0 ? 0 : -5;
        Spin(points, "seven");
        const int a = machine->Reel(0).Target(), b = machine->Reel(1).Target(), c = machine->Reel(2).Target();
        // Only neighbours are compared: the first and third reel may show the same symbol, as in
        // 1, 2, 1.
        ASSERT_NE(a, b) << "seed " << seed;
        ASSERT_NE(b, c) << "seed " << seed;
        firstSymbols.insert(a);
        const size_t lossStart = played.size();
        ASSERT_TRUE(FramesUntil([&] { return machine->MachineTimeline().GetRemaining() <= 0; }));
        ASSERT_TRUE(Shown("LoseText")) << "seed " << seed;
        EXPECT_NEAR(Part<platform::ui::Text>("LoseText")->Owner().GetTransform().LocalEulerAngles().y, 0, 0.5);
        ASSERT_EQ(played.size(), lossStart) << "seed " << seed << ": " << played.back().what;
        EXPECT_FALSE(Shown("Glow0"));
        ASSERT_TRUE(Tap());
        ASSERT_EQ(machine->Phase(), JackpotPhase::Idle);
    }
    EXPECT_EQ(finished, 200);
    EXPECT_EQ(firstSymbols.size(), 4u) << "every symbol comes up on the first reel";
}

TEST_F(JackpotFixture, TapsDuringTheFadeAndTheLossAreIgnoredAndAWaitingTapActsWhenTheLastReelStops) {
    app::MinigameRegistry::SetAvailable(true);
    Start();
    ui.Frames(3);
    ASSERT_TRUE(Tap()) << ui.LastError();
    EXPECT_EQ(requests, 0) << "a tap during the fade-in";
    ui.Frames(20);

    ASSERT_TRUE(Tap());
    deliver(0, "");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap());
    ASSERT_TRUE(Tap()) << "a tap while the last reel rolls";
    EXPECT_EQ(machine->Phase(), JackpotPhase::WaitReels);
    // The limit of 100 frames keeps a reel that never stops from hanging the test, and the phase
    // check after the loop then reports it.
    int frames = 0;
    while (machine->Phase() == JackpotPhase::WaitReels && frames < 100) ui.Frame(), ++frames;
    EXPECT_EQ(machine->Phase(), JackpotPhase::ShowResult);
    EXPECT_GE(frames, 40) << "the last reel takes 1.6 s to stop";
    EXPECT_FALSE(machine->Reel(2).IsRolling());

    ui.Frames(30);
    ASSERT_TRUE(Tap());
    EXPECT_EQ(machine->Phase(), JackpotPhase::ShowResult) << "a tap during the loss";
    EXPECT_EQ(finished, 0);
}

TEST_F(JackpotFixture, MutedStartsSilentWithTheUnmuteButtonAndUnmuteStoresAndPlays) {
    settings->SetInt("jackpot.mute", 1);
    ASSERT_TRUE(settings->Save());
    Ready();
    EXPECT_TRUE(Shown("UnmuteButton"));
    EXPECT_FALSE(Shown("MuteButton"));
    ASSERT_TRUE(Tap());
    EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const Played& p) { return p.what == "click003"; }), 0)
        << "no effect while muted";
    played.clear();

    ASSERT_TRUE(ui.Click(std::string(kCanvas) + "UnmuteButton")) << ui.LastError();
    EXPECT_TRUE(Shown("MuteButton"));
    EXPECT_FALSE(Shown("UnmuteButton"));
    EXPECT_EQ(PlayedSince(0), std::vector<std::string>{"music"});
    // A second Settings object reads the file itself, so the check fails if the value changed only
    // in memory. The default of -1 tells a missing entry from a stored 0.
    platform::Settings stored(temp / "settings.json");
    EXPECT_EQ(stored.GetInt("jackpot.mute", -1), 0) << "saved at once";

    ASSERT_TRUE(ui.Click(std::string(kCanvas) + "MuteButton")) << ui.LastError();
    EXPECT_EQ(platform::Settings(temp / "settings.json").GetInt("jackpot.mute", -1), 1);
    // Entry 0 is the music from the unmuting, so the two entries after it come from the mute
    // button.
    EXPECT_EQ(PlayedSince(1), (std::vector<std::string>{"music off", "effects off"}));
}

// Three requests to leave arrive within the same fade-out: the button, the back key and Exit.
// Together they must give a single exit callback. Ten frames end before the half second is over,
// twenty after it.
TEST_F(JackpotFixture, LeavingRunsOnExitOnceAfterHalfASecondAndHidesTheMachine) {
    Ready();
    ASSERT_TRUE(ui.Click(std::string(kCanvas) + "ExitButton")) << ui.LastError();
    ui.PressBack();  // a second leave while the fade-out runs
    machine->Exit();
    ui.Frames(10);
    EXPECT_EQ(exits, 0) << "not before the fade-out ends";
    EXPECT_TRUE(app::MinigameRegistry::IsRunning());
    ui.Frames(10);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(machine->Owner().ActiveSelf());
    EXPECT_FALSE(machine->MachineCamera().Enabled());
    EXPECT_FALSE(app::MinigameRegistry::IsRunning());
    machine->Exit();
    ui.Frames(30);
    EXPECT_EQ(exits, 1) << "a hidden machine does not leave again";
}

TEST_F(JackpotFixture, ALateResultAfterLeavingIsDroppedAndComingBackOffersANewTurn) {
    Ready();
    ASSERT_TRUE(Tap());
    // Keeps the first turn's callback, because the next request puts its own into deliver. Calling
    // both later shows that a result belongs to the turn that asked for it, even when the machine
    // is waiting again.
    app::MinigameResult late = deliver;
    ui.PressBack();  // the host never answers; the back key still leaves
    ui.Frames(20);
    ASSERT_EQ(exits, 1);
    late(25, "seven");
    // Leaving does not reset the phase: it stays at WaitingForResult until the next start gives
    // the turn up.
    EXPECT_EQ(machine->Phase(), JackpotPhase::WaitingForResult);
    EXPECT_EQ(log.Count(LogLevel::Warning, "after its turn"), 1u);

    Start();
    EXPECT_EQ(machine->Phase(), JackpotPhase::Idle) << "a turn whose result never came is given up";
    EXPECT_TRUE(Shown("ExitButton"));
    ui.Frames(20);
    ASSERT_TRUE(Tap());
    EXPECT_EQ(requests, 2);
    late(25, "seven");
    EXPECT_EQ(machine->Phase(), JackpotPhase::WaitingForResult) << "the old turn's result stays dropped";
    deliver(3, "corvex");
    EXPECT_EQ(machine->Phase(), JackpotPhase::StopReel0);
}

// The second result arrives when the first reel has already been told to stop. Had it been taken,
// the phase would fall back to StopReel0, the points would be 25 and the reels would get new
// speeds, so each of these is checked.
TEST_F(JackpotFixture, ADuplicateResultIsDropped) {
    Ready();
    ASSERT_TRUE(Tap());
    deliver(0, "");
    ASSERT_TRUE(Tap());
    EXPECT_EQ(machine->Phase(), JackpotPhase::StopReel1);
    const float speed = machine->Reel(2).Speed();
    deliver(25, "seven");
    EXPECT_EQ(machine->Phase(), JackpotPhase::StopReel1);
    EXPECT_EQ(machine->Points(), 0);
    EXPECT_EQ(machine->Reel(2).Speed(), speed);
    EXPECT_EQ(log.Count(LogLevel::Warning, "after its turn"), 1u);
}

TEST_F(JackpotFixture, PointsAndAvailabilityReachTheirTexts) {
    app::MinigameRegistry::SetPoints(1234);
    Start();
    EXPECT_EQ(Part<platform::ui::Text>("PointsText")->GetText(), "1234");
    machine->SetAvailable(true);
    EXPECT_TRUE(Shown("AvailableText"));
    EXPECT_FALSE(Shown("UnavailableText"));
}

// Content that cannot run is refused before anything is built or registered.
class JackpotContentTest : public JackpotFixture {
protected:
    // The empty SetUp keeps the fixture from building its machine, so the registry is empty until
    // a test builds one. The checks for no registered names depend on it.
    void SetUp() override {}
};

TEST_F(JackpotContentTest, RefusedContentBuildsAndRegistersNothing) {
    struct Case {
        const char* what;
        std::function<void(JackpotContent&)> spoil;
        const char* message;
    };
    // Each spoil function damages one thing in otherwise good content of four symbols, so the
    // message can be traced to it. In the first two cases pictures and names shrink together;
    // otherwise the check that their counts agree could answer instead.
    const std::vector<Case> cases = {
        {"no symbols", [](JackpotContent& c) { c.slotImages.clear(), c.slotNames.clear(); }, "at least two symbols"},
        {"one symbol", [](JackpotContent& c) { c.slotImages.resize(1), c.slotNames.resize(1); }, "at least two symbols"},
        {"a symbol without a picture", [](JackpotContent& c) { c.slotImages[2] = nullptr; }, "symbol 2 has no picture"},
        {"more names than symbols", [](JackpotContent& c) { c.slotNames.push_back("extra"); }, "5 symbol names for 4"},
        {"no effects source", [](JackpotContent& c) { c.sfxSource.reset(); }, "audio source"},
    };
    for (const Case& c : cases) {
        log.Clear();
        JackpotContent content = Content();
        c.spoil(content);
        EXPECT_EQ(Build(std::move(content)), nullptr) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1u) << c.what;
        EXPECT_TRUE(app::MinigameRegistry::Names().empty()) << c.what;
    }
    ui.Frame();
    EXPECT_EQ(world->FindObject("Jackpot"), nullptr);
}

TEST_F(JackpotContentTest, ALayoutWithoutOneOfItsPartsIsRefused) {
    std::string layout = LayoutText();
    const std::string part = "\"name\": \"WinPoints\"";
    // The layout text is edited by an exact match, spaces included. If the part were written
    // differently, find would return npos and replace would throw, so the test cannot pass on an
    // unchanged layout.
    layout.replace(layout.find(part), part.size(), "\"name\": \"Score\"");
    EXPECT_EQ(Jackpot::Create(layout, "ui/jackpot.json", Content(), random), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "the layout has no WinPoints"), 1u);
    EXPECT_TRUE(app::MinigameRegistry::Names().empty());
    ui.Frame();
    EXPECT_EQ(world->FindObject("Jackpot"), nullptr);
}

TEST_F(JackpotContentTest, TheShippedAssetsMakeAMachineOfEightSymbolsAndEveryClip) {
    auto mixer = std::make_shared<platform::AudioMixer>();
    JackpotContent content = LoadJackpotContent(std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets", mixer);
    EXPECT_EQ(content.slotImages.size(), kJackpotSymbolNames.size());
    EXPECT_EQ(content.slotNames.size(), kJackpotSymbolNames.size());
    EXPECT_EQ(content.sfx.size(), kJackpotClipNames.size());
    EXPECT_EQ(content.pictures.size(), 7u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    Jackpot* built = Jackpot::CreateFromAssets(std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets", mixer);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Reel(0).SymbolCount(), 8u);
}

}  // namespace
}  // namespace plotwave::minigames::jackpot::test
