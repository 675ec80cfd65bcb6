#pragma once
// Runs the web providers' downloads: one HTTP GET per download, each waiting frame by frame while more downloads
// than its limit are running. A download starts when the running count is not greater than its limit, so a limit
// of 8 lets nine run at once; a limit below 1 means no limit.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/net/HttpClient.h"
#include "resources/ResourceProvider.h"

namespace plotwave::resources {

class WebDownloadRunner {
public:
    explicit WebDownloadRunner(platform::IHttpClient& client);
    // Waiting downloads are delivered as nothing.
    ~WebDownloadRunner();
    WebDownloadRunner(const WebDownloadRunner&) = delete;
    WebDownloadRunner& operator=(const WebDownloadRunner&) = delete;

    // The body of a 2xx answer, or nothing for any failure; `onLoaded` runs exactly once, in a later frame.
    void Download(std::string url, int maxConnections, OnBytes onLoaded);

    // Once per frame, after the HTTP client's Poll: starts the waiting downloads whose limit now allows.
    void Step();

    int Running() const { return state_->running; }
    std::size_t Waiting() const { return waiting_.size(); }

    // The runner of every web provider that is given none (platform/core/ProcessWide.h), for immediate use: the
    // one installed with Replace (or `Scoped`), else the one carried by the object "WebResProvider" of the current
    // world, which is created on first use (and again once that object is gone) with an HTTP client from the
    // client factory.
    static WebDownloadRunner& Current();
    static std::shared_ptr<WebDownloadRunner> Replace(std::shared_ptr<WebDownloadRunner> runner) {
        return platform::ProcessWide<WebDownloadRunner>::Replace(std::move(runner));
    }
    using Scoped = platform::ScopedCurrent<WebDownloadRunner>;
    // Makes the HTTP client of a newly created "WebResProvider" object (default: a libcurl client).
    static void SetClientFactory(std::function<std::unique_ptr<platform::IHttpClient>()> factory);

private:
    struct State {
        int running = 0;
    };
    struct Waiting_ {
        std::string url;
        int maxConnections;
        OnBytes onLoaded;
    };
    static bool MayStart(int running, int maxConnections) { return maxConnections < 1 || running <= maxConnections; }
    void Start(std::string url, OnBytes onLoaded);

    platform::IHttpClient& client_;
    std::shared_ptr<State> state_ = std::make_shared<State>();  // outlives the runner while answers are due
    std::vector<Waiting_> waiting_;  // in order of arrival
};

// Carries a runner and its HTTP client on a scene object; every frame it polls the client, then steps the runner.
// Destroying it delivers nothing to the waiting downloads and cancels the running ones.
class WebDownloadRunnerHost final : public platform::Component {
public:
    explicit WebDownloadRunnerHost(std::unique_ptr<platform::IHttpClient> client);
    WebDownloadRunner& Runner() { return *runner_; }
    platform::IHttpClient& Client() { return *client_; }

protected:
    void Update() override;

private:
    std::unique_ptr<platform::IHttpClient> client_;  // declared first: outlives the runner
    std::unique_ptr<WebDownloadRunner> runner_;
};

}  // namespace plotwave::resources
