#pragma once
// The loading scene, driven through one static front: the full-screen loading panel (LoadingScreenUI) with its
// progress bar, size text and version label; the small busy indicator (the HUD) for short waits over other
// screens; and the loading scene's own dialog stack (LoadingModalUI), for what is shown before the menus exist.
//
//   LoadingUI::SetHudVisible(true);   // around a server call; never shows over the loading panel
//   LoadingUI::SetDataSize(1536, 10240);   // "1.5MB / 10MB"
//
// The screen and HUD flags are process-wide and only stored until the loading component has started; its start
// then shows the panel (whatever was asked before) with the app's version. The dialogs need the scene loaded: asked
// for before that, they are logged as errors and not shown. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/Ref.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::platform::ui {
class Slider;
}  // namespace plotwave::platform::ui

namespace plotwave::ui {

class LoadingModalUI;

// The loading panel: its own object is the panel.
class LoadingScreenUI : public platform::Component {
public:
    TextRef _dataSize;
    platform::Ref<platform::ui::Slider> _progressBar;  // 0 to 1
    TextRef _version;

    // Hiding, or showing a hidden panel, also hides the size text and the bar; showing a shown panel keeps them.
    void SetVisible(bool visible);
    // Shows the bar at `progress` (done / total).
    void SetProgress(float progress);
    // Shows the size text of two amounts in kilobytes.
    void SetDataSize(int done, int total);
    // An empty version hides the label.
    void SetVersion(const std::optional<std::string>& version);

    // "<done>MB / <total>MB": each amount in megabytes rounded to two decimals (a tie to the even digit), in its
    // shortest form with "." whatever the locale: 1536, 10240 give "1.5MB / 10MB".
    static std::string DataSizeText(int done, int total);
};

class LoadingUI : public platform::Component {
public:
    platform::Ref<LoadingScreenUI> _loadingScreen;
    platform::Ref<LoadingModalUI> _modal;
    platform::Ref<platform::SceneObject> _loadingHUD;

    static void SetVisible(bool visible);
    static void SetHudVisible(bool visible);
    static void SetProgress(float progress);
    static void SetDataSize(int done, int total);
    static void SetVersion(const std::optional<std::string>& version);
    static void ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK);
    static void ShowList(std::string title, std::vector<std::string> options, std::function<void(TextAnswer)> onResult);
    static void ShowAnnouncement(std::string title, std::string text, std::optional<std::string> address,
                                 std::function<void()> onClose);
    // Applies the stored flags (nothing before the instance has started).
    static void Refresh();

    static bool ScreenFlag();
    static bool HudFlag();
    // The registered instance (the first one made while none is), or null.
    static LoadingUI* Instance();

    // The process-wide flags and instance; tests start from fresh ones with `LoadingUI::Scoped loading;`.
    struct State {
        platform::Ref<LoadingUI> instance;
        bool screen = false;
        bool hud = false;
        static std::shared_ptr<State> MakeCurrent() { return std::make_shared<State>(); }
    };
    using Scoped = platform::ScopedCurrent<State>;

protected:
    void OnCreated() override;
    void Start() override;

private:
    static State& Flags();
    bool started_ = false;
};

// Attaches the loading scene's components to a built "Loading.json": the panel "LoadingScreen" (its "DataSize",
// "ProgressBar" and "Version"), the HUD "LoadingHUD" and the dialog layer "Dialogs"; the LoadingUI goes on `root`.
LoadingUI* AttachLoadingScene(platform::SceneObject& root);

}  // namespace plotwave::ui
