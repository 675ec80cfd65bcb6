#pragma once
// LocalUserSettings: the user's settings, stored as "cfg.dat" in the user data store.

#include <string>

#include "storage/PlaybackSettings.h"

namespace plotwave::storage {

struct LocalUserSettings : PlaybackSettings {
    Text language;                       // the display title of the chosen language; absent before a choice
    int32_t lastAskedForReviewTime = 0;  // Unix seconds of the last review-prompt check, 0 when never
    bool userReviewedAsPerfect = false;  // set after a five-star answer

    // The settings stored under `name`, or defaults when none can be read (a damaged file is logged
    // once as an error). Never fails; the result remembers `name` for Write.
    static std::shared_ptr<LocalUserSettings> Read(std::string_view name);
    // Stores the settings under the remembered name; false on any failure (the old file stays).
    [[nodiscard]] bool Write() const;

    const std::string& FileName() const { return fileName_; }

    PLOTWAVE_RECORD(LocalUserSettings, PlaybackSettings, "Plotwave.Player.StoryHost.LocalUserSettings",
                    PLOTWAVE_FIELD(language), PLOTWAVE_FIELD(lastAskedForReviewTime),
                    PLOTWAVE_FIELD(userReviewedAsPerfect))

private:
    std::string fileName_;  // not stored
};

}  // namespace plotwave::storage
