#pragma once
// Runs the manifest provider's HTTP requests, a limited number at a time; the rest wait in order and start as
// running ones end. One shared instance serves every manifest provider (the app installs it, over its HTTP
// client, which must outlive it). Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/net/HttpClient.h"

namespace plotwave::resources {

using HeaderList = platform::HttpHeaders;

// What the transport reports for one GET: `ok` only for a complete 2xx answer.
struct DownloadAnswer {
    bool ok = false;
    std::string error;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

class ManifestDownloadRunner {
public:
    // Sends one GET with the given headers; `done` must run exactly once, later or at once.
    using Transport = std::function<void(std::string url, HeaderList headers, std::function<void(DownloadAnswer)> done)>;
    using OnLoaded = std::function<void(std::vector<std::uint8_t> body, const HeaderList& answerHeaders)>;
    using OnFail = std::function<void(const std::string& error)>;

    explicit ManifestDownloadRunner(Transport transport);
    // GETs through `client`. Once the client reports "cancelled" (it is going away) nothing more is sent.
    explicit ManifestDownloadRunner(platform::IHttpClient& client);
    // Requests still waiting fail with "cancelled"; running ones complete through the transport as usual.
    ~ManifestDownloadRunner();
    ManifestDownloadRunner(const ManifestDownloadRunner&) = delete;
    ManifestDownloadRunner& operator=(const ManifestDownloadRunner&) = delete;

    // A request starts while the running count is not greater than the limit, so up to limit + 1 run at once
    // (five for the limit 4), as with the web runner and the request sender; below 1 means no limit.
    void SetMaxConcurrent(int limit);
    int MaxConcurrent() const;

    // Exactly one of the callbacks runs, never inside this call when the limit is reached.
    void Request(std::string url, HeaderList headers, OnLoaded onLoaded, OnFail onFail);

    int Running() const;
    size_t Waiting() const;

    // The instance the manifest providers use unless given another (platform/core/ProcessWide.h): the one
    // installed with Replace (or `Scoped`), else the one carried by an object "WebResProvider" of the current
    // world (its own object, apart from the web providers' runner), created on first use, and again once that
    // object is gone, over an HTTP client from the client factory. Null only when the factory gives no client.
    static std::shared_ptr<ManifestDownloadRunner> Current();
    static std::shared_ptr<ManifestDownloadRunner> Replace(std::shared_ptr<ManifestDownloadRunner> runner) {
        return platform::ProcessWide<ManifestDownloadRunner>::Replace(std::move(runner));
    }
    using Scoped = platform::ScopedCurrent<ManifestDownloadRunner>;
    // Makes the HTTP client of a newly created host object (default: a libcurl client).
    static void SetClientFactory(std::function<std::unique_ptr<platform::IHttpClient>()> factory);

private:
    struct State;
    static void StartWaiting(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

// Carries the shared manifest runner and its HTTP client on a scene object and polls the client every frame.
// Destroying it fails the waiting requests and cancels the running ones, each exactly once; a runner still held
// elsewhere afterwards fails every new request with "cancelled" instead of reaching the gone client.
class ManifestDownloadRunnerHost final : public platform::Component {
public:
    explicit ManifestDownloadRunnerHost(std::unique_ptr<platform::IHttpClient> client);
    ~ManifestDownloadRunnerHost() override;
    const std::shared_ptr<ManifestDownloadRunner>& Runner() const { return runner_; }
    platform::IHttpClient& Client() { return *client_; }

protected:
    void Update() override;

private:
    std::shared_ptr<platform::IHttpClient> client_;
    std::shared_ptr<ManifestDownloadRunner> runner_;
};

}  // namespace plotwave::resources
