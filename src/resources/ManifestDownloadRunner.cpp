#include "resources/ManifestDownloadRunner.h"

#include <deque>

#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/net/CurlHttpClient.h"

namespace plotwave::resources {

struct ManifestDownloadRunner::State {
    struct Waiting {
        std::string url;
        HeaderList headers;
        OnLoaded onLoaded;
        OnFail onFail;
    };
    Transport transport;
    int maxConcurrent = 0;
    int running = 0;
    bool alive = true;
    bool clientGone = false;
    bool starting = false;  // guards against re-entry from a transport that completes at once
    std::deque<Waiting> waiting;
};

ManifestDownloadRunner::ManifestDownloadRunner(Transport transport) : state_(std::make_shared<State>()) {
    state_->transport = std::move(transport);
}

namespace {

constexpr const char* kHostObjectName = "WebResProvider";
constexpr std::size_t kHostTransfers = 8;  // above the providers' own limit, so the runner alone decides

void SendThrough(platform::IHttpClient& client, std::string url, HeaderList headers,
                 std::function<void(DownloadAnswer)> done) {
    // Story resources include long videos on slow connections: no total time limit, only the low-speed rule, and
    // bodies wait on disk while they arrive.
    platform::HttpRequest request =
        platform::HttpRequest::Download(std::move(url), platform::Folders::Current().temporaryCache);
    for (const auto& [name, value] : headers) {
        if (!request.SetHeader(name, value)) {
            done(DownloadAnswer{false, "invalid request header", {}, {}});
            return;
        }
    }
    client.Send(std::move(request), [done = std::move(done)](platform::HttpResponse response) {
        done(DownloadAnswer{response.Ok(), std::move(response.error), std::move(response.headers),
                            std::move(response.body)});
    });
}

std::function<std::unique_ptr<platform::IHttpClient>()>& ClientFactory() {
    static std::function<std::unique_ptr<platform::IHttpClient>()> factory;
    return factory;
}

}  // namespace

ManifestDownloadRunner::ManifestDownloadRunner(platform::IHttpClient& client) : state_(std::make_shared<State>()) {
    state_->transport = [&client](std::string url, HeaderList headers, std::function<void(DownloadAnswer)> done) {
        SendThrough(client, std::move(url), std::move(headers), std::move(done));
    };
}

ManifestDownloadRunner::~ManifestDownloadRunner() {
    state_->alive = false;
    std::deque<State::Waiting> waiting = std::move(state_->waiting);
    state_->waiting.clear();
    for (auto& request : waiting) {
        if (request.onFail) request.onFail("cancelled");
    }
}

void ManifestDownloadRunner::SetMaxConcurrent(int limit) {
    state_->maxConcurrent = limit;
    StartWaiting(state_);
}

int ManifestDownloadRunner::MaxConcurrent() const { return state_->maxConcurrent; }

int ManifestDownloadRunner::Running() const { return state_->running; }

size_t ManifestDownloadRunner::Waiting() const { return state_->waiting.size(); }

void ManifestDownloadRunner::Request(std::string url, HeaderList headers, OnLoaded onLoaded, OnFail onFail) {
    if (state_->clientGone) {
        if (onFail) onFail("cancelled");
        return;
    }
    state_->waiting.push_back({std::move(url), std::move(headers), std::move(onLoaded), std::move(onFail)});
    StartWaiting(state_);
}

void ManifestDownloadRunner::StartWaiting(const std::shared_ptr<State>& state) {
    if (state->clientGone) {
        std::deque<State::Waiting> waiting = std::move(state->waiting);
        state->waiting.clear();
        for (auto& request : waiting) {
            if (request.onFail) request.onFail("cancelled");
        }
        return;
    }
    if (state->starting) return;  // the loop below is already running further up the stack
    state->starting = true;
    while (state->alive && !state->clientGone && !state->waiting.empty() &&
           (state->maxConcurrent < 1 || state->running <= state->maxConcurrent)) {
        State::Waiting request = std::move(state->waiting.front());
        state->waiting.pop_front();
        ++state->running;
        std::weak_ptr<State> weak = state;
        auto done = [weak, onLoaded = std::move(request.onLoaded),
                     onFail = std::move(request.onFail)](DownloadAnswer answer) {
            const std::shared_ptr<State> alive = weak.lock();
            if (alive) {
                --alive->running;  // first, so that a retry from the callback can start at once
                if (answer.error == "cancelled") alive->clientGone = true;
            }
            if (answer.ok) {
                if (onLoaded) onLoaded(std::move(answer.body), answer.headers);
            } else if (onFail) {
                onFail(answer.error.empty() ? std::string("request failed") : answer.error);
            }
            if (alive) StartWaiting(alive);
        };
        if (state->transport) {
            state->transport(std::move(request.url), std::move(request.headers), std::move(done));
        } else {
            done(DownloadAnswer{false, "no transport", {}, {}});
        }
    }
    state->starting = false;
}

std::shared_ptr<ManifestDownloadRunner> ManifestDownloadRunner::Current() {
    if (auto installed = platform::ProcessWide<ManifestDownloadRunner>::Installed()) return installed;
    platform::World& world = platform::World::Current();
    for (platform::SceneObject* root : world.Roots()) {
        if (root->Name() != kHostObjectName || root->IsDestroyPending()) continue;
        if (auto* host = root->GetComponent<ManifestDownloadRunnerHost>(); host && !host->IsDestroyPending())
            return host->Runner();
    }
    auto& factory = ClientFactory();
    std::unique_ptr<platform::IHttpClient> client =
        factory ? factory() : std::make_unique<platform::CurlHttpClient>(kHostTransfers);
    if (!client) return nullptr;
    platform::SceneObject* object = world.CreateObject(kHostObjectName);
    return object->AddComponent<ManifestDownloadRunnerHost>(std::move(client))->Runner();
}

void ManifestDownloadRunner::SetClientFactory(std::function<std::unique_ptr<platform::IHttpClient>()> factory) {
    ClientFactory() = std::move(factory);
}

ManifestDownloadRunnerHost::ManifestDownloadRunnerHost(std::unique_ptr<platform::IHttpClient> client)
    : client_(std::move(client)) {
    std::weak_ptr<platform::IHttpClient> weak = client_;
    runner_ = std::make_shared<ManifestDownloadRunner>(
        [weak](std::string url, HeaderList headers, std::function<void(DownloadAnswer)> done) {
            const std::shared_ptr<platform::IHttpClient> http = weak.lock();
            if (!http) {
                done(DownloadAnswer{false, "cancelled", {}, {}});
                return;
            }
            SendThrough(*http, std::move(url), std::move(headers), std::move(done));
        });
}

ManifestDownloadRunnerHost::~ManifestDownloadRunnerHost() {
    runner_.reset();  // waiting requests fail first, then the client cancels the running ones
    client_.reset();
}

void ManifestDownloadRunnerHost::Update() { client_->Poll(); }

}  // namespace plotwave::resources
