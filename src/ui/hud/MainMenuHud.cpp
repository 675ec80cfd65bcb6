/*
 * Passes the HUD's menu requests on to the shared menu controller. Every method tests the pointer
 * first, so a HUD built over no controller can still run a chapter. Callbacks and texts are moved
 * through rather than copied, and nothing is kept here besides that pointer.
 */
#include "ui/hud/IHudMenu.h"

#include "ui/menu/MainMenuController.h"

namespace plotwave::ui::hud {

void MainMenuHud::SetRubyHeaderVisible(bool visible) {
    if (menu_) menu_->SetRubyHeaderVisible(visible);
}
void MainMenuHud::SetTicketHeaderVisible(bool visible) {
    if (menu_) menu_->SetTicketHeaderVisible(visible);
}
void MainMenuHud::SetButtonsVisible(bool visible) {
    if (menu_) menu_->SetButtonsVisible(visible);
}
void MainMenuHud::SetMenuVisible(bool visible) {
    if (menu_) menu_->SetMenuVisible(visible);
}
void MainMenuHud::SetBackHandler(std::function<bool()> handler) {
    if (menu_) menu_->SetBackHandler(std::move(handler));
}
void MainMenuHud::SetOnRestart(std::function<void()> action) {
    // The restart action is a plain field of the controller, so setting it replaces the action of
    // the previous play context.
    if (menu_) menu_->onRestart = std::move(action);
}
bool MainMenuHud::CheckRequiredAssets(int rubies, int tickets, int points, std::optional<std::string> messageKey) {
    // Without a controller the result is false, which RunPurchase takes as a refusal and ends the
    // purchase.
    return menu_ && menu_->CheckRequiredAssets(rubies, tickets, points, std::move(messageKey));
}
// Runs `then` itself when there is no controller, because the caller's next step hangs on it.
void MainMenuHud::ShowEpisodeBonus(int tickets, int rubies, std::function<void()> then) {
    if (menu_) menu_->ShowEpisodeBonus(tickets, rubies, std::move(then));
    else if (then) then();
}
void MainMenuHud::ShowReview(std::function<void(int)> onReview) {
    if (menu_) menu_->ShowReview(std::move(onReview));
}
void MainMenuHud::ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> answer) {
    if (menu_) menu_->ShowConfirm(std::move(caption), std::move(text), std::move(answer));
}
void MainMenuHud::ShowSeasonSelection(bool closable) {
    if (menu_) menu_->ShowSeasonSelection(closable);
}
bool MainMenuHud::HasMoreStories() const { return menu_ && menu_->HasMoreStories(); }
void MainMenuHud::OpenMoreStories() {
    if (menu_) menu_->OpenMoreStories();
}

}  // namespace plotwave::ui::hud
