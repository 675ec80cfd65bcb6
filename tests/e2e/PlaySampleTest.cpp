// End to end: the `plotwave` program plays the sample drama, as the build made it, against the stand-in server
// on a loopback port chosen at run time, off-screen at 30 frames per second on the virtual clock, driven by
// autoplay scenarios (samples/autoplay.json and the ones beside this file) on a fresh data folder. The server
// runs in this process, so that each run can look at what it received and switch its faults on and off; the
// player is the real program, so a kill is a real kill.
//
// PLOTWAVE_UPDATE_GOLDENS=1 rewrites the screenshot goldens in tests/fixtures/e2e/ (look at them first).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/Settings.h"
#include "platform/render/PngFile.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/NotificationCenter.h"
#include "storage/SaveStore.h"
#include "storage/UserDataStore.h"
#include "support/GoldenImage.h"
#include "support/PlayerProcess.h"
#include "support/TempDir.h"
#include "tools/sim-server/SimServer.h"

namespace plotwave::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plotwave::testing::PlayerProcess;
using plotwave::testing::PlayerRun;
using tools::sim::SimFault;
using tools::sim::SimFaultKind;
using tools::sim::SimServer;

// A whole run of the program at most; a step of a scenario times out well before.
constexpr auto kRunLimit = 90s;

const fs::path kSource = PLOTWAVE_SOURCE_DIR;
const fs::path kScenarios = kSource / "tests/e2e";
const fs::path kGoldens = kSource / "tests/fixtures/e2e";

std::string RandomHex(std::size_t bytes) {
    std::random_device device;
    std::string out;
    const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(device()) & 0xffu;
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The last lines of a log, for failure messages.
std::string Tail(const std::string& log, std::size_t lines = 60) {
    std::size_t at = log.size();
    for (std::size_t n = 0; n < lines && at > 0; ++n) at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at);
}

// Pixels of `image` that `pick` accepts (r, g, b), within rows [top, bottom) counted from the top.
template <class Pick>
int CountPixels(const platform::RgbaImage& image, int top, int bottom, Pick pick) {
    int n = 0;
    for (int row = std::max(top, 0); row < std::min(bottom, image.height); ++row) {
        const std::size_t start = static_cast<std::size_t>((image.height - 1 - row) * image.width) * 4;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = start + static_cast<std::size_t>(x) * 4;
            n += pick(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) ? 1 : 0;
        }
    }
    return n;
}

// The lines of `log` at error level.
std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = log.find("[error] ", at)) != std::string::npos; ++at)
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    return lines;
}

// One device (its data folder outlives its launches) against one server.
class PlaySampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto fixture = tools::sim::SimFixture::Load(fs::path(PLOTWAVE_SAMPLES_BUILT) / "harbor-lights/fixture.json", error);
        ASSERT_TRUE(fixture) << "the sample was not built: " << error;
        fixture_ = *fixture;
        tools::sim::SimServerOptions options;
        options.clientSecret = secret_;
        server_ = std::make_unique<SimServer>(*fixture, options);
        ASSERT_TRUE(server_->Start(error)) << error;
        std::ofstream(config_) << "{\"api_url\": \"" << server_->ApiUrl() << "\", \"token_url\": \""
                               << server_->TokenUrl() << "\", \"client_secret\": \"" << secret_
                               << "\", \"package_name\": \"" << fixture_.packageName
                               << "\", \"connect_timeout_ms\": 3000, \"timeout_ms\": 10000}\n";
    }
    void TearDown() override {
        if (server_) server_->Stop();
    }

    // Plays `scenario` (a file) once on this device; `watch` sees the log while the program runs (true kills it).
    PlayerRun Launch(const fs::path& scenario, const std::function<bool(const std::string&)>& watch = {}) {
        ++launches_;
        const fs::path log = root_ / ("launch-" + std::to_string(launches_) + ".log");
        PlayerProcess player(PLOTWAVE_PLAYER,
                             {"--offscreen", "--virtual-clock", "--config", config_.string(), "--data-dir",
                              device_.string(), "--autoplay", scenario.string(), "--screenshots", shots_.string()},
                             log);
        PlayerRun run = player.Run(kRunLimit, watch);
        logs_ += run.log;
        EXPECT_FALSE(run.timedOut) << "the player ran past " << kRunLimit.count() << " s:\n" << Tail(run.log);
        return run;
    }

    // Number of API calls whose envelope holds `operation`.
    int CallsWith(const std::string& operation) const {
        int n = 0;
        for (const auto& call : server_->Calls())
            n += std::count(call.operations.begin(), call.operations.end(), operation) > 0 ? 1 : 0;
        return n;
    }
    int ContentRequests() const {
        int n = 0;
        for (const auto& file : fixture_.content) n += server_->ContentRequests(file.md5);
        return n;
    }
    // The device's settings as the player left them.
    std::string Setting(const std::string& key) const {
        platform::Settings settings(device_ / "data" / platform::Settings::kFileName);
        return settings.GetString(key);
    }
    std::optional<tools::sim::SimAccount> Account() const { return server_->Account(Setting("uuid")); }
    // The save the player keeps for the sample's language, read as the player reads it.
    std::shared_ptr<storage::SaveData> LocalSave() const {
        storage::UserDataStore::Scoped store(storage::UserDataStore(device_ / "data"));
        storage::SaveStore saves;
        saves.Load({}, "English");
        return saves.GetSaveData();
    }
    // Nothing the player must keep to itself reached its log.
    void ExpectNoSecretsLogged() const {
        const std::string guid = Setting("guid");
        ASSERT_FALSE(guid.empty());
        for (const std::string& secret : {secret_, guid, std::string("Bearer "), std::string("access_token"),
                                          std::string("refresh_token"), std::string("receipt\":")})
            EXPECT_EQ(logs_.find(secret), std::string::npos) << "the log holds '" << secret << "'";
    }
    void ExpectScreenshotMatches(const std::string& name) {
        SCOPED_TRACE(name);
        platform::RgbaImage image;
        std::string error;
        ASSERT_TRUE(platform::ReadPng(shots_ / (name + ".png"), image, &error)) << error;
        plotwave::testing::ExpectMatchesGolden(image, kGoldens / (name + ".png"));
    }

    plotwave::testing::TempDir root_{"e2e"};
    fs::path device_ = root_ / "device";
    fs::path shots_ = root_ / "shots";
    fs::path config_ = root_ / "build-config.json";
    std::string secret_ = RandomHex(16);
    tools::sim::SimFixture fixture_;
    std::unique_ptr<SimServer> server_;
    std::string logs_;
    int launches_ = 0;
};

// The first chapter from a first launch to the quit through the exit question (samples/autoplay.json).
#define PLAY_THE_FIRST_CHAPTER(run)                                 \
    PlayerRun run = Launch(kSource / "samples/autoplay.json");     \
    ASSERT_EQ(run.exitCode, 0) << Tail(run.log)

TEST_F(PlaySampleTest, AFirstLaunchRunsTheStartSequenceQuitsWithAnUploadAndASecondDownloadsNothing) {
    PLAY_THE_FIRST_CHAPTER(first);

    // The start sequence against the server: token, language, texts, login, resources, progress.
    EXPECT_GE(server_->TokenRequests(), 1);
    for (const char* operation : {"070001", "070002", "010001", "020002", "050008"})
        EXPECT_GE(CallsWith(operation), 1) << "no call with " << operation;
    EXPECT_GT(ContentRequests(), 0) << "the chapter's files came from the content store";
    // The loading screen's picture: ADownloadThatStopsOffersARetryOverTheLoadingScreensProgress; the story's own
    // screens: TheStoryScreensMatchTheirPictures.

    // The quit wrote the save and the crash metadata, and uploaded the save.
    EXPECT_TRUE(fs::exists(device_ / "data" / platform::CrashReporter::kFileName)) << "no crash metadata written";
    std::shared_ptr<storage::SaveData> save = LocalSave();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->nickName.value_or(""), "Kai");
    EXPECT_GE(CallsWith("050004"), 1) << "no save upload";
    std::optional<tools::sim::SimAccount> account = Account();
    ASSERT_TRUE(account);
    ASSERT_FALSE(account->saves.empty()) << "nothing was uploaded";
    EXPECT_NE(account->saves.back().data.value_or("").find("\"nickName\":\"Kai\""), std::string::npos)
        << account->saves.back().data.value_or("(none)");

    // The second launch plays the story again and downloads nothing: no content, no texts.
    const int contentBefore = ContentRequests();
    const int textsBefore = CallsWith("070002");
    PlayerRun second = Launch(kScenarios / "relaunch.json");
    EXPECT_EQ(second.exitCode, 0) << Tail(second.log);
    EXPECT_EQ(ContentRequests(), contentBefore) << "the second launch fetched content again";
    EXPECT_EQ(CallsWith("070002"), textsBefore) << "the second launch fetched the texts again";
    ExpectNoSecretsLogged();
}

TEST_F(PlaySampleTest, ThePaidChoiceIsBoughtOnceAndTheNextLaunchResumesAtTheLastLine) {
    PLAY_THE_FIRST_CHAPTER(first);

    // Bought once: one purchase, one product bought, the balance (after the day's login bonus) down by its price.
    std::optional<tools::sim::SimAccount> account = Account();
    ASSERT_TRUE(account);
    ASSERT_FALSE(fixture_.localProducts.empty());
    const auto& product = *fixture_.localProducts.front();
    int bought = 0;
    for (const auto& [key, count] : account->bought) bought += count;
    EXPECT_EQ(CallsWith("080002"), 1) << "the paid choice was not bought exactly once";
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(account->status.ruby, fixture_.startStatus.ruby + fixture_.grants.loginBonus.ruby - product.rubyPrice)
        << "the balance after the login bonus is not down by the choice's price";

    // The save holds a position, and the next launch shows the last line again.
    std::shared_ptr<storage::SaveData> save = LocalSave();
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->commandId) << "the save holds no position";
    PlayerRun second = Launch(kScenarios / "resume.json");
    EXPECT_EQ(second.exitCode, 0) << Tail(second.log);
}

TEST_F(PlaySampleTest, TheUploadedSaveIsTheLocalOneWithTheStoryVariable) {
    PLAY_THE_FIRST_CHAPTER(first);
    std::shared_ptr<storage::SaveData> save = LocalSave();
    ASSERT_TRUE(save && save->commandId);
    const std::string* route = save->variables ? save->variables->Find("route") : nullptr;
    EXPECT_EQ(route ? *route : "(none)", "boat") << "the story variable was not saved";
    std::optional<tools::sim::SimAccount> account = Account();
    ASSERT_TRUE(account && !account->saves.empty()) << "nothing was uploaded";
    const std::string uploaded = account->saves.back().data.value_or("(none)");
    EXPECT_NE(uploaded.find("\"commandId\":\"" + *save->commandId + "\""), std::string::npos)
        << "the uploaded save is not the local one (at '" << *save->commandId << "'): " << uploaded;
    EXPECT_NE(uploaded.find("\"route\":\"boat\""), std::string::npos) << uploaded;
}

TEST_F(PlaySampleTest, TheQuitLeavesTheLocalNotificationsStored) {
    PLAY_THE_FIRST_CHAPTER(first);
    EXPECT_TRUE(fs::exists(device_ / "data" / platform::NotificationCenter::kFileName)) << "no notifications written";
}

TEST_F(PlaySampleTest, TheSceneIsDrawnUnderTheFirstLineAndTheLogHoldsNoError) {
    PLAY_THE_FIRST_CHAPTER(first);
    // The harbour picture fills the screen behind the story UI (no pixel of the band below the sign is the black
    // the screen is cleared with), and Mia's red hair stands in it.
    platform::RgbaImage firstLine;
    std::string error;
    ASSERT_TRUE(platform::ReadPng(shots_ / "first-line.png", firstLine, &error)) << error;
    const int band = firstLine.height / 4;
    EXPECT_EQ(CountPixels(firstLine, band, 2 * band, [](int r, int g, int b) { return r + g + b < 24; }), 0)
        << "the background picture is not drawn";
    EXPECT_GT(CountPixels(firstLine, 0, firstLine.height, [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; }), 100)
        << "the character is not drawn";
    // A login bonus of tickets has no notice of its own and is logged at error level on purpose.
    std::vector<std::string> errors = ErrorLines(first.log);
    std::erase(errors, "[error] Login bonus: tickets bonus not implemented");
    EXPECT_EQ(errors, std::vector<std::string>{}) << "the first launch logged errors";
}

// PLOTWAVE_UPDATE_GOLDENS=1 takes these pictures again.
TEST_F(PlaySampleTest, TheStoryScreensMatchTheirPictures) {
    PLAY_THE_FIRST_CHAPTER(run);
    for (const char* shot : {"first-line", "choices", "main-menu", "exit-question"}) ExpectScreenshotMatches(shot);
}

// The first chapter's lines by command id, as the player shows them to a player named `name`.
std::map<std::string, std::string> FirstChapterLines(const std::string& name) {
    std::ifstream in(kSource / "samples/harbor-lights/chapters/ep1-ch1.json");
    const nlohmann::json chapter = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, std::string> lines;
    if (!chapter.is_object()) return lines;
    for (const auto& state : chapter.value("states", nlohmann::json::array()))
        for (const auto& command : state.value("commands", nlohmann::json::array())) {
            if (!command.is_object() || !command.contains("text") || !command["text"].is_string()) continue;
            std::string text = command["text"];
            for (std::size_t at; (at = text.find("<variable=player/>")) != std::string::npos;)
                text.replace(at, std::string_view("<variable=player/>").size(), name);
            lines[command.value("id", "")] = text;
        }
    return lines;
}

// A scenario written for one run.
fs::path WriteScenario(const fs::path& file, const nlohmann::json& steps) {
    std::ofstream(file) << nlohmann::json{{"timeout", 20}, {"steps", steps}}.dump(2);
    return file;
}

TEST_F(PlaySampleTest, AKillRightAfterATapResumesAtTheLastPositionWritten) {
    // kill.json taps the story on to the next line and then marks the moment after the tap with this step.
    const std::string marker = "wait for 'after-the-tap'";
    PlayerRun killed = Launch(kScenarios / "kill.json",
                              [&](const std::string& log) { return log.find(marker) != std::string::npos; });
    ASSERT_EQ(killed.signal, SIGKILL) << "the player ended before the kill:\n" << Tail(killed.log);

    // "save.data" reads, at the line shown when the tap came or the one it led to (one deferral behind at most).
    std::shared_ptr<storage::SaveData> save = LocalSave();
    ASSERT_TRUE(save) << "save.data does not read after the kill";
    ASSERT_TRUE(save->commandId) << "the save holds no position";
    const std::map<std::string, std::string> lines = FirstChapterLines("Kai");
    ASSERT_TRUE(lines.contains(*save->commandId)) << *save->commandId;
    EXPECT_TRUE(*save->commandId == "line-2" || *save->commandId == "line-3") << *save->commandId;

    // The next launch plays on from exactly there, takes the free choice and quits through the exit question.
    const int rubiesBefore = Account() ? Account()->status.ruby : -1;
    PlayerRun resumed = Launch(WriteScenario(
        root_ / "resume-after-kill.json",
        {{{"do", "tap"}, {"path", "Loading/Dialogs/Prize/Ok"}},
         {{"do", "line"}, {"text", lines.at(*save->commandId)}},
         {{"do", "tap"}, {"at", {0.5, 0.5}}, {"until", "Into the night market"}},
         {{"do", "tap"}, {"path", "StoryUI/ChoiceList/Content/Choice"}, {"text", "Into the night market"}},
         {{"do", "tap"}, {"at", {0.5, 0.5}}, {"until", lines.at("market-2")}},
         {{"do", "back"}},
         {{"do", "tap"}, {"path", "Menu/Dialogs/Confirm/Ok"}},
         {{"do", "quit"}, {"by", "app"}}}));
    EXPECT_EQ(resumed.exitCode, 0) << Tail(resumed.log);
    // The free choice cost nothing (its variable: TheUploadedSaveIsTheLocalOneWithTheStoryVariable).
    ASSERT_TRUE(Account());
    EXPECT_EQ(Account()->status.ruby, rubiesBefore);
    EXPECT_EQ(CallsWith("080002"), 0) << "the free choice was bought";
    ExpectNoSecretsLogged();
}

TEST_F(PlaySampleTest, ADownloadThatStopsOffersARetryOverTheLoadingScreensProgress) {
    // The chapter's sound is missing from the content store until the retry dialog has shown: the download stops
    // with every other file done, so the progress behind the dialog is the same on every run.
    const tools::sim::SimContentFile* sound = nullptr;
    for (const auto& file : fixture_.content)
        if (file.name == "sounds/gulls.wav") sound = &file;
    ASSERT_TRUE(sound) << "the sample has no sounds/gulls.wav";
    server_->AddFault(SimFault::Of(SimFaultKind::ContentNotFound, sound->md5).Times(0));
    bool cleared = false;
    PlayerRun run = Launch(kScenarios / "download-error.json", [&](const std::string& log) {
        if (!cleared && log.find("Autoplay: step 7:") != std::string::npos) {  // the picture is taken
            server_->ClearFaults();
            cleared = true;
        }
        return false;
    });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.log);  // the scenario reached the name input after the retry
    EXPECT_GE(server_->ContentRequests(sound->md5), 2) << "the confirmation did not download again";
    ExpectScreenshotMatches("loading");
    ExpectNoSecretsLogged();
}

TEST_F(PlaySampleTest, MaintenanceKeepsItsDialogAfterEveryConfirmationAndNothingLaterRuns) {
    SimFault maintenance = SimFault::Status("100");
    maintenance.times = 0;  // every call
    server_->AddFault(maintenance);
    PlayerRun run = Launch(kScenarios / "maintenance.json");
    EXPECT_EQ(run.exitCode, 0) << Tail(run.log);
    ExpectScreenshotMatches("maintenance");
    EXPECT_EQ(CallsWith("010001"), 0) << "the login ran during the maintenance";
    EXPECT_EQ(ContentRequests(), 0);
    ExpectNoSecretsLogged();
}

TEST_F(PlaySampleTest, AServerErrorOnTheLoginShowsTheRetryDialogAndAConfirmationPlaysOnOnceCleared) {
    server_->AddFault(SimFault::Of(SimFaultKind::Http500, "010001").Times(0));
    // login-error.json waits for the retry dialog, lets a second pass (the switch is cleared then), confirms and
    // waits for the sequence to go on.
    bool cleared = false;
    PlayerRun run = Launch(kScenarios / "login-error.json", [&](const std::string& log) {
        if (!cleared && log.find("Autoplay: step 2:") != std::string::npos) {
            server_->ClearFaults();
            cleared = true;
        }
        return false;
    });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.log);
    EXPECT_GE(CallsWith("010001"), 2) << "the confirmation did not log in again";
    // login-error.json itself waited for the season list, which only a finished login leads to.
    ExpectNoSecretsLogged();
}

}  // namespace
}  // namespace plotwave::e2e
