#pragma once
// The story's text box: the speaker plate, the line, the ready icon, the auto-mode buttons, the close button and
// an input field that takes the line's place while the box is in input mode (the character chat).
//
// Typewriter: SetText starts revealing the line at `typingSpeed` visible characters per second (100) in the box's
// own frame step; every frame the active text shows RichText::GetTypedText(n), n = integer part of (seconds since
// the line began × the speed), so tags never show and the line's layout does not move; typing ends when n reaches
// the visible length. SkipTyping completes the line; a new SetText drops the old line without completing it;
// hiding the box completes it and showing it again does not retype.
//
// Japanese mode uses a second text object: the line loses its markup, is wrapped by the story engine's rules at
// `_jpCharsPerLine` characters (TextLayout::WrapLines), and its font size is the integer part of
// (the text's width × 16 ÷ the width of `_jpCharsPerLine` letters U+3042 at size 16). That reference width is
// measured once; a font that cannot measure it (below 0.001) leaves the text at its designed size.
//
// Input mode (an input handler set): SetText shows the line as the input field's placeholder and empties the
// field; the submit button hands the handler what the player typed, even nothing.
//
// Speaker plate (FitSpeakerBox): the name, its spaces made no-break, at its best-fit maximum size; when it needs
// more room than the plate, the background takes the plate's width and the name shrinks by best fit; when it
// needs less than the designed width (taken once per process from the first box that shows a speaker), the
// background keeps the designed width (best fit on); otherwise the content-size fitter sizes it to the name.
//
// Main thread only.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "story/RichText.h"

namespace plotwave::ui {

class GameTextUI : public platform::Component {
public:
    using InputHandler = std::function<void(const std::string& text)>;

    // --- Fields set in the scene (the text box fragment binds them by name) ---
    platform::Ref<platform::ui::RectTransform> _speakerBox;  // hidden when there is no speaker
    platform::Ref<platform::ui::Image> _textBg;              // shown except in input mode
    platform::Ref<platform::ui::Image> _textInputBg;         // shown only in input mode
    platform::Ref<platform::ui::Image> _speakerBg;           // carries a content-size fitter and a row group
    platform::Ref<platform::ui::Text> _speaker;
    platform::Ref<platform::ui::Text> _text;                 // the line outside Japanese mode
    platform::Ref<platform::ui::Text> _textJp;               // the line in Japanese mode
    platform::Ref<platform::ui::InputField> _textInput;
    platform::Ref<platform::ui::Text> _textInputPlaceholder;
    platform::Ref<platform::ui::Text> _submitLabel;          // its scene text is a localisation key
    int _jpCharsPerLine = 18;
    platform::Ref<platform::ui::RectTransform> _autoOnBtn;   // shown while auto mode is on
    platform::Ref<platform::ui::RectTransform> _autoOffBtn;  // shown while auto mode is off
    platform::Ref<platform::ui::RectTransform> _readyIcon;
    bool UseTypeAnimation = true;

    // --- Operations ---
    void SetText(const std::string& text);
    void SetSpeaker(const std::string& name);
    // True when a line was typing (it is now complete).
    bool SkipTyping();
    bool IsTypingDone() const { return !typing_; }
    void SetVisible(bool visible);
    void SetAutoIndicator(bool on);
    void SetReadyIconVisible(bool visible);
    // Clamped to 0..1; the alpha of the three backgrounds that are present, their colours kept.
    void SetBackgroundAlpha(float alpha);
    float BackgroundAlpha() const { return backgroundAlpha_; }
    // A handler puts the box into input mode; null ends it.
    void SetInputHandler(InputHandler handler);
    void SetJapaneseMode(bool on);
    bool IsJapaneseMode() const;
    // The text object that shows the line now (`_text` while it is active, else `_textJp`).
    platform::ui::Text* CurrentText() const;

    // --- Button handlers ---
    // Asks the story engine to switch auto mode (on when the off button is shown).
    void OnAutoBtn();
    // Pauses the story (the box hides until the next tap) while the engine plays.
    void OnCloseBtn();
    // In input mode: the handler gets the input field's text.
    void OnSubmitBtn();

    // Visible characters revealed per second.
    float TypingSpeed() const { return typingSpeed_; }
    // The reference width of a full Japanese line at size 16 (0 until measured).
    float JapaneseReferenceWidth() const { return jpReferenceWidth_; }

protected:
    void Start() override;
    void Update() override;

private:
    void FitSpeakerBox();
    void FitJapaneseFont();
    static void Show(const platform::ui::Graphic* graphic, bool shown);
    static void Show(const platform::ui::RectTransform* rect, bool shown);

    const float typingSpeed_ = 100;
    float jpReferenceWidth_ = 0;
    float jpDesignedSize_ = 0;  // _textJp's size before the first fit
    float backgroundAlpha_ = 1;
    float typingTime_ = 0;
    story::RichText line_;
    bool typing_ = false;
    bool speakerPartsFound_ = false;
    platform::Ref<platform::ui::ContentSizeFitter> speakerFitter_;
    platform::Ref<platform::ui::HorizontalLayoutGroup> speakerGroup_;
    InputHandler inputHandler_;

    static inline float defaultSpeakerWidth_ = 0;  // the speaker background's designed width, once per process
};

}  // namespace plotwave::ui
