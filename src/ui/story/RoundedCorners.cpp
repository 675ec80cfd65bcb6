/*
 * Gives the image a material that rounds its corners and passes it the radius and the rectangle's
 * size. OnCreated looks up the property ids before the first Refresh, which needs them. Update
 * then compares the current values with the last applied ones and calls Refresh only on a
 * difference.
 */
#include "ui/story/RoundedCorners.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace plotwave::ui {

void RoundedCorners::OnCreated() {
    widthId_ = platform::PropertyToID("_Width");
    heightId_ = platform::PropertyToID("_Height");
    radiusId_ = platform::PropertyToID("_Radius");
    Refresh();
}

void RoundedCorners::Refresh() {
    platform::ui::Image* image = GetComponent<platform::ui::Image>();
    if (!material_ && image) {
        if (!_shader) _shader = platform::Shader::Find(kShaderName);
        if (!_shader) return;
        material_ = std::make_shared<platform::Material>(_shader);
        material_->SetMainTexture(image->MainTexture());
        image->SetMaterial(material_);
    }
    rect_ = platform::ui::RectTransform::Of(Owner());
    const platform::ui::RectTransform* rect = rect_.Get();
    if (!material_ || !rect) return;
    const platform::Rect r = rect->GetRect();
    material_->SetFloat(radiusId_, _radius);
    material_->SetFloat(widthId_, r.width);
    material_->SetFloat(heightId_, r.height);
    if (image) image->SetVerticesDirty();
}

void RoundedCorners::Update() {
    const platform::ui::RectTransform* rect = rect_.Get();
    if (!rect) rect = platform::ui::RectTransform::Of(Owner());
    if (!rect) return;
    const platform::Rect r = rect->GetRect();
    // Compared in whole units: 100.2 to 100.9 stays 100 and is no change, while 99.9 to 100.1 goes
    // from 99 to 100 and is one.
    const int width = static_cast<int>(r.width);
    const int height = static_cast<int>(r.height);
    const bool sizeChanged = (rect->ChangedSinceReset() && width != appliedWidth_) || height != appliedHeight_;
    // The image may have taken another picture since the material was made; the material draws it.
    if (platform::ui::Image* image = GetComponent<platform::ui::Image>(); image && material_ &&
                                                                           material_->MainTexture() != image->MainTexture())
        material_->SetMainTexture(image->MainTexture());
    if (_shader == appliedShader_ && !sizeChanged && _radius == appliedRadius_) return;
    // Refresh makes a material only when there is none, so the old one has to go before another
    // shader can take effect.
    if (_shader != appliedShader_) material_.reset();
    Refresh();
    // Read after Refresh, which may have filled an empty _shader; stored earlier, the null would
    // look like a shader change on the next frame.
    appliedShader_ = _shader;
    appliedRadius_ = _radius;
    appliedWidth_ = width;
    appliedHeight_ = height;
}

}  // namespace plotwave::ui
