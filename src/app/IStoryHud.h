#pragma once
// What the app controller asks of the story HUD, the one object that answers the story engine's app callbacks:
// the language's Japanese mode and, before each chapter plays, the play context. The story HUD of the user
// interface implements it (through an adapter here, as the user interface sits below the app). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/IMainMenuController.h"
#include "server/api/GameService.h"
#include "storage/SaveStore.h"
#include "story/DramaData.h"
#include "story/Transcript.h"

namespace plotwave::app {

using NetworkErrorAction = std::function<void(std::string textOrKey, std::function<void()> action)>;
using UserStatusAction = std::function<void(const server::UserState& user)>;

class IStoryHud {
public:
    virtual ~IStoryHud() = default;
    // Japanese mode on exactly for the language "日本語".
    virtual void SetLanguage(const std::string& language) = 0;
    virtual bool IsJapaneseMode() const = 0;
    // Starts a play context; replaces the previous one. `client` is null only where no real game service runs.
    virtual void Init(std::shared_ptr<story::DramaData> drama, std::function<void()> uploadSave,
                      std::function<void()> playFromSave, server::GameService* client,
                      std::shared_ptr<IMainMenuController> ui, std::shared_ptr<storage::SaveStore> save,
                      std::shared_ptr<story::Transcript> backlog, UserStatusAction updateUserStatus,
                      NetworkErrorAction showNetworkError) = 0;
};

}  // namespace plotwave::app
