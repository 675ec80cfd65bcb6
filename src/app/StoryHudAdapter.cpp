/*
 * Owns the user interface's story HUD and hands it each play context, wrapping the game service
 * and the menu in the HUD's own interfaces on the way. Language calls pass straight through.
 */
#include "app/StoryHudAdapter.h"

#include "app/MainMenuAdapter.h"
#include "ui/hud/IHudGameService.h"
#include "ui/hud/IHudMenu.h"

namespace plotwave::app {

StoryHudAdapter::StoryHudAdapter(IAnalyticsTracker* analytics)
    : hud_(std::make_unique<ui::hud::StoryHud>(analytics)) {}

StoryHudAdapter::~StoryHudAdapter() = default;

void StoryHudAdapter::SetLanguage(const std::string& language) { hud_->SetLanguage(language); }
bool StoryHudAdapter::IsJapaneseMode() const { return hud_->IsJapaneseMode(); }

void StoryHudAdapter::Init(std::shared_ptr<story::DramaData> drama, std::function<void()> uploadSave,
                           std::function<void()> playFromSave, server::GameService* client,
                           std::shared_ptr<IMainMenuController> ui, std::shared_ptr<storage::SaveStore> save,
                           std::shared_ptr<story::Transcript> backlog, UserStatusAction updateUserStatus,
                           NetworkErrorAction showNetworkError) {
    // The cast yields null both for a null menu and for another implementation, so neither needs
    // its own check.
    auto* adapter = dynamic_cast<MainMenuAdapter*>(ui.get());
    // The HUD gets shared ownership of the menu controller, not of the adapter, so the controller
    // can outlive the adapter that made it.
    hud_->Init(std::move(drama), std::move(uploadSave), std::move(playFromSave),
               ui::hud::GameServiceHud::Over(client),
               ui::hud::MainMenuHud::Over(adapter ? adapter->Shared() : nullptr), std::move(save),
               std::move(backlog), std::move(updateUserStatus), std::move(showNetworkError));
}

}  // namespace plotwave::app
