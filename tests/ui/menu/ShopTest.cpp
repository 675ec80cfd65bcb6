/*
 * These tests fill the shop with entries, switch its tabs and check the items, hot deals, balances
 * and actions that result. An entry's tab decides where it is listed, and its currency decides its
 * icon and amount text. The shop starts in the first frame after it is shown: a tab chosen earlier
 * is stored and applied then, which is why most tests open the shop before they set entries.
 * Replaced items leave at the end of a frame, so tests that tap or count objects after a rebuild
 * run one first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuStage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {
namespace {

const std::string kNoBreak = "\xC2\xA0";

// Each entry's action logs the entry's price, so a test can tell from the log which offer a tap
// reached.
struct Shop : testing::MenuStage {
    std::vector<std::string> pressed;
    ShopUI& shop() { return *hub->_shop; }

    ShopEntry Entry(ShopTab tab, ShopCurrency currency, std::string price, int amount, bool hot = false) {
        // The copy must come first: braces are evaluated from left to right, so the price has
        // already been moved out when the action captures its name.
        const std::string name = price;
        return ShopEntry{tab, currency, std::move(price), amount, hot, [this, name] { pressed.push_back(name); }};
    }
    void Open(ShopTab tab) {
        hub->ShowShop(tab);
        ui.Frame();  // the shop starts
    }
    // Reads the list items in order. The hot deals are separate objects and do not appear here.
    std::vector<std::string> Prices() {
        std::vector<std::string> prices;
        for (ShopItemUI* item : shop().Items()) prices.push_back(item->_price->GetText());
        return prices;
    }
};

// The shop picks one deal per tab from the same entries that fill the list.
TEST_F(Shop, TheHotDealIsTheLastHotEntryOrTheFirst) {
    struct Case {
        const char* name;
        ShopTab tab;
        // One flag per entry, by index: entry i has the price "p" + i and the amount 10 × (i + 1).
        std::vector<bool> hot;
        const char* dealPath;
        std::string dealPrice;
    };
    // In the first case entries 1 and 2 are hot and the later one wins, so the deal is p2. With no
    // hot entry the deal falls back to p0.
    const Case cases[] = {
        {"tickets, second and third hot", ShopTab::Tickets, {false, true, true}, "Menu/MenuRoot/Shop/TicketHotDeal", "p2"},
        {"tickets, none hot", ShopTab::Tickets, {false, false, false}, "Menu/MenuRoot/Shop/TicketHotDeal", "p0"},
        {"rubies, first hot", ShopTab::Rubies, {true, false, false}, "Menu/MenuRoot/Shop/RubyHotDeal", "p0"},
    };
    Open(ShopTab::Rubies);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShopCurrency currency = c.tab == ShopTab::Tickets ? ShopCurrency::Tickets : ShopCurrency::Rubies;
        std::vector<ShopEntry> entries;
        for (size_t i = 0; i < c.hot.size(); ++i)
            entries.push_back(Entry(c.tab, currency, "p" + std::to_string(i), 10 * static_cast<int>(i + 1), c.hot[i]));
        // The entries are replaced while the tab of the case before is still selected; the tab
        // changes afterwards, so the deal has to be right after both steps.
        hub->SetShopEntries(entries, nullptr);
        hub->ShowShop(c.tab);
        ui.Frame();
        ASSERT_TRUE(Shown(c.dealPath));
        EXPECT_EQ(TextAt(std::string(c.dealPath) + "/Price"), c.dealPrice);
        // The cases share one fixture, so the tap of the case before must be dropped.
        pressed.clear();
        Tap(c.dealPath);
        EXPECT_EQ(pressed, std::vector<std::string>{c.dealPrice});
        // The entry used as the deal stays in the list as well, so all three items remain.
        EXPECT_EQ(Prices().size(), 3u);
    }
    // The last case leaves the rubies tab with entry 0 as its deal; its amount 10 fills the {0} of
    // the hot ruby text.
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/RubyHotDeal/Title"), "Hot: 10 rubies");
}

TEST_F(Shop, WithoutEntriesTheHotDealsHideAndLoseTheirActions) {
    Open(ShopTab::Rubies);
    hub->SetShopEntries(std::vector<ShopEntry>{Entry(ShopTab::Rubies, ShopCurrency::Rubies, "old", 5)}, nullptr);
    ASSERT_TRUE(Shown("Menu/MenuRoot/Shop/RubyHotDeal"));
    hub->SetShopEntries(std::nullopt, nullptr);
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop/RubyHotDeal"));
    // A hidden deal cannot be tapped, so the click is called directly. Had the action been kept,
    // "old" would be logged.
    hub->_shop->_rubyHotDeal->OnClick();
    EXPECT_TRUE(pressed.empty()) << "the earlier offer's action is gone";
    EXPECT_TRUE(shop().Items().empty());
}

TEST_F(Shop, ItemsTakeTheirPicturesInOrderAndTheLastPastTheList) {
    std::vector<Picture> icons;
    // Four separate textures; the checks below compare which texture is used, not its colour.
    for (int i = 0; i < 4; ++i) icons.push_back(platform::Texture2D::Solid(2, 2, static_cast<uint8_t>(i), 0, 0, 255));
    shop()._rubyIcons = icons;
    // With no ticket pictures, an entry priced in that currency has nothing to show, while the
    // four ruby pictures stay available.
    shop()._ticketIcons.clear();
    Open(ShopTab::Rubies);
    std::vector<ShopEntry> entries;
    for (int i = 0; i < 6; ++i) entries.push_back(Entry(ShopTab::Rubies, ShopCurrency::Rubies, "r" + std::to_string(i), i + 1));
    // This entry sits on the rubies tab but has the tickets currency. Its missing icon below shows
    // that the currency, not the tab, picks the picture list.
    entries.push_back(Entry(ShopTab::Rubies, ShopCurrency::Tickets, "t", 1));
    hub->SetShopEntries(entries, nullptr);
    const std::vector<ShopItemUI*> items = shop().Items();
    ASSERT_EQ(items.size(), 7u);
    // The picture index is the item index capped at 3: items 4 and 5 reuse the last of the four.
    const size_t expected[] = {0, 1, 2, 3, 3, 3};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i]->_icon->GetSprite().texture, icons[expected[i]]) << "item " << i + 1;
        EXPECT_EQ(items[i]->_info->GetText(), std::to_string(i + 1) + " rubies");
    }
    EXPECT_FALSE(items[6]->_icon->Owner().ActiveSelf()) << "an empty picture list shows no icon";
    ui.Frame();
    Tap("Menu/MenuRoot/Shop/Content/RubyItem/Buy");
    EXPECT_EQ(pressed, std::vector<std::string>{"r0"});
}

TEST_F(Shop, TheExchangeTabShowsPointsAndBothBalances) {
    Open(ShopTab::Rubies);
    hub->SetPoints(340);
    int earned = 0;
    // Two entries belong to the exchange tab and one to rubies, so the exchange list must hold two
    // items. The earn action comes as the second argument, apart from the entries.
    hub->SetShopEntries(std::vector<ShopEntry>{Entry(ShopTab::Exchange, ShopCurrency::Tickets, "100 P", 1),
                                               Entry(ShopTab::Exchange, ShopCurrency::Rubies, "300 P", 2),
                                               Entry(ShopTab::Rubies, ShopCurrency::Rubies, "$1", 5)},
                        [&] { ++earned; });
    Tap("Menu/MenuRoot/Shop/Tabs/TabExchange");
    EXPECT_EQ(shop().CurrentTab(), ShopTab::Exchange);
    EXPECT_TRUE(Shown("Menu/MenuRoot/Shop/EarnPoints"));
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/EarnPoints/Points"), "340");
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/EarnPoints/Earn/Text"), "Earn" + kNoBreak + "more" + kNoBreak + "points");
    // There is an offer on the rubies tab, yet its deal stays hidden while the exchange tab is
    // selected.
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop/RubyHotDeal"));
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop/TicketHotDeal"));
    EXPECT_TRUE(Shown("Menu/ShopHeader/RubyRect"));
    EXPECT_TRUE(Shown("Menu/ShopHeader/TicketRect"));
    ASSERT_EQ(shop().Items().size(), 2u);
    // The kind of exchange item follows the entry's currency and keeps the given order: tickets
    // first, then rubies.
    EXPECT_EQ(shop().Items()[0]->Owner().Name(), "TicketExchangeItem");
    EXPECT_EQ(shop().Items()[1]->Owner().Name(), "RubyExchangeItem");
    Tap("Menu/MenuRoot/Shop/EarnPoints/Earn");
    EXPECT_EQ(earned, 1);

    // The exchange entry in tickets does not count here. Items are chosen by tab, so this one is
    // empty and has no deal.
    Tap("Menu/MenuRoot/Shop/Tabs/TabTickets");
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop/EarnPoints"));
    EXPECT_FALSE(Shown("Menu/ShopHeader/RubyRect"));
    EXPECT_TRUE(Shown("Menu/ShopHeader/TicketRect"));
    EXPECT_TRUE(shop().Items().empty()) << "no tickets offers";
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop/TicketHotDeal")) << "a tab without entries shows no hot deal";
}

TEST_F(Shop, AnItemsPriceKeepsTogetherWhileTheHotDealsKeepsItsSpaces) {
    Open(ShopTab::Rubies);
    // The single entry is not hot, so it becomes the deal by default and the same price is shown
    // in both places.
    hub->SetShopEntries(std::vector<ShopEntry>{Entry(ShopTab::Rubies, ShopCurrency::Rubies, "1 200,00 €", 5)}, nullptr);
    EXPECT_EQ(Prices(), std::vector<std::string>{"1" + kNoBreak + "200,00" + kNoBreak + "€"});
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/RubyHotDeal/Price"), "1 200,00 €");
}

TEST_F(Shop, ATabSelectedBeforeTheStartTakesEffectAtStart) {
    // The shop has not started, as it has not been shown yet: CurrentTab already gives the new
    // tab, but the toggle does not move.
    shop().SelectTab(ShopTab::Tickets);
    EXPECT_EQ(shop().CurrentTab(), ShopTab::Tickets);
    EXPECT_FALSE(At("Menu/MenuRoot/Shop/Tabs/TabTickets")->GetComponent<platform::ui::Toggle>()->IsOn()) << "only stored";
    hub->ShowMainMenu();
    // No frame has run since SelectTab, so this tab replaces the stored one before the start, and
    // the start applies Exchange.
    hub->ShowShop(ShopTab::Exchange);
    ui.Frame();
    EXPECT_EQ(shop().CurrentTab(), ShopTab::Exchange);
    EXPECT_TRUE(At("Menu/MenuRoot/Shop/Tabs/TabExchange")->GetComponent<platform::ui::Toggle>()->IsOn());
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/Title"), "Shop");
}

TEST_F(Shop, RebuildsLeaveNoObjectsBehind) {
    std::vector<ShopEntry> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(Entry(ShopTab::Rubies, ShopCurrency::Rubies, std::to_string(i), i));
    hub->SetShopEntries(entries, nullptr);  // before the start: the three start rebuilds follow
    Open(ShopTab::Rubies);
    ui.Frame();
    // The baseline is taken after the start and one more frame, when the items replaced by the
    // start rebuilds are gone. Taken earlier, it would be too high and could hide a leak.
    const size_t objects = platform::World::Current().ObjectCount();
    const size_t handles = platform::detail::LiveHandleCount();
    // The round ends on Rubies, the tab of the baseline. The other two tabs have no entries, so
    // ending there would give a different object count.
    for (ShopTab tab : {ShopTab::Tickets, ShopTab::Exchange, ShopTab::Rubies, ShopTab::Tickets, ShopTab::Rubies}) {
        hub->ShowShop(tab);
        hub->SetShopEntries(entries, nullptr);
        // Each round needs its own frame, or the replaced items would still be counted.
        ui.Frame();
    }
    EXPECT_EQ(platform::World::Current().ObjectCount(), objects);
    EXPECT_EQ(platform::detail::LiveHandleCount(), handles);
    EXPECT_EQ(Prices(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(Shop, AnItemWhoseActionRebuildsTheListIsSafe) {
    Open(ShopTab::Rubies);
    std::vector<ShopEntry> entries{Entry(ShopTab::Rubies, ShopCurrency::Rubies, "a", 1)};
    // The action is set after the vector exists because it passes that same vector back to the
    // shop; it refers to it by reference, so the vector must live until the tap is done.
    entries[0].action = [&] { hub->SetShopEntries(entries, nullptr); pressed.push_back("rebuilt"); };
    hub->SetShopEntries(entries, nullptr);
    ui.Frame();
    Tap("Menu/MenuRoot/Shop/Content/RubyItem/Buy");
    ui.Frame();
    EXPECT_EQ(pressed, std::vector<std::string>{"rebuilt"});
    EXPECT_EQ(shop().Items().size(), 1u);
}

TEST_F(Shop, TextsThatWereKeysFollowTheTableWhenShownAgain) {
    // The table must be set before the first showing, which decides which texts are treated as
    // keys.
    app::LocalizedText::SetI18N({{"SHOP_HOT_DEAL", "Hot deal"}});
    Open(ShopTab::Rubies);
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/RubyHotDeal/Badge"), "Hot deal");
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/Tabs/TabRubies/Label"), "SHOP_TAB_RUBIES") << "not a key of the table";
    hub->CloseMenu();
    app::LocalizedText::SetI18N({{"SHOP_HOT_DEAL", "Promo"}, {"SHOP_TAB_RUBIES", "Rubis"}});
    // Showing the shop again looks up the remembered key, so the badge changes from "Hot deal" to
    // "Promo" without a frame. The tab label was no key at the first showing and stays as it is.
    hub->ShowShop(ShopTab::Rubies);
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/RubyHotDeal/Badge"), "Promo");
    EXPECT_EQ(TextAt("Menu/MenuRoot/Shop/Tabs/TabRubies/Label"), "SHOP_TAB_RUBIES") << "only what the first showing found";
}

}  // namespace
}  // namespace plotwave::ui
