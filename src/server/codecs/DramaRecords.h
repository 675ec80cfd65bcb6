#pragma once
// Drama info, manifests, the resource list, drama search and the app address.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"

namespace plotwave::server {

struct DramaInfoRequest {
    static constexpr std::string_view Code = "020001";
    NullableString drama_id;

    static constexpr auto Wire() {
        return RequestRecord("DramaInfoRequest", Code, Key("drama_id", &DramaInfoRequest::drama_id));
    }
};

struct DramaInfoEnvelope {
    Nullable<DramaInfoRequest> dramaInfo = DramaInfoRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("DramaInfoEnvelope", At(&DramaInfoEnvelope::dramaInfo));
    }
};

// Element i describes local episode i; "episode_id" is its server episode id.
struct EpisodeInfo {
    int32_t episode_id = 0;
    NullableString key;
    NullableString title;
    NullableString desc;
    int32_t story_id = 0;
    int32_t episode_type = 0;
    int32_t chapter_num = 0;
    int32_t drama_id = 0;

    static constexpr auto Wire() {
        return MapRecord("EpisodeInfo", Key("episode_id", &EpisodeInfo::episode_id), Key("key", &EpisodeInfo::key),
               Key("title", &EpisodeInfo::title), Key("desc", &EpisodeInfo::desc),
               Key("story_id", &EpisodeInfo::story_id), Key("episode_type", &EpisodeInfo::episode_type),
               Key("chapter_num", &EpisodeInfo::chapter_num), Key("drama_id", &EpisodeInfo::drama_id));
    }
};

struct ChapterInfo {
    int32_t id = 0;
    NullableString uid;
    int32_t episode_id = 0;
    int32_t order = 0;
    int32_t tickets = 0;

    static constexpr auto Wire() {
        return MapRecord("ChapterInfo", Key("id", &ChapterInfo::id), Key("uid", &ChapterInfo::uid),
               Key("episode_id", &ChapterInfo::episode_id), Key("order", &ChapterInfo::order),
               Key("tickets", &ChapterInfo::tickets));
    }
};

// A resource manifest: where to fetch it, its digest (also its cache name) and its key.
struct ManifestInfo {
    int32_t drama_id = 0;
    NullableString url;
    NullableString hash;
    NullableString key;
    NullableString version;
    int32_t serial = 0;

    static constexpr auto Wire() {
        return MapRecord("ManifestInfo", Key("drama_id", &ManifestInfo::drama_id), Key("url", &ManifestInfo::url),
               Key("hash", &ManifestInfo::hash), Key("key", &ManifestInfo::key),
               Key("version", &ManifestInfo::version), Key("serial", &ManifestInfo::serial));
    }
};

struct DramaInfo {
    int32_t drama_id = 0;
    NullableString version;
    int32_t serial = 0;
    NullableString title;
    NullableString package_name;
    NullableString comment;
    NullableString desc;
    int32_t drama_type_id = 0;
    DramaSex sex{};
    List<EpisodeInfo> episode_list;
    List<ChapterInfo> chapter_list;
    List<ManifestInfo> manifest_list;

    static constexpr auto Wire() {
        return MapRecord("DramaInfo", Key("drama_id", &DramaInfo::drama_id), Key("version", &DramaInfo::version),
               Key("serial", &DramaInfo::serial), Key("title", &DramaInfo::title),
               Key("package_name", &DramaInfo::package_name), Key("comment", &DramaInfo::comment),
               Key("desc", &DramaInfo::desc), Key("drama_type_id", &DramaInfo::drama_type_id),
               Key("sex", &DramaInfo::sex), Key("episode_list", &DramaInfo::episode_list),
               Key("chapter_list", &DramaInfo::chapter_list), Key("manifest_list", &DramaInfo::manifest_list));
    }
};

struct DramaInfoResponse {
    Nullable<DramaInfo> dramaInfo;

    static constexpr auto Wire() {
        return MapRecord("DramaInfoResponse", Key("020001", &DramaInfoResponse::dramaInfo));
    }
};

struct ManifestListRequest {
    static constexpr std::string_view Code = "020007";
    NullableString drama_id;
    NullableString serial;

    static constexpr auto Wire() {
        return RequestRecord("ManifestListRequest", Code, Key("drama_id", &ManifestListRequest::drama_id),
               Key("serial", &ManifestListRequest::serial));
    }
};

struct ManifestListEnvelope {
    Nullable<ManifestListRequest> manifestList = ManifestListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ManifestListEnvelope", At(&ManifestListEnvelope::manifestList));
    }
};

struct ManifestListResponse {
    List<ManifestInfo> manifests;

    static constexpr auto Wire() {
        return MapRecord("ManifestListResponse", Key("020007", &ManifestListResponse::manifests));
    }
};

// "drama_id" travels as a wire int here, unlike the other drama requests.
struct ResourceListRequest {
    static constexpr std::string_view Code = "020002";
    int32_t drama_id = 0;
    NullableString package_name;
    List<std::string> hash_list;

    static constexpr auto Wire() {
        return RequestRecord("ResourceListRequest", Code, Key("drama_id", &ResourceListRequest::drama_id),
               Key("package_name", &ResourceListRequest::package_name),
               Key("hash_list", &ResourceListRequest::hash_list));
    }
};

struct ResourceListEnvelope {
    Nullable<ResourceListRequest> resourceList = ResourceListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ResourceListEnvelope", At(&ResourceListEnvelope::resourceList));
    }
};

// One resource file, positional: address, (unused), digest, key, size in kilobytes.
struct ResourceFileEntry {
    NullableString url;
    NullableString unused;
    NullableString digest;
    NullableString key;
    int32_t sizeKb = 0;

    static constexpr auto Wire() {
        return ArrayRecord("ResourceFileEntry", At(&ResourceFileEntry::url), At(&ResourceFileEntry::unused),
               At(&ResourceFileEntry::digest), At(&ResourceFileEntry::key), At(&ResourceFileEntry::sizeKb));
    }
};

struct ResourceListResponse {
    List<ResourceFileEntry> files;

    static constexpr auto Wire() {
        return MapRecord("ResourceListResponse", Key("020002", &ResourceListResponse::files));
    }
};

struct DramaSearchRequest {
    static constexpr std::string_view Code = "020005";
    NullableString keyword;

    static constexpr auto Wire() {
        return RequestRecord("DramaSearchRequest", Code, Key("keyword", &DramaSearchRequest::keyword));
    }
};

struct DramaSearchEnvelope {
    Nullable<DramaSearchRequest> search = DramaSearchRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("DramaSearchEnvelope", At(&DramaSearchEnvelope::search));
    }
};

// Written as the empty array; any elements of an answer are skipped.
struct DramaSearchResponse {
    static constexpr auto Wire() {
        return ArrayRecord("DramaSearchResponse");
    }
};

struct DramaSummary {
    int32_t drama_id = 0;
    NullableString title;
    NullableString comment;
    int32_t new_flg = 0;
    NullableString package_name;

    static constexpr auto Wire() {
        return MapRecord("DramaSummary", Key("drama_id", &DramaSummary::drama_id), Key("title", &DramaSummary::title),
               Key("comment", &DramaSummary::comment), Key("new_flg", &DramaSummary::new_flg),
               Key("package_name", &DramaSummary::package_name));
    }
};

struct AppUrlRequest {
    static constexpr std::string_view Code = "010003";
    NullableString package_name;

    static constexpr auto Wire() {
        return RequestRecord("AppUrlRequest", Code, Key("package_name", &AppUrlRequest::package_name));
    }
};

struct AppUrlEnvelope {
    Nullable<AppUrlRequest> appUrl = AppUrlRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("AppUrlEnvelope", At(&AppUrlEnvelope::appUrl));
    }
};

struct UrlInfo {
    NullableString url;

    static constexpr auto Wire() {
        return MapRecord("UrlInfo", Key("url", &UrlInfo::url));
    }
};

struct AppUrlResponse {
    Nullable<UrlInfo> urlInfo;

    static constexpr auto Wire() {
        return MapRecord("AppUrlResponse", Key("010003", &AppUrlResponse::urlInfo));
    }
};

}  // namespace plotwave::server
