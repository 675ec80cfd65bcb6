#pragma once
// A scripted HTTP client for tests: answers by address, after a chosen number of polls, or holds a request until the
// test answers it. Records every request it was sent. A scripted body longer than the request's answer cap fails
// with "answer too large", as from the real client.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace plotwave::platform {

class FakeHttpClient final : public IHttpClient {
public:
    ~FakeHttpClient() override;

    // Answers every later request for `url` with `response`, in the `afterPolls`-th Poll after it was sent (1: the
    // next Poll). A non-2xx status without an error text gets "HTTP <status>", as from the real client.
    void Route(std::string url, HttpResponse response, int afterPolls = 1);
    // Convenience: a 200 answer with `body`.
    void RouteBody(std::string url, std::string_view body, int afterPolls = 1);
    // Requests for addresses without a route are held until Answer (or fail with "could not connect" when
    // `refuseUnknown` is set).
    void SetRefuseUnknown(bool refuse) { refuseUnknown_ = refuse; }

    // Completes the oldest held request for `url` in the next Poll. False when none is held.
    bool Answer(const std::string& url, HttpResponse response);

    void Send(HttpRequest request, HttpCallback onDone) override;
    void Poll() override;
    std::size_t Pending() const override { return pending_.size(); }

    const std::vector<HttpRequest>& Requests() const { return requests_; }
    std::size_t RequestCount(const std::string& url) const;
    std::size_t Held() const;

private:
    struct Route_ {
        HttpResponse response;
        int afterPolls = 1;
    };
    struct Pending_ {
        std::string url;
        HttpCallback onDone;
        HttpResponse response;
        int pollsLeft = -1;  // -1: held until Answer
        std::size_t maxAnswerBytes = 0;
    };

    std::map<std::string, Route_> routes_;
    std::vector<Pending_> pending_;
    std::vector<HttpRequest> requests_;
    bool refuseUnknown_ = false;
};

}  // namespace plotwave::platform
