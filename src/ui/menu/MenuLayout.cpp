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
#include "ui/dialogs/DialogLayer.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/CountdownLabelUI.h"
#include "ui/menu/MenuUI.h"

namespace plotwave::ui {
namespace {

using platform::Ref;
using platform::SceneObject;
namespace tk = platform::ui;

SceneObject* Part(SceneObject& owner, std::string_view path) {
    SceneObject* part = owner.Find(path);
    if (!part) platform::Log::Warning("Menu: '" + owner.Name() + "' has no '" + std::string(path) + "'");
    return part;
}

template <class T>
T* PartOf(SceneObject& owner, std::string_view path) {
    SceneObject* part = Part(owner, path);
    return part ? part->GetComponent<T>() : nullptr;
}

// The button at `path` calls `handler` on `target` while the target exists.
template <class W>
void Wire(SceneObject& owner, std::string_view path, W* target, void (W::*handler)()) {
    auto* button = path.empty() ? owner.GetComponent<tk::Button>() : PartOf<tk::Button>(owner, path);
    if (!button) return;
    button->onClick.AddListener([self = Ref<W>(target), handler] {
        if (W* w = self.Get()) (w->*handler)();
    });
}

template <class W>
void WireToggle(SceneObject& owner, std::string_view path, W* target, void (W::*handler)(bool)) {
    auto* toggle = PartOf<tk::Toggle>(owner, path);
    if (!toggle) return;
    toggle->onValueChanged.AddListener([self = Ref<W>(target), handler](bool on) {
        if (W* w = self.Get()) (w->*handler)(on);
    });
}

std::optional<tk::LayoutTemplate> TemplateOf(const std::filesystem::path& folder, const std::string& file) {
    std::optional<std::string> text = platform::Files::ReadText(folder / file);
    if (!text) {
        platform::Log::Warning("Menu: the item layout '" + file + "' cannot be read");
        return std::nullopt;
    }
    return tk::LayoutTemplate(std::move(*text), file, folder);
}

template <class W>
W* AttachTo(SceneObject& owner, std::string_view path) {
    SceneObject* object = Part(owner, path);
    return object ? object->AddComponent<W>() : nullptr;
}

void AttachGameSettings(GameSettingsUI& panel) {
    SceneObject& o = panel.Owner();
    if (SceneObject* title = o.FindChild("Title")) panel._title = title->GetComponent<tk::Text>();
    panel._content = Part(o, "Content");
    panel._textAnimation = PartOf<tk::Toggle>(o, "Content/TextAnimation/Toggle");
    WireToggle(o, "Content/TextAnimation/Toggle", &panel, &GameSettingsUI::OnAnimationToggle);
}

template <class W>
void AttachUserSettings(W& panel, MenuUI& hub) {
    SceneObject& o = panel.Owner();
    panel._title = PartOf<tk::Text>(o, "Title");
    panel._userID = PartOf<tk::Text>(o, "UserID");
    panel._content = Part(o, "Content");
    panel._popup = Part(o, "Popup");
    Wire(o, "Profile", static_cast<UserSettingsUI*>(&panel), &UserSettingsUI::OnProfile);
    Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
    Wire(o, "Home", &hub, &MenuUI::OnHomeBtn);
}

void AttachShop(SceneObject& shopObject, const std::filesystem::path& folder, MenuUI& hub) {
    auto* shop = shopObject.AddComponent<ShopUI>();
    SceneObject& o = shopObject;
    shop->_title = PartOf<tk::Text>(o, "Title");
    shop->_content = Part(o, "Content");
    shop->_rubiesTab = PartOf<tk::Toggle>(o, "Tabs/TabRubies");
    shop->_ticketsTab = PartOf<tk::Toggle>(o, "Tabs/TabTickets");
    shop->_exchangeTab = PartOf<tk::Toggle>(o, "Tabs/TabExchange");
    WireToggle(o, "Tabs/TabRubies", shop, &ShopUI::OnTabRubies);
    WireToggle(o, "Tabs/TabTickets", shop, &ShopUI::OnTabTickets);
    WireToggle(o, "Tabs/TabExchange", shop, &ShopUI::OnTabExchange);
    auto prototype = [&](std::string_view name, const std::string& file) {
        ShopUI::Prototype p;
        if (SceneObject* item = Part(o, name)) p.item = ShopItemUI::Attach(*item);
        p.layout = TemplateOf(folder, file);
        return p;
    };
    shop->_rubyItem = prototype("RubyItem", "menu/ShopRubyItem.json");
    shop->_ticketItem = prototype("TicketItem", "menu/ShopTicketItem.json");
    shop->_rubyExchangeItem = prototype("RubyExchangeItem", "menu/ShopRubyExchangeItem.json");
    shop->_ticketExchangeItem = prototype("TicketExchangeItem", "menu/ShopTicketExchangeItem.json");
    for (auto [name, slot] : {std::pair{"RubyHotDeal", &shop->_rubyHotDeal}, std::pair{"TicketHotDeal", &shop->_ticketHotDeal}}) {
        auto* deal = AttachTo<ShopHotDealUI>(o, name);
        if (!deal) continue;
        deal->_price = PartOf<tk::Text>(deal->Owner(), "Price");
        if (tk::Text* title = PartOf<tk::Text>(deal->Owner(), "Title")) {
            deal->_title = title;
            deal->_currency = title->localizationKey;
        }
        Wire(deal->Owner(), "", deal, &ShopHotDealUI::OnClick);
        *slot = deal;
    }
    if (auto* earn = AttachTo<ShopEarnPointsUI>(o, "EarnPoints")) {
        earn->_points = PartOf<tk::Text>(earn->Owner(), "Points");
        earn->_buttonText = PartOf<tk::Text>(earn->Owner(), "Earn/Text");
        Wire(earn->Owner(), "Earn", earn, &ShopEarnPointsUI::OnClick);
        shop->_earnPoints = earn;
    }
    // The shop's pictures: one colour per offer size.
    for (const auto& [r, g, b] : {std::tuple{240, 90, 120}, std::tuple{220, 60, 100}, std::tuple{200, 40, 80}, std::tuple{170, 20, 60}})
        shop->_rubyIcons.push_back(platform::Texture2D::Solid(16, 16, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255));
    for (const auto& [r, g, b] : {std::tuple{90, 140, 240}, std::tuple{60, 110, 220}, std::tuple{40, 80, 200}})
        shop->_ticketIcons.push_back(platform::Texture2D::Solid(16, 16, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255));
    Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
    Wire(o, "Home", &hub, &MenuUI::OnHomeBtn);
    hub._shop = shop;
}

void AttachSeasons(SceneObject& o, const std::filesystem::path& folder, MenuUI& hub) {
    auto* seasons = o.AddComponent<SeasonSelectionUI>();
    seasons->_title = PartOf<tk::Text>(o, "Title");
    seasons->_content = Part(o, "Content");
    seasons->_scroll = PartOf<tk::ScrollRect>(o, "Scroll");
    if (SceneObject* item = Part(o, "Item")) seasons->_item = SeasonItemUI::Attach(*item);
    seasons->_itemLayout = TemplateOf(folder, "menu/SeasonItem.json");
    seasons->_backBtn = Part(o, "Back");
    seasons->_closeBtn = Part(o, "Close");
    Wire(o, "Back", &hub, &MenuUI::OnHomeBtn);
    Wire(o, "Close", &hub, &MenuUI::OnCloseBtn);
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
    auto* hub = root.AddComponent<MenuUI>();
    hub->_menuRoot = Part(root, "MenuRoot");
    hub->_fade = Part(root, "Fade");
    hub->_buttons = Part(root, "Buttons");
    Wire(root, "Buttons/BtnMenu", hub, &MenuUI::OnHomeBtn);

    if (auto* main = AttachTo<MainMenuUI>(root, "MenuRoot/MainMenu")) {
        main->_content = Part(main->Owner(), "Content");
        Wire(main->Owner(), "Close", hub, &MenuUI::OnCloseAllBtn);
        main->BindLabels();
        hub->_mainMenu = main;
    }
    if (SceneObject* shop = Part(root, "MenuRoot/Shop")) AttachShop(*shop, folder, *hub);
    if (auto* game = AttachTo<GameSettingsUI>(root, "MenuRoot/GameSettings")) {
        AttachGameSettings(*game);
        Wire(game->Owner(), "Close", hub, &MenuUI::OnCloseBtn);
        Wire(game->Owner(), "Home", hub, &MenuUI::OnHomeBtn);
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
        if (auto* inner = AttachTo<GameSettingsUI>(general->Owner(), "GameSettings")) {
            AttachGameSettings(*inner);
            inner->BindTexts();
            general->_gameSettings = inner;
        }
        general->BindTexts();
        hub->_generalSettings = general;
    }
    if (SceneObject* seasons = Part(root, "MenuRoot/SeasonSelection")) AttachSeasons(*seasons, folder, *hub);

    if (auto* header = AttachTo<ShopHeaderUI>(root, "ShopHeader")) {
        SceneObject& o = header->Owner();
        header->_ruby = PartOf<tk::Text>(o, "RubyRect/Ruby");
        header->_ticket = PartOf<tk::Text>(o, "TicketRect/Ticket");
        header->_rubyRect = Part(o, "RubyRect");
        header->_ticketRect = Part(o, "TicketRect");
        if (auto* counter = AttachTo<CountdownLabelUI>(o, "TicketRect/Counter")) {
            counter->_text = PartOf<tk::Text>(counter->Owner(), "Text");
            header->_counter = counter;
        }
        Wire(o, "RubyRect", hub, &MenuUI::OnShopRuby);
        Wire(o, "TicketRect", hub, &MenuUI::OnShopTicket);
        hub->_shopHeader = header;
        if (ShopUI* shop = hub->_shop.Get()) shop->_shopHeader = header;
    }
    if (auto* video = AttachTo<VideoAdsBtnUI>(root, "VideoBtn")) {
        SceneObject& o = video->Owner();
        video->_on = Part(o, "On");
        video->_off = Part(o, "Off");
        if (auto* counter = AttachTo<CountdownLabelUI>(o, "Off/Counter")) {
            counter->_text = PartOf<tk::Text>(counter->Owner(), "Text");
            video->_counter = counter;
        }
        Wire(o, "", video, &VideoAdsBtnUI::OnPressed);
        hub->_videoBtn = video;
    }
    if (SceneObject* dialogs = Part(root, "Dialogs")) hub->_modal = AttachMenuModalUI(*dialogs);
    return hub;
}

}  // namespace plotwave::ui
