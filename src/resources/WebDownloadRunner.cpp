#include "resources/WebDownloadRunner.h"

#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/net/CurlHttpClient.h"

namespace plotwave::resources {

namespace {

constexpr const char* kHostObjectName = "WebResProvider";
constexpr std::size_t kHostTransfers = 16;  // above the providers' own limit, so the runner alone decides

std::function<std::unique_ptr<platform::IHttpClient>()>& ClientFactory() {
    static std::function<std::unique_ptr<platform::IHttpClient>()> factory;
    return factory;
}

}  // namespace

WebDownloadRunner& WebDownloadRunner::Current() {
    if (const std::shared_ptr<WebDownloadRunner> installed = platform::ProcessWide<WebDownloadRunner>::Installed())
        return *installed;
    platform::World& world = platform::World::Current();
    for (platform::SceneObject* root : world.Roots()) {
        if (root->Name() != kHostObjectName || root->IsDestroyPending()) continue;
        if (auto* host = root->GetComponent<WebDownloadRunnerHost>(); host && !host->IsDestroyPending())
            return host->Runner();
    }
    auto& factory = ClientFactory();
    std::unique_ptr<platform::IHttpClient> client =
        factory ? factory() : std::make_unique<platform::CurlHttpClient>(kHostTransfers);
    platform::SceneObject* object = world.CreateObject(kHostObjectName);
    return object->AddComponent<WebDownloadRunnerHost>(std::move(client))->Runner();
}

void WebDownloadRunner::SetClientFactory(std::function<std::unique_ptr<platform::IHttpClient>()> factory) {
    ClientFactory() = std::move(factory);
}

WebDownloadRunnerHost::WebDownloadRunnerHost(std::unique_ptr<platform::IHttpClient> client)
    : client_(std::move(client)), runner_(std::make_unique<WebDownloadRunner>(*client_)) {}

void WebDownloadRunnerHost::Update() {
    client_->Poll();
    runner_->Step();
}

WebDownloadRunner::WebDownloadRunner(platform::IHttpClient& client) : client_(client) {}

WebDownloadRunner::~WebDownloadRunner() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w.onLoaded(std::nullopt);
}

void WebDownloadRunner::Download(std::string url, int maxConnections, OnBytes onLoaded) {
    if (MayStart(state_->running, maxConnections)) {
        Start(std::move(url), std::move(onLoaded));
        return;
    }
    waiting_.push_back(Waiting_{std::move(url), maxConnections, std::move(onLoaded)});
}

void WebDownloadRunner::Step() {
    if (waiting_.empty()) return;  // the usual frame: nothing to do, nothing allocated
    // In order of arrival, each waiting download checks the count once per frame. Starting one never calls back
    // inside the step, so no download is added meanwhile.
    std::vector<Waiting_> current;
    current.swap(waiting_);
    for (auto& w : current) {
        if (MayStart(state_->running, w.maxConnections)) {
            Start(std::move(w.url), std::move(w.onLoaded));
        } else {
            waiting_.push_back(std::move(w));
        }
    }
}

void WebDownloadRunner::Start(std::string url, OnBytes onLoaded) {
    ++state_->running;
    // Up to nine at once, each of any size: bodies wait on disk while they arrive, and a slow but moving
    // download is not cut off by a total time.
    client_.Send(platform::HttpRequest::Download(std::move(url), platform::Folders::Current().temporaryCache),
                 [state = state_, onLoaded = std::move(onLoaded)](platform::HttpResponse response) {
                     if (response.Ok()) {
                         onLoaded(std::move(response.body));
                     } else {
                         onLoaded(std::nullopt);
                     }
                     --state->running;  // after the callback, so a download started inside it still counts this one
                 });
}

}  // namespace plotwave::resources
