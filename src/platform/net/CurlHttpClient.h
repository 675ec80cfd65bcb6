#pragma once
// The real HTTP client: libcurl's multi interface, advanced by Poll once per frame, never blocking the caller.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "platform/net/HttpClient.h"

namespace plotwave::platform {

class CurlHttpClient final : public IHttpClient {
public:
    // At most `maxTransfers` (at least 1) run at once; the rest wait in order of sending.
    explicit CurlHttpClient(std::size_t maxTransfers = 8);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, HttpCallback onDone) override;
    void Poll() override;
    std::size_t Pending() const override { return queued_.size() + running_.size(); }
    std::size_t Running() const { return running_.size(); }

    struct Transfer;

private:
    void StartQueued();
    bool Start(std::unique_ptr<Transfer> transfer);
    void Finish(Transfer& transfer, int curlCode, std::vector<std::unique_ptr<Transfer>>& done);

    void* multi_ = nullptr;
    std::size_t maxTransfers_;
    std::deque<std::unique_ptr<Transfer>> queued_;
    std::vector<std::unique_ptr<Transfer>> running_;
};

}  // namespace plotwave::platform
