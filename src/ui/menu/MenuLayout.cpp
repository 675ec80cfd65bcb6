/*
 * Loads the menu's layout file, adds a component to the objects it finds by path, fills the
 * components' references and connects buttons and toggles to their handlers. BuildMenuHub drives
 * the work: the root and the hub come first, then the panels, with helpers for the shop, the
 * seasons and the settings that work inside their own subtree. Finished components are stored in
 * the hub's fields, and the header step reads the shop back from there, so the shop has to be
 * attached before the header. A part that is not found leaves its reference empty and the build
 * goes on; a layout without a root ends it.
 */
#include "ui/menu/MenuLayout.h"

#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/fs/Files.h"
#include "platform/render/Texture.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"
#include "ui/LayoutParts.h"
#include "ui/dialogs/DialogLayer.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/CountdownLabelUI.h"
#include "ui/menu/MenuUI.h"

namespace plotwave::ui {
namespace {

using platform::Ref;
using platform::SceneObject;
namespace tk = platform::ui;

constexpr LayoutParts kParts("Menu");

// Reads an item layout now so that copies can be built from its text later. An unreadable file
// costs just those copies and not the hub: with nullopt in _itemLayout, for example,
// SeasonSelectionUI::SetSeasons returns before it builds an item.
std::optional<tk::LayoutTemplate> TemplateOf(const std::filesystem::path& folder, const std::string& file) {
    std::optional<std::string> text = platform::Files::ReadText(folder / file);
    if (!text) {
        platform::Log::Warning("Menu: the item layout '" + file + "' cannot be read");
        return std::nullopt;
    }
    return tk::LayoutTemplate(std::move(*text), file, folder);
}

// Null means that no object was found at the path and nothing was added, so callers test the
// result before they fill the component's fields or store it in the hub.
template <class W>
W* AttachTo(SceneObject& owner, std::string_view path) {
    SceneObject* object = kParts.Find(owner, path);
    return object ? object->AddComponent<W>() : nullptr;
}

// Serves both the panel of its own and the one nested in the general settings, so it wires just
// what the two share. Close and Home of the standalone panel, and the BindTexts call, are left to
// BuildMenuHub.
void AttachGameSettings(GameSettingsUI& panel) {
    SceneObject& o = panel.Owner();
    // Looked up on the object directly and not through kParts; a panel without a title simply
    // keeps _title empty.
    if (SceneObject* title = o.FindChild("Title")) panel._title = title->GetComponent<tk::Text>();
    panel._content = kParts.Find(o, "Content");
    panel._textAnimation = kParts.Of<tk::Toggle>(o, "Content/TextAnimation/Toggle");
    kParts.WireToggle(o, "Content/TextAnimation/Toggle", &panel, &GameSettingsUI::OnAnimationToggle);
}

// Fills the fields that the user and the general settings have in common. W has to be
// UserSettingsUI or a type that converts to it, because OnProfile is wired through that type.
template <class W>
void AttachUserSettings(W& panel, MenuUI& hub) {
    SceneObject& o = panel.Owner();
    panel._title = kParts.Of<tk::Text>(o, "Title");
    panel._userID = kParts.Of<tk::Text>(o, "UserID");
    panel._content = kParts.Find(o, "Content");
    panel._popup = kParts.Find(o, "Popup");
    // The cast gives the receiver the same type as the member pointer, also when W is
    // GeneralSettingsUI.
    kParts.Wire(o, "Profile", static_cast<UserSettingsUI*>(&panel), &UserSettingsUI::OnProfile);
    // Both buttons end in the main menu here: showing a settings panel sets the hub's return flag,
    // and OnCloseBtn follows that flag before it considers closing.
    kParts.Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
    kParts.Wire(o, "Home", &hub, &MenuUI::OnHomeBtn);
}

void AttachShop(SceneObject& shopObject, const std::filesystem::path& folder, MenuUI& hub) {
    auto* shop = shopObject.AddComponent<ShopUI>();
    SceneObject& o = shopObject;
    shop->_title = kParts.Of<tk::Text>(o, "Title");
    shop->_content = kParts.Find(o, "Content");
    shop->_rubiesTab = kParts.Of<tk::Toggle>(o, "Tabs/TabRubies");
    shop->_ticketsTab = kParts.Of<tk::Toggle>(o, "Tabs/TabTickets");
    shop->_exchangeTab = kParts.Of<tk::Toggle>(o, "Tabs/TabExchange");
    kParts.WireToggle(o, "Tabs/TabRubies", shop, &ShopUI::OnTabRubies);
    kParts.WireToggle(o, "Tabs/TabTickets", shop, &ShopUI::OnTabTickets);
    kParts.WireToggle(o, "Tabs/TabExchange", shop, &ShopUI::OnTabExchange);
    // The item object and the layout file are fetched independently, so a prototype can hold one
    // without the other. The lambda captures by reference and is used only within this function.
    auto prototype = [&](std::string_view name, const std::string& file) {
        ShopUI::Prototype p;
        if (SceneObject* item = kParts.Find(o, name)) p.item = ShopItemUI::Attach(*item);
        p.layout = TemplateOf(folder, file);
        return p;
    };
    shop->_rubyItem = prototype("RubyItem", "menu/ShopRubyItem.json");
    shop->_ticketItem = prototype("TicketItem", "menu/ShopTicketItem.json");
    shop->_rubyExchangeItem = prototype("RubyExchangeItem", "menu/ShopRubyExchangeItem.json");
    shop->_ticketExchangeItem = prototype("TicketExchangeItem", "menu/ShopTicketExchangeItem.json");
    // Pairs the object's name with the address of the shop field it fills. When the object is
    // missing, the loop moves on and that field stays empty.
    for (auto [name, slot] : {std::pair{"RubyHotDeal", &shop->_rubyHotDeal}, std::pair{"TicketHotDeal", &shop->_ticketHotDeal}}) {
        auto* deal = AttachTo<ShopHotDealUI>(o, name);
        if (!deal) continue;
        deal->_price = kParts.Of<tk::Text>(deal->Owner(), "Price");
        if (tk::Text* title = kParts.Of<tk::Text>(deal->Owner(), "Title")) {
            deal->_title = title;
            // The deal's currency is taken from the localization key of its title text, so
            // changing that key in the layout changes _currency too.
            deal->_currency = title->localizationKey;
        }
        kParts.Wire(deal->Owner(), "", deal, &ShopHotDealUI::OnClick);
        *slot = deal;
    }
    if (auto* earn = AttachTo<ShopEarnPointsUI>(o, "EarnPoints")) {
        earn->_points = kParts.Of<tk::Text>(earn->Owner(), "Points");
        earn->_buttonText = kParts.Of<tk::Text>(earn->Owner(), "Earn/Text");
        kParts.Wire(earn->Owner(), "Earn", earn, &ShopEarnPointsUI::OnClick);
        shop->_earnPoints = earn;
    }
    // The shop's pictures: one colour per offer size.
    for (const auto& [r, g, b] : {std::tuple{240, 90, 120}, std::tuple{220, 60, 100}, std::tuple{200, 40, 80}, std::tuple{170, 20, 60}})
        shop->_rubyIcons.push_back(platform::Texture2D::Solid(16, 16, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255));
    // Textures are appended in the order written, so index 0 is the lightest blue and index 2 the
    // darkest. There are three here against four for the rubies, so an index valid for one list
    // may be out of range for the other.
    for (const auto& [r, g, b] : {std::tuple{90, 140, 240}, std::tuple{60, 110, 220}, std::tuple{40, 80, 200}})
        shop->_ticketIcons.push_back(platform::Texture2D::Solid(16, 16, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255));
    // Close leads to the main menu only if the shop was opened from there and otherwise closes the
    // hub, while Home goes to the main menu in either case.
    kParts.Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
    kParts.Wire(o, "Home", &hub, &MenuUI::OnHomeBtn);
    hub._shop = shop;
}

void AttachSeasons(SceneObject& o, const std::filesystem::path& folder, MenuUI& hub) {
    auto* seasons = o.AddComponent<SeasonSelectionUI>();
    seasons->_title = kParts.Of<tk::Text>(o, "Title");
    seasons->_content = kParts.Find(o, "Content");
    seasons->_scroll = kParts.Of<tk::ScrollRect>(o, "Scroll");
    // The item in the scene and the template from the file play different parts: SetSeasons builds
    // its copies from _itemLayout, while EnsurePrototype merely moves _item under an inactive
    // object.
    if (SceneObject* item = kParts.Find(o, "Item")) seasons->_item = SeasonItemUI::Attach(*item);
    seasons->_itemLayout = TemplateOf(folder, "menu/SeasonItem.json");
    // Kept as references besides being wired below, because SetBackVisible and SetClosable switch
    // these two objects on and off.
    seasons->_backBtn = kParts.Find(o, "Back");
    seasons->_closeBtn = kParts.Find(o, "Close");
    // Back can use the home handler because ShowSeasonSelection shows this button only when the
    // panel was opened from the main menu.
    kParts.Wire(o, "Back", &hub, &MenuUI::OnHomeBtn);
    kParts.Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
    hub._seasonSelection = seasons;
}

}  // namespace

MenuUI* BuildMenuHub(const std::filesystem::path& folder, SceneObject* parent) {
    const tk::LayoutLoadResult built = tk::LoadLayoutFile(folder / "menu.json", parent);
    if (!built.root) {
        platform::Log::Error("Menu: " + built.error);
        return nullptr;
    }
    SceneObject& root = *built.root;
    // Added before any panel is attached, since the wiring below needs the hub as the receiver of
    // the button handlers.
    auto* hub = root.AddComponent<MenuUI>();
    hub->_menuRoot = kParts.Find(root, "MenuRoot");
    hub->_fade = kParts.Find(root, "Fade");
    hub->_buttons = kParts.Find(root, "Buttons");
    kParts.Wire(root, "Buttons/BtnMenu", hub, &MenuUI::OnHomeBtn);

    if (auto* main = AttachTo<MainMenuUI>(root, "MenuRoot/MainMenu")) {
        main->_content = kParts.Find(main->Owner(), "Content");
        // The main menu has no panel to return to, so its Close shuts the hub and does not go
        // through OnCloseBtn.
        kParts.Wire(main->Owner(), "Close", hub, &MenuUI::OnCloseAllBtn);
        main->BindLabels();
        hub->_mainMenu = main;
    }
    if (SceneObject* shop = kParts.Find(root, "MenuRoot/Shop")) AttachShop(*shop, folder, *hub);
    if (auto* game = AttachTo<GameSettingsUI>(root, "MenuRoot/GameSettings")) {
        AttachGameSettings(*game);
        kParts.Wire(game->Owner(), "Close", hub, &MenuUI::OnCloseBtn);
        kParts.Wire(game->Owner(), "Home", hub, &MenuUI::OnHomeBtn);
        game->BindTexts();
        hub->_gameSettings = game;
    }
    if (auto* user = AttachTo<UserSettingsUI>(root, "MenuRoot/UserSettings")) {
        AttachUserSettings(*user, *hub);
        user->BindTexts();
        hub->_userSettings = user;
    }
    if (auto* general = AttachTo<GeneralSettingsUI>(root, "MenuRoot/GeneralSettings")) {
        AttachUserSettings(*general, *hub);
        // The path is relative to the general panel, so this finds the nested settings and not the
        // standalone ones above. It gets no Close or Home of its own; those of the surrounding
        // panel serve it.
        if (auto* inner = AttachTo<GameSettingsUI>(general->Owner(), "GameSettings")) {
            AttachGameSettings(*inner);
            inner->BindTexts();
            general->_gameSettings = inner;
        }
        general->BindTexts();
        hub->_generalSettings = general;
    }
    if (SceneObject* seasons = kParts.Find(root, "MenuRoot/SeasonSelection")) AttachSeasons(*seasons, folder, *hub);

    if (auto* header = AttachTo<ShopHeaderUI>(root, "ShopHeader")) {
        SceneObject& o = header->Owner();
        header->_ruby = kParts.Of<tk::Text>(o, "RubyRect/Ruby");
        header->_ticket = kParts.Of<tk::Text>(o, "TicketRect/Ticket");
        header->_rubyRect = kParts.Find(o, "RubyRect");
        header->_ticketRect = kParts.Find(o, "TicketRect");
        // MenuUI::SetTicketCountdown reaches this label through the header's _counter and does
        // nothing while that is empty.
        if (auto* counter = AttachTo<CountdownLabelUI>(o, "TicketRect/Counter")) {
            counter->_text = kParts.Of<tk::Text>(counter->Owner(), "Text");
            header->_counter = counter;
        }
        kParts.Wire(o, "RubyRect", hub, &MenuUI::OnShopRuby);
        kParts.Wire(o, "TicketRect", hub, &MenuUI::OnShopTicket);
        hub->_shopHeader = header;
        // The shop holds the header as well as the hub does. Without a shop in the layout, Get()
        // gives null and the step is skipped.
        if (ShopUI* shop = hub->_shop.Get()) shop->_shopHeader = header;
    }
    if (auto* video = AttachTo<VideoAdsBtnUI>(root, "VideoBtn")) {
        SceneObject& o = video->Owner();
        video->_on = kParts.Find(o, "On");
        video->_off = kParts.Find(o, "Off");
        if (auto* counter = AttachTo<CountdownLabelUI>(o, "Off/Counter")) {
            counter->_text = kParts.Of<tk::Text>(counter->Owner(), "Text");
            video->_counter = counter;
        }
        kParts.Wire(o, "", video, &VideoAdsBtnUI::OnPressed);
        hub->_videoBtn = video;
    }
    // Without this object _modal stays empty, and the back key can then not ask the exit question,
    // so the exit action is not run from there.
    if (SceneObject* dialogs = kParts.Find(root, "Dialogs")) hub->_modal = AttachMenuModalUI(*dialogs);
    return hub;
}

}  // namespace plotwave::ui
