#pragma once
// The standard dialog widgets: one component per dialog kind per dialog layer, placed in the scene with its
// texts and buttons (DialogLayer.h wires them). A request (ModalRequests.h) writes one showing's content into
// its widget; the widget keeps it until the next showing rewrites it.
//
// Common rules: the visibility setter stores the flag and switches the widget's object on or off; when the
// widget starts it applies its stored flag again and binds its fixed button texts (the scene text is the key).
// A caption shows its object only when it is not empty. Every handler does nothing without an action, and
// copies the action before running it (the answer may close the dialog and reuse the widget).
//
//   ModalConfirm          OnOK: true, OnCancel: false
//   ModalMessage          OnOK
//   ModalInput            OnOK: the field's text (only letters and decimal digits can be typed); OnClose: null
//   ModalList             OnOK: the selected option, null past the options; OnClose: null
//   ModalNotEnoughRuby    OnOK: true (ModalNotEnoughTicket is the same widget for tickets)
//   ModalPrize            OnOK; shows a picture in place of its default icon when given one
//   ModalReview           OnOK: the number of stars on; OnClose: 0; stars cleared on every hide

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {
class Button;
class Dropdown;
class Graphic;
class InputField;
class RawImage;
class RectTransform;
class Text;
class Toggle;
}  // namespace plotwave::platform::ui

namespace plotwave::ui {

using TextRef = platform::Ref<platform::ui::Text>;
using Picture = std::shared_ptr<platform::Texture2D>;

class ModalWidget : public platform::Component {
public:
    bool IsVisible() const { return visible_; }
    virtual void SetVisible(bool visible);

protected:
    void Start() override;
    // The fixed texts bound to their keys when the widget starts.
    virtual void BindTexts() {}
    // Writes the caption (empty for null) and shows its object only for a non-empty caption.
    static void SetCaptionText(const TextRef& caption, const std::optional<std::string>& text);
    static void SetMessageText(const TextRef& message, const std::string& text);
    static void BindText(const TextRef& text);

    bool visible_ = false;
};

class ModalConfirm : public ModalWidget {
public:
    TextRef _message, _caption, _confirmText, _cancelText;
    void SetCaption(const std::optional<std::string>& caption) { SetCaptionText(_caption, caption); }
    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    void SetAction(std::function<void(bool)> action) { action_ = std::move(action); }
    void OnOK();
    void OnCancel();

protected:
    void BindTexts() override;

private:
    std::function<void(bool)> action_;
};

class ModalMessage : public ModalWidget {
public:
    TextRef _message, _caption, _buttonText;
    void SetCaption(const std::optional<std::string>& caption) { SetCaptionText(_caption, caption); }
    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    void SetAction(std::function<void()> action) { action_ = std::move(action); }
    void OnOK();

protected:
    void BindTexts() override;

private:
    std::function<void()> action_;
};

// Text answers are null when the dialog was closed without one.
using TextAnswer = std::optional<std::string>;

class ModalInput : public ModalWidget {
public:
    platform::Ref<platform::ui::InputField> _inputField;
    TextRef _message, _buttonText;
    platform::Ref<platform::ui::Button> _closeBtn, _backBtn;

    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    void SetCharacterLimit(int limit);
    void SetText(const std::string& text);
    // Stores the flag and shows the close and back buttons only when it holds.
    void SetClosable(bool closable);
    bool Closable() const { return closable_; }
    void SetAction(std::function<void(TextAnswer)> action) { action_ = std::move(action); }
    void OnOK();
    void OnClose();

    // The name filter: a Unicode letter or decimal digit is kept, any other character (space, punctuation) dropped.
    static bool Accepts(char32_t c);

protected:
    void Start() override;
    void BindTexts() override;

private:
    std::function<void(TextAnswer)> action_;
    bool closable_ = true;
};

class ModalList : public ModalWidget {
public:
    platform::Ref<platform::ui::Dropdown> _dropDown;
    TextRef _message, _buttonText;
    platform::Ref<platform::ui::Button> _closeBtn, _backBtn;

    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    // Keeps the options and puts one text option per string in the dropdown; the selected index stays.
    void SetOptions(std::vector<std::string> options);
    const std::vector<std::string>& Options() const { return options_; }
    void SetClosable(bool closable);
    bool Closable() const { return closable_; }
    void SetAction(std::function<void(TextAnswer)> action) { action_ = std::move(action); }
    void OnOK();
    void OnClose();

protected:
    void BindTexts() override;

private:
    std::function<void(TextAnswer)> action_;
    std::vector<std::string> options_;
    bool closable_ = true;
};

class ModalNotEnoughRuby : public ModalWidget {
public:
    TextRef _message, _buttonText;
    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    void SetAction(std::function<void(bool)> action) { action_ = std::move(action); }
    void OnOK();

protected:
    void BindTexts() override;

private:
    std::function<void(bool)> action_;
};

class ModalNotEnoughTicket : public ModalNotEnoughRuby {};

class ModalPrize : public ModalWidget {
public:
    TextRef _message, _caption, _buttonText;
    platform::Ref<platform::ui::Graphic> _icon;        // the default picture
    platform::Ref<platform::ui::RawImage> _customIcon;  // a given picture
    void SetCaption(const std::optional<std::string>& caption) { SetCaptionText(_caption, caption); }
    void SetMessage(const std::string& text) { SetMessageText(_message, text); }
    void SetAction(std::function<void()> action) { action_ = std::move(action); }
    // With a picture the custom icon shows it and the default icon hides; without one, the other way round.
    void SetPicture(const Picture& picture);
    void OnOK();

protected:
    void BindTexts() override;

private:
    std::function<void()> action_;
};

class ModalReview : public ModalWidget {
public:
    TextRef _caption, _message, _submitText, _cancelText;
    std::vector<platform::Ref<platform::ui::Toggle>> _stars;  // first star first

    void SetVisible(bool visible) override;
    void SetAction(std::function<void(int)> action) { action_ = std::move(action); }
    // Stars 0..k on, the rest off (-1: all off); each star's change then calls OnStar with its own index.
    void OnStar(int k);
    int StarsOn() const;
    void OnOK();
    void OnClose();

protected:
    void Start() override;
    void BindTexts() override;

private:
    std::function<void(int)> action_;
};

// The picture banner of the menu's house ad and the story's banners.
class ModalAd : public ModalWidget {
public:
    platform::Ref<platform::ui::RectTransform> _rect;  // the picture takes this rectangle's width
    platform::Ref<platform::ui::RawImage> _image;

    void SetTexture(const Picture& picture);
    void SetVisible(bool visible) override;
    // The picture's height follows its width, which is _rect's.
    void FitImage();
    void SetAction(std::function<void(bool)> action) { action_ = std::move(action); }
    void OnOK();
    void OnClose();

private:
    std::function<void(bool)> action_;
};

}  // namespace plotwave::ui
