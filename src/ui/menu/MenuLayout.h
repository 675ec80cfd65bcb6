#pragma once
// The menu hub built from "menu.json" (with the item layouts in "menu/", each also the template of its copies, and
// the dialog layer "Dialogs.json") and its components attached and wired by object name, as the dialog layer is:
//
//   Menu                the hub (MenuUI), a canvas
//     Buttons/BtnMenu   the floating button over the story: the main menu
//     Fade              the backdrop
//     MenuRoot/         MainMenu (Content/Btn*, Close), Shop (Title, Tabs/Tab*, RubyHotDeal, TicketHotDeal,
//                       EarnPoints, Content, the four item prototypes, Close, Home), GameSettings, UserSettings,
//                       GeneralSettings (with GameSettings inside), SeasonSelection (Content, Scroll, Item, Back,
//                       Close)
//     ShopHeader        RubyRect/Ruby, TicketRect/Ticket, TicketRect/Counter
//     VideoBtn          On, Off/Counter
//     Dialogs           the menu's dialog layer (MenuModalUI)
//
// A missing part is logged as a warning and left out.

#include <filesystem>

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::ui {

class MenuUI;

// Builds the hub from the layouts in `folder` under `parent` (null: a root); null when the layout was refused (the
// loader's message is logged as an error).
MenuUI* BuildMenuHub(const std::filesystem::path& folder, platform::SceneObject* parent = nullptr);

}  // namespace plotwave::ui
