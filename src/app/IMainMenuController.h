#pragma once
// What the app controller's start sequence asks of the main menu controller, which is the only way into the menu
// hub: the settings and languages it shows, the seasons, the name input, the house advert and the user status.
// The menu controller of the user interface implements it (through an adapter here, as the user interface sits
// below the app). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/TextureLoader.h"
#include "server/api/GameService.h"
#include "storage/LocalUserSettings.h"
#include "storage/Record.h"

namespace plotwave::app {

// One season of the season selection, built from a drama episode.
struct SeasonInfo {
    std::string id;
    std::string title;                  // may be empty
    resources::TextureRef thumbnail;    // may be null
    std::function<void()> select;       // the app controller's selection action
};

class IMainMenuController {
public:
    virtual ~IMainMenuController() = default;
    // The settings record the settings panels edit (shared with the app controller).
    virtual void SetSettings(std::shared_ptr<storage::LocalUserSettings> settings) = 0;
    // The options of the language list.
    virtual void SetLanguages(std::vector<std::string> languages) = 0;
    // None: a drama of one season.
    virtual void SetSeasons(std::optional<std::vector<SeasonInfo>> seasons) = 0;
    virtual void SetCurrentSeason(const storage::Text& seasonId) = 0;
    virtual void ShowSeasonSelection(bool closable) = 0;
    // Closes every menu dialog (no pending answer runs) and the menus.
    virtual void CloseAll() = 0;
    // The name input, offering the player name; its answer goes to the onNameEntered hook.
    virtual void ShowChangeName(bool closable) = 0;
    // The hook of the name input's answer (none when the player closed it).
    virtual void SetOnNameEntered(std::function<void(const storage::Text& name)> onNameEntered) = 0;
    virtual void SetPlayerName(std::string name) = 0;
    // A house advert of the placement; onDone runs once it is answered (or when there is none).
    virtual void ShowAd(server::BannerPlacement placement, std::function<void()> onDone) = 0;
    // The balances and times of a user state; the continuation (may be empty) runs after.
    virtual void UpdateUserStatus(const server::UserState& user, std::function<void()> continuation) = 0;
};

}  // namespace plotwave::app
