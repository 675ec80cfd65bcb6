#pragma once
// One fixture per provider kind, so that the same contract runs against each.

#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/codec/Md5.h"
#include "platform/codec/ZipFixture.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/FakeHttpClient.h"
#include "resources/CachingResourceProvider.h"
#include "resources/LocalFileProvider.h"
#include "resources/ManifestDownloadRunner.h"
#include "resources/ManifestResourceProvider.h"
#include "resources/WebDownloadRunner.h"
#include "resources/WebResourceProvider.h"
#include "resources/ZipResourceProvider.h"
#include "support/TempDir.h"

namespace plotwave::testing {

using Files = std::map<std::string, std::string>;  // relative name -> content

inline void WriteFile(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

class ProviderKind {
public:
    virtual ~ProviderKind() = default;
    virtual void SetUp(const Files& files) = 0;
    virtual resources::ResourceProvider* Provider() = 0;
    // The name under which the provider serves a relative name.
    virtual std::string NameOf(const std::string& relative) { return relative; }
    // One frame.
    virtual void Pump() {}
    virtual bool Lists() const { return true; }
    // Places "outside.txt" where a name that climbs out of the root would find it; false when the kind has no root
    // to climb out of.
    virtual bool PlantOutside(const std::string&) { return false; }
};

class LocalKind : public ProviderKind {
public:
    void SetUp(const Files& files) override {
        for (const auto& [name, data] : files) WriteFile(temp_ / ("root/" + name), data);
        provider_ = std::make_unique<resources::LocalFileProvider>(temp_ / "root");
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }
    bool PlantOutside(const std::string& data) override {
        WriteFile(temp_ / "outside.txt", data);
        return true;
    }

private:
    TempDir temp_{"resources"};
    std::unique_ptr<resources::LocalFileProvider> provider_;
};

class ZipKind : public ProviderKind {
public:
    explicit ZipKind(bool inMemory) : inMemory_(inMemory) {}
    void SetUp(const Files& files) override {
        std::vector<ZipItem> items;
        for (const auto& [name, data] : files) items.push_back({name, data});
        std::string path = temp_ / "pack.zip";
        if (!WriteZip(path, items)) throw std::runtime_error("could not write the test zip");
        if (inMemory_) {
            provider_ = std::make_unique<resources::ZipResourceProvider>(ReadAll(path));
        } else {
            provider_ = std::make_unique<resources::ZipResourceProvider>(path);
        }
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }

private:
    bool inMemory_;
    TempDir temp_{"resources"};
    std::unique_ptr<resources::ZipResourceProvider> provider_;
};

// Web kinds answer from a scripted client, one frame = one client poll and one runner step.
class WebKindBase : public ProviderKind {
public:
    WebKindBase() : runner_(client_) { client_.SetRefuseUnknown(true); }
    void Pump() override {
        client_.Poll();
        runner_.Step();
    }
    bool Lists() const override { return false; }
    platform::FakeHttpClient& Client() { return client_; }

protected:
    void Route(const std::string& url, const std::string& data) { client_.RouteBody(url, data); }

    platform::FakeHttpClient client_;
    resources::WebDownloadRunner runner_;
};

class WebKind : public WebKindBase {
public:
    void SetUp(const Files& files) override {
        for (const auto& [name, data] : files) Route("http://cdn.test/res/" + name, data);
        provider_ = std::make_unique<resources::WebResourceProvider>("http://cdn.test/res", false, &runner_);
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }
    bool PlantOutside(const std::string& data) override {
        Route("http://cdn.test/outside.txt", data);
        Route("http://cdn.test/res/../outside.txt", data);
        Route("http://cdn.test/res/pics/../../outside.txt", data);
        return true;
    }

private:
    std::unique_ptr<resources::WebResourceProvider> provider_;
};

class CachingKind : public WebKindBase {
public:
    void SetUp(const Files& files) override {
        for (const auto& [name, data] : files) Route(NameOf(name), data);
        provider_ = std::make_unique<resources::CachingResourceProvider>(temp_ / "cache", &runner_);
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }
    std::string NameOf(const std::string& relative) override { return "http://cdn.test/" + relative; }
    std::string CacheFolder() const { return temp_ / "cache"; }

private:
    TempDir temp_{"resources"};
    std::unique_ptr<resources::CachingResourceProvider> provider_;
};

// The web provider over the real HTTP client and a loopback server on a port chosen at run time.
class LoopbackWebKind : public ProviderKind {
public:
    LoopbackWebKind() : client_(std::make_unique<platform::CurlHttpClient>()), runner_(*client_) {}
    ~LoopbackWebKind() override {
        // The client goes first: a kept-alive connection would hold the server's stop for seconds.
        provider_.reset();
        client_.reset();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    void SetUp(const Files& files) override {
        files_ = files;
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string path = req.matches[1];
            std::string key = path.rfind("res/", 0) == 0 ? path.substr(4) : "/" + path;
            auto it = files_.find(key);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("missing", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        int port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        provider_ = std::make_unique<resources::WebResourceProvider>(
            "http://127.0.0.1:" + std::to_string(port) + "/res", false, &runner_);
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }
    void Pump() override {
        client_->Poll();
        runner_.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool Lists() const override { return false; }
    bool PlantOutside(const std::string& data) override {
        files_["/outside.txt"] = data;  // served at the server's root, outside the base path
        return true;
    }

private:
    Files files_;
    httplib::Server server_;
    std::thread thread_;
    std::unique_ptr<platform::CurlHttpClient> client_;
    resources::WebDownloadRunner runner_;
    std::unique_ptr<resources::WebResourceProvider> provider_;
};

// The manifest download cache over a manifest of the files, each served by a scripted client with its MD5 in the
// content store's hash header; the cache lives in a fresh folder, so the first load of a name downloads it and the
// next one reads the cache file.
class ManifestKind : public ProviderKind {
public:
    ManifestKind() : runner_(std::make_shared<resources::ManifestDownloadRunner>(client_)) {
        client_.SetRefuseUnknown(true);
    }
    ~ManifestKind() override {
        provider_.reset();
        runner_.reset();
    }
    void SetUp(const Files& files) override {
        std::vector<resources::ManifestEntry> entries;
        for (const auto& [name, data] : files) {
            const std::string md5 = platform::Md5::HexOf(data);
            const std::string url = "http://cdn.test/store/" + md5;
            platform::HttpResponse answer;
            answer.status = 200;
            answer.headers = {{"x-amz-meta-customhash", md5}};
            answer.body.assign(data.begin(), data.end());
            client_.Route(url, std::move(answer));
            entries.push_back(resources::ManifestEntry{name, md5, url, "", false, 1});
        }
        provider_ = std::make_unique<resources::ManifestResourceProvider>(
            std::move(entries), true, temp_ / "cache", std::nullopt, resources::ManifestCacheSettings{}, runner_);
    }
    resources::ResourceProvider* Provider() override { return provider_.get(); }
    void Pump() override { client_.Poll(); }
    // Beside the cache folder and at the store's root: a name outside the manifest must reach neither.
    bool PlantOutside(const std::string& data) override {
        WriteFile(temp_ / "outside.txt", data);
        client_.RouteBody("http://cdn.test/outside.txt", data);
        client_.RouteBody("http://cdn.test/store/outside.txt", data);
        return true;
    }

private:
    TempDir temp_{"resources"};
    platform::FakeHttpClient client_;
    std::shared_ptr<resources::ManifestDownloadRunner> runner_;
    std::unique_ptr<resources::ManifestResourceProvider> provider_;
};

}  // namespace plotwave::testing
