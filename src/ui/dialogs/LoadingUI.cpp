/*
 * Keeps the loading panel, the busy indicator and the loading dialogs behind static calls that
 * find the registered instance in process-wide state. The two visibility flags are stored first
 * and then applied by Refresh, so they survive until the instance has started. Progress, size and
 * version go straight to the panel and are dropped when there is none. AttachLoadingScene finds
 * the scene's objects by name and fills the references that the other code tests before use.
 */
#include "ui/dialogs/LoadingUI.h"

#include <charconv>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/DeviceInfo.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/DialogLayer.h"
#include "ui/dialogs/LoadingModalUI.h"

namespace plotwave::ui {
namespace {

// Kilobytes as megabytes, two decimals with ties to even, shortest fixed form with "." (never the locale's).
std::string Megabytes(int kilobytes) {
    const double megabytes = static_cast<double>(kilobytes) * (1.0 / 1024);
    // Scaling by 100 puts the second decimal in the units place for rounding: 128 KB is 0.125 MB,
    // 12.5 rounds to the even 12 and gives "0.12", while 384 KB is 0.375 MB, 37.5 rounds to 38 and
    // gives "0.38".
    const double rounded = std::nearbyint(megabytes * 100) / 100;  // the default rounding mode: ties to even
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    // An int of kilobytes is at most seven digits of megabytes plus two decimals, so the 64
    // characters suffice.
    if (error != std::errc()) return "0";
    std::string out(buffer, end);
    // A small negative amount rounds to negative zero, which to_chars writes with its sign: -1 KB
    // becomes -0.0977 after scaling, then "-0".
    return out == "-0" ? "0" : out;
}

// Gives the dialog stack, or logs and returns null when the instance or its stack is absent. The
// callers then drop the request, and its callback is never called.
LoadingModalUI* LoadedModal(const char* what) {
    LoadingUI* loading = LoadingUI::Instance();
    LoadingModalUI* modal = loading ? loading->_modal.Get() : nullptr;
    if (!modal) platform::Log::Error(std::string("Loading screen: not loaded, the ") + what + " is not shown");
    return modal;
}

}  // namespace

// --- the panel ----------------------------------------------------------------------------------------------------

void LoadingScreenUI::SetVisible(bool visible) {
    // Refresh calls this on every flag change, also when only the HUD flag moved. Without this
    // return, a HUD change during loading would hide the bar and size text in mid-progress.
    if (visible && Owner().ActiveSelf()) return;
    Owner().SetActive(visible);
    if (platform::ui::Text* size = _dataSize.Get()) size->Owner().SetActive(false);
    if (platform::ui::Slider* bar = _progressBar.Get()) bar->Owner().SetActive(false);
}

void LoadingScreenUI::SetProgress(float progress) {
    platform::ui::Slider* bar = _progressBar.Get();
    if (!bar) return;
    // The bar starts hidden on each new showing of the panel, so the first progress value has to
    // activate it.
    bar->Owner().SetActive(true);
    bar->SetValueWithoutNotify(progress);
}

void LoadingScreenUI::SetDataSize(int done, int total) {
    platform::ui::Text* size = _dataSize.Get();
    if (!size) return;
    size->Owner().SetActive(true);
    size->SetText(DataSizeText(done, total));
}

void LoadingScreenUI::SetVersion(const std::optional<std::string>& version) {
    platform::ui::Text* label = _version.Get();
    if (!label) return;
    const bool shown = version && !version->empty();
    label->Owner().SetActive(shown);
    if (shown) label->SetText(*version);
}

std::string LoadingScreenUI::DataSizeText(int done, int total) {
    return Megabytes(done) + "MB / " + Megabytes(total) + "MB";
}

// --- the static front ---------------------------------------------------------------------------------------------

LoadingUI::State& LoadingUI::Flags() { return platform::ProcessWide<State>::Get(); }

LoadingUI* LoadingUI::Instance() { return Flags().instance.Get(); }
bool LoadingUI::ScreenFlag() { return Flags().screen; }
bool LoadingUI::HudFlag() { return Flags().hud; }

void LoadingUI::OnCreated() {
    // Start compares itself with this registration, so a second component made while the first
    // lives neither starts nor touches the panel.
    if (!Flags().instance) Flags().instance = this;
}

void LoadingUI::Start() {
    if (Instance() != this) return;
    // Must be set before SetVisible, whose Refresh returns early for an instance that has not
    // started. SetVisible(true) then overwrites a stored false and applies the stored HUD flag as
    // well.
    started_ = true;
    SetVersion(platform::DeviceInfo::VersionName());
    SetVisible(true);
}

void LoadingUI::Refresh() {
    LoadingUI* self = Instance();
    if (!self || !self->started_) return;
    const State& flags = Flags();
    if (LoadingScreenUI* screen = self->_loadingScreen.Get()) screen->SetVisible(flags.screen);
    // The panel wins, but the HUD flag stays stored: with both flags true the HUD is off, and
    // SetVisible(false) then brings it on without another SetHudVisible call.
    if (platform::SceneObject* hud = self->_loadingHUD.Get()) hud->SetActive(flags.hud && !flags.screen);
}

void LoadingUI::SetVisible(bool visible) {
    Flags().screen = visible;
    Refresh();
}

void LoadingUI::SetHudVisible(bool visible) {
    Flags().hud = visible;
    Refresh();
}

void LoadingUI::SetProgress(float progress) {
    // Nothing is stored here, unlike the flags: a value given before the panel exists is lost and
    // has to be sent again.
    LoadingUI* self = Instance();
    if (LoadingScreenUI* screen = self ? self->_loadingScreen.Get() : nullptr) screen->SetProgress(progress);
}

void LoadingUI::SetDataSize(int done, int total) {
    LoadingUI* self = Instance();
    if (LoadingScreenUI* screen = self ? self->_loadingScreen.Get() : nullptr) screen->SetDataSize(done, total);
}

void LoadingUI::SetVersion(const std::optional<std::string>& version) {
    LoadingUI* self = Instance();
    if (LoadingScreenUI* screen = self ? self->_loadingScreen.Get() : nullptr) screen->SetVersion(version);
}

void LoadingUI::ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK) {
    if (LoadingModalUI* modal = LoadedModal("message")) modal->ShowMessage(std::move(caption), std::move(text), std::move(onOK));
}

void LoadingUI::ShowList(std::string title, std::vector<std::string> options, std::function<void(TextAnswer)> onResult) {
    if (LoadingModalUI* modal = LoadedModal("list")) modal->ShowList(std::move(title), std::move(options), std::move(onResult));
}

void LoadingUI::ShowAnnouncement(std::string title, std::string text, std::optional<std::string> address,
                                 std::function<void()> onClose) {
    if (LoadingModalUI* modal = LoadedModal("announcement")) {
        modal->ShowAnnouncement(std::move(title), std::move(text), std::move(address), std::move(onClose));
    }
}

// --- the scene ----------------------------------------------------------------------------------------------------

LoadingUI* AttachLoadingScene(platform::SceneObject& root) {
    auto* loading = root.AddComponent<LoadingUI>();
    if (platform::SceneObject* panel = root.Find("LoadingScreen")) {
        auto* screen = panel->AddComponent<LoadingScreenUI>();
        // A missing child is passed over without a warning. Its reference stays null, and the
        // panel's setters skip it.
        if (platform::SceneObject* size = panel->Find("DataSize")) screen->_dataSize = size->GetComponent<platform::ui::Text>();
        if (platform::SceneObject* bar = panel->Find("ProgressBar")) screen->_progressBar = bar->GetComponent<platform::ui::Slider>();
        if (platform::SceneObject* version = panel->Find("Version")) screen->_version = version->GetComponent<platform::ui::Text>();
        loading->_loadingScreen = screen;
    } else {
        platform::Log::Warning("Loading screen: the scene has no 'LoadingScreen'");
    }
    // Find may give null here; Refresh then leaves the HUD out.
    loading->_loadingHUD = root.Find("LoadingHUD");
    if (platform::SceneObject* layer = root.Find("Dialogs")) {
        loading->_modal = AttachLoadingModalUI(*layer);
    } else {
        platform::Log::Warning("Loading screen: the scene has no 'Dialogs'");
    }
    return loading;
}

}  // namespace plotwave::ui
