#pragma once
// A picture from the app's built-in data (BuiltInResourceProvider) by path, loaded when the component is switched
// on and released when it is switched off; each switch-on loads it again. While off it holds no texture and the
// image shows the built-in black texture; a path that names no picture, or one that does not decode, shows black.
// Set `_path` and `_keepAspect` before the component is first switched on (add it to an inactive object).

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Texture.h"

namespace plotwave::ui {

class DynamicImage : public platform::Component {
public:
    std::string _path;         // the picture's path among the built-in data ("ui/story/images/Plate.png")
    bool _keepAspect = false;  // keep the picture's proportions inside the image's rectangle

    // The texture held now (null while off or when nothing loaded).
    const std::shared_ptr<platform::Texture2D>& Texture() const { return texture_; }
    // Draws `texture` (null: the built-in black one) as a sprite of the whole texture, pivot at the centre, one
    // pixel per unit, on the object's image (added when missing).
    void ApplyTexture(const std::shared_ptr<platform::Texture2D>& texture);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<platform::Texture2D> texture_;
};

}  // namespace plotwave::ui
