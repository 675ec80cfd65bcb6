/*
 * Keeps the UI canvas fitted to what the UI camera draws on, and passes backlog events out through
 * one callback. Update compares the screen size with fittedScreen_, which FitCanvasToScreen
 * records before FitCanvas does the arithmetic. RenderToTexture borrows the same camera and canvas
 * for a single draw, so it has to put the camera's target back and fit to the screen again before
 * it returns.
 */
#include "ui/story/GameUIView.h"

#include <cmath>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::ui {

using platform::Vector2;
using platform::ui::CanvasScaler;

void GameUIView::OnDestroy() {
    // A newer view may already have taken the slot in OnCreated; clearing it unconditionally would
    // lose that one.
    if (instance_.Get() == this) instance_ = nullptr;
}

void GameUIView::Update() {
    if (ScreenSize() != fittedScreen_) FitCanvasToScreen();
}

void GameUIView::Report(bool visible) const {
    // Calls a copy, so a callback that replaces or clears OnBacklogVisible does not destroy the
    // function that is running.
    if (const auto report = OnBacklogVisible) report(visible);
}

// --- Backlog ----------------------------------------------------------------------------------------------------

void GameUIView::ShowBacklog(const std::optional<std::string>& text) {
    BacklogUI* backlog = _backlog.Get();
    if (!backlog) return;
    backlog->SetVisible(true);
    backlog->SetText(text.value_or(std::string()));
    backlog->SetCloseAction([self = platform::Ref<GameUIView>(this)] {
        if (GameUIView* view = self.Get()) view->Report(false);
    });
}

void GameUIView::HideBacklog() {
    if (BacklogUI* backlog = _backlog.Get()) backlog->SetVisible(false);
    // Sent even when there is no backlog widget, so the caller gets its "closed" in every case.
    Report(false);
}

void GameUIView::OnBacklogBtn() { Report(true); }

// --- Canvas and camera ------------------------------------------------------------------------------------------

Vector2 GameUIView::ScreenSize() const {
    // A camera that draws into a texture is not asked, so that the texture's size is not taken for
    // the screen's.
    if (const platform::Camera* camera = _camera.Get(); camera && !camera->view.targetTexture)
        return {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight())};
    const platform::Input& input = platform::Input::Current();
    return {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())};
}

void GameUIView::FitCanvasToScreen() {
    // Recorded even if FitCanvas refuses the size. After 0 × 0 the canvas keeps its layout, and
    // the next real size differs from the record and is fitted.
    fittedScreen_ = ScreenSize();
    FitCanvas(fittedScreen_.x, fittedScreen_.y);
}

void GameUIView::FitCanvas(float width, float height) {
    platform::ui::Canvas* canvas = _canvas.Get();
    // Written as !(x > 0) so that NaN is refused as well; both values are used as divisors or
    // factors below.
    if (!canvas || !(height > 0) || !(width > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
    platform::ui::RectTransform& rect = canvas->Rect();
    const CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
    const platform::Camera* camera = _camera.Get();
    const float orthographicSize = camera ? camera->view.orthographicSize : platform::CameraView{}.orthographicSize;

    if (scaler && scaler->uiScaleMode == CanvasScaler::ScaleMode::ScaleWithScreenSize) {
        const float refH = scaler->referenceResolution.y;
        if (!(refH > 0)) return;
        const Vector2 pivot = rect.Pivot();
        const platform::Rect current = rect.GetRect();
        // Example: 2000 × 1000 pixels with a reference height of 600 needs a width of 2000 / 1000
        // × 600 = 1200. From a rectangle of 1000 × 600, dw is 200 and dh is 0.
        const float dw = width / height * refH - current.width;
        const float dh = refH - current.height;
        // Sharing the growth out by the pivot leaves the pivot point where it was: with pivot.x
        // 0.5 a dw of 200 moves each side by 100, with 0 it all goes to the right.
        rect.SetOffsetMin(rect.OffsetMin() - Vector2{dw * pivot.x, dh * pivot.y});
        rect.SetOffsetMax(rect.OffsetMax() + Vector2{dw * (1 - pivot.x), dh * (1 - pivot.y)});
        const float newHeight = rect.GetRect().height;
        if (!(newHeight > 0)) return;
        // Makes the canvas as high as the camera's view: orthographic size 5 and height 600 give
        // 10 / 600, so 600 units cover 10 world units.
        const float s = 2 * orthographicSize / newHeight;
        rect.SetLocalScale({s, s, s});
        return;
    }
    if (scaler && scaler->uiScaleMode == CanvasScaler::ScaleMode::ConstantPhysicalSize) {
        platform::Log::Error("Canvas Scaler mode not supported.");
        return;
    }
    // Turns pixels into canvas units. With factor 2 and 1000 × 500 pixels, b is 0.5, the offsets
    // span 500 × 250 units and k is 10 / 250 = 0.04. The height thus comes to 10 world units
    // whatever the camera's orthographic size.
    const float b = scaler && scaler->scaleFactor > 0 ? 1 / scaler->scaleFactor : 1;
    rect.SetOffsetMin({-width * 0.5f * b, -height * 0.5f * b});
    rect.SetOffsetMax({width * 0.5f * b, height * 0.5f * b});
    const float k = 10 / (b * height);
    rect.SetLocalScale({k, k, 0});
}

void GameUIView::RenderToTexture(platform::RenderTexture* texture) {
    if (!texture) return;
    if (GameTextUI* box = _textBox.Get()) box->SkipTyping();
    platform::Camera* camera = _camera.Get();
    platform::ui::Canvas* canvas = _canvas.Get();
    platform::RenderDevice* device = platform::Graphics::Device();
    if (camera && canvas && device) {
        const std::shared_ptr<platform::RenderTexture> screen = camera->view.targetTexture;
        // Not owned: the texture is the caller's and outlives this call.
        camera->view.targetTexture = std::shared_ptr<platform::RenderTexture>(std::shared_ptr<void>(), texture);
        FitCanvas(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
        canvas->Refresh();
        canvas->Draw(*device);
        // Must come before FitCanvasToScreen, since ScreenSize looks at the camera's target to
        // choose where it reads the size.
        camera->view.targetTexture = screen;
    }
    // The on-screen UI is laid out for the screen again, not for the texture.
    FitCanvasToScreen();
    if (canvas) canvas->Refresh();
}

void GameUIView::SetVisible(bool visible) { Owner().SetActive(visible); }

int GameUIView::RenderOrder() const {
    const platform::Camera* camera = _camera.Get();
    return camera ? static_cast<int>(camera->view.depth) : 0;
}

// --- Forwards ---------------------------------------------------------------------------------------------------

void GameUIView::SetInputHandler(GameTextUI::InputHandler handler) {
    if (GameTextUI* box = _textBox.Get()) box->SetInputHandler(std::move(handler));
}

bool GameUIView::CancelTopmostDialog() {
    GameModalUI* modal = _modal.Get();
    return modal && modal->CancelTopmost();
}

bool GameUIView::IsJapaneseMode() const {
    const GameTextUI* box = _textBox.Get();
    return box && box->IsJapaneseMode();
}

}  // namespace plotwave::ui
