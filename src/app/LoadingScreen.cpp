/*
 * Forwards the app's loading screen calls to the static functions of ui::LoadingUI. The class
 * keeps no state, so what is visible lives in LoadingUI, and two screens made here would drive the
 * same front. Callers get it only as an ILoadingScreen from the factory at the end.
 */
#include "app/LoadingScreen.h"

#include "ui/dialogs/LoadingUI.h"

namespace plotwave::app {
namespace {

class LoadingScreen final : public ILoadingScreen {
public:
    void SetVisible(bool visible) override { ui::LoadingUI::SetVisible(visible); }
    void SetHudVisible(bool visible) override { ui::LoadingUI::SetHudVisible(visible); }
    void SetProgress(float progress) override { ui::LoadingUI::SetProgress(progress); }
    void SetDataSize(int doneKb, int totalKb) override { ui::LoadingUI::SetDataSize(doneKb, totalKb); }
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override {
        // Title, text and callback arrive by value, so they are moved on and not copied a second
        // time.
        ui::LoadingUI::ShowMessage(std::move(title), std::move(text), std::move(onOK));
    }
    void ShowList(std::string title, std::vector<std::string> options,
                  std::function<void(std::optional<std::string>)> onResult) override {
        ui::LoadingUI::ShowList(std::move(title), std::move(options), std::move(onResult));
    }
    void ShowAnnouncement(std::string title, std::string text, std::optional<std::string> imageUrl,
                          std::function<void()> onClose) override {
        ui::LoadingUI::ShowAnnouncement(std::move(title), std::move(text), std::move(imageUrl), std::move(onClose));
    }
};

}  // namespace

// The class stays private to this unit, so the app depends on the interface and not on the user
// interface's header.
std::shared_ptr<ILoadingScreen> MakeLoadingScreen() { return std::make_shared<LoadingScreen>(); }

}  // namespace plotwave::app
