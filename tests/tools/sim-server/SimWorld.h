/*
 * Starts a server on a small fixture whose content files are really written to disk, and points an
 * ApiClient at that server's addresses. Call turns a callback-style send method into a plain
 * return value: it starts the request, and RunUntil then steps the world's loop until a callback
 * has filled the shared Outcome. The transport limits are set through a static call and not on the
 * client, so the constructor sets them and the destructor puts the defaults back. Teardown follows
 * a fixed order: client, world, transport settings, server.
 */
#pragma once
// One test's stand-in server on a loopback port, a small drama fixture built in code, and the real ApiClient over
// the real transport (libcurl), stepped frame by frame.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "platform/codec/Md5.h"
#include "platform/core/World.h"
#include "server/api/ApiClient.h"
#include "server/api/WebRequestSender.h"
#include "tools/sim-server/SimServer.h"

namespace plotwave::tools::sim::testing {

using namespace server;

inline constexpr const char* kPackage = "com.plotwave.sample";
inline constexpr const char* kSecret = "test-secret";
inline constexpr const char* kUuid = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kGuid = "fedcba9876543210fedcba9876543210";
// These ids tie the fixture's records together: both episodes carry kDrama, each chapter carries
// an episode id, and the local product names kDrama and kEpisode1. Change them here and not in the
// single records.
inline constexpr std::int32_t kDrama = 12;
inline constexpr std::int32_t kEpisode1 = 345;
inline constexpr std::int32_t kEpisode2 = 346;
inline constexpr const char* kContentKey = "0123456789abcdef0123456789abcdef";

// A folder of its own under the system's temporary folder, removed with it.
struct ScratchFolder : plotwave::testing::TempDir {
    ScratchFolder() : TempDir("sim") {}
};

// Writes `bytes` into the content folder under its MD5 and lists it; returns the name.
inline std::string AddContent(SimFixture& fixture, const std::string& bytes, std::string key = {},
                              std::string name = {}) {
    std::string md5 = platform::Md5::HexOf(std::string_view(bytes));
    // Binary mode keeps line ends as they are, so the file's bytes still match the MD5 that names
    // it. The folder must exist already, because opening a file does not create one. The temporary
    // stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(fixture.contentFolder / md5, std::ios::binary) << bytes;
    // Adding the same bytes twice rewrites one file but lists two entries.
    fixture.content.push_back({md5, std::move(key), std::move(name), 1});
    return md5;
}

inline SimFixture SmallFixture(const std::filesystem::path& contentFolder) {
    SimFixture f;
    // Must come before the first AddContent, which writes into this folder.
    f.contentFolder = contentFolder;
    f.packageName = kPackage;
    // The MD5 is kept because manifest_list names the manifest by it; the banner's is kept below
    // for the banner and the announcement.
    std::string manifest = AddContent(f, "<manifest data=\"drama\"/>", {}, "manifest.xml");
    AddContent(f, "keyed bytes", kContentKey, "secret.png");
    std::string banner = AddContent(f, "banner picture", {}, "banner.png");
    f.drama.drama_id = kDrama;
    f.drama.serial = 1;
    f.drama.title = "Sample";
    f.drama.package_name = kPackage;
    f.drama.sex = DramaSex::Female;
    f.drama.episode_list = ListOf<EpisodeInfo>{EpisodeInfo{kEpisode1, "e1", "One", "", 1, 0, 2, kDrama},
                                               EpisodeInfo{kEpisode2, "e2", "Two", "", 2, 0, 2, kDrama}};
    // Chapters 1 and 2 belong to episode 345, chapters 3 and 4 to 346, and the fourth value starts
    // again at 1 in each episode.
    f.drama.chapter_list = ListOf<ChapterInfo>{ChapterInfo{1, "c1", kEpisode1, 1, 0}, ChapterInfo{2, "c2", kEpisode1, 2, 1},
                                               ChapterInfo{3, "c3", kEpisode2, 1, 1}, ChapterInfo{4, "c4", kEpisode2, 2, 1}};
    f.drama.manifest_list = ListOf<ManifestInfo>{ManifestInfo{kDrama, manifest, manifest, "", "1", 1}};
    f.startStatus.ticket = 5;
    f.startStatus.ruby = 50;
    f.shopProducts = {ShopProduct{1, AssetGroup::Ruby, "100 rubies", "", "ruby_100", "$0.99", 100, 10, true}};
    f.exchangeOffers = {ExchangeOffer{1, AssetGroup::Ticket, 2, AssetGroup::Ruby, 20, "2 tickets", ""}};
    f.localProducts = {ChapterPurchase{0, "premium-choice-1", 0, kDrama, kEpisode1, 1, 30, 0, 0}};
    f.languages = {LanguageInfo{1, "English", "3", "en"}};
    f.extraLanguages = {LanguageInfo{2, "Japanese", "3", "ja"}};
    // The texts are keyed by language id: 1 is English from languages, 2 is Japanese from
    // extraLanguages. Both give the same entry key, so a test can tell from the value which
    // language it got.
    f.texts[1] = {I18nEntry{"DEFAULT_FEMALE_NAME", "Alex"}};
    f.texts[2] = {I18nEntry{"DEFAULT_FEMALE_NAME", "アレックス"}};
    f.banners = {AdBanner{"https://example.test/app", banner, "com.example.other", 1, ListOf<std::string>{"menu"}}};
    f.announcements = {Announcement{7, "ANN_TITLE", "ANN_TEXT", banner, "launch", "", "OK", ""}};
    f.constants = {{"constants_version", "1"}, {"app_open_timeout", "10"}};
    return f;
}

class SimWorld {
public:
    explicit SimWorld(SimServerOptions options = DefaultOptions(),
                      std::function<void(SimFixture&)> adjust = nullptr,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        SimFixture fixture = SmallFixture(scratch_.Path());
        // The last chance to change the fixture, as the next line moves it into the server. The
        // content folder is already filled here, so a test can add files with AddContent.
        if (adjust) adjust(fixture);
        server_ = std::make_unique<SimServer>(std::move(fixture), options);
        std::string error;
        started_ = server_->Start(error);
        // An ASSERT_ macro returns from its function with a value and so cannot stand in a
        // constructor. After a failed start the constructor therefore goes on, with the failure
        // recorded.
        EXPECT_TRUE(started_) << error;
        WebRequestOptions transport;
        transport.connectTimeout = timeout;
        transport.timeout = timeout;
        WebRequestSender::Configure(std::move(transport));
        client_ = NewClient(kSecret);
    }
    // The server stops last, after everything that sends to it is gone. Resetting the transport
    // keeps this test's timeouts from reaching the next one.
    ~SimWorld() {
        client_.reset();
        world_.reset();  // stops the routines first: they hold the HTTP client
        WebRequestSender::Configure({});
        server_->Stop();
    }

    static SimServerOptions DefaultOptions() {
        SimServerOptions options;
        // The same secret the constructor gives its client, so the two sides agree unless a test
        // changes one of them.
        options.clientSecret = kSecret;
        options.virtualClock = true;
        return options;
    }

    // Gives a further client for the same server, differing from the built-in one just in the
    // secret or uuid passed. The caller owns it and should drop it before this object, whose
    // destructor stops the server.
    std::unique_ptr<ApiClient> NewClient(const std::string& secret, const std::string& uuid = kUuid) {
        return std::make_unique<ApiClient>(kPackage, server_->ApiUrl(), server_->TokenUrl(), "2", secret, uuid, kGuid,
                                           "1.0.0", nullptr, ClientAppKind{0});
    }

    SimServer& Server() { return *server_; }
    ApiClient& Client() { return *client_; }
    const std::filesystem::path& Folder() const { return scratch_.Path(); }

    // The limit is 20 seconds of real time, while the loop is told that 0.1 has passed at each
    // step, however long the step took. The one-millisecond sleep keeps the wait for the loopback
    // exchange from spinning at full speed.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            world_->Get().Loop().Step(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so that an answer arriving in the last step still counts.
        return done();
    }

    // Runs one send method to its end: the answer, or the failure text.
    template <class Response>
    struct Outcome {
        std::optional<Response> answer;
        std::optional<std::string> failure;
    };
    template <class Response, class Send>
    Outcome<Response> Call(Send send) {
        // Held by shared pointer and copied into both callbacks, because after a time-out a late
        // callback may run when this function has already returned.
        auto outcome = std::make_shared<Outcome<Response>>();
        send([outcome](Response r) { outcome->answer = std::move(r); },
             [outcome](std::string text) { outcome->failure = std::move(text); });
        bool finished = RunUntil([&] { return outcome->answer || outcome->failure; });
        EXPECT_TRUE(finished) << "no answer within the time limit";
        // A copy and not a move, as the callbacks may still share the outcome. After a time-out
        // both of its members are empty, so callers check answer before using it.
        return *outcome;
    }

    Outcome<LoginResponse> Login() {
        return Call<LoginResponse>([&](auto ok, auto fail) {
            client_->SendLogin(std::nullopt, kPackage, std::nullopt, "0", "Pixel", "JP", ok, fail);
        });
    }
    Outcome<UserStatusResponse> UserStatus() {
        return Call<UserStatusResponse>([&](auto ok, auto fail) { client_->SendUserStatus(ok, fail); });
    }

private:
    // Declared first so that it is made before the constructor fills it and removed after the
    // server that uses its files.
    ScratchFolder scratch_;
    std::unique_ptr<platform::ScopedWorld> world_ = std::make_unique<platform::ScopedWorld>();
    std::unique_ptr<SimServer> server_;
    std::unique_ptr<ApiClient> client_;
    bool started_ = false;
};

}  // namespace plotwave::tools::sim::testing
