#pragma once
// The small records of namespace Data that the app shell and the server client keep on the device,
// and the registration of every record type this library stores.
//
//   AnalyticsData (+ Metrics, AssetDownload, Review)   "anl.dat": a list of events
//   UG                                                  "ug": the device identity pair
//   I18NData                                            the localised-text file ("lang.dat")
//   LegacyVarsData                                      old server saves (JSON text, not a container)
// The cached drama package (Data.DramaData) holds a story record and lives with the story records.

#include <string>

#include "storage/Record.h"

namespace plotwave::storage {

// Registers SaveData, LocalSaveData, PlaybackSettings, LocalUserSettings and the Data records.
// Idempotent; every reader of this library's files calls it.
void RegisterStorageRecords();

// A queued analytics event; each element of "anl.dat" is stored under its derived type.
struct AnalyticsData : Record {
    Text id = FreshId(&NewId);  // 8 characters of [a-z0-9], drawn when the event is made

    // The event kind ("metrics", "asset_download", "review"); not stored.
    virtual std::string_view TypeName() const = 0;
    // 8 characters drawn from "abcdefghijklmnopqrstuvwxyz0123456789" by the calling thread's random source.
    static std::string NewId();

    PLOTWAVE_ABSTRACT_RECORD(AnalyticsData, Record, "Data.AnalyticsData", PLOTWAVE_FIELD(id))
};

struct MetricsAnalyticsData : AnalyticsData {
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    Text key;
    Text value;
    std::string_view TypeName() const override { return "metrics"; }
    PLOTWAVE_RECORD(MetricsAnalyticsData, AnalyticsData, "Data.MetricsAnalyticsData", PLOTWAVE_FIELD(episode_id),
                    PLOTWAVE_FIELD(chapter_id), PLOTWAVE_FIELD(key), PLOTWAVE_FIELD(value))
};

struct AssetDownloadAnalyticsData : AnalyticsData {
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    int32_t asset_num = 0;
    int32_t ms = 0;
    std::string_view TypeName() const override { return "asset_download"; }
    PLOTWAVE_RECORD(AssetDownloadAnalyticsData, AnalyticsData, "Data.AssetDownloadAnalyticsData",
                    PLOTWAVE_FIELD(episode_id), PLOTWAVE_FIELD(chapter_id), PLOTWAVE_FIELD(asset_num),
                    PLOTWAVE_FIELD(ms))
};

struct ReviewAnalyticsData : AnalyticsData {
    int32_t star = 0;
    std::string_view TypeName() const override { return "review"; }
    PLOTWAVE_RECORD(ReviewAnalyticsData, AnalyticsData, "Data.ReviewAnalyticsData", PLOTWAVE_FIELD(star))
};

// The device identity pair (the uuid and guid of the token request). Holds credentials: never log it.
struct UG : Record {
    Text u;
    Text g;
    PLOTWAVE_RECORD(UG, Record, "Data.UG", PLOTWAVE_FIELD(u), PLOTWAVE_FIELD(g))
};

// The texts of one language, keyed by localisation key, with their version.
struct I18NData : Record {
    int32_t languageId = 0;
    Text version;
    OrderedMap<std::string, std::string> data;
    PLOTWAVE_RECORD(I18NData, Record, "Data.I18NData", PLOTWAVE_FIELD(languageId), PLOTWAVE_FIELD(version),
                    PLOTWAVE_FIELD(data))
};

// The float and text story variables of an old server save.
struct LegacyVarsData : Record {
    OrderedMap<std::string, float> fvar;
    OrderedMap<std::string, std::string> svar;
    PLOTWAVE_RECORD(LegacyVarsData, Record, "Data.LegacyVarsData", PLOTWAVE_FIELD(fvar), PLOTWAVE_FIELD(svar))
};

}  // namespace plotwave::storage
