#pragma once
// The user's playback preferences, handed to every story module that listens for settings.

#include "storage/Record.h"

namespace plotwave::storage {

struct PlaybackSettings : Record {
    float mainVolume = 1.0f;           // master volume of sound and video, 0 to 1
    float textBackgroundAlpha = 0.6f;  // opacity of the dialogue text box backgrounds
    float autoModeSpeed = 0.5f;        // auto-advance speed, 0 to 1
    bool textAnimation = true;         // dialogue text is typed out character by character

    PLOTWAVE_RECORD(PlaybackSettings, Record, "Plotwave.Player.PlaybackSettings", PLOTWAVE_FIELD(mainVolume),
                    PLOTWAVE_FIELD(textBackgroundAlpha), PLOTWAVE_FIELD(autoModeSpeed), PLOTWAVE_FIELD(textAnimation))
};

}  // namespace plotwave::storage
