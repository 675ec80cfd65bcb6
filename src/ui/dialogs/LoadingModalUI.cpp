/*
 * Pushes the loading scene's dialogs through the stack's PushWithResult, which hands each factory
 * lambda a wrapper to use as the request's result action. A list or plain message is pushed
 * straight away. An announcement with an address is pushed only when its picture load completes,
 * so dialogs asked for meanwhile can come before it.
 */
#include "ui/dialogs/LoadingModalUI.h"

#include "platform/fs/Folders.h"
#include "resources/CachingResourceProvider.h"
#include "resources/TextureLoader.h"
#include "ui/dialogs/ModalRequests.h"

namespace plotwave::ui {

LoadingModalUI::LoadingModalUI() = default;
LoadingModalUI::~LoadingModalUI() = default;

void LoadingModalUI::ShowList(std::string title, std::vector<std::string> options,
                              std::function<void(TextAnswer)> onResult) {
    PushWithResult(std::move(onResult), [&](std::function<void(TextAnswer)> wrapper) {
        // The false is the request's closable flag, which makes its Cancel answer nothing.
        return std::make_shared<ListModalRequest>(_list, std::move(title), std::move(options), false, std::move(wrapper));
    });
}

void LoadingModalUI::ShowAnnouncement(std::string title, std::string text, std::optional<std::string> address,
                                      std::function<void()> onClose) {
    if (!address) {
        ShowMessage(std::move(title), std::move(text), std::move(onClose));
        return;
    }
    if (!pictures_) {
        pictures_ = std::make_unique<resources::CachingResourceProvider>(
            (platform::Folders::Current().temporaryCache / "announcements").string());
    }
    // The completion may come frames later: it finds this layer by handle and does nothing once it is gone.
    auto shown = [self = platform::Ref<LoadingModalUI>(this), title = std::move(title), text = std::move(text),
                  onClose = std::move(onClose)](resources::TextureRef picture) mutable {
        // The lambda is mutable because it moves its captured texts and close action out, so it is
        // good for one call only.
        LoadingModalUI* layer = self.Get();
        if (!layer) return;
        if (!picture) {
            layer->ShowMessage(std::move(title), std::move(text), std::move(onClose));
            return;
        }
        // The factory captures by reference and is valid only during this call.
        layer->PushWithResult(std::move(onClose), [&](std::function<void()> wrapper) {
            return std::make_shared<PrizeModalRequest>(layer->_announcement, std::move(title), std::move(text),
                                                       std::move(wrapper), std::move(picture));
        });
    };
    resources::TextureLoader::Load(*address, std::move(shown), pictures_.get());
}

}  // namespace plotwave::ui
