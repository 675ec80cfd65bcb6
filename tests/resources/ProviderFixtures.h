#pragma once
// One fixture per provider kind, so that the same contract runs against each.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/codec/ZipFixture.h"
#include "platform/net/FakeHttpClient.h"
#include "resources/CachingResourceProvider.h"
#include "resources/LocalFileProvider.h"
#include "resources/WebDownloadRunner.h"
#include "resources/WebResourceProvider.h"
#include "resources/ZipResourceProvider.h"

namespace plotwave::testing {

using Files = std::map<std::string, std::string>;  // relative name -> content

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("plotwave-res-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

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
    TempFolder temp_;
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
    TempFolder temp_;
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
    TempFolder temp_;
    std::unique_ptr<resources::CachingResourceProvider> provider_;
};

}  // namespace plotwave::testing
