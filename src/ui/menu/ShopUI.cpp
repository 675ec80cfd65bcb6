#include "ui/menu/ShopUI.h"

#include <algorithm>

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {
namespace {

void SetTextOf(const TextRef& text, std::string value) {
    if (platform::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

std::string AmountText(const std::string& key, int amount) {
    return FormatText(app::LocalizedText::Resolve(app::LocalizedText(key)), std::to_string(amount));
}

void Run(const std::function<void()>& action) {
    if (!action) return;
    std::function<void()> copy = action;  // the action may rebuild the list that holds it
    copy();
}

}  // namespace

// ---- items ----------------------------------------------------------------------------------------------------

ShopItemUI* ShopItemUI::Attach(platform::SceneObject& item) {
    auto* ui = item.AddComponent<ShopItemUI>();
    auto textAt = [&](std::string_view path) -> platform::ui::Text* {
        platform::SceneObject* part = item.Find(path);
        return part ? part->GetComponent<platform::ui::Text>() : nullptr;
    };
    ui->_price = textAt("Buy/Price");
    if (platform::ui::Text* info = textAt("Info")) {
        ui->_info = info;
        ui->_currency = info->localizationKey;
    }
    if (platform::SceneObject* icon = item.FindChild("Icon")) ui->_icon = icon->GetComponent<platform::ui::Image>();
    platform::SceneObject* buy = item.FindChild("Buy");
    if (auto* button = buy ? buy->GetComponent<platform::ui::Button>() : nullptr) {
        button->onClick.AddListener([self = platform::Ref<ShopItemUI>(ui)] {
            if (ShopItemUI* live = self.Get()) live->OnClick();
        });
    }
    return ui;
}

void ShopItemUI::Price(std::string_view price) { SetTextOf(_price, TextSpacing::ReplaceSpacesWithNoBreak(price)); }
void ShopItemUI::Amount(int amount) { SetTextOf(_info, AmountText(_currency, amount)); }

void ShopItemUI::Icon(const Picture& picture) {
    platform::ui::Image* icon = _icon.Get();
    if (!icon) return;
    icon->Owner().SetActive(picture != nullptr);
    icon->SetSprite(picture ? platform::Sprite::Whole(picture) : platform::Sprite{});
}

void ShopItemUI::OnClick() { Run(pressAction); }

void ShopHotDealUI::Price(std::string price) { SetTextOf(_price, std::move(price)); }
void ShopHotDealUI::Amount(int amount) { SetTextOf(_title, AmountText(_currency, amount)); }
void ShopHotDealUI::OnClick() { Run(pressAction); }

void ShopEarnPointsUI::Points(int points) { SetTextOf(_points, std::to_string(points)); }
void ShopEarnPointsUI::OnClick() { Run(pressAction); }

void ShopEarnPointsUI::OnEnable() {
    platform::ui::Text* text = _buttonText.Get();
    if (!text) return;
    if (!buttonKey_) buttonKey_ = text->GetText();  // the layout's wording is the key
    text->SetText(TextSpacing::ReplaceSpacesWithNoBreak(app::LocalizedText::Resolve(app::LocalizedText(*buttonKey_))));
}

void ShopHeaderUI::SetRubies(int rubies) { SetTextOf(_ruby, std::to_string(rubies)); }
void ShopHeaderUI::SetTickets(int tickets) { SetTextOf(_ticket, std::to_string(tickets)); }
void ShopHeaderUI::SetRubyVisible(bool visible) {
    if (platform::SceneObject* part = _rubyRect.Get()) part->SetActive(visible);
}
void ShopHeaderUI::SetTicketVisible(bool visible) {
    if (platform::SceneObject* part = _ticketRect.Get()) part->SetActive(visible);
}
void ShopHeaderUI::SetVisible(bool visible) { Owner().SetActive(visible); }

// ---- the shop -------------------------------------------------------------------------------------------------

bool ShopUI::IsOpen() const { return Owner().ActiveSelf(); }

void ShopUI::SetVisible(bool visible) {
    Owner().SetActive(visible);
    if (!visible) return;
    for (const auto& [text, key] : translations_) {
        if (platform::ui::Text* live = text.Get()) live->SetText(app::LocalizedText::Resolve(app::LocalizedText(key)));
    }
}

void ShopUI::SelectTab(ShopTab tab) {
    if (!prototypeRoot_) {
        tab_ = tab;
        return;
    }
    const platform::Ref<platform::ui::Toggle>& toggle =
        tab == ShopTab::Exchange ? _exchangeTab : tab == ShopTab::Tickets ? _ticketsTab : _rubiesTab;
    if (platform::ui::Toggle* t = toggle.Get()) t->SetIsOn(true);
    tab_ = tab;
    UpdateHeader(tab);
}

void ShopUI::SetProducts(std::optional<std::vector<ShopEntry>> entries) {
    entries_ = std::move(entries);
    UpdateProducts(tab_);
}

void ShopUI::SetEarnPointsAction(std::function<void()> action) {
    if (ShopEarnPointsUI* earn = _earnPoints.Get()) earn->pressAction = std::move(action);
}

void ShopUI::SetPoints(int points) {
    if (ShopEarnPointsUI* earn = _earnPoints.Get()) earn->Points(points);
}

void ShopUI::OnTab(bool on, ShopTab tab) {
    if (on) UpdateProducts(tab);
}

void ShopUI::UpdateHeader(ShopTab tab) {
    ShopHeaderUI* header = _shopHeader.Get();
    if (!header) return;
    header->SetRubyVisible(tab != ShopTab::Tickets);
    header->SetTicketVisible(tab != ShopTab::Rubies);
}

std::vector<ShopItemUI*> ShopUI::Items() const {
    std::vector<ShopItemUI*> live;
    for (const platform::Ref<ShopItemUI>& item : items_)
        if (ShopItemUI* i = item.Get(); i && !i->Owner().IsDestroyPending()) live.push_back(i);
    return live;
}

void ShopUI::UpdateProducts(ShopTab tab) {
    EnsurePrototypes();
    UpdateHeader(tab);
    tab_ = tab;
    if (platform::SceneObject* content = _content.Get()) {
        for (platform::SceneObject* child : content->Children()) {
            child->SetActive(false);
            child->Destroy();
        }
    }
    items_.clear();
    auto hideHotDeals = [this](bool dropActions) {
        for (const platform::Ref<ShopHotDealUI>& deal : {_rubyHotDeal, _ticketHotDeal}) {
            if (ShopHotDealUI* d = deal.Get()) {
                d->Owner().SetActive(false);
                if (dropActions) d->pressAction = nullptr;
            }
        }
    };
    if (!entries_ || entries_->empty()) {
        hideHotDeals(true);  // an earlier offer's action may belong to a purchase that no longer exists
        return;
    }
    const ShopEntry* candidate = nullptr;
    size_t rubyItems = 0, ticketItems = 0;
    for (const ShopEntry& entry : *entries_) {
        if (entry.tab != tab) continue;
        if (!candidate || entry.hot) candidate = &entry;
        const bool tickets = entry.currency == ShopCurrency::Tickets;
        const Prototype& prototype = tab == ShopTab::Exchange ? (tickets ? _ticketExchangeItem : _rubyExchangeItem)
                                                              : (tickets ? _ticketItem : _rubyItem);
        platform::SceneObject* content = _content.Get();
        if (!prototype.layout || !content) continue;
        const platform::ui::LayoutLoadResult made = prototype.layout->Instantiate(content);
        if (!made.root) continue;  // the loader logged why
        ShopItemUI* item = ShopItemUI::Attach(*made.root);
        item->Price(entry.price);
        item->Amount(entry.amount);
        item->pressAction = entry.action;
        const std::vector<Picture>& icons = tickets ? _ticketIcons : _rubyIcons;
        size_t& k = tickets ? ticketItems : rubyItems;
        item->Icon(icons.empty() ? nullptr : icons[std::min(k, icons.size() - 1)]);
        ++k;
        items_.emplace_back(item);
    }
    if (tab == ShopTab::Exchange) {
        if (ShopEarnPointsUI* earn = _earnPoints.Get()) earn->Owner().SetActive(true);
        hideHotDeals(false);
        return;
    }
    if (ShopEarnPointsUI* earn = _earnPoints.Get()) earn->Owner().SetActive(false);
    hideHotDeals(false);
    if (!candidate) return;
    ShopHotDealUI* deal = (candidate->currency == ShopCurrency::Tickets ? _ticketHotDeal : _rubyHotDeal).Get();
    if (!deal) return;
    deal->Owner().SetActive(true);
    deal->Price(candidate->price);
    deal->Amount(candidate->amount);
    deal->pressAction = candidate->action;
}

void ShopUI::EnsurePrototypes() {
    if (prototypeRoot_) return;
    platform::SceneObject* root = GetWorld().CreateObject("prototype root", Owner().Parent());
    root->SetActive(false);
    prototypeRoot_ = root;
    for (Prototype* prototype : {&_rubyItem, &_ticketItem, &_rubyExchangeItem, &_ticketExchangeItem}) {
        if (ShopItemUI* item = prototype->item.Get()) {
            item->Owner().SetParent(root);
            item->Owner().SetActive(true);
        }
    }
}

void ShopUI::OnEnable() {
    if (!collected_) CollectLocalization();
}

void ShopUI::CollectLocalization() {
    collected_ = true;
    platform::ui::WalkSubtree(Owner(), [this](platform::SceneObject& object) {
        for (platform::ui::Text* text : object.GetComponents<platform::ui::Text>()) {
            if (app::LocalizedText::Has(text->GetText())) translations_.emplace_back(text, text->GetText());
        }
    });
}

void ShopUI::Start() {
    EnsurePrototypes();
    const ShopTab remembered = tab_;
    for (const platform::Ref<platform::ui::Toggle>& tab : {_exchangeTab, _ticketsTab, _rubiesTab}) {
        if (platform::ui::Toggle* t = tab.Get()) t->SetIsOn(true);
    }
    if (remembered != tab_) SelectTab(remembered);
    app::LocalizedText::Bind(_title.Get());
}

}  // namespace plotwave::ui
