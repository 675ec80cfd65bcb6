/*
 * Drives the story's text box: the line, the speaker plate and the buttons. SetText shows a line
 * in one of three ways: as the input field's placeholder, at once, or typed out, in which case
 * Update reveals it frame by frame until the end or SkipTyping. The Japanese mode is not stored
 * but read from which text object is active, so SetJapaneseMode has to come before the SetText it
 * should affect. SetSpeaker works apart from the line and refits the plate for each name that is
 * not empty.
 */
#include "ui/story/GameTextUI.h"

#include <algorithm>
#include <cmath>

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/TextLayout.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {

using platform::ui::LayoutRebuilder;
using platform::ui::Text;

namespace {

// The size at which the reference line is measured; FitJapaneseFont scales from it.
constexpr float kReferenceFontSize = 16;
constexpr const char* kReferenceLetter = "\xE3\x81\x82";  // U+3042, the hiragana letter a

}  // namespace

// A missing part is skipped, so a scene may leave references unbound.
void GameTextUI::Show(const platform::ui::Graphic* graphic, bool shown) {
    if (graphic) graphic->Owner().SetActive(shown);
}

void GameTextUI::Show(const platform::ui::RectTransform* rect, bool shown) {
    if (rect) rect->Owner().SetActive(shown);
}

void GameTextUI::Start() {
    // The submit label's scene text is its localisation key.
    app::LocalizedText::Bind(_submitLabel.Get());
}

// Falls back to the Japanese text without looking at its active state, so the result is null only
// when that object is missing.
Text* GameTextUI::CurrentText() const {
    if (Text* text = _text.Get(); text && text->Owner().ActiveSelf()) return text;
    return _textJp.Get();
}

// --- The line -------------------------------------------------------------------------------------------------

void GameTextUI::SetText(const std::string& text) {
    typing_ = false;  // the line typed so far is dropped, not completed
    Text* shown = CurrentText();
    if (text.empty()) {
        if (platform::ui::InputField* field = _textInput.Get()) field->SetTextWithoutNotify({});
        if (shown) shown->SetText({});
        return;
    }
    story::RichText rich(text);
    std::string display = text;
    if (IsJapaneseMode()) {
        display = story::TextLayout::WrapLines(rich.GetPlainText(), _jpCharsPerLine);
        // Parsed again from the wrapped text, so the typing counts and shows the same string as
        // the direct display, line breaks included.
        rich = story::RichText(display);
        FitJapaneseFont();
        shown = CurrentText();
    }
    // Input mode returns before typing starts, so IsTypingDone is true at once for a placeholder.
    if (inputHandler_) {
        if (Text* placeholder = _textInputPlaceholder.Get()) placeholder->SetText(display);
        if (platform::ui::InputField* field = _textInput.Get()) field->SetTextWithoutNotify({});
        return;
    }
    if (!shown) return;
    if (!UseTypeAnimation || typingSpeed_ <= 0) {
        shown->SetText(display);
        return;
    }
    // The text starts empty and Update fills it; the line is kept parsed in line_ for that.
    shown->SetText({});
    line_ = std::move(rich);
    typingTime_ = 0;
    typing_ = true;
}

void GameTextUI::FitJapaneseFont() {
    Text* jp = _textJp.Get();
    if (!jp) return;
    // The designed size is saved before the measurement below overwrites the font size.
    if (jpDesignedSize_ <= 0) jpDesignedSize_ = jp->fontSize;
    if (jpReferenceWidth_ < 0.001f) {
        std::string reference;
        for (int i = 0; i < _jpCharsPerLine; ++i) reference += kReferenceLetter;
        jp->SetText(reference);
        jp->fontSize = kReferenceFontSize;
        jpReferenceWidth_ = jp->PreferredWidth();
    }
    // The rebuild brings the rectangle's width up to date before it is used below. The negated
    // comparison that follows also catches a NaN width, and its reset to 0 makes the next call
    // measure again.
    LayoutRebuilder::ForceRebuildLayoutImmediate(jp->Rect());
    if (!(jpReferenceWidth_ >= 0.001f)) {
        // The font has no measurable U+3042: keep the designed size rather than divide by (almost) zero.
        jpReferenceWidth_ = 0;
        jp->fontSize = jpDesignedSize_;
        return;
    }
    // With a reference width of 288 and a text 400 wide, 400 × 16 ÷ 288 = 22.2 gives size 22.
    // Rounding down keeps a full line from outgrowing the width, and the lower bound of 1 covers a
    // very narrow text.
    const float size = std::floor(jp->Rect().GetRect().width * kReferenceFontSize / jpReferenceWidth_);
    jp->fontSize = std::max(1.0f, size);
}

bool GameTextUI::SkipTyping() {
    if (!typing_) return false;
    typing_ = false;
    if (Text* shown = CurrentText()) shown->SetText(line_.Source());
    return true;
}

void GameTextUI::Update() {
    if (!typing_) return;
    typingTime_ += GetWorld().GetTime().DeltaTime();
    // Counted from the elapsed time, not per frame: at speed 100, 0.25 seconds give 25 characters,
    // and a slow frame reveals more at once.
    const auto n = static_cast<int>(typingTime_ * typingSpeed_);
    if (Text* shown = CurrentText()) shown->SetText(line_.GetTypedText(n));
    // Tested after the text is set, so the last step has already shown the whole line.
    if (n >= line_.VisibleLength()) typing_ = false;
}

void GameTextUI::SetVisible(bool visible) {
    // Only the change from shown to hidden completes the line; hiding a box that is already hidden
    // leaves a pending line typing.
    if (Owner().ActiveSelf() && !visible) SkipTyping();
    Owner().SetActive(visible);
}

// --- Speaker plate --------------------------------------------------------------------------------------------

void GameTextUI::SetSpeaker(const std::string& name) {
    if (name.empty()) {
        Show(_speakerBox.Get(), false);
        return;
    }
    if (Text* speaker = _speaker.Get()) speaker->SetText(TextSpacing::ReplaceSpacesWithNoBreak(name));
    Show(_speakerBox.Get(), true);
    // The fit comes last because it measures the new name and reads the box's rectangle.
    FitSpeakerBox();
}

void GameTextUI::FitSpeakerBox() {
    platform::ui::Image* background = _speakerBg.Get();
    Text* speaker = _speaker.Get();
    platform::ui::RectTransform* box = _speakerBox.Get();
    if (!background || !speaker || !box) return;
    platform::ui::RectTransform& plate = background->Rect();
    if (!speakerPartsFound_) {
        // Set before the lookups, so a plate without a fitter or group is not searched again. The
        // designed width is read here, before this box resizes its plate.
        speakerPartsFound_ = true;
        speakerFitter_ = background->GetComponent<platform::ui::ContentSizeFitter>();
        speakerGroup_ = background->GetComponent<platform::ui::HorizontalLayoutGroup>();
        if (defaultSpeakerWidth_ <= 0) defaultSpeakerWidth_ = plate.GetRect().width;
    }
    // Best fit is switched off and the maximum size restored so that the name is measured at full
    // size, not as an earlier fit left it.
    speaker->resizeTextForBestFit = false;
    speaker->fontSize = speaker->resizeTextMaxSize;
    speaker->SetVerticesDirty();
    // Read before any resizing, because sizePlate gives the plate this same height once the fitter
    // is off.
    const float height = plate.GetRect().height;
    float need = speaker->PreferredWidth();
    if (const platform::ui::HorizontalLayoutGroup* group = speakerGroup_.Get())
        need += group->padding.left + group->padding.right;
    const float room = box->GetRect().width;
    platform::ui::ContentSizeFitter* fitter = speakerFitter_.Get();
    platform::ui::HorizontalLayoutGroup* group = speakerGroup_.Get();
    const auto sizePlate = [&](float width) {
        // An enabled fitter would size the plate to its content again and undo the width set next.
        if (fitter) fitter->SetEnabled(false);
        plate.SetSizeWithCurrentAnchors(platform::ui::Axis::Horizontal, width);
        plate.SetSizeWithCurrentAnchors(platform::ui::Axis::Vertical, height);
        // The row keeps a child at its preferred width; here the name takes the plate's inner room instead, so
        // best fit shrinks it into the plate.
        if (group) group->SetEnabled(false);
        const platform::ui::RectOffset pad = group ? group->padding : platform::ui::RectOffset{};
        platform::ui::RectTransform& name = speaker->Rect();
        name.SetAnchors({0, 0}, {1, 1});
        name.SetPivot({0.5f, 0.5f});
        // The anchors stretch with the plate, so a negative size delta insets the name. Padding of
        // left 20, right 10, top 4 and bottom 6 gives the delta (-30, -10) and the position (5,
        // 1), which leaves just those margins.
        name.SetSizeDelta({-(pad.left + pad.right), -(pad.top + pad.bottom)});
        name.SetAnchoredPosition({(pad.left - pad.right) / 2, (pad.bottom - pad.top) / 2});
        speaker->resizeTextForBestFit = true;
    };
    // With room 300 and a designed width of 120, a name needing 350 gets a plate of 300, one
    // needing 80 gets 120, and one needing 200 is left to the fitter.
    if (need > room) {
        sizePlate(room);
    } else if (need < defaultSpeakerWidth_) {
        sizePlate(defaultSpeakerWidth_);
    } else if (fitter) {
        // An earlier name may have gone through sizePlate, which disables both, so they are
        // enabled again before the rebuild. Best fit stays off here, as the name fits at its
        // maximum size.
        if (group) group->SetEnabled(true);
        fitter->SetEnabled(true);
        LayoutRebuilder::ForceRebuildLayoutImmediate(plate);
    }
}

// --- Looks ----------------------------------------------------------------------------------------------------

void GameTextUI::SetAutoIndicator(bool on) {
    Show(_autoOnBtn.Get(), on);
    Show(_autoOffBtn.Get(), !on);
}

void GameTextUI::SetReadyIconVisible(bool visible) { Show(_readyIcon.Get(), visible); }

void GameTextUI::SetBackgroundAlpha(float alpha) {
    // Kept even when no background is present, so BackgroundAlpha still returns the value last
    // set.
    backgroundAlpha_ = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;  // NaN reads as 0
    for (platform::ui::Image* background : {_textBg.Get(), _textInputBg.Get(), _speakerBg.Get()}) {
        if (!background) continue;
        platform::Color color = background->GetColor();
        color.a = backgroundAlpha_;
        background->SetColor(color);
    }
}

void GameTextUI::SetInputHandler(InputHandler handler) {
    // Only the backgrounds change with the handler; the next SetText decides where its line goes.
    inputHandler_ = std::move(handler);
    Show(_textBg.Get(), !inputHandler_);
    Show(_textInputBg.Get(), static_cast<bool>(inputHandler_));
}

void GameTextUI::SetJapaneseMode(bool on) {
    if (Text* text = _text.Get()) text->Owner().SetActive(!on);
    if (Text* jp = _textJp.Get()) jp->Owner().SetActive(on);
}

bool GameTextUI::IsJapaneseMode() const {
    const Text* jp = _textJp.Get();
    return jp && jp->Owner().ActiveSelf();
}

// --- Buttons --------------------------------------------------------------------------------------------------

void GameTextUI::OnAutoBtn() {
    const platform::ui::RectTransform* off = _autoOffBtn.Get();
    // A visible off button means auto mode is off, so the press asks for on; a missing one asks
    // for off. The buttons are not switched here but by SetAutoIndicator.
    story::Engine::Instance().SetAutoMode(off && off->Owner().ActiveSelf(), true, true);
}

void GameTextUI::OnCloseBtn() {
    if (!story::Engine::Instance().IsPlaying()) return;
    if (story::Content* content = GetWorld().FindComponent<story::Content>()) content->Pause();
}

void GameTextUI::OnSubmitBtn() {
    if (!inputHandler_) return;
    const InputHandler handler = inputHandler_;  // the handler may end input mode
    const platform::ui::InputField* field = _textInput.Get();
    // A missing input field submits an empty string.
    handler(field ? field->GetText() : std::string());
}

}  // namespace plotwave::ui
