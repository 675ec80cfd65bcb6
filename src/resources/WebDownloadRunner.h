#pragma once
// Runs the web providers' downloads: one HTTP GET per download, each waiting frame by frame while more downloads
// than its limit are running. A download starts when the running count is not greater than its limit, so a limit
// of 8 lets nine run at once; a limit below 1 means no limit.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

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

    // The runner shared by every web provider that is given none; the app installs it (none at start).
    static WebDownloadRunner* Shared();
    static void SetShared(WebDownloadRunner* runner);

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
    std::deque<Waiting_> waiting_;
};

}  // namespace plotwave::resources
