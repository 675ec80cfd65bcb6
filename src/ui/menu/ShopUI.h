#pragma once
// The shop panel: three tabs (rubies and tickets bought in the store, exchanges paid with points) in one toggle
// group. Each offer is a copy of an item prototype with its price, amount and picture; the rubies and tickets tabs
// also show one offer large as the hot deal (the last entry flagged hot, else the first), the exchange tab shows the
// user's points with the earn-points button instead. Pressing an item runs its entry's action: the shop buys nothing.
//
// Copies are rebuilt on every tab change and every new entry list; a rebuild from a tab handler is safe (the toolkit
// defers destruction to the end of the frame). With no entries the hot deals are hidden and lose their actions. An
// item's price gets no-break spaces, the hot deal's keeps its plain ones. A tab selected before the shop started
// takes effect when it starts. Texts whose wording is a key when the shop is first shown follow the text table
// each time it is shown again (held by handle).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Tree.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::platform::ui {
class Image;
class Toggle;
}  // namespace plotwave::platform::ui

namespace plotwave::ui {

enum class ShopTab { Rubies = 0, Tickets = 1, Exchange = 2 };
enum class ShopCurrency { Rubies = 0, Tickets = 1 };

// One offer, built by the app controller from the store's products and the server's exchanges.
struct ShopEntry {
    ShopTab tab = ShopTab::Rubies;
    ShopCurrency currency = ShopCurrency::Rubies;
    std::string price;  // shown as given: the store's localised price or the exchange cost
    int amount = 0;
    bool hot = false;
    std::function<void()> action;
};

class ShopItemUI : public platform::Component {
public:
    TextRef _price, _info;
    std::string _currency;  // key of the amount text, a format with {0}
    platform::Ref<platform::ui::Image> _icon;
    std::function<void()> pressAction;

    // Attaches an item to a built item layout: "Buy/Price", "Info" (its key is the amount format), "Icon", the
    // button "Buy".
    static ShopItemUI* Attach(platform::SceneObject& item);
    void Price(std::string_view price);
    void Amount(int amount);
    // No picture: the icon is hidden.
    void Icon(const Picture& picture);
    void OnClick();
};

class ShopHotDealUI : public platform::Component {
public:
    TextRef _price, _title;
    std::string _currency;
    std::function<void()> pressAction;

    void Price(std::string price);
    void Amount(int amount);
    void OnClick();
};

class ShopEarnPointsUI : public platform::Component {
public:
    TextRef _points, _buttonText;
    std::function<void()> pressAction;

    void Points(int points);
    void OnClick();

protected:
    void OnEnable() override;

private:
    std::optional<std::string> buttonKey_;
};

class CountdownLabelUI;

class ShopHeaderUI : public platform::Component {
public:
    TextRef _ruby, _ticket;
    platform::Ref<platform::SceneObject> _rubyRect, _ticketRect;
    platform::Ref<CountdownLabelUI> _counter;

    void SetRubies(int rubies);
    void SetTickets(int tickets);
    void SetRubyVisible(bool visible);
    void SetTicketVisible(bool visible);
    void SetVisible(bool visible);
};

class ShopUI : public platform::Component {
public:
    // A prototype item in the scene and the layout its copies are built from.
    struct Prototype {
        platform::Ref<ShopItemUI> item;
        std::optional<platform::ui::LayoutTemplate> layout;
    };

    TextRef _title;
    platform::Ref<platform::SceneObject> _content;
    platform::Ref<platform::ui::Toggle> _rubiesTab, _ticketsTab, _exchangeTab;
    Prototype _rubyItem, _ticketItem, _rubyExchangeItem, _ticketExchangeItem;
    platform::Ref<ShopHotDealUI> _rubyHotDeal, _ticketHotDeal;
    platform::Ref<ShopEarnPointsUI> _earnPoints;
    platform::Ref<ShopHeaderUI> _shopHeader;
    std::vector<Picture> _rubyIcons, _ticketIcons;

    bool IsOpen() const;
    void SetVisible(bool visible);
    void SelectTab(ShopTab tab);
    void SetProducts(std::optional<std::vector<ShopEntry>> entries);
    void SetEarnPointsAction(std::function<void()> action);
    void SetPoints(int points);
    ShopTab CurrentTab() const { return tab_; }

    // The toggles' handlers (acting when their toggle goes on).
    void OnTabRubies(bool on) { OnTab(on, ShopTab::Rubies); }
    void OnTabTickets(bool on) { OnTab(on, ShopTab::Tickets); }
    void OnTabExchange(bool on) { OnTab(on, ShopTab::Exchange); }

    void UpdateProducts(ShopTab tab);
    void UpdateHeader(ShopTab tab);
    void EnsurePrototypes();
    // The item copies of the current tab, in list order.
    std::vector<ShopItemUI*> Items() const;

protected:
    void OnEnable() override;
    void Start() override;

private:
    void OnTab(bool on, ShopTab tab);
    void CollectLocalization();
    platform::Ref<platform::SceneObject> prototypeRoot_;
    std::vector<std::pair<TextRef, std::string>> translations_;
    bool collected_ = false;
    std::optional<std::vector<ShopEntry>> entries_;
    std::vector<platform::Ref<ShopItemUI>> items_;
    ShopTab tab_ = ShopTab::Rubies;
};

}  // namespace plotwave::ui
