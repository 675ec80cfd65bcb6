#include "platform/net/FakeHttpClient.h"

#include <algorithm>

namespace plotwave::platform {

FakeHttpClient::~FakeHttpClient() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        HttpResponse response;
        response.error = "cancelled";
        if (p.onDone) p.onDone(std::move(response));
    }
}

void FakeHttpClient::Route(std::string url, HttpResponse response, int afterPolls) {
    MarkHttpStatusFailure(response);
    routes_[std::move(url)] = Route_{std::move(response), std::max(1, afterPolls)};
}

void FakeHttpClient::RouteBody(std::string url, std::string_view body, int afterPolls) {
    HttpResponse response;
    response.status = 200;
    response.body.assign(body.begin(), body.end());
    Route(std::move(url), std::move(response), afterPolls);
}

bool FakeHttpClient::Answer(const std::string& url, HttpResponse response) {
    for (auto& p : pending_) {
        if (p.url == url && p.pollsLeft < 0) {
            MarkHttpStatusFailure(response);
            p.response = std::move(response);
            p.pollsLeft = 1;
            return true;
        }
    }
    return false;
}

void FakeHttpClient::Send(HttpRequest request, HttpCallback onDone) {
    Pending_ p;
    p.url = request.url;
    p.onDone = std::move(onDone);
    p.maxAnswerBytes = request.maxAnswerBytes;
    if (auto route = routes_.find(request.url); route != routes_.end()) {
        p.response = route->second.response;
        p.pollsLeft = route->second.afterPolls;
    } else if (refuseUnknown_) {
        p.response.error = "could not connect";
        p.pollsLeft = 1;
    }
    requests_.push_back(std::move(request));
    pending_.push_back(std::move(p));
}

void FakeHttpClient::Poll() {
    std::vector<Pending_> done;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->pollsLeft > 0 && --it->pollsLeft == 0) {
            done.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : done) {
        if (p.response.error.empty() && p.response.body.size() > p.maxAnswerBytes) {
            p.response.error = "answer too large";
            p.response.body.clear();
        }
        if (p.onDone) p.onDone(std::move(p.response));
    }
}

std::size_t FakeHttpClient::RequestCount(const std::string& url) const {
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequest& r) { return r.url == url; }));
}

std::size_t FakeHttpClient::Held() const {
    return static_cast<std::size_t>(
        std::count_if(pending_.begin(), pending_.end(), [](const Pending_& p) { return p.pollsLeft < 0; }));
}

}  // namespace plotwave::platform
