#pragma once
// The user interface's story HUD as the app controller's: the play context handed on in the HUD's terms, the game
// service through the HUD's own adapter and the menu through the HUD's menu over the menu controller that the
// main menu adapter made. The adapter owns the HUD, which makes the story UI presenter. Main thread only.

#include <memory>

#include "app/IStoryHud.h"
#include "ui/hud/StoryHud.h"

namespace plotwave::app {

class IAnalyticsTracker;

class StoryHudAdapter final : public IStoryHud {
public:
    // `analytics` may be null (every report is skipped).
    explicit StoryHudAdapter(IAnalyticsTracker* analytics);
    ~StoryHudAdapter() override;

    ui::hud::StoryHud& Hud() { return *hud_; }

    void SetLanguage(const std::string& language) override;
    bool IsJapaneseMode() const override;
    // A menu that is no MainMenuAdapter gives the HUD a menu that does nothing; a null client gives it none.
    void Init(std::shared_ptr<story::DramaData> drama, std::function<void()> uploadSave,
              std::function<void()> playFromSave, server::GameService* client,
              std::shared_ptr<IMainMenuController> ui, std::shared_ptr<storage::SaveStore> save,
              std::shared_ptr<story::Transcript> backlog, UserStatusAction updateUserStatus,
              NetworkErrorAction showNetworkError) override;

private:
    std::unique_ptr<ui::hud::StoryHud> hud_;
};

}  // namespace plotwave::app
