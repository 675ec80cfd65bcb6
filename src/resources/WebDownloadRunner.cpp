#include "resources/WebDownloadRunner.h"

namespace plotwave::resources {

namespace {
WebDownloadRunner* g_shared = nullptr;
}

WebDownloadRunner* WebDownloadRunner::Shared() { return g_shared; }
void WebDownloadRunner::SetShared(WebDownloadRunner* runner) { g_shared = runner; }

WebDownloadRunner::WebDownloadRunner(platform::IHttpClient& client) : client_(client) {}

WebDownloadRunner::~WebDownloadRunner() {
    if (g_shared == this) g_shared = nullptr;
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
    // In order of arrival, each waiting download checks the count once per frame.
    std::deque<Waiting_> stillWaiting;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) {
        if (MayStart(state_->running, w.maxConnections)) {
            Start(std::move(w.url), std::move(w.onLoaded));
        } else {
            stillWaiting.push_back(std::move(w));
        }
    }
    // Downloads queued during this step (from a completion) wait behind the older ones.
    for (auto& w : waiting_) stillWaiting.push_back(std::move(w));
    waiting_ = std::move(stillWaiting);
}

void WebDownloadRunner::Start(std::string url, OnBytes onLoaded) {
    ++state_->running;
    client_.Send(platform::HttpRequest::Get(std::move(url)),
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
