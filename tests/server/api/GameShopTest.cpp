// Shop, purchases, bonuses, the minigame, the character chat, banners and links: tables over the views and the
// texts, and the operations against the in-process stand-in server serving the sample drama.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/core/Log.h"
#include "server/api/GameServiceHarness.h"

namespace plotwave::server {
namespace {

using testing::SampleFixture;
using testing::ServiceHarness;
using tools::sim::SimFault;
using tools::sim::SimFaultKind;
using tools::sim::SimFixture;

// The sample drama's server, logged in with English.
class Shop : public ServiceHarness {
public:
    explicit Shop(std::function<void(SimFixture&)> adjust = nullptr, const std::string& package = testing::kPackage)
        : ServiceHarness([adjust](SimFixture& fixture) {
              fixture = SampleFixture();
              if (adjust) adjust(fixture);
          }) {
        auto service = package == testing::kPackage ? nullptr : NewService(package);
        login = SelectAndLogin(service ? *service : Service(), "English", package);
        EXPECT_FALSE(login.failure) << *login.failure;
        other_ = std::move(service);
    }
    // The service that logged in.
    GameService& Logged() { return other_ ? *other_ : Service(); }

    // Runs one operation whose result is one value.
    template <class T, class Start>
    std::pair<std::optional<T>, std::optional<std::string>> Get(Start start) {
        std::optional<T> value;
        auto failure = Run([&](auto ok, auto fail) { start([&, ok](T v) { value = std::move(v), ok(); }, fail); });
        return {std::move(value), std::move(failure)};
    }

    testing::LoginOutcome login;

private:
    std::unique_ptr<GameService> other_;
};

std::string Receipt(const std::string& transaction) {
    return R"({"TransactionID":")" + transaction + R"(","ProductID":"ruby_100"})";
}

// ---- views ------------------------------------------------------------------------------------------------------

TEST(GameShopViews, CurrenciesComeFromTheAssetGroup) {
    struct Case {
        std::int32_t group;
        CurrencyKind kind;
    };
    for (const Case& c : {Case{1, CurrencyKind::None}, Case{2, CurrencyKind::Ruby}, Case{3, CurrencyKind::Ticket},
                          Case{4, CurrencyKind::Point}, Case{5, CurrencyKind::None}, Case{0, CurrencyKind::None},
                          Case{-1, CurrencyKind::None}}) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(CurrencyKindOf(static_cast<AssetGroup>(c.group)), c.kind);
    }
}

TEST(GameShopViews, ShopListsBecomeViewsAndOfferIdsStayPositions) {
    Shop s([](SimFixture& f) {
        f.shopProducts.insert(f.shopProducts.begin(), std::nullopt);
        ExchangeOffer points{7, AssetGroup::Ruby, 5, AssetGroup::Point, 50, "5 rubies", "for 50 pt"};
        f.exchangeOffers = {f.exchangeOffers[0], std::nullopt, points};
    });
    std::optional<std::vector<ShopProductView>> products;
    std::optional<std::vector<ExchangeOfferView>> offers;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().GetShopProducts(
            [&, ok](auto p, auto o) {
                products = std::move(p);
                offers = std::move(o);
                ok();
            },
            fail);
    }));
    ASSERT_TRUE(products && offers);
    ASSERT_EQ(products->size(), 2u);
    const ShopProductView& rubies = products->at(0);
    EXPECT_EQ(rubies.storeProductId, "ruby_100");
    EXPECT_EQ(rubies.currency, CurrencyKind::Ruby);
    EXPECT_EQ(rubies.amount, 100);
    EXPECT_EQ(rubies.bonus, 10);
    EXPECT_EQ(rubies.title, "100 Rubies");
    EXPECT_EQ(rubies.desc, "A pouch of rubies");
    EXPECT_EQ(rubies.image, "$0.99");
    EXPECT_TRUE(rubies.featured);
    EXPECT_EQ(products->at(1).currency, CurrencyKind::Ticket);
    ASSERT_EQ(offers->size(), 2u);
    EXPECT_EQ(offers->at(0).id, "0");
    EXPECT_EQ(offers->at(0).currency, CurrencyKind::Ticket);
    EXPECT_EQ(offers->at(0).exchangeCurrency, CurrencyKind::Ruby);
    EXPECT_EQ(offers->at(0).exchangeAmount, 20);
    EXPECT_EQ(offers->at(1).id, "2");
    EXPECT_EQ(offers->at(1).exchangeCurrency, CurrencyKind::Point);
    EXPECT_EQ(offers->at(1).title, "5 rubies");
}

// ---- exchange ---------------------------------------------------------------------------------------------------

TEST(GameShopExchange, AnIdThatNamesNoOfferFailsWithoutARequest) {
    Shop s([](SimFixture& f) { f.exchangeOffers = {f.exchangeOffers[0], std::nullopt, f.exchangeOffers[0]}; });
    for (const char* id : {"-1", "x", "3", "1", "+1", " 1", "1.0", "", "99999999999"}) {
        SCOPED_TRACE(std::string("\"") + id + "\"");
        auto [user, failure] = s.Get<UserState>(
            [&](auto ok, auto fail) { s.Service().RequestExchange(id, ok, fail); });
        EXPECT_EQ(failure, std::string("Product with id ") + id + " not Found");
    }
    EXPECT_EQ(s.CallsWith("060004"), 0);
}

TEST(GameShopExchange, AnExchangeMovesTheBalances) {
    Shop s;
    ASSERT_TRUE(s.login.user);
    auto [user, failure] = s.Get<UserState>([&](auto ok, auto fail) { s.Service().RequestExchange("0", ok, fail); });
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(user->ticket, s.login.user->ticket + 2);
    EXPECT_EQ(user->ruby, s.login.user->ruby - 20);
    EXPECT_TRUE(s.Server().Rejections().empty());
}

// ---- store purchase ---------------------------------------------------------------------------------------------

TEST(GameShopPurchase, TheResultComesBeforeTheConfirmationIsSent) {
    Shop s;
    std::vector<std::string> ids;
    std::optional<UserState> user;
    int confirmationsAtResult = -1;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().RequestPurchase(
            "ruby_100", Receipt("txn-1"), "USD", 0.99,
            [&, ok](std::vector<std::string> got, UserState state) {
                ids = std::move(got);
                user = state;
                confirmationsAtResult = s.CallsWith("060008");
                ok();
            },
            fail);
    }));
    EXPECT_EQ(ids, std::vector<std::string>{"txn-1"});
    EXPECT_EQ(confirmationsAtResult, 0);
    EXPECT_EQ(user->ruby, s.login.user->ruby + 110);
    ASSERT_TRUE(s.RunUntil([&] { return s.Server().Account(testing::kUuid)->confirmed.count("txn-1") == 1; }));
    EXPECT_EQ(s.CallsWith("060008"), 1);
}

TEST(GameShopPurchase, AReceiptAnswerWithoutIdsIsNoPurchaseAndIsNotConfirmed) {
    Shop s;
    SimFault fault = SimFault::Of(SimFaultKind::MissingPart, "060006");
    fault.part = "060006";
    s.Server().AddFault(fault);
    bool reported = false;
    auto failure = s.Run([&](auto ok, auto fail) {
        s.Service().RequestPurchase(
            "ruby_100", Receipt("txn-2"), "USD", 0.99, [&, ok](auto, auto) { reported = true, ok(); }, fail);
    });
    EXPECT_EQ(failure, std::string(GameService::kFailurePurchaseNotAccepted));
    EXPECT_FALSE(reported);
    int frames = 0;
    s.RunUntil([&] { return ++frames > 30; });  // time for a confirmation that must not come
    EXPECT_EQ(s.CallsWith("060008"), 0);
}

TEST(GameShopPurchase, AFailedConfirmationIsOnlyLoggedAfterTheSuccess) {
    Shop s;
    platform::LogCapture capture;
    s.Server().AddFault(SimFault::Status("2", "060008"));
    bool reported = false;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().RequestPurchase(
            "ruby_100", Receipt("txn-3"), "USD", 0.99, [&, ok](auto, auto) { reported = true, ok(); }, fail);
    }));
    EXPECT_TRUE(reported);
    EXPECT_TRUE(s.RunUntil([&] { return capture.Count(platform::LogLevel::Error, "RequestPurchaseComplete Error ") > 0; }));
    for (const auto& entry : capture.Entries()) EXPECT_EQ(entry.text.find("TransactionID"), std::string::npos);
}

// ---- in-story products ------------------------------------------------------------------------------------------

TEST(GameShopLocal, AnInStoryPurchaseReplacesTheProductsAndMarksItBought) {
    Shop s;
    using Products = std::vector<LocalProduct>;
    auto [none, noneFailure] = s.Get<Products>([&](auto ok, auto fail) { s.Service().GetLocalProducts(ok, fail); });
    EXPECT_EQ(noneFailure, std::string(GameService::kFailureNoLocalProducts));

    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().LoadGameProgress("ep1", [ok](SavePtr) { ok(); }, fail);
    }));
    auto [held, heldFailure] = s.Get<Products>([&](auto ok, auto fail) { s.Service().GetLocalProducts(ok, fail); });
    ASSERT_TRUE(held && held->size() == 1u);
    const std::string id = held->at(0).id;
    EXPECT_EQ(held->at(0).purchasedCount, 0);

    struct Refused {
        std::optional<std::string> id;
        std::string_view failure;
    };
    for (const Refused& c : {Refused{std::nullopt, GameService::kFailureInvalidLocalProduct},
                             Refused{std::string(), GameService::kFailureInvalidLocalProduct},
                             Refused{std::string("no-such-product"), GameService::kFailureLocalProductNotFound}}) {
        auto failure = s.Run([&](auto ok, auto fail) {
            s.Service().RequestLocalPurchase(c.id, 1, [ok](auto, auto) { ok(); }, fail);
        });
        EXPECT_EQ(failure, std::string(c.failure));
    }
    EXPECT_EQ(s.CallsWith("080002"), 0);

    s.Server().SetBalances(testing::kUuid, 5, 500, 0);
    Products bought;
    std::optional<UserState> user;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().RequestLocalPurchase(id, 1, [&, ok](Products p, UserState u) { bought = p, user = u, ok(); }, fail);
    }));
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].purchasedCount, 1);
    EXPECT_EQ(user->ruby, 470);

    // An answer without its list keeps what is held, and the product can still be bought.
    SimFault fault = SimFault::Of(SimFaultKind::MissingPart, "080002");
    fault.part = "080001";
    s.Server().AddFault(fault);
    auto kept = s.Run([&](auto ok, auto fail) {
        s.Service().RequestLocalPurchase(id, 1, [&, ok](Products p, UserState) { bought = p, ok(); }, fail);
    });
    ASSERT_FALSE(kept) << *kept;
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].purchasedCount, 1);
    EXPECT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().RequestLocalPurchase(id, 1, [ok](auto, auto) { ok(); }, fail);
    }));
    EXPECT_EQ(s.Server().Account(testing::kUuid)->bought.begin()->second, 3);
}

// ---- bonuses, minigame and chat ---------------------------------------------------------------------------------

TEST(GameShopBonuses, RefillAndVideoBonusAreGrantedOncePerInterval) {
    Shop s;
    struct Outcome {
        bool granted = false;
        std::optional<UserState> user;
    };
    auto run = [&](bool refill) {
        Outcome outcome;
        auto failure = s.Run([&](auto ok, auto fail) {
            auto done = [&, ok](bool granted, UserState user) { outcome = {granted, user}, ok(); };
            if (refill) s.Service().RequestTicketRefill(done, fail);
            else s.Service().RequestVideoBonus(done, fail);
        });
        EXPECT_FALSE(failure) << *failure;
        return outcome;
    };
    Outcome refill = run(true);
    EXPECT_TRUE(refill.granted);
    EXPECT_EQ(refill.user->ticket, s.login.user->ticket + 3);
    EXPECT_GT(refill.user->freeTicketTimeStamp, 0);
    EXPECT_FALSE(run(true).granted);
    Outcome video = run(false);
    EXPECT_TRUE(video.granted);
    EXPECT_EQ(video.user->ticket, refill.user->ticket + 1);
    EXPECT_FALSE(run(false).granted);
}

TEST(GameShopBonuses, ASpinItsAdBonusAndAChatReply) {
    Shop s;
    MinigameStartResult scripted;
    scripted.point = 50;
    scripted.prize = 3;
    scripted.ad = 2;
    scripted.adnetwork = "net";
    s.Server().ScriptSpins({scripted});
    std::optional<MinigameSpin> spin;
    std::optional<UserState> user;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().RequestMinigameStart([&, ok](MinigameSpin got, UserState u) { spin = got, user = u, ok(); }, fail);
    }));
    EXPECT_EQ(spin->points, 50);
    EXPECT_EQ(spin->symbol, "corvex");
    EXPECT_EQ(spin->ad, 2);
    EXPECT_EQ(spin->adNetwork, "net");
    EXPECT_FALSE(spin->available);
    EXPECT_EQ(spin->availableAt, s.Server().Now() + 3600);
    EXPECT_EQ(user->point, s.login.user->point + 50);

    auto [bonus, bonusFailure] =
        s.Get<UserState>([&](auto ok, auto fail) { s.Service().RequestMinigameAdBonus(ok, fail); });
    ASSERT_FALSE(bonusFailure) << *bonusFailure;
    EXPECT_EQ(bonus->point, user->point + 50);

    auto [reply, chatFailure] = s.Get<AiChatReply>([&](auto ok, auto fail) {
        s.Service().RequestAIChat("", "cmd-1", "profile-1", AiChatKind::ReportsYesNo, 3, "yes please", ok, fail);
    });
    ASSERT_FALSE(chatFailure) << *chatFailure;
    EXPECT_EQ(reply->message, "I hear you: yes please");
    EXPECT_EQ(reply->emotion, "smile");
    EXPECT_TRUE(reply->yesNo);
    EXPECT_FALSE(reply->finished);
}

TEST(GameShopSpin, PrizesGiveTheirSymbolsAndPointsNeverGoNegative) {
    struct Case {
        std::int32_t prize;
        std::set<std::string> symbols;  // empty: none
    };
    const Case cases[] = {{1, {"cherry", "heart"}}, {2, {"lemon", "rabbit"}}, {3, {"corvex"}}, {4, {"kun", "chan"}},
                          {5, {"seven"}},           {0, {}},                  {6, {}},          {-1, {}}};
    std::mt19937 random(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize);
        std::set<std::string> seen;
        for (int i = 0; i < 64; ++i) {
            MinigameStartResult result;
            result.prize = c.prize;
            auto symbol = MinigameSpinOf(result, random).symbol;
            EXPECT_EQ(symbol.has_value(), !c.symbols.empty());
            if (symbol) seen.insert(*symbol);
        }
        EXPECT_EQ(seen, c.symbols);  // with two, a seeded source shows both within 64 spins
    }
    for (auto [point, shown] : {std::pair{-5, 0}, std::pair{0, 0}, std::pair{7, 7}}) {
        MinigameStartResult result;
        result.point = point;
        EXPECT_EQ(MinigameSpinOf(result, random).points, shown) << point;
    }
    // The same seed picks the same symbols.
    std::mt19937 a(9), b(9);
    MinigameStartResult cherry;
    cherry.prize = 1;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(MinigameSpinOf(cherry, a).symbol, MinigameSpinOf(cherry, b).symbol);
}

// ---- banners and links ------------------------------------------------------------------------------------------

TEST(GameShopBanners, PlacementsAreReadByName) {
    struct Case {
        NullableString text;
        BannerPlacement placement;
    };
    for (const Case& c : {Case{"launch", BannerPlacement::AtLaunch}, Case{"start", BannerPlacement::AtStart},
                          Case{"menu", BannerPlacement::AtMenu}, Case{"back", BannerPlacement::AtBack},
                          Case{"slot", BannerPlacement::AtSlot}, Case{"foo", BannerPlacement::Other},
                          Case{"Launch", BannerPlacement::Other}, Case{std::nullopt, BannerPlacement::Other}}) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(BannerPlacementOf(c.text), c.placement);
    }
}

TEST(GameShopBanners, OwnPackageAndNilBannersAreDroppedAndUnknownPlacementsLeftOut) {
    Shop s([](SimFixture& f) {
        f.banners = {AdBanner{"https://a.test", "ia", "com.other.a", 2, ListOf<std::string>{"launch", "foo"}},
                     AdBanner{"https://own.test", "io", testing::kPackage, 1, ListOf<std::string>{"menu"}},
                     std::nullopt,
                     AdBanner{"https://b.test", "ib", "com.other.b", -3, std::nullopt},
                     AdBanner{"https://c.test", "ic", "com.other.c", 1, ListOf<std::string>{}}};
    });
    std::optional<std::vector<AdBannerView>> banners;
    ASSERT_FALSE(s.Run([&](auto ok, auto fail) {
        s.Service().GetAdBanners([&, ok](auto got) { banners = std::move(got), ok(); }, fail);
    }));
    ASSERT_TRUE(banners);
    ASSERT_EQ(banners->size(), 3u);
    EXPECT_EQ(banners->at(0).packageName, "com.other.a");
    EXPECT_EQ(banners->at(0).placements, (std::vector<BannerPlacement>{BannerPlacement::AtLaunch}));
    EXPECT_EQ(banners->at(0).weight, 2);
    EXPECT_EQ(banners->at(1).placements, std::nullopt);
    EXPECT_EQ(banners->at(1).weight, 0);
    EXPECT_EQ(banners->at(2).placements, std::vector<BannerPlacement>{});
    EXPECT_EQ(s.CallsWith("010004"), 1);  // only the login's

    // Before a login there are none.
    ServiceHarness fresh([](SimFixture& f) { f = SampleFixture(); });
    std::optional<std::vector<AdBannerView>> before = std::vector<AdBannerView>{};
    ASSERT_FALSE(fresh.Run([&](auto ok, auto fail) {
        fresh.Service().GetAdBanners([&, ok](auto got) { before = std::move(got), ok(); }, fail);
    }));
    EXPECT_FALSE(before);
}

TEST(GameShopLinks, TheMoreStoriesTextIsChosenByPackageAndSexAndItsValuesEscaped) {
    struct Case {
        std::string package;
        DramaSex sex;
        std::string base;
    };
    const Case cases[] = {{"yaoi.tales & co", DramaSex::Female, "https://bl.test/list?x=1"},
                          {testing::kPackage, DramaSex::Male, "https://male.test/list?x=1"},
                          {testing::kPackage, DramaSex::Other, "https://female.test/list?x=1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package + " " + std::to_string(static_cast<int>(c.sex)));
        Shop s(
            [&](SimFixture& f) {
                f.packageName = c.package;
                f.drama.package_name = c.package;
                f.drama.sex = c.sex;
                for (auto& [language, texts] : f.texts) {
                    texts.push_back(I18nEntry{"APP_LIST_BL_URL", "https://bl.test/list?x=1"});
                    texts.push_back(I18nEntry{"APP_LIST_MALE_URL", "https://male.test/list?x=1"});
                    texts.push_back(I18nEntry{"APP_LIST_FEMALE_URL", "https://female.test/list?x=1"});
                }
            },
            c.package);
        auto [urls, failure] = s.Get<SocialUrls>([&](auto ok, auto fail) { s.Logged().GetSocialUrls(ok, fail); });
        ASSERT_TRUE(urls);
        std::string user = s.login.user->identifier;
        std::string package = c.package == testing::kPackage ? c.package : "yaoi.tales%20%26%20co";
        EXPECT_EQ(urls->moreStoriesUrl, c.base + "&appname=" + package + "&userid=" + user + "&lang=1");
        EXPECT_EQ(urls->storeUrl, "https://store.plotwave.test/store/apps/details?id=" + package);
    }
}

TEST(GameShopLinks, WithoutTextsThereIsNoMoreStoriesLinkAndTheOthersComeFromTheConfiguration) {
    ServiceHarness h([](SimFixture& f) { f = SampleFixture(); });
    std::optional<SocialUrls> urls;
    ASSERT_FALSE(h.Run([&](auto ok, auto fail) {
        h.Service().GetSocialUrls([&, ok](SocialUrls got) { urls = std::move(got), ok(); }, fail);
    }));
    EXPECT_FALSE(urls->moreStoriesUrl);
    GameServiceConfig defaults;
    EXPECT_EQ(urls->facebookPageUrl, defaults.socialPageUrl);
    EXPECT_EQ(urls->facebookUrl, defaults.socialPageUrl);
    EXPECT_EQ(urls->facebookAppUrl, defaults.socialAppPagePrefix);
    EXPECT_EQ(urls->instagramUrl, defaults.photoPageUrl);
    EXPECT_EQ(urls->twitterUrl, defaults.photoPageUrl);
    EXPECT_EQ(urls->instagramAppUrl, "");
    EXPECT_EQ(urls->twitterAppUrl, "");
    EXPECT_FALSE(urls->vkGroupUrl);
    EXPECT_EQ(urls->storeUrl, "https://store.plotwave.test/store/apps/details?id=com.plotwave.sample");
    EXPECT_TRUE(h.Server().Calls().empty());
}

}  // namespace
}  // namespace plotwave::server
