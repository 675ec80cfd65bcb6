// The rewarded-ads front against the simulated ad network, frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/RewardedAds.h"
#include "app/services/ServicesFixture.h"

namespace plotwave::app {
namespace {

using platform::AdShowOutcome;
using platform::SimAdNetwork;
using platform::SimAdPolicy;

// Both callbacks of a Show write into one log, so a test reads from it which callback ran, for
// which Show, and how often.
struct RewardedAdsTest : testing::ServicesFixture {
    // Puts a new network in place of the current one, so its call record starts empty. The tests
    // call it before they build the RewardedAds that is to meet this policy.
    void UseNetwork(SimAdPolicy policy) { SimAdNetwork::Replace(std::make_shared<SimAdNetwork>(policy)); }
    void ShowWith(RewardedAds& ads, AdMediator mediator, const std::string& tag = "") {
        // The tag is captured by value because the callbacks run frames later, when the caller's
        // string may be gone.
        ads.Show(
            mediator, [this, tag] { log.push_back("reward" + tag); }, [this, tag] { log.push_back("skip" + tag); });
    }
    // Steps until the ad network has nothing on screen and the result arrived (at most `frames`).
    void StepUntilAnswered(std::size_t answers, int frames = 20) {
        // Gives up silently once the frames are used, so the caller still has to check the log.
        for (int i = 0; i < frames && log.size() < answers; ++i) Step();
    }
    std::vector<std::string> log;
};

TEST_F(RewardedAdsTest, InitialisesTheNextFrameAndLoadsThePlacement) {
    RewardedAds ads;
    EXPECT_TRUE(ads.Enabled());
    // Building the object only schedules the work; the network hears of it when the loop steps.
    EXPECT_TRUE(SimAdNetwork::Current().Calls().empty()) << "nothing before the next frame";
    EXPECT_EQ(ads.GetAvailableMediator(), AdMediator::None);
    Step(5);
    // The whole list is compared, so a second initialisation or load within these five frames
    // would fail too.
    EXPECT_EQ(SimAdNetwork::Current().Calls(), (std::vector<std::string>{"Initialize ad-game test=0", "Load rewardedVideo"}));
    EXPECT_EQ(ads.GetAvailableMediator(), AdMediator::RewardedVideo);
}

TEST_F(RewardedAdsTest, WithoutAReadyAdEveryShowSkipsAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        std::string adGameId;
        SimAdPolicy policy;
        AdMediator mediator;
    };
    SimAdPolicy unsupported;
    unsupported.supported = false;
    SimAdPolicy noFill;
    noFill.fill = SimAdPolicy::Fill::Never;
    SimAdPolicy initFails;
    initFails.initFails = true;
    // The first four rows keep an ad from becoming ready. The last two leave the network at its
    // defaults, so only the mediator asked for makes them skip.
    const Case cases[] = {
        {"no ad game id", "", {}, AdMediator::RewardedVideo},
        {"unsupported", "ad-game", unsupported, AdMediator::RewardedVideo},
        {"no fill", "ad-game", noFill, AdMediator::RewardedVideo},
        {"initialisation fails", "ad-game", initFails, AdMediator::RewardedVideo},
        {"mediator 0", "ad-game", {}, AdMediator::None},
        {"mediator 2", "ad-game", {}, AdMediator::Offerwall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Set again for every row, since the first one leaves an empty ad game id behind.
        BuildConfig::Replace(std::make_shared<BuildConfig>(testing::ConfigWith(c.adGameId, "sign-in")));
        UseNetwork(c.policy);
        RewardedAds ads;
        // As many frames as the test above allows for a load, so a skip here is not just a Show
        // that came too early.
        Step(5);
        ShowWith(ads, c.mediator);
        EXPECT_TRUE(log.empty()) << "never inside Show";
        Step();
        EXPECT_EQ(log, (std::vector<std::string>{"skip"}));
        for (const std::string& call : SimAdNetwork::Current().Calls()) EXPECT_NE(call, "Show rewardedVideo");
        // Without an ad game id even the initialisation is left out, while the other rows may
        // still reach the network.
        if (c.adGameId.empty()) {
            EXPECT_TRUE(SimAdNetwork::Current().Calls().empty());
        }
    }
}

TEST_F(RewardedAdsTest, AShownVideoAnswersByItsOutcome) {
    // `reloads` tells whether another ad becomes available after the answer without a further
    // Show.
    struct Case {
        AdShowOutcome outcome;
        const char* expected;
        bool reloads;
    };
    const Case cases[] = {
        {AdShowOutcome::Watched, "reward", true},
        {AdShowOutcome::Skipped, "skip", true},
        {AdShowOutcome::Failed, "skip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        log.clear();
        SimAdPolicy policy;
        policy.showOutcome = c.outcome;
        policy.showFrames = 3;
        // The delayed fill leaves a gap after each Show in which no ad is ready; an immediate one
        // could hide the None expected below.
        policy.fill = SimAdPolicy::Fill::AfterFrames;
        policy.fillFrames = 4;
        UseNetwork(policy);
        RewardedAds ads;
        Step(10);
        ASSERT_EQ(ads.GetAvailableMediator(), AdMediator::RewardedVideo);
        ShowWith(ads, AdMediator::RewardedVideo);
        EXPECT_EQ(CrashKey("ad"), "ua");
        EXPECT_EQ(ads.GetAvailableMediator(), AdMediator::None);
        // The answer must not come while the video is up, however many frames that takes.
        while (SimAdNetwork::Current().OnScreen()) {
            EXPECT_EQ(CrashKey("ad"), "ua");
            EXPECT_TRUE(log.empty());
            Step();
        }
        // The result may arrive some frames after the video has left the screen.
        StepUntilAnswered(1);
        EXPECT_EQ(log, (std::vector<std::string>{c.expected}));
        // Empty, not "<unset>": the key stays present and only its value is cleared.
        EXPECT_EQ(CrashKey("ad"), "");
        EXPECT_EQ(ads.GetAvailableMediator(), AdMediator::None) << "until the next ad has loaded";
        // Ten frames outlast the four-frame fill, so a None afterwards means that no load was
        // started.
        Step(10);
        EXPECT_EQ(ads.GetAvailableMediator(), c.reloads ? AdMediator::RewardedVideo : AdMediator::None);
        // Extra frames give a late second answer, for instance one set off by the reload, time to
        // show up.
        Step(30);
        EXPECT_EQ(log.size(), 1u) << "exactly one answer";
    }
}

TEST_F(RewardedAdsTest, ASecondShowOnScreenReplacesTheKeptCallbacks) {
    RewardedAds ads;
    Step(5);
    ShowWith(ads, AdMediator::RewardedVideo, " first");
    Step();
    // The first Show used up the loaded ad, so this one answers with a skip and the first pair of
    // callbacks is never called.
    ShowWith(ads, AdMediator::RewardedVideo, " second");
    EXPECT_EQ(CrashKey("ad"), "ua") << "the first video is still on screen";
    Step(20);
    EXPECT_EQ(log, (std::vector<std::string>{"skip second"}));
}

TEST_F(RewardedAdsTest, EarnPointsCancelsAtOnceAndPurchasesAreNotTracked) {
    RewardedAds ads;
    bool closed = false;
    bool cancelled = false;
    // The first callback is for closing, the second for cancelling. The cancel has already run
    // when the call returns, without a frame step.
    ads.ShowEarnPoints([&] { closed = true; }, [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(closed);
    // A null cancel callback is accepted, and the close callback stays unused here as well.
    ads.ShowEarnPoints([&] { closed = true; }, nullptr);
    ads.TrackPurchase("gems_10", "JPY", 120);
    Step(3);
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace plotwave::app
