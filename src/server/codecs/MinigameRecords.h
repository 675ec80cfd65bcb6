#pragma once
// Minigame spin and ad bonus, AI chat, asset grant and the operations the app defines but never sends.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"

namespace plotwave::server {

// Kind of an AI chat, sent as "type": 1 ends its story command when the conversation finishes,
// 2 reports the reply's "yesNo" to the story.
enum class AiChatKind : int32_t { EndsCommand = 1, ReportsYesNo = 2 };

struct MinigameStartRequest {
    static constexpr std::string_view Code = "013001";

    static constexpr auto Wire() {
        return RequestRecord("MinigameStartRequest", Code);
    }
};

struct MinigameStartEnvelope {
    Nullable<MinigameStartRequest> start = MinigameStartRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("MinigameStartEnvelope", At(&MinigameStartEnvelope::start),
               At(&MinigameStartEnvelope::userStatus));
    }
};

// One spin decided by the server: points won, prize code, extra ad multiple, availability.
struct MinigameStartResult {
    int32_t point = 0;
    int32_t prize = 0;
    int32_t ad = 0;
    NullableString adnetwork;
    bool is_available = false;
    int32_t available_at = 0;

    static constexpr auto Wire() {
        return MapRecord("MinigameStartResult", Key("point", &MinigameStartResult::point),
               Key("prize", &MinigameStartResult::prize), Key("ad", &MinigameStartResult::ad),
               Key("adnetwork", &MinigameStartResult::adnetwork),
               Key("is_available", &MinigameStartResult::is_available),
               Key("available_at", &MinigameStartResult::available_at));
    }
};

struct MinigameStartResponse {
    Nullable<MinigameStartResult> result;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("MinigameStartResponse", Key("013001", &MinigameStartResponse::result),
               Key("050001", &MinigameStartResponse::userStatus));
    }
};

struct MinigameAdBonusRequest {
    static constexpr std::string_view Code = "013002";

    static constexpr auto Wire() {
        return RequestRecord("MinigameAdBonusRequest", Code);
    }
};

struct MinigameAdBonusEnvelope {
    Nullable<MinigameAdBonusRequest> adBonus = MinigameAdBonusRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("MinigameAdBonusEnvelope", At(&MinigameAdBonusEnvelope::adBonus),
               At(&MinigameAdBonusEnvelope::userStatus));
    }
};

struct PointBalance {
    int32_t point = 0;

    static constexpr auto Wire() {
        return MapRecord("PointBalance", Key("point", &PointBalance::point));
    }
};

struct MinigameAdBonusResponse {
    Nullable<PointBalance> pointBalance;
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("MinigameAdBonusResponse", Key("013002", &MinigameAdBonusResponse::pointBalance),
               Key("050001", &MinigameAdBonusResponse::userStatus));
    }
};

// One chat message; "drama_id", "type" (AiChatKind) and "affection" are wire ints.
struct ConversationRequest {
    static constexpr std::string_view Code = "090001";
    int32_t drama_id = 0;
    NullableString conversation_id;
    NullableString command_id;
    NullableString profile_id;
    int32_t type = 0;
    int32_t affection = 0;
    NullableString message;

    static constexpr auto Wire() {
        return RequestRecord("ConversationRequest", Code, Key("drama_id", &ConversationRequest::drama_id),
               Key("conversation_id", &ConversationRequest::conversation_id),
               Key("command_id", &ConversationRequest::command_id),
               Key("profile_id", &ConversationRequest::profile_id), Key("type", &ConversationRequest::type),
               Key("affection", &ConversationRequest::affection), Key("message", &ConversationRequest::message));
    }
};

struct AiChatEnvelope {
    Nullable<ConversationRequest> conversation = ConversationRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("AiChatEnvelope", At(&AiChatEnvelope::conversation));
    }
};

struct ConversationReply {
    NullableString conversation_id;
    NullableString message;
    NullableString emotion;
    bool yesNo = false;
    bool finished = false;

    static constexpr auto Wire() {
        return MapRecord("ConversationReply", Key("conversation_id", &ConversationReply::conversation_id),
               Key("message", &ConversationReply::message), Key("emotion", &ConversationReply::emotion),
               Key("yesNo", &ConversationReply::yesNo), Key("finished", &ConversationReply::finished));
    }
};

struct AiChatResponse {
    Nullable<ConversationReply> reply;

    static constexpr auto Wire() {
        return MapRecord("AiChatResponse", Key("090001", &AiChatResponse::reply));
    }
};

struct AssetGrantRequest {
    static constexpr std::string_view Code = "012003";
    NullableString asset_id;
    NullableString asset_num;

    static constexpr auto Wire() {
        return RequestRecord("AssetGrantRequest", Code, Key("asset_id", &AssetGrantRequest::asset_id),
               Key("asset_num", &AssetGrantRequest::asset_num));
    }
};

struct AssetGrantEnvelope {
    Nullable<AssetGrantRequest> grant = AssetGrantRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("AssetGrantEnvelope", At(&AssetGrantEnvelope::grant), At(&AssetGrantEnvelope::userStatus));
    }
};

struct AssetGrantResponse {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("AssetGrantResponse", Key("050001", &AssetGrantResponse::userStatus));
    }
};

struct Code012002Request {
    static constexpr std::string_view Code = "012002";

    static constexpr auto Wire() {
        return RequestRecord("Code012002Request", Code);
    }
};

struct Code012002Envelope {
    Nullable<Code012002Request> request = Code012002Request{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("Code012002Envelope", At(&Code012002Envelope::request), At(&Code012002Envelope::userStatus));
    }
};

struct Code012002Response {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("Code012002Response", Key("050001", &Code012002Response::userStatus));
    }
};

struct Code012001Request {
    static constexpr std::string_view Code = "012001";

    static constexpr auto Wire() {
        return RequestRecord("Code012001Request", Code);
    }
};

struct Code012001Envelope {
    Nullable<Code012001Request> request = Code012001Request{};

    static constexpr auto Wire() {
        return ArrayRecord("Code012001Envelope", At(&Code012001Envelope::request));
    }
};

struct Code012001Response {
    static constexpr auto Wire() {
        return MapRecord("Code012001Response");
    }
};

struct Code012004Request {
    static constexpr std::string_view Code = "012004";

    static constexpr auto Wire() {
        return RequestRecord("Code012004Request", Code);
    }
};

struct Code012004Envelope {
    Nullable<Code012004Request> request = Code012004Request{};

    static constexpr auto Wire() {
        return ArrayRecord("Code012004Envelope", At(&Code012004Envelope::request));
    }
};

struct Code012004Response {
    List<std::string> values;

    static constexpr auto Wire() {
        return MapRecord("Code012004Response", Key("012004", &Code012004Response::values));
    }
};

// Its one element is a string map, not a record: "id" first, then the entries in the order they were added.
struct Code011003Envelope {
    Nullable<StringToString> values = StringToString{{"id", "011003"}};

    static constexpr auto Wire() {
        return ArrayRecord("Code011003Envelope", At(&Code011003Envelope::values));
    }
};

struct Code011003Response {
    static constexpr auto Wire() {
        return MapRecord("Code011003Response");
    }
};

}  // namespace plotwave::server
