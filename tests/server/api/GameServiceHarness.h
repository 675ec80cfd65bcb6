/*
 * Turns the service's callback operations into blocking calls: a helper starts an operation, steps
 * the simulated world until a callback has fired, and hands back the result or the failure text.
 * The language, texts and login steps are built this way, and SelectAndLogin chains them, stopping
 * at the first failure. The step helpers take the service as an argument, so a test can run
 * several services in turn over one server, one data folder and one list of reported user ids.
 */
#pragma once
// The game service against the in-process stand-in server, with a temporary data folder, stepped frame by frame:
// a fixture made by the test (or the sample drama as the build made it), the start sequence's language, texts and
// login steps, and a runner for one operation.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/api/GameService.h"
#include "storage/UserDataStore.h"
#include "story/DramaData.h"
#include "support/TempDir.h"
#include "tools/sim-server/SimWorld.h"

namespace plotwave::server::testing {

using tools::sim::SimFixture;
using tools::sim::SimServer;
using tools::sim::SimServerOptions;
using tools::sim::testing::kGuid;
using tools::sim::testing::kPackage;
using tools::sim::testing::kSecret;
using tools::sim::testing::kUuid;
using tools::sim::testing::SimWorld;

// Holds either the values of a successful login or the failure text. Done looks at constants
// rather than drama, because an optional tells an answer from no answer even when the drama
// pointer is null.
struct LoginOutcome {
    std::shared_ptr<story::DramaData> drama;
    std::optional<GameConstants> constants;
    std::optional<LoginData> login;
    std::optional<UserState> user;
    std::optional<std::string> failure;
    bool Done() const { return constants.has_value() || failure.has_value(); }
};

struct ServiceOptions {
    std::string package = kPackage;
    std::shared_ptr<IAnalyticsSource> analytics;
    std::optional<std::uint32_t> randomSeed;
};

class ServiceHarness {
public:
    // The world has to exist before the service, since NewService reads the API and token URLs
    // from the running server.
    explicit ServiceHarness(std::function<void(SimFixture&)> makeFixture,
                            SimServerOptions options = SimWorld::DefaultOptions(), ServiceOptions service = {}) {
        sim_ = std::make_unique<SimWorld>(options, std::move(makeFixture));
        service_ = NewService(std::move(service));
    }
    // The service goes before the server it talks to. Resetting it here also ends it while
    // userIds_ still exists; that member is declared last, so it would otherwise be destroyed
    // first, and onUserId writes to it.
    ~ServiceHarness() {
        service_.reset();
        sim_.reset();
    }

    // Each service gets the same device ids, so a second one acts as a new session of the same
    // device. The config's callback holds this harness, so a returned service must not outlive it.
    std::unique_ptr<GameService> NewService(ServiceOptions options = {}) {
        GameServiceConfig config;
        config.apiUrl = Server().ApiUrl();
        config.tokenUrl = Server().TokenUrl();
        config.clientSecret = kSecret;
        config.appVersion = "1.0.0";
        config.deviceName = "Pixel";
        config.countryCode = "JP";
        config.onUserId = [this](const NullableString& id) { userIds_.push_back(id); };
        config.randomSeed = options.randomSeed;
        return std::make_unique<GameService>(options.package, kUuid, kGuid, std::move(options.analytics),
                                             std::move(config));
    }
    std::unique_ptr<GameService> NewService(const std::string& package) {
        ServiceOptions options;
        options.package = package;
        return NewService(std::move(options));
    }

    bool RunUntil(const std::function<bool()>& done) { return sim_->RunUntil(done); }

    // Runs one operation to its end; the failure text, or none.
    template <class Start>
    std::optional<std::string> Run(Start start) {
        // The failure text is stored before done is set, because done ends the wait. If the wait
        // expires, the test is marked failed and the return value is still none.
        bool done = false;
        std::optional<std::string> failure;
        start([&done] { done = true; }, [&](std::string text) {
            failure = std::move(text);
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; })) << "no answer within the time limit";
        return failure;
    }

    std::optional<std::string> SelectLanguage(GameService& service, const std::string& title = "English") {
        auto failure = Run([&](auto ok, auto fail) {
            // The callback's payload is dropped to fit the argument-free ok of Run. It keeps its
            // own copy of ok, as the answer may come after this lambda has returned.
            service.DownloadLanguageList([ok](std::vector<std::string>) { ok(); }, fail);
        });
        if (failure) return failure;
        return Run([&](auto ok, auto fail) { service.SetLanguage(title, ok, fail); });
    }
    std::optional<std::string> Texts(GameService& service) {
        return Run([&](auto ok, auto fail) { service.DownloadI18N([ok](TextMap) { ok(); }, fail); });
    }

    LoginOutcome Login(GameService& service, const std::string& package = kPackage) {
        // Both callbacks share ownership of the outcome, so it stays valid for as long as the
        // service holds either of them, even past the time limit.
        auto outcome = std::make_shared<LoginOutcome>();
        service.Login(
            std::nullopt, package, std::nullopt,
            [outcome](std::shared_ptr<story::DramaData> drama, GameConstants constants, LoginData login,
                      UserState user) {
                outcome->drama = std::move(drama);
                outcome->constants = constants;
                outcome->login = std::move(login);
                outcome->user = std::move(user);
            },
            [outcome](std::string text) { outcome->failure = std::move(text); });
        EXPECT_TRUE(RunUntil([&] { return outcome->Done(); })) << "no login answer";
        return *outcome;
    }

    // Language list, language set and texts, then the login: the start sequence's order.
    LoginOutcome SelectAndLogin(const std::string& title = "English") { return SelectAndLogin(*service_, title); }
    LoginOutcome SelectAndLogin(GameService& service, const std::string& title = "English",
                                const std::string& package = kPackage) {
        auto failure = SelectLanguage(service, title);
        if (!failure) failure = Texts(service);
        // Positional initialisation in the field order of LoginOutcome: four empty results, then
        // the failure.
        if (failure) return LoginOutcome{nullptr, std::nullopt, std::nullopt, std::nullopt, failure};
        return Login(service, package);
    }

    // How many calls carried an operation of this code.
    int CallsWith(std::string_view code) {
        int count = 0;
        // A call counts once however often it repeats the code: operations A, A, B add 1 for A,
        // not 2.
        for (const auto& call : Server().Calls())
            count += std::count(call.operations.begin(), call.operations.end(), code) > 0 ? 1 : 0;
        return count;
    }

    GameService& Service() { return *service_; }
    SimServer& Server() { return sim_->Server(); }
    const std::vector<NullableString>& UserIds() const { return userIds_; }

private:
    // The order of these members matters: store_ is built from the path of data_, and both must
    // exist before the world and the service are made and outlast them.
    plotwave::testing::TempDir data_{"gamesvc"};
    storage::UserDataStore::Scoped store_{storage::UserDataStore(data_.Path())};
    std::unique_ptr<SimWorld> sim_;
    std::unique_ptr<GameService> service_;
    std::vector<NullableString> userIds_;
};

// The sample drama as the build made it (fixture, manifest and content store), for the stand-in server.
inline const std::filesystem::path& SampleFolder() {
    static const std::filesystem::path folder = std::filesystem::path(PLOTWAVE_SAMPLES_BUILT) / "harbor-lights";
    return folder;
}

inline SimFixture SampleFixture() {
    std::string error;
    // A failed load marks the test failed but does not stop it; the caller then goes on with an
    // empty fixture.
    auto fixture = SimFixture::Load(SampleFolder() / "fixture.json", error);
    EXPECT_TRUE(fixture) << "the sample was not built into " << SampleFolder() << ": " << error;
    return fixture ? std::move(*fixture) : SimFixture{};
}

}  // namespace plotwave::server::testing
