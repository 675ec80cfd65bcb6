#pragma once
// The story UI's scene component: the UI camera, the UI canvas and the four widgets drawn over the 2D scene (text
// box, choice list, story dialogs, backlog). Exactly one lives at a time; it is GameUIView::Instance() from its
// creation until it goes. The presenter (GameUIPresenter.h) drives it; the view only shows.
//
// The canvas is a world-space canvas seen by the UI camera; FitCanvas makes it cover what the camera draws on:
//   scaler in scale-with-screen-size mode (reference height refH, pivot p, rectangle size r):
//       dw = width ÷ height × refH − r.width,  dh = refH − r.height
//       offsetMin −= (dw·p.x, dh·p.y),  offsetMax += (dw·(1 − p.x), dh·(1 − p.y))
//       scale (s, s, s), s = 2 × the camera's orthographic size ÷ the new rectangle height
//   scaler in constant-physical-size mode: logs "Canvas Scaler mode not supported." and changes nothing
//   no scaler, or constant pixel size (b = 1 ÷ the scaler's factor, 1 without a scaler):
//       offsetMin = (−width/2·b, −height/2·b),  offsetMax = (width/2·b, height/2·b),  scale (k, k, 0), k = 10 ÷ (b·height)
// A size that is not above 0 (or a reference height of 0) changes nothing. The view fits the canvas to the
// camera's screen when it starts and whenever that size changes.
//
// RenderToTexture completes the line being typed (typing does not resume), fits the canvas to the texture,
// draws the canvas through the camera into it, then points the camera back at the screen and fits the canvas to
// the screen again.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Canvas.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/GameModalUI.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/QuestionUI.h"

namespace plotwave::ui {

class GameUIView : public platform::Component {
public:
    // The live view, or null.
    static GameUIView* Instance() { return instance_.Get(); }

    // --- Fields set in the scene ---
    platform::Ref<platform::Camera> _camera;  // its depth is the story UI's render order
    platform::Ref<GameTextUI> _textBox;
    platform::Ref<QuestionUI> _questions;
    platform::Ref<GameModalUI> _modal;
    platform::Ref<BacklogUI> _backlog;
    platform::Ref<platform::ui::Canvas> _canvas;

    // Invoked with true by the backlog button and with false whenever the backlog closes (set by the presenter).
    std::function<void(bool)> OnBacklogVisible;

    GameTextUI* TextBox() const { return _textBox.Get(); }
    QuestionUI* Questions() const { return _questions.Get(); }
    GameModalUI* Modal() const { return _modal.Get(); }
    BacklogUI* Backlog() const { return _backlog.Get(); }

    // Opens the backlog with the text (empty for none); its close action reports "closed".
    void ShowBacklog(const std::optional<std::string>& text);
    // Hides the backlog (its close action reports "closed"), then reports "closed" once more.
    void HideBacklog();
    // See the header comment; width and height in pixels.
    void FitCanvas(float width, float height);
    // FitCanvas with the size the camera draws on (the screen).
    void FitCanvasToScreen();
    void RenderToTexture(platform::RenderTexture* texture);
    // Switches the view's whole object on or off.
    void SetVisible(bool visible);
    // The camera's depth, truncated (0 without a camera).
    int RenderOrder() const;
    void SetInputHandler(GameTextUI::InputHandler handler);
    // True when the topmost story dialog went away.
    bool CancelTopmostDialog();
    bool IsJapaneseMode() const;

    // The backlog button.
    void OnBacklogBtn();

protected:
    void OnCreated() override { instance_ = this; }
    void OnDestroy() override;
    void Start() override { FitCanvasToScreen(); }
    void Update() override;

private:
    void Report(bool visible) const;
    platform::Vector2 ScreenSize() const;

    platform::Vector2 fittedScreen_;
    static inline platform::Ref<GameUIView> instance_;
};

}  // namespace plotwave::ui
