#pragma once
// Save upload, progress load, the slot query and the progress reset.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"
#include "server/codecs/PurchaseRecords.h"

namespace plotwave::server {

// One save, every number as decimal text; "data" is the save as compact JSON.
struct UploadSaveRequest {
    static constexpr std::string_view Code = "050004";
    NullableString drama_id;
    NullableString episode_id;
    NullableString story_id;
    NullableString chapter_id;
    NullableString command_id;
    NullableString point;
    NullableString save_slot;
    NullableString data;

    static constexpr auto Wire() {
        return RequestRecord("UploadSaveRequest", Code, Key("drama_id", &UploadSaveRequest::drama_id),
               Key("episode_id", &UploadSaveRequest::episode_id), Key("story_id", &UploadSaveRequest::story_id),
               Key("chapter_id", &UploadSaveRequest::chapter_id), Key("command_id", &UploadSaveRequest::command_id),
               Key("point", &UploadSaveRequest::point), Key("save_slot", &UploadSaveRequest::save_slot),
               Key("data", &UploadSaveRequest::data));
    }
};

struct NicknameSaveRequest {
    static constexpr std::string_view Code = "050015";
    NullableString drama_id;
    NullableString nickname;

    static constexpr auto Wire() {
        return RequestRecord("NicknameSaveRequest", Code, Key("drama_id", &NicknameSaveRequest::drama_id),
               Key("nickname", &NicknameSaveRequest::nickname));
    }
};

struct VolumeReportRequest {
    static constexpr std::string_view Code = "011006";
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;
    NullableString systemvol;
    NullableString appvol;

    static constexpr auto Wire() {
        return RequestRecord("VolumeReportRequest", Code, Key("drama_id", &VolumeReportRequest::drama_id),
               Key("episode_id", &VolumeReportRequest::episode_id),
               Key("chapter_id", &VolumeReportRequest::chapter_id), Key("systemvol", &VolumeReportRequest::systemvol),
               Key("appvol", &VolumeReportRequest::appvol));
    }
};

struct ProgressSaveEnvelope {
    Nullable<UploadSaveRequest> save = UploadSaveRequest{};
    Nullable<NicknameSaveRequest> nickname = NicknameSaveRequest{};
    Nullable<VolumeReportRequest> volume = VolumeReportRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ProgressSaveEnvelope", At(&ProgressSaveEnvelope::save),
               At(&ProgressSaveEnvelope::nickname), At(&ProgressSaveEnvelope::volume));
    }
};

struct ProgressSaveResponse {
    static constexpr auto Wire() {
        return MapRecord("ProgressSaveResponse");
    }
};

// One stored save as the server keeps it; numbers are wire ints here.
struct ServerSaveRecord {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t story_id = 0;
    int32_t language_id = 0;
    int32_t chapter_id = 0;
    int32_t command_id = 0;
    int32_t save_slot = 0;
    int32_t point = 0;
    NullableString last_played_at;
    int32_t serial = 0;
    NullableString version;
    NullableString data;

    static constexpr auto Wire() {
        return MapRecord("ServerSaveRecord", Key("drama_id", &ServerSaveRecord::drama_id),
               Key("episode_id", &ServerSaveRecord::episode_id), Key("story_id", &ServerSaveRecord::story_id),
               Key("language_id", &ServerSaveRecord::language_id), Key("chapter_id", &ServerSaveRecord::chapter_id),
               Key("command_id", &ServerSaveRecord::command_id), Key("save_slot", &ServerSaveRecord::save_slot),
               Key("point", &ServerSaveRecord::point), Key("last_played_at", &ServerSaveRecord::last_played_at),
               Key("serial", &ServerSaveRecord::serial), Key("version", &ServerSaveRecord::version),
               Key("data", &ServerSaveRecord::data));
    }
};

struct ProgressSlotRequest {
    static constexpr std::string_view Code = "050008";
    NullableString drama_id;
    NullableString episode_id;
    NullableString chapter_id;
    NullableString save_slot;

    static constexpr auto Wire() {
        return RequestRecord("ProgressSlotRequest", Code, Key("drama_id", &ProgressSlotRequest::drama_id),
               Key("episode_id", &ProgressSlotRequest::episode_id),
               Key("chapter_id", &ProgressSlotRequest::chapter_id), Key("save_slot", &ProgressSlotRequest::save_slot));
    }
};

struct SaveListRequest {
    static constexpr std::string_view Code = "050005";
    NullableString drama_id;

    static constexpr auto Wire() {
        return RequestRecord("SaveListRequest", Code, Key("drama_id", &SaveListRequest::drama_id));
    }
};

struct NicknameListRequest {
    static constexpr std::string_view Code = "050014";
    NullableString drama_id;

    static constexpr auto Wire() {
        return RequestRecord("NicknameListRequest", Code, Key("drama_id", &NicknameListRequest::drama_id));
    }
};

struct ProgressLoadEnvelope {
    Nullable<ProgressSlotRequest> slot = ProgressSlotRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<ChapterPurchasesRequest> purchases = ChapterPurchasesRequest{};
    Nullable<SaveListRequest> saves = SaveListRequest{};
    Nullable<NicknameListRequest> nicknames = NicknameListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ProgressLoadEnvelope", At(&ProgressLoadEnvelope::slot),
               At(&ProgressLoadEnvelope::userStatus), At(&ProgressLoadEnvelope::purchases),
               At(&ProgressLoadEnvelope::saves), At(&ProgressLoadEnvelope::nicknames));
    }
};

struct NicknameEntry {
    int32_t drama_id = 0;
    NullableString nickname;
    NullableString version;

    static constexpr auto Wire() {
        return MapRecord("NicknameEntry", Key("drama_id", &NicknameEntry::drama_id),
               Key("nickname", &NicknameEntry::nickname), Key("version", &NicknameEntry::version));
    }
};

struct DailyRubyBonus {
    bool available = false;
    int32_t ruby = 0;
    int32_t day = 0;
    int32_t next_ts = 0;

    static constexpr auto Wire() {
        return MapRecord("DailyRubyBonus", Key("available", &DailyRubyBonus::available),
               Key("ruby", &DailyRubyBonus::ruby), Key("day", &DailyRubyBonus::day),
               Key("next_ts", &DailyRubyBonus::next_ts));
    }
};

struct ProgressLoadResponse {
    Nullable<UserStatus> userStatus;
    List<ServerSaveRecord> saves;
    List<NicknameEntry> nicknames;
    List<ChapterPurchase> purchases;
    Nullable<DailyRubyBonus> dailyRubyBonus;

    static constexpr auto Wire() {
        return MapRecord("ProgressLoadResponse", Key("050001", &ProgressLoadResponse::userStatus),
               Key("050005", &ProgressLoadResponse::saves), Key("050014", &ProgressLoadResponse::nicknames),
               Key("080001", &ProgressLoadResponse::purchases), Key("040002", &ProgressLoadResponse::dailyRubyBonus));
    }
};

struct ProgressSlotEnvelope {
    Nullable<ProgressSlotRequest> slot = ProgressSlotRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};
    Nullable<SaveListRequest> saves = SaveListRequest{};
    Nullable<NicknameListRequest> nicknames = NicknameListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ProgressSlotEnvelope", At(&ProgressSlotEnvelope::slot),
               At(&ProgressSlotEnvelope::userStatus), At(&ProgressSlotEnvelope::saves),
               At(&ProgressSlotEnvelope::nicknames));
    }
};

struct ProgressSlotResponse {
    Nullable<UserStatus> userStatus;
    List<ServerSaveRecord> saves;

    static constexpr auto Wire() {
        return MapRecord("ProgressSlotResponse", Key("050001", &ProgressSlotResponse::userStatus),
               Key("050005", &ProgressSlotResponse::saves));
    }
};

struct ProgressResetRequest {
    static constexpr std::string_view Code = "050006";
    NullableString drama_id;
    NullableString episode_id;
    NullableString save_slot;

    static constexpr auto Wire() {
        return RequestRecord("ProgressResetRequest", Code, Key("drama_id", &ProgressResetRequest::drama_id),
               Key("episode_id", &ProgressResetRequest::episode_id),
               Key("save_slot", &ProgressResetRequest::save_slot));
    }
};

struct ProgressResetEnvelope {
    Nullable<ProgressResetRequest> reset = ProgressResetRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ProgressResetEnvelope", At(&ProgressResetEnvelope::reset));
    }
};

struct ProgressResetResponse {
    static constexpr auto Wire() {
        return MapRecord("ProgressResetResponse");
    }
};

}  // namespace plotwave::server
