#pragma once
// Records many operations share: the user-status request and answer, analytics, the two reports.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/WireCodec.h"

namespace plotwave::server {

// Audience of a drama. Any other integer read from the wire passes unchanged and counts as Female.
enum class DramaSex : int32_t { Female = 1, Male = 2, Other = 3 };
constexpr std::string_view WireEnumName(DramaSex) { return "DramaSex"; }

// Kind of asset of shop products and exchange offers. Any other integer passes unchanged (no currency).
enum class AssetGroup : int32_t { None = 1, Ruby = 2, Ticket = 3, Point = 4 };
constexpr std::string_view WireEnumName(AssetGroup) { return "AssetGroup"; }

// Rides in most envelopes; the app never fills its list, so it travels as {"id": "050001", "011002": nil}.
struct UserStatusRequest {
    static constexpr std::string_view Code = "050001";
    List<std::string> analyticsIds;

    static constexpr auto Wire() {
        return RequestRecord("UserStatusRequest", Code, Key("011002", &UserStatusRequest::analyticsIds));
    }
};

// Balances and timers (times in Unix seconds); "identifier" is the user id.
struct UserStatus {
    int32_t point = 0;
    int32_t ticket = 0;
    int32_t ruby = 0;
    int32_t lang = 0;
    int32_t free_ticket_time_stamp = 0;
    int32_t video_bonus_time_stamp = 0;
    NullableString email;
    NullableString identifier;

    static constexpr auto Wire() {
        return MapRecord("UserStatus", Key("point", &UserStatus::point), Key("ticket", &UserStatus::ticket),
               Key("ruby", &UserStatus::ruby), Key("lang", &UserStatus::lang),
               Key("free_ticket_time_stamp", &UserStatus::free_ticket_time_stamp),
               Key("video_bonus_time_stamp", &UserStatus::video_bonus_time_stamp), Key("email", &UserStatus::email),
               Key("identifier", &UserStatus::identifier));
    }
};

// Queued analytics events as one JSON text.
struct AnalyticsEventsRequest {
    static constexpr std::string_view Code = "011002";
    NullableString json;

    static constexpr auto Wire() {
        return RequestRecord("AnalyticsEventsRequest", Code, Key("json", &AnalyticsEventsRequest::json));
    }
};

// Ids of the analytics events the server acknowledges.
struct AnalyticsListPart {
    List<std::string> analyticsIds;

    static constexpr auto Wire() {
        return MapRecord("AnalyticsListPart", Key("011002", &AnalyticsListPart::analyticsIds));
    }
};

// Body of "050001"; position 1 stays nil unless analytics events are attached.
struct UserStatusEnvelope {
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<AnalyticsEventsRequest> analytics;

    static constexpr auto Wire() {
        return ArrayRecord("UserStatusEnvelope", At(&UserStatusEnvelope::userStatus),
               At(&UserStatusEnvelope::analytics));
    }
};

struct UserStatusResponse {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("UserStatusResponse", Key("050001", &UserStatusResponse::userStatus));
    }
};

// "request": the failed body rendered as JSON; "response": its failure text.
struct RequestFailureReport {
    static constexpr std::string_view Code = "011004";
    NullableString request;
    NullableString response;

    static constexpr auto Wire() {
        return RequestRecord("RequestFailureReport", Code, Key("request", &RequestFailureReport::request),
               Key("response", &RequestFailureReport::response));
    }
};

struct FailureReportEnvelope {
    Nullable<RequestFailureReport> report = RequestFailureReport{};

    static constexpr auto Wire() {
        return ArrayRecord("FailureReportEnvelope", At(&FailureReportEnvelope::report));
    }
};

struct FailureReportResponse {
    static constexpr auto Wire() {
        return MapRecord("FailureReportResponse");
    }
};

struct ErrorReportRequest {
    static constexpr std::string_view Code = "011005";
    NullableString condition;
    NullableString type;
    NullableString trace;

    static constexpr auto Wire() {
        return RequestRecord("ErrorReportRequest", Code, Key("condition", &ErrorReportRequest::condition),
               Key("type", &ErrorReportRequest::type), Key("trace", &ErrorReportRequest::trace));
    }
};

struct LogReportEnvelope {
    Nullable<ErrorReportRequest> report = ErrorReportRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("LogReportEnvelope", At(&LogReportEnvelope::report));
    }
};

struct LogReportResponse {
    static constexpr auto Wire() {
        return MapRecord("LogReportResponse");
    }
};

}  // namespace plotwave::server
