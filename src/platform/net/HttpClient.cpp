#include "platform/net/HttpClient.h"

#include <cctype>

namespace plotwave::platform {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsTokenChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
        case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool HeaderNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

const std::string* FindHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (HeaderNameEquals(key, name)) return &value;
    return nullptr;
}

bool IsValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!IsTokenChar(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsValidHeaderValue(std::string_view value) {
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

std::string FormEscape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::Download(std::string url, std::filesystem::path spillFolder) {
    HttpRequest request = Get(std::move(url));
    request.timeout = std::chrono::milliseconds(0);
    request.lowSpeedBytesPerSecond = 1024;
    request.lowSpeedTime = std::chrono::seconds(30);
    request.spillFolder = std::move(spillFolder);
    return request;
}

HttpRequest HttpRequest::Post(std::string url, std::vector<std::uint8_t> body, std::string contentType) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.body = std::move(body);
    if (!contentType.empty()) request.SetHeader("Content-Type", contentType);
    return request;
}

HttpRequest HttpRequest::Form(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        if (!text.empty()) text += '&';
        text += FormEscape(name);
        text += '=';
        text += FormEscape(value);
    }
    return Post(std::move(url), std::vector<std::uint8_t>(text.begin(), text.end()),
                "application/x-www-form-urlencoded");
}

bool HttpRequest::SetHeader(std::string_view name, std::string_view value) {
    if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) return false;
    for (auto& [key, existing] : headers) {
        if (HeaderNameEquals(key, name)) {
            existing = std::string(value);
            return true;
        }
    }
    headers.emplace_back(std::string(name), std::string(value));
    return true;
}

void MarkHttpStatusFailure(HttpResponse& response) {
    if (response.error.empty() && (response.status < 200 || response.status > 299))
        response.error = "HTTP " + std::to_string(response.status);
}

}  // namespace plotwave::platform
