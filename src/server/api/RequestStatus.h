#pragma once
// Status and failure codes of a server exchange. The values travel in the "X-Status" answer header; the names appear
// in failure texts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plotwave::server {

enum class RequestStatus : std::int32_t {
    Ok = 1,
    ServerError = 2,
    ForceUpdate = 3,
    Unauthorized = 4,
    Maintenance = 100,
    NetworkError = 126,
    InvalidResponse = 127,
};

// The enumerator's name ("ServerError"); empty for a value that is no status.
constexpr std::string_view RequestStatusName(RequestStatus status) {
    switch (status) {
        case RequestStatus::Ok: return "Ok";
        case RequestStatus::ServerError: return "ServerError";
        case RequestStatus::ForceUpdate: return "ForceUpdate";
        case RequestStatus::Unauthorized: return "Unauthorized";
        case RequestStatus::Maintenance: return "Maintenance";
        case RequestStatus::NetworkError: return "NetworkError";
        case RequestStatus::InvalidResponse: return "InvalidResponse";
    }
    return {};
}

// The status with this value, or nothing for a value that is not one of the codes above.
constexpr std::optional<RequestStatus> ToRequestStatus(std::int64_t value) {
    switch (value) {
        case 1: case 2: case 3: case 4: case 100: case 126: case 127:
            return static_cast<RequestStatus>(value);
        default:
            return std::nullopt;
    }
}

}  // namespace plotwave::server
