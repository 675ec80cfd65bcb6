#pragma once
// Two back-ends for the transport tests, scripted alike: the scripted fake HTTP client, and the libcurl client
// against a cpp-httplib server on a loopback port chosen at run time. Each path answers from its script in order;
// the last answer repeats. Both record what they received.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/FakeHttpClient.h"
#include "server/api/WebRequestSender.h"

namespace plotwave::server::testing {

struct ScriptedAnswer {
    int status = 200;
    platform::HttpHeaders headers;
    std::string body;
};

inline ScriptedAnswer Body(std::string body) { return ScriptedAnswer{200, {}, std::move(body)}; }
inline ScriptedAnswer WithStatusHeader(std::string value, std::string body = "answer") {
    return ScriptedAnswer{200, {{"X-Status", std::move(value)}}, std::move(body)};
}
inline ScriptedAnswer HttpFailure(int status) { return ScriptedAnswer{status, {}, "failed"}; }

struct Received {
    platform::HttpHeaders headers;
    std::string body;
    double at = 0;  // world time when the request reached the back-end (fake only)
};

enum class BackendKind { Fake, Loopback };

inline const char* BackendName(BackendKind kind) { return kind == BackendKind::Fake ? "Fake" : "Loopback"; }

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string Url(const std::string& path) const = 0;
    // Answers for `path`, in order; the last repeats. A path without a script is held (fake) or answers 404.
    virtual void Script(const std::string& path, std::vector<ScriptedAnswer> answers) = 0;
    virtual std::vector<Received> ReceivedAt(const std::string& path) = 0;
    size_t Count(const std::string& path) { return ReceivedAt(path).size(); }
    // Runs before every frame.
    virtual void BeforeFrame() {}
    virtual bool RealTime() const = 0;
};

inline platform::HttpResponse ToResponse(const ScriptedAnswer& answer) {
    platform::HttpResponse response;
    response.status = answer.status;
    response.headers = answer.headers;
    response.body.assign(answer.body.begin(), answer.body.end());
    return response;
}

// Holds every request and answers the held ones from the scripts before each frame.
class FakeBackend final : public Backend {
public:
    explicit FakeBackend(std::shared_ptr<platform::FakeHttpClient> client) : client_(std::move(client)) {}

    std::string Url(const std::string& path) const override { return "https://api.example.test" + path; }
    void Script(const std::string& path, std::vector<ScriptedAnswer> answers) override {
        scripts_[Url(path)] = Script_{std::move(answers), 0};
    }
    std::vector<Received> ReceivedAt(const std::string& path) override {
        Collect();
        return received_[Url(path)];
    }
    void BeforeFrame() override {
        Collect();
        for (auto& [url, script] : scripts_) {
            if (script.answers.empty()) continue;
            while (client_->Held() > 0) {
                const ScriptedAnswer& next = script.answers[std::min(script.next, script.answers.size() - 1)];
                if (!client_->Answer(url, ToResponse(next))) break;
                ++script.next;
            }
        }
    }
    bool RealTime() const override { return false; }
    platform::FakeHttpClient& Client() { return *client_; }

private:
    struct Script_ {
        std::vector<ScriptedAnswer> answers;
        size_t next = 0;
    };
    void Collect() {
        const auto& requests = client_->Requests();
        double now = platform::World::Current().GetTime().Elapsed();
        for (; seen_ < requests.size(); ++seen_) {
            const auto& r = requests[seen_];
            received_[r.url].push_back(Received{r.headers, std::string(r.body.begin(), r.body.end()), now});
        }
    }

    std::shared_ptr<platform::FakeHttpClient> client_;
    std::map<std::string, Script_> scripts_;
    std::map<std::string, std::vector<Received>> received_;
    size_t seen_ = 0;
};

class LoopbackBackend final : public Backend {
public:
    LoopbackBackend() {
        server_.Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            Handle(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackBackend() override {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const override {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Script(const std::string& path, std::vector<ScriptedAnswer> answers) override {
        std::lock_guard lock(mutex_);
        scripts_[path] = Script_{std::move(answers), 0};
    }
    std::vector<Received> ReceivedAt(const std::string& path) override {
        std::lock_guard lock(mutex_);
        return received_[path];
    }
    bool RealTime() const override { return true; }
    // Requests to `path` get no answer until the back-end is destroyed.
    void Stall(const std::string& path) {
        std::lock_guard lock(mutex_);
        stalled_.push_back(path);
    }

private:
    struct Script_ {
        std::vector<ScriptedAnswer> answers;
        size_t next = 0;
    };
    void Handle(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        Received got;
        for (const auto& [name, value] : request.headers) got.headers.emplace_back(name, value);
        got.body = request.body;
        received_[request.path].push_back(std::move(got));
        if (std::find(stalled_.begin(), stalled_.end(), request.path) != stalled_.end()) {
            released_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            return;
        }
        auto it = scripts_.find(request.path);
        if (it == scripts_.end() || it->second.answers.empty()) {
            response.status = 404;
            return;
        }
        Script_& script = it->second;
        const ScriptedAnswer& answer = script.answers[std::min(script.next, script.answers.size() - 1)];
        ++script.next;
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        response.set_content(answer.body, "application/octet-stream");
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    std::map<std::string, Script_> scripts_;
    std::map<std::string, std::vector<Received>> received_;
    std::vector<std::string> stalled_;
};

// A world, a back-end and a freshly configured process-wide sender for one test.
class TransportWorld {
public:
    explicit TransportWorld(BackendKind kind, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        WebRequestOptions options;
        options.connectTimeout = timeout;
        options.timeout = timeout;
        if (kind == BackendKind::Fake) {
            auto client = std::make_shared<platform::FakeHttpClient>();
            options.client = client;
            backend_ = std::make_unique<FakeBackend>(client);
        } else {
            auto loopback = std::make_unique<LoopbackBackend>();
            loopback_ = loopback.get();
            backend_ = std::move(loopback);
        }
        WebRequestSender::Configure(std::move(options));
    }
    ~TransportWorld() {
        world_.reset();  // stops the routines first: they hold the client
        WebRequestSender::Configure({});
    }

    Backend& Server() { return *backend_; }
    LoopbackBackend& Loopback() { return *loopback_; }
    FakeBackend& Fake() { return static_cast<FakeBackend&>(*backend_); }
    platform::World& World() { return world_->Get(); }

    void Frame(double dt = 0.1) {
        backend_->BeforeFrame();
        world_->Get().Loop().Step(dt);
        if (backend_->RealTime()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Steps frames until `done` answers true; false after 3000 frames or 15 s of real time.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < until; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

private:
    std::unique_ptr<Backend> backend_;
    LoopbackBackend* loopback_ = nullptr;
    std::unique_ptr<platform::ScopedWorld> world_ = std::make_unique<platform::ScopedWorld>();
};

}  // namespace plotwave::server::testing
