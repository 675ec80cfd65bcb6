/*
 * Checks the loading screen from its size text up to announcements with downloaded pictures. The
 * static LoadingUI calls act on the instance that Build attaches from the bundled layout, and a
 * frame must run after Build before the start state is in place. Dialogs are then answered by
 * clicks on layout paths, and the callbacks count or collect the answers. The announcement tests
 * add a loopback HTTP server, a client and a download runner, which move only while the test pumps
 * them. Files go to a temporary folder made for each test, so no picture is cached when a test
 * begins.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <clocale>
#include <fstream>
#include <locale>
#include <sstream>
#include <thread>

#include "DialogStage.h"
#include "platform/fs/Folders.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "resources/CachingResourceProvider.h"
#include "resources/WebDownloadRunner.h"
#include "support/TempDir.h"
#include "ui/dialogs/LoadingModalUI.h"

namespace plotwave::ui {
namespace {

using platform::ui::UiTestDriver;

// Groups thousands with "." and writes decimals with ",", as a German locale would.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One character with the value 3: groups of three digits, repeated to the left, so 2097152
    // would print as 2.097.152 if the global locale leaked into the text.
    std::string do_grouping() const override { return "\3"; }
};

TEST(LoadingSizeTextTest, MegabytesRoundToTwoDecimalsTiesToEvenInShortestFormWithAPoint) {
    struct Case {
        int done, total;
        const char* text;
    };
    // The inputs are divided by 1024 to give megabytes: 1536 gives 1.5, and 1300 gives 1.2695,
    // shown as 1.27. Trailing zeros are dropped, so 5 / 1024 = 0.0049 becomes plain 0. The largest
    // int gives 2097151.999, which rounds up to 2097152, and 640 gives the tie 0.625, which goes
    // to 0.62.
    const Case cases[] = {{0, 0, "0MB / 0MB"},          {1536, 10240, "1.5MB / 10MB"},  {1300, 1024, "1.27MB / 1MB"},
                          {128, 384, "0.12MB / 0.38MB"},  // 0.125 and 0.375: ties go to the even digit
                          {1, 5, "0MB / 0MB"},          {1048576, 2147483647, "1024MB / 2097152MB"},
                          {-1536, 640, "-1.5MB / 0.62MB"}};
    // The locale owns the facet and deletes it with its last copy, so the bare new needs no
    // delete. The call returns the former global locale, kept for the end of the test.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;  // when the machine has it
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets a failing case go on to the lines that restore both
        // locales; they are process-wide and would otherwise reach later tests.
        EXPECT_EQ(LoadingScreenUI::DataSizeText(c.done, c.total), c.text) << c.done << ", " << c.total
                                                                           << (german ? " (de_DE)" : "");
    }
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
}

struct LoadingScene : testing::DialogStage {
    plotwave::testing::TempDir temp{"loading"};
    // Declared after temp because it takes its path from it; being destroyed first, it also gives
    // up the folders before the temporary one goes.
    platform::Folders::Scoped folders{platform::Folders::RootedIn(temp.Path())};
    UiTestDriver ui;
    // Null until Build has run, so Modal() may be called only after it. The name hides the base
    // fixture's scope object, which stays alive beneath it.
    LoadingUI* loading = nullptr;

    // Kept apart from the constructor so that a test can call LoadingUI before a scene exists.
    void Build() {
        const platform::ui::LayoutLoadResult built = platform::ui::LoadLayoutFile(testing::LayoutFolder() / "Loading.json");
        ASSERT_TRUE(built.root) << built.error;
        loading = AttachLoadingScene(*built.root);
        ASSERT_EQ(LoadingUI::Instance(), loading);
    }
    LoadingModalUI& Modal() { return *loading->_modal; }
};

TEST_F(LoadingScene, TheStartShowsThePanelWithTheVersionWhateverWasAskedBefore) {
    LoadingUI::SetVisible(false);
    LoadingUI::SetHudVisible(true);
    LoadingUI::SetProgress(0.5f);  // nothing to show it on yet
    Build();
    // Building the scene is not enough: the flag turns true only in the first frame, which also
    // overrides the earlier request to hide the panel.
    EXPECT_FALSE(LoadingUI::ScreenFlag()) << "stored until the start";
    ui.Frame();
    EXPECT_TRUE(LoadingUI::ScreenFlag());
    EXPECT_TRUE(Shown("Loading/LoadingScreen"));
    EXPECT_TRUE(Shown("Loading/LoadingScreen/Version"));
    EXPECT_FALSE(TextAt("Loading/LoadingScreen/Version").empty());
    EXPECT_FALSE(Shown("Loading/LoadingHUD")) << "the HUD never shows over the panel";
    EXPECT_FALSE(Shown("Loading/LoadingScreen/ProgressBar"));
    EXPECT_FALSE(Shown("Loading/LoadingScreen/DataSize"));

    // The HUD was asked for before the scene was built; that request outlived the start and takes
    // effect once the panel no longer covers it.
    LoadingUI::SetVisible(false);
    EXPECT_FALSE(Shown("Loading/LoadingScreen"));
    EXPECT_TRUE(Shown("Loading/LoadingHUD"));
    LoadingUI::SetHudVisible(false);
    EXPECT_FALSE(Shown("Loading/LoadingHUD"));
    LoadingUI::SetVersion("");
    EXPECT_FALSE(Shown("Loading/LoadingScreen/Version"));
}

TEST_F(LoadingScene, ShowingAShownPanelKeepsItsBarAndTextButShowingItAgainLaterHidesThem) {
    Build();
    ui.Frame();
    LoadingUI::SetProgress(0.25f);
    LoadingUI::SetDataSize(1536, 10240);
    EXPECT_EQ(TextAt("Loading/LoadingScreen/DataSize"), "1.5MB / 10MB");
    EXPECT_FLOAT_EQ(loading->_loadingScreen->_progressBar->Value(), 0.25f);
    // The panel is already visible, so this call must not reset it. Only the hide and show below
    // begins a new showing, with the bar and the size text hidden until they are set again.
    LoadingUI::SetVisible(true);
    EXPECT_TRUE(Shown("Loading/LoadingScreen/ProgressBar"));
    EXPECT_TRUE(Shown("Loading/LoadingScreen/DataSize"));
    LoadingUI::SetVisible(false);
    LoadingUI::SetVisible(true);
    EXPECT_FALSE(Shown("Loading/LoadingScreen/ProgressBar"));
    EXPECT_FALSE(Shown("Loading/LoadingScreen/DataSize"));
}

// Build is never called, so there is no screen to show a dialog on: each of the three calls logs
// one error and drops its callback unanswered.
TEST_F(LoadingScene, DialogsAskedForBeforeTheSceneIsLoadedAreLoggedAndNotShown) {
    int answered = 0;
    LoadingUI::ShowMessage("Error", "no network", [&] { ++answered; });
    LoadingUI::ShowList("Language", {"English"}, [&](TextAnswer) { ++answered; });
    LoadingUI::ShowAnnouncement("News", "text", std::nullopt, [&] { ++answered; });
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Loading screen: not loaded"), 3u);
    EXPECT_EQ(answered, 0);
}

TEST_F(LoadingScene, TheLanguageListCanOnlyBeAnsweredByItsOkButton) {
    Build();
    ui.Frame();
    std::vector<TextAnswer> answers;
    LoadingUI::ShowList("Language", {"English", "日本語"}, [&](TextAnswer pick) { answers.push_back(pick); });
    ui.Frame();
    // The dialog refuses to be cancelled and shows no close button, so a language has to be
    // confirmed.
    EXPECT_FALSE(Modal().CancelTopmost());
    EXPECT_FALSE(Shown("Loading/Dialogs/List/Close"));
    ASSERT_TRUE(ui.Click("Loading/Dialogs/List/Dropdown")) << ui.LastError();
    // Options count from 0, so Option1 is the second entry, "日本語".
    ASSERT_TRUE(ui.Click("Loading/Dialogs/List/Options/Option1")) << ui.LastError();
    ui.Frame();
    ASSERT_TRUE(ui.Click("Loading/Dialogs/List/Ok")) << ui.LastError();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "日本語");
    EXPECT_FALSE(Modal().IsOpen());
}

TEST_F(LoadingScene, AnAnnouncementWithoutAnAddressIsAPlainMessageAndFetchesNothing) {
    Build();
    ui.Frame();
    int closed = 0;
    LoadingUI::ShowAnnouncement("News", "We are back", std::nullopt, [&] { ++closed; });
    ui.Frame();
    EXPECT_EQ(Modal().PictureSource(), nullptr) << "no picture source made";
    EXPECT_EQ(TextAt("Loading/Dialogs/Message/Caption"), "News");
    EXPECT_EQ(TextAt("Loading/Dialogs/Message/Message"), "We are back");
    ASSERT_TRUE(ui.Click("Loading/Dialogs/Message/Ok")) << ui.LastError();
    EXPECT_EQ(closed, 1);
}

// A loopback server with one picture; every other path answers 404.
class PictureServer {
public:
    PictureServer() {
        std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern-8x8.png", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        picture_ = bytes.str();
        // The handler runs on a thread of the server while the test reads the count on its own,
        // hence the atomic. Requests for other paths do not count.
        server_.Get("/news.png", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content(picture_, "image/png");
        });
        // The port is bound before the thread starts, so Address() has a valid port as soon as the
        // constructor ends; the wait below lasts until the server is accepting.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        // stop() makes the listening call return; without it join() would wait forever, and
        // destroying a thread that was not joined ends the process.
        server_.stop();
        thread_.join();
    }
    std::string Address(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::atomic<int> served{0};

private:
    std::string picture_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

struct AnnouncementFixture : LoadingScene {
    PictureServer server;  // goes last: a kept-alive connection of the client would hold its stop
    std::unique_ptr<platform::CurlHttpClient> client = std::make_unique<platform::CurlHttpClient>();
    // The runner works through the client by reference, so it is declared after the client and
    // destroyed before it.
    resources::WebDownloadRunner::Scoped runner{std::make_shared<resources::WebDownloadRunner>(*client)};
    // Frames until a dialog is open (at most five seconds).
    bool PumpUntilOpen() {
        // Each round lets the client, then the runner, then the UI advance, so a finished download
        // can reach the dialog. The limit on rounds makes a missing dialog return false instead of
        // hanging the test.
        for (int i = 0; i < 5000 && !Modal().IsOpen(); ++i) {
            client->Poll();
            runner->Step();
            ui.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Modal().IsOpen();
    }
};

TEST_F(AnnouncementFixture, APictureAnnouncementShowsThePictureAndReleasesItWhenClosed) {
    Build();
    ui.Frame();
    int closed = 0;
    LoadingUI::ShowAnnouncement("News", "A new season", server.Address("/news.png"), [&] { ++closed; });
    ASSERT_TRUE(PumpUntilOpen());
    ASSERT_NE(Modal().PictureSource(), nullptr);
    EXPECT_EQ(Modal().PictureSource()->CacheFolder(),
              (platform::Folders::Current().temporaryCache / "announcements").string());
    EXPECT_TRUE(Shown("Loading/Dialogs/Prize/CustomIcon"));
    EXPECT_FALSE(Shown("Loading/Dialogs/Prize/Icon"));
    EXPECT_EQ(TextAt("Loading/Dialogs/Prize/Caption"), "News");
    // A weak pointer does not keep the texture alive, so it expires once the last owner lets go.
    // The check that follows proves there was a texture; an empty pointer would also count as
    // expired.
    const std::weak_ptr<platform::Texture> picture = Modal()._announcement->_customIcon->GetTexture();
    ASSERT_FALSE(picture.expired());
    ASSERT_TRUE(ui.Click("Loading/Dialogs/Prize/Ok")) << ui.LastError();
    ui.Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(picture.expired()) << "the picture goes with its dialog";

    LoadingUI::ShowAnnouncement("News", "again", server.Address("/news.png"), [&] { ++closed; });
    // Nothing is pumped after the second call, so the dialog must open within the call itself. The
    // server's count staying at 1 shows that the picture came from the cache.
    EXPECT_TRUE(Modal().IsOpen()) << "a cached picture shows at once";
    EXPECT_EQ(server.served.load(), 1);
}

TEST_F(AnnouncementFixture, AnAnnouncementWhosePictureCannotBeHadFallsBackToAMessage) {
    Build();
    ui.Frame();
    int closed = 0;
    LoadingUI::ShowAnnouncement("News", "Read on", server.Address("/missing.png"), [&] { ++closed; });
    ASSERT_TRUE(PumpUntilOpen());
    EXPECT_TRUE(Shown("Loading/Dialogs/Message"));
    EXPECT_EQ(TextAt("Loading/Dialogs/Message/Message"), "Read on");
    // An empty string is still a present address, unlike std::nullopt. The message opens without
    // pumping while the first one is still open, which makes the count 2.
    LoadingUI::ShowAnnouncement("Empty", "address", std::string(), [&] { ++closed; });
    EXPECT_EQ(Modal().Count(), 2u) << "an empty address ends as a message too";
    // One call for each open message; each close runs its own callback, which brings closed to 2.
    Modal().CloseTopmost();
    Modal().CloseTopmost();
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace plotwave::ui
