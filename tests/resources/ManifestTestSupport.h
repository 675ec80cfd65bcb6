#pragma once
// Shared pieces of the manifest provider tests: a scripted transport for the download runner and a scratch folder.

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/codec/Md5.h"
#include "resources/ManifestDownloadRunner.h"
#include "resources/ManifestEntry.h"
#include "support/TempDir.h"

namespace plotwave::resources::testing {

// Answers requests by address: at once inside the call (`immediate`), or when the test calls Flush.
class ScriptedTransport {
public:
    struct Sent {
        std::string url;
        HeaderList headers;
    };

    bool immediate = false;
    std::map<std::string, std::vector<DownloadAnswer>> answers;  // per address, used in turn; the last one repeats
    std::vector<Sent> sent;

    ManifestDownloadRunner::Transport Bind() {
        return [this](std::string url, HeaderList headers, std::function<void(DownloadAnswer)> done) {
            sent.push_back({url, headers});
            DownloadAnswer answer = Next(url);
            if (immediate) {
                done(std::move(answer));
            } else {
                held_.push_back([answer = std::move(answer), done = std::move(done)]() mutable {
                    done(std::move(answer));
                });
            }
        };
    }

    // Completes every held request (and those their callbacks send), in order.
    void Flush() {
        while (!held_.empty()) {
            auto next = std::move(held_.front());
            held_.erase(held_.begin());
            next();
        }
    }
    // Completes only the oldest held request.
    void CompleteOne() {
        if (held_.empty()) return;
        auto next = std::move(held_.front());
        held_.erase(held_.begin());
        next();
    }
    size_t Held() const { return held_.size(); }
    size_t Count(const std::string& url) const {
        size_t n = 0;
        for (const auto& s : sent) n += s.url == url;
        return n;
    }

    void Serve(const std::string& url, std::string_view body, HeaderList headers = {}) {
        answers[url] = {DownloadAnswer{true, "", std::move(headers), {body.begin(), body.end()}}};
    }
    void Fail(const std::string& url, std::string error) { answers[url] = {DownloadAnswer{false, std::move(error), {}, {}}}; }

private:
    DownloadAnswer Next(const std::string& url) {
        auto it = answers.find(url);
        if (it == answers.end() || it->second.empty()) return DownloadAnswer{false, "could not connect", {}, {}};
        DownloadAnswer answer = it->second.front();
        if (it->second.size() > 1) it->second.erase(it->second.begin());
        return answer;
    }
    std::vector<std::function<void()>> held_;
};

inline std::string Md5Of(std::string_view content) { return platform::Md5::HexOf(content); }

inline ManifestEntry Entry(std::string name, std::string_view content, std::string url, std::string key = "",
                           int sizeKb = 1) {
    return ManifestEntry{std::move(name), Md5Of(content), std::move(url), std::move(key), false, sizeKb};
}

}  // namespace plotwave::resources::testing
