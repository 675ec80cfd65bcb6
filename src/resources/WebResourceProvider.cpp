#include "resources/WebResourceProvider.h"

#include "resources/WebDownloadRunner.h"

namespace plotwave::resources {

WebResourceProvider::WebResourceProvider(WebDownloadRunner* runner) : runner_(runner) {}

WebResourceProvider::WebResourceProvider(std::string baseUrl, bool allowForeignUrls, WebDownloadRunner* runner)
    : allowForeignUrls_(allowForeignUrls), runner_(runner) {
    parsedBase_ = platform::ParseAbsoluteUrl(baseUrl);
    if (parsedBase_) baseUrl_ = std::move(baseUrl);
}

bool WebResourceProvider::TryGetPath(const std::string& name, std::string& path) {
    path.clear();
    if (!baseUrl_) {
        path = name;
        return true;
    }
    if (auto parsed = platform::ParseAbsoluteUrl(name)) {
        if (allowForeignUrls_ || platform::IsUnderBase(*parsed, *parsedBase_)) path = name;
        return true;
    }
    if (IsContainedName(name)) path = JoinPath(*baseUrl_, name);
    return true;
}

void WebResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
    if (name.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    std::string address;
    TryGetPath(name, address);
    if (address.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    Download(address, std::move(onLoaded));
}

void WebResourceProvider::Download(const std::string& address, OnBytes onLoaded) {
    WebDownloadRunner* runner = runner_ ? runner_ : &WebDownloadRunner::Current();
    runner->Download(address, maxConnections_, std::move(onLoaded));
}

}  // namespace plotwave::resources
