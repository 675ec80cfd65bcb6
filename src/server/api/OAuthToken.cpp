#include "server/api/OAuthToken.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

namespace plotwave::server {
namespace {

using nlohmann::json;

// An integer given as a JSON integer or as its decimal text (the form some servers send).
std::optional<std::int32_t> ReadInteger(const json& value) {
    std::int64_t number = 0;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            number = static_cast<std::int64_t>(u);
        } else {
            number = value.get<std::int64_t>();
        }
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

OAuthAnswer Unreadable(std::string reason) {
    OAuthAnswer answer;
    answer.readError = std::move(reason);
    return answer;
}

}  // namespace

OAuthAnswer ReadOAuthAnswer(std::string_view body) {
    if (body.size() > kMaxOAuthAnswerBytes) return Unreadable("token answer too large");
    // No exceptions: a parser message may quote the answer, and the answer may hold a token.
    json document = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return Unreadable("token answer is not JSON");
    if (!document.is_object()) return Unreadable("token answer is not a JSON object");

    if (auto error = document.find("error"); error != document.end()) {
        OAuthAnswer answer;
        answer.serverError = error->is_string() ? error->get<std::string>() : error->dump();
        return answer;
    }

    OAuthToken token;
    if (auto isInit = document.find("is_init"); isInit != document.end()) {
        auto value = ReadInteger(*isInit);
        if (!value) return Unreadable("token answer has an unreadable is_init");
        token.is_init = *value;
    }
    if (auto type = document.find("token_type"); type != document.end() && type->is_string())
        token.token_type = type->get<std::string>();
    auto expires = document.find("expires_in");
    if (expires == document.end()) return Unreadable("token answer has no expires_in");
    auto expiresIn = ReadInteger(*expires);
    if (!expiresIn) return Unreadable("token answer has an unreadable expires_in");
    token.expires_in = *expiresIn;
    auto access = document.find("access_token");
    if (access == document.end() || !access->is_string() || access->get_ref<const std::string&>().empty())
        return Unreadable("token answer has no access_token");
    token.access_token = access->get<std::string>();
    if (auto refresh = document.find("refresh_token"); refresh != document.end() && refresh->is_string())
        token.refresh_token = refresh->get<std::string>();

    OAuthAnswer answer;
    answer.token = std::move(token);
    return answer;
}

}  // namespace plotwave::server
