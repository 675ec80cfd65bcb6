#pragma once
// DramaData: the drama record (episodes and their chapter entries), and the cached drama package
// of "drama.dat" (data::DramaData, stored as Data.DramaData).

#include <string>
#include <vector>

#include "story/Command.h"

namespace plotwave::story {

enum class Orientation : int32_t { Portrait = 0, Landscape = 1 };
PLOTWAVE_ENUM(Orientation, "Orientation", {"Portrait", 0}, {"Landscape", 1})

struct DramaData : storage::Record {
    using Orientation = story::Orientation;  // stored as DramaData+Orientation

    struct Chapter : storage::Record {
        storage::Text id = storage::FreshId(&Command::NewId);
        storage::Text path;  // the chapter's story file
        storage::Map<std::string, std::string> modules;  // e.g. "Scene2D" → the scene file
        storage::Array<std::string> assets;
        PLOTWAVE_RECORD(Chapter, storage::Record, "Plotwave.Player.Drama.DramaData+Chapter", PLOTWAVE_FIELD(id),
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(modules), PLOTWAVE_FIELD(assets))
    };

    struct Episode : storage::Record {
        storage::Text id = storage::FreshId(&Command::NewId);
        storage::Text name;
        storage::Text thumbnail;
        storage::Array<std::shared_ptr<Chapter>> chapters;
        PLOTWAVE_RECORD(Episode, storage::Record, "Plotwave.Player.Drama.DramaData+Episode", PLOTWAVE_FIELD(id),
                        PLOTWAVE_FIELD(name), PLOTWAVE_FIELD(thumbnail), PLOTWAVE_FIELD(chapters))
    };

    storage::Text id = storage::FreshId(&Command::NewId);
    storage::Text package;
    storage::Text lang;
    storage::Text defaultPlayerName;
    Orientation orientation = Orientation::Portrait;
    storage::Array<std::shared_ptr<Episode>> episodes;
    PLOTWAVE_RECORD(DramaData, storage::Record, "Plotwave.Player.Drama.DramaData", PLOTWAVE_FIELD(id),
                    PLOTWAVE_FIELD(package), PLOTWAVE_FIELD(lang), PLOTWAVE_FIELD(defaultPlayerName),
                    PLOTWAVE_FIELD(orientation), PLOTWAVE_FIELD(episodes))
};

namespace data {

// The drama package last received from the server ("drama.dat").
struct DramaData : storage::Record {
    storage::Text hash;
    std::shared_ptr<story::DramaData> drama;
    storage::Map<std::string, std::string> assets;  // asset path → content hash
    storage::Map<std::string, storage::OrderedMap<std::string, std::string>> choiceMetrics;
    PLOTWAVE_RECORD(DramaData, storage::Record, "Data.DramaData", PLOTWAVE_FIELD(hash), PLOTWAVE_FIELD(drama),
                    PLOTWAVE_FIELD(assets), PLOTWAVE_FIELD(choiceMetrics))
};

}  // namespace data
}  // namespace plotwave::story
