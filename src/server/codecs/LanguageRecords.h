#pragma once
// The language list, the language choice and the localised-text bundle.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"

namespace plotwave::server {

struct LanguageListRequest {
    static constexpr std::string_view Code = "070001";
    NullableString app_type_id;

    static constexpr auto Wire() {
        return RequestRecord("LanguageListRequest", Code, Key("app_type_id", &LanguageListRequest::app_type_id));
    }
};

struct LanguageListEnvelope {
    Nullable<LanguageListRequest> languageList = LanguageListRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("LanguageListEnvelope", At(&LanguageListEnvelope::languageList));
    }
};

// A language: the server knows it by "id", the app by "title".
struct LanguageInfo {
    int32_t id = 0;
    NullableString title;
    NullableString version;
    NullableString iso;

    static constexpr auto Wire() {
        return MapRecord("LanguageInfo", Key("id", &LanguageInfo::id), Key("title", &LanguageInfo::title),
               Key("version", &LanguageInfo::version), Key("iso", &LanguageInfo::iso));
    }
};

struct LanguageListResponse {
    List<LanguageInfo> languages;

    static constexpr auto Wire() {
        return MapRecord("LanguageListResponse", Key("070001", &LanguageListResponse::languages));
    }
};

struct LanguageSetRequest {
    static constexpr std::string_view Code = "050007";
    NullableString language_id;

    static constexpr auto Wire() {
        return RequestRecord("LanguageSetRequest", Code, Key("language_id", &LanguageSetRequest::language_id));
    }
};

struct LanguageSetEnvelope {
    Nullable<LanguageSetRequest> languageSet = LanguageSetRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("LanguageSetEnvelope", At(&LanguageSetEnvelope::languageSet),
               At(&LanguageSetEnvelope::userStatus));
    }
};

struct LanguageSetResponse {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("LanguageSetResponse", Key("050001", &LanguageSetResponse::userStatus));
    }
};

struct I18nRequest {
    static constexpr std::string_view Code = "070002";
    NullableString language_id;

    static constexpr auto Wire() {
        return RequestRecord("I18nRequest", Code, Key("language_id", &I18nRequest::language_id));
    }
};

struct I18nEnvelope {
    Nullable<I18nRequest> i18n = I18nRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("I18nEnvelope", At(&I18nEnvelope::i18n));
    }
};

// One localised text, positional: key, text.
struct I18nEntry {
    NullableString key;
    NullableString text;

    static constexpr auto Wire() {
        return ArrayRecord("I18nEntry", At(&I18nEntry::key), At(&I18nEntry::text));
    }
};

struct I18nBundle {
    int32_t language_id = 0;
    NullableString version;
    List<I18nEntry> i18n;

    static constexpr auto Wire() {
        return MapRecord("I18nBundle", Key("language_id", &I18nBundle::language_id),
               Key("version", &I18nBundle::version), Key("i18n", &I18nBundle::i18n));
    }
};

struct I18nResponse {
    Nullable<I18nBundle> bundle;

    static constexpr auto Wire() {
        return MapRecord("I18nResponse", Key("070002", &I18nResponse::bundle));
    }
};

}  // namespace plotwave::server
