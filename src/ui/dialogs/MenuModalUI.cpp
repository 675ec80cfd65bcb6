/*
 * Turns each typed show call into one request for the matching widget and pushes it with
 * PushWithResult. The factory lambda receives the stack's wrapper around the caller's action and
 * builds the request with it. Default and bonus texts are resolved to plain strings before the
 * push, so a later language change does not alter a dialog already asked for. Only ShowAd can
 * answer without a dialog, and only it adds a cleanup step.
 */
#include "ui/dialogs/MenuModalUI.h"

#include "app/text/LocalizedText.h"
#include "resources/TextureLoader.h"
#include "ui/dialogs/ModalRequests.h"

namespace plotwave::ui {
namespace {

std::string Translated(const char* key) { return app::LocalizedText::Resolve(app::LocalizedText(key)); }

}  // namespace

std::string FormatText(const std::string& text, std::string_view value) {
    static constexpr std::string_view kPlaceholder = "{0}";
    std::string out;
    out.reserve(text.size() + value.size());
    size_t from = 0;
    // The search runs over the original text and resumes after each placeholder, so a "{0}" inside
    // the value is not replaced again. "{0} of {0}" with "5" gives "5 of 5"; a text without the
    // placeholder is copied whole by the last append.
    for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + kPlaceholder.size();
    }
    out.append(text, from);
    return out;
}

void MenuModalUI::ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> action) {
    PushWithResult(std::move(action), [&](std::function<void(bool)> wrapper) {
        return std::make_shared<ConfirmModalRequest>(_confirm, std::move(caption), std::move(text), std::move(wrapper));
    });
}

void MenuModalUI::ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> action) {
    // Only an absent message takes the default; an empty string counts as given and is shown as it
    // is.
    std::string text = message ? std::move(*message) : Translated("MS_NOT_ENOUGH_RUBY");
    PushWithResult(std::move(action), [&](std::function<void(bool)> wrapper) {
        return std::make_shared<NotEnoughCurrencyModalRequest>(_notEnoughRuby, std::move(text), std::move(wrapper));
    });
}

void MenuModalUI::ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> action) {
    std::string text = message ? std::move(*message) : Translated("GET_TICKET_NOW");
    PushWithResult(std::move(action), [&](std::function<void(bool)> wrapper) {
        // The ticket reference is converted to the ruby widget's type, which lets one request
        // class serve both dialogs.
        return std::make_shared<NotEnoughCurrencyModalRequest>(platform::Ref<ModalNotEnoughRuby>(_notEnoughTicket),
                                                               std::move(text), std::move(wrapper));
    });
}

void MenuModalUI::ShowBonus(int rubies, const char* title, const char* one, const char* many,
                            std::function<void()> action) {
    // The singular text is used without substitution, so a "{0}" in it would be shown literally.
    // Zero takes the plural text: 0 gives "0" in the placeholder, 5 gives "5".
    std::string text = rubies == 1 ? Translated(one) : FormatText(Translated(many), std::to_string(rubies));
    PushWithResult(std::move(action), [&](std::function<void()> wrapper) {
        return std::make_shared<PrizeModalRequest>(_prizeRuby, Translated(title), std::move(text), std::move(wrapper));
    });
}

void MenuModalUI::ShowLoginBonus(int rubies, std::function<void()> action) {
    ShowBonus(rubies, "LOGIN_BONUS_TITLE", "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", std::move(action));
}

void MenuModalUI::ShowEpisodeBonus(int rubies, std::function<void()> action) {
    ShowBonus(rubies, "CHAPTER_COMPLETE_BONUS_TITLE", "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE",
              "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", std::move(action));
}

void MenuModalUI::ShowList(std::string title, std::vector<std::string> options, std::function<void(TextAnswer)> action) {
    PushWithResult(std::move(action), [&](std::function<void(TextAnswer)> wrapper) {
        // The true makes the list closable, so Cancel answers null here, unlike the loading
        // scene's list.
        return std::make_shared<ListModalRequest>(_list, std::move(title), std::move(options), true, std::move(wrapper));
    });
}

void MenuModalUI::ShowNameInput(std::string title, std::string initialText, int characterLimit, bool closable,
                                std::function<void(TextAnswer)> action) {
    PushWithResult(std::move(action), [&](std::function<void(TextAnswer)> wrapper) {
        return std::make_shared<InputModalRequest>(_input, std::move(title), std::move(initialText), characterLimit,
                                                   closable, std::move(wrapper));
    });
}

void MenuModalUI::ShowReview(std::function<void(int)> action) {
    PushWithResult(std::move(action), [&](std::function<void(int)> wrapper) {
        return std::make_shared<ReviewModalRequest>(_review, std::move(wrapper));
    });
}

void MenuModalUI::ShowAd(Picture picture, std::function<void(bool)> action) {
    if (!picture) {
        // The answer comes before ShowAd returns and bypasses the stack, so callers must be ready
        // for their action to run inside this call.
        if (action) action(false);
        return;
    }
    // Released after the answer: the request's reference goes with its dialog, this one once the caller has run.
    auto held = std::make_shared<Picture>(picture);
    // The held copy has to be made before this point, because the factory moves the picture into
    // the request. The last lambda keeps that copy alive until the unload.
    PushWithResult(
        std::move(action),
        [&](std::function<void(bool)> wrapper) {
            return std::make_shared<AdModalRequest>(_ad, std::move(picture), std::move(wrapper));
        },
        [held] { resources::TextureLoader::UnloadTexture(*held); });
}

}  // namespace plotwave::ui
