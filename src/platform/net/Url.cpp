#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace plotwave::platform {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<ParsedUrl> ParseAbsoluteUrl(std::string_view text) {
    if (text.find("://") == std::string_view::npos) return std::nullopt;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;  // no spaces or control characters
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::nullopt;
    std::string copy(text);
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    ParsedUrl parsed;
    parsed.scheme = Lower(Part(url.get(), CURLUPART_SCHEME));
    parsed.host = Lower(Part(url.get(), CURLUPART_HOST));
    if (parsed.scheme.empty() || parsed.host.empty()) return std::nullopt;
    std::string port = Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parsed.port = port.empty() ? 0 : std::atoi(port.c_str());
    parsed.path = Part(url.get(), CURLUPART_PATH);
    if (parsed.path.empty()) parsed.path.push_back('/');  // (assigning a literal trips a GCC 12 -Wrestrict false alarm)
    return parsed;
}

bool IsUnderBase(const ParsedUrl& url, const ParsedUrl& base) {
    if (!url.SameOrigin(base)) return false;
    std::string_view prefix = base.path;
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    std::string_view path = url.path;
    if (path.substr(0, prefix.size()) != prefix) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

}  // namespace plotwave::platform
