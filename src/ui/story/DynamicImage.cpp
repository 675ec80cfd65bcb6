/*
 * Loads a picture through the texture loader when the component is switched on and puts it on the
 * object's image. The held texture links the two switches: one already set skips the load, and a
 * null one skips the unload.
 */
#include "ui/story/DynamicImage.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "resources/TextureLoader.h"
#include "ui/story/BuiltInResourceProvider.h"

namespace plotwave::ui {

void DynamicImage::OnEnable() {
    if (!texture_) {
        resources::TextureLoader::Load(
            _path, [this](resources::TextureRef loaded) { texture_ = std::move(loaded); },
            &BuiltInResourceProvider::Shared());
    }
    ApplyTexture(texture_);
}

void DynamicImage::OnDisable() {
    if (!texture_) return;
    // The image is moved to the black texture first, so its sprite no longer uses the picture when
    // that is unloaded.
    ApplyTexture(nullptr);
    resources::TextureLoader::UnloadTexture(texture_);
    texture_.reset();
}

void DynamicImage::ApplyTexture(const std::shared_ptr<platform::Texture2D>& texture) {
    platform::ui::Image* image = GetComponent<platform::ui::Image>();
    if (!image) image = Owner().AddComponent<platform::ui::Image>();
    const std::shared_ptr<platform::Texture2D>& shown = texture ? texture : platform::Texture2D::Black();
    image->SetSprite(platform::Sprite::Whole(shown, {0.5f, 0.5f}, 1));
    image->SetPreserveAspect(_keepAspect);
}

}  // namespace plotwave::ui
