#pragma once
// The loading scene's dialog stack: messages, the language list and announcements shown before the menus exist.
// It does not react to the back key.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/dialogs/ModalUI.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::resources {
class CachingResourceProvider;
}  // namespace plotwave::resources

namespace plotwave::ui {

class LoadingModalUI : public ModalUI {
public:
    platform::Ref<ModalList> _list;
    platform::Ref<ModalPrize> _announcement;  // picture announcements

    LoadingModalUI();
    ~LoadingModalUI() override;

    // A list that cannot be dismissed: only its OK button answers, with the selected option.
    void ShowList(std::string title, std::vector<std::string> options, std::function<void(TextAnswer)> onResult);
    // Without an address a plain message. Otherwise the picture is fetched through the "announcements" cache of the
    // temporary folder; with it, a prize dialog showing it (released when the dialog goes), without it (a failed
    // download or undecodable bytes) the plain message with the same texts and close action.
    void ShowAnnouncement(std::string title, std::string text, std::optional<std::string> address,
                          std::function<void()> onClose);

    // The picture source, made on first use and kept (null before).
    resources::CachingResourceProvider* PictureSource() const { return pictures_.get(); }

private:
    std::unique_ptr<resources::CachingResourceProvider> pictures_;
};

}  // namespace plotwave::ui
