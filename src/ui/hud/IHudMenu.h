#pragma once
// What the story HUD asks of the menu hub: the floating buttons and the balance headers, the hub's visibility and
// back key, the price check, the menu dialogs of a chapter end (bonus, review, confirm, seasons, more stories) and
// the main menu's restart hook. MainMenuHud is this interface over the real MainMenuController; tests give the HUD
// a recording one. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plotwave::ui {
class MainMenuController;
}  // namespace plotwave::ui

namespace plotwave::ui::hud {

class IHudMenu {
public:
    virtual ~IHudMenu() = default;
    virtual void SetRubyHeaderVisible(bool visible) = 0;
    virtual void SetTicketHeaderVisible(bool visible) = 0;
    // The hub's floating buttons (menu, shop, ...).
    virtual void SetButtonsVisible(bool visible) = 0;
    // The whole menu hub.
    virtual void SetMenuVisible(bool visible) = 0;
    // Asked for the back key when no menu dialog or panel took it; returns whether it used the key.
    virtual void SetBackHandler(std::function<bool()> handler) = 0;
    // Runs after the player confirmed the main menu's restart.
    virtual void SetOnRestart(std::function<void()> action) = 0;
    // True when the user holds these amounts; otherwise the matching offer dialog shows (with the translation of
    // `messageKey` when given) and false is returned.
    virtual bool CheckRequiredAssets(int rubies, int tickets, int points, std::optional<std::string> messageKey) = 0;
    // The chapter bonus dialog when there are rubies; `then` runs after it (at once without one).
    virtual void ShowEpisodeBonus(int tickets, int rubies, std::function<void()> then) = 0;
    // The review prompt when it is due; `onReview` (may be empty) gets the stars.
    virtual void ShowReview(std::function<void(int)> onReview) = 0;
    // A yes/no dialog of translated texts; exactly one answer.
    virtual void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> answer) = 0;
    virtual void ShowSeasonSelection(bool closable) = 0;
    virtual bool HasMoreStories() const = 0;
    virtual void OpenMoreStories() = 0;
};

// IHudMenu over the menu controller (null: every call does nothing, every check fails).
class MainMenuHud final : public IHudMenu {
public:
    explicit MainMenuHud(std::shared_ptr<MainMenuController> menu) : menu_(std::move(menu)) {}
    static std::shared_ptr<IHudMenu> Over(std::shared_ptr<MainMenuController> menu) {
        return std::make_shared<MainMenuHud>(std::move(menu));
    }

    void SetRubyHeaderVisible(bool visible) override;
    void SetTicketHeaderVisible(bool visible) override;
    void SetButtonsVisible(bool visible) override;
    void SetMenuVisible(bool visible) override;
    void SetBackHandler(std::function<bool()> handler) override;
    void SetOnRestart(std::function<void()> action) override;
    bool CheckRequiredAssets(int rubies, int tickets, int points, std::optional<std::string> messageKey) override;
    void ShowEpisodeBonus(int tickets, int rubies, std::function<void()> then) override;
    void ShowReview(std::function<void(int)> onReview) override;
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> answer) override;
    void ShowSeasonSelection(bool closable) override;
    bool HasMoreStories() const override;
    void OpenMoreStories() override;

private:
    std::shared_ptr<MainMenuController> menu_;
};

}  // namespace plotwave::ui::hud
