#pragma once
// The menu hub's dialog layer: typed show operations over the standard dialogs with the menu's default texts.
// Each pushes one request with the stack's result wrapper (the dialog closes first, then the caller's action
// runs once). Texts are looked up when the dialog is asked for.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/dialogs/ModalUI.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

class MenuModalUI : public ModalUI {
public:
    platform::Ref<ModalList> _list;
    platform::Ref<ModalInput> _input;
    platform::Ref<ModalPrize> _prizeRuby;
    platform::Ref<ModalNotEnoughRuby> _notEnoughRuby;
    platform::Ref<ModalNotEnoughTicket> _notEnoughTicket;
    platform::Ref<ModalReview> _review;
    platform::Ref<ModalConfirm> _confirm;
    platform::Ref<ModalAd> _ad;

    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> action);
    // A null message is the translation of "MS_NOT_ENOUGH_RUBY".
    void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> action);
    // A null message is the translation of "GET_TICKET_NOW".
    void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> action);
    // "LOGIN_BONUS_TITLE"; "LOGIN_BONUS_RUBY_MESSAGE" for exactly one ruby, else "LOGIN_BONUS_RUBIES_MESSAGE"
    // with the number in place of "{0}".
    void ShowLoginBonus(int rubies, std::function<void()> action);
    // As ShowLoginBonus with the "CHAPTER_COMPLETE_BONUS_" texts.
    void ShowEpisodeBonus(int rubies, std::function<void()> action);
    void ShowList(std::string title, std::vector<std::string> options, std::function<void(TextAnswer)> action);
    void ShowNameInput(std::string title, std::string initialText, int characterLimit, bool closable,
                       std::function<void(TextAnswer)> action);
    void ShowReview(std::function<void(int)> action);
    // No picture: action(false) at once and no dialog. Otherwise the banner; after the answer the picture is
    // released here as well.
    void ShowAd(Picture picture, std::function<void(bool)> action);

private:
    void ShowBonus(int rubies, const char* title, const char* one, const char* many, std::function<void()> action);
};

// `text` with every "{0}" replaced by `value`; any other brace is kept as it is, never an error.
std::string FormatText(const std::string& text, std::string_view value);

}  // namespace plotwave::ui
