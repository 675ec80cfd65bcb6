#pragma once
// Resources downloaded by address, optionally relative to a base address.

#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "resources/ResourceProvider.h"

namespace plotwave::resources {

class WebDownloadRunner;

class WebResourceProvider : public ResourceProvider {
public:
    static constexpr int kMaxConnections = 8;

    // No base address, foreign addresses not allowed.
    explicit WebResourceProvider(WebDownloadRunner* runner = nullptr);
    // `baseUrl` is kept only when it is an absolute address. `runner` none: the shared runner.
    WebResourceProvider(std::string baseUrl, bool allowForeignUrls, WebDownloadRunner* runner = nullptr);

    const std::optional<std::string>& BaseUrl() const { return baseUrl_; }
    bool AllowForeignUrls() const { return allowForeignUrls_; }
    int MaxConnections() const { return maxConnections_; }

    // Without a base: the name itself. With one: an absolute name when foreign addresses are allowed or it lies at
    // or under the base (same scheme, host and port, path under the base path), else no address; a relative name
    // joined to the base (no address when it would climb out with ".."). True in every case.
    bool TryGetPath(const std::string& name, std::string& path) override;
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
    using ResourceProvider::LoadDataImplementation;

protected:
    void Download(const std::string& address, OnBytes onLoaded);

private:
    std::optional<std::string> baseUrl_;
    std::optional<platform::ParsedUrl> parsedBase_;
    bool allowForeignUrls_ = false;
    int maxConnections_ = kMaxConnections;
    WebDownloadRunner* runner_ = nullptr;
};

}  // namespace plotwave::resources
