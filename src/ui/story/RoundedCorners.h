#pragma once
// Draws the object's image with its corners rounded off, through the shader "UI/RoundedCorners/Texture" (or the
// one set in `_shader`), and keeps the shader told of the image's size: "_Width" and "_Height" (the rectangle in
// UI units) and "_Radius".
//
// Each frame the shader is told again only when `_shader` or `_radius` changed, or the integer part of the
// rectangle's width (while the rectangle reports a change since its last reset) or of its height changed: a resize
// by less than one unit updates nothing. The material is made once, and again only for another shader. Without an
// image, or without the shader, the component does nothing.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::ui {

class RoundedCorners : public platform::Component {
public:
    static constexpr const char* kShaderName = "UI/RoundedCorners/Texture";

    float _radius = 0;                               // corner radius in UI units
    std::shared_ptr<platform::Shader> _shader;       // none: the shader named kShaderName

    // Makes the material when there is none, then sets the three values.
    void Refresh();
    // The material the image draws with (null until made).
    const std::shared_ptr<platform::Material>& GetMaterial() const { return material_; }

protected:
    void OnCreated() override;
    void Update() override;

private:
    std::shared_ptr<platform::Shader> appliedShader_;
    float appliedRadius_ = 0;
    int appliedWidth_ = 0;
    int appliedHeight_ = 0;
    std::shared_ptr<platform::Material> material_;
    int widthId_ = 0;
    int heightId_ = 0;
    int radiusId_ = 0;
    platform::Ref<platform::ui::RectTransform> rect_;
};

}  // namespace plotwave::ui
