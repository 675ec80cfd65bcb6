#pragma once
// The loading scene as the app controller drives it: the full-screen panel with its progress, the small busy
// indicator, and the scene's own message and list dialogs (shown before the menus exist). Texts arrive already
// translated. LoadingScreen (LoadingScreen.h) forwards to the loading scene's static front. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plotwave::app {

class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetHudVisible(bool visible) = 0;
    // done / total, 0 to 1.
    virtual void SetProgress(float progress) = 0;
    // Both in kilobytes.
    virtual void SetDataSize(int doneKb, int totalKb) = 0;
    // A message with an optional title; onOK (may be empty) runs when the player confirms.
    virtual void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) = 0;
    // A list that only a choice closes; the answer is the chosen option, or none.
    virtual void ShowList(std::string title, std::vector<std::string> options,
                          std::function<void(std::optional<std::string>)> onResult) = 0;
    // An announcement dialog on the loading screen's dialog stack (the last shown on top); onClose (may be empty)
    // runs when the player closes it.
    virtual void ShowAnnouncement(std::string title, std::string text, std::optional<std::string> imageUrl,
                                  std::function<void()> onClose) = 0;
};

}  // namespace plotwave::app
