#pragma once
// Chapter end, chapter jump and chapter restart.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/ProgressRecords.h"

namespace plotwave::server {

struct ChapterEndRequest {
    static constexpr std::string_view Code = "050017";
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;

    static constexpr auto Wire() {
        return RequestRecord("ChapterEndRequest", Code, Key("drama_id", &ChapterEndRequest::drama_id),
               Key("episode_id", &ChapterEndRequest::episode_id), Key("chapter_id", &ChapterEndRequest::chapter_id));
    }
};

struct EpisodeSaveListRequest {
    static constexpr std::string_view Code = "050005";
    NullableString drama_id;
    NullableString episode_id;

    static constexpr auto Wire() {
        return RequestRecord("EpisodeSaveListRequest", Code, Key("drama_id", &EpisodeSaveListRequest::drama_id),
               Key("episode_id", &EpisodeSaveListRequest::episode_id));
    }
};

struct ChapterEndEnvelope {
    Nullable<ChapterEndRequest> chapterEnd = ChapterEndRequest{};
    Nullable<UploadSaveRequest> save = UploadSaveRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ChapterEndEnvelope", At(&ChapterEndEnvelope::chapterEnd), At(&ChapterEndEnvelope::save),
               At(&ChapterEndEnvelope::userStatus));
    }
};

struct CurrencyAmount {
    int32_t ticket = 0;
    int32_t ruby = 0;

    static constexpr auto Wire() {
        return MapRecord("CurrencyAmount", Key("ticket", &CurrencyAmount::ticket), Key("ruby", &CurrencyAmount::ruby));
    }
};

struct BonusGrant {
    Nullable<CurrencyAmount> bonus;

    static constexpr auto Wire() {
        return MapRecord("BonusGrant", Key("bonus", &BonusGrant::bonus));
    }
};

struct ChapterEndResponse {
    Nullable<UserStatus> userStatus;
    Nullable<BonusGrant> bonus;

    static constexpr auto Wire() {
        return MapRecord("ChapterEndResponse", Key("050001", &ChapterEndResponse::userStatus),
               Key("050017", &ChapterEndResponse::bonus));
    }
};

struct ChapterJumpRequest {
    static constexpr std::string_view Code = "050019";
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;
    NullableString save_slot;

    static constexpr auto Wire() {
        return RequestRecord("ChapterJumpRequest", Code, Key("drama_id", &ChapterJumpRequest::drama_id),
               Key("episode_id", &ChapterJumpRequest::episode_id), Key("chapter_id", &ChapterJumpRequest::chapter_id),
               Key("save_slot", &ChapterJumpRequest::save_slot));
    }
};

struct ChapterJumpEnvelope {
    Nullable<ChapterJumpRequest> jump = ChapterJumpRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<EpisodeSaveListRequest> saves = EpisodeSaveListRequest{};
    Nullable<NicknameListRequest> nicknames = NicknameListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ChapterJumpEnvelope", At(&ChapterJumpEnvelope::jump), At(&ChapterJumpEnvelope::userStatus),
               At(&ChapterJumpEnvelope::saves), At(&ChapterJumpEnvelope::nicknames));
    }
};

struct ChapterJumpResponse {
    Nullable<UserStatus> userStatus;
    List<ServerSaveRecord> saves;

    static constexpr auto Wire() {
        return MapRecord("ChapterJumpResponse", Key("050001", &ChapterJumpResponse::userStatus),
               Key("050005", &ChapterJumpResponse::saves));
    }
};

struct ChapterRestartRequest {
    static constexpr std::string_view Code = "050009";
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;
    NullableString save_slot;

    static constexpr auto Wire() {
        return RequestRecord("ChapterRestartRequest", Code, Key("drama_id", &ChapterRestartRequest::drama_id),
               Key("episode_id", &ChapterRestartRequest::episode_id),
               Key("chapter_id", &ChapterRestartRequest::chapter_id),
               Key("save_slot", &ChapterRestartRequest::save_slot));
    }
};

struct ChapterRestartEnvelope {
    Nullable<ChapterRestartRequest> restart = ChapterRestartRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<SaveListRequest> saves = SaveListRequest{};
    Nullable<NicknameListRequest> nicknames = NicknameListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ChapterRestartEnvelope", At(&ChapterRestartEnvelope::restart),
               At(&ChapterRestartEnvelope::userStatus), At(&ChapterRestartEnvelope::saves),
               At(&ChapterRestartEnvelope::nicknames));
    }
};

struct ChapterRestartResponse {
    Nullable<UserStatus> userStatus;
    List<ServerSaveRecord> saves;

    static constexpr auto Wire() {
        return MapRecord("ChapterRestartResponse", Key("050001", &ChapterRestartResponse::userStatus),
               Key("050005", &ChapterRestartResponse::saves));
    }
};

}  // namespace plotwave::server
