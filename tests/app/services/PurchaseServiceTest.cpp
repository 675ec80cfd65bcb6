// The purchase front against the simulated store and online services, frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/PurchaseService.h"
#include "app/services/ServicesFixture.h"

namespace plotwave::app {
namespace {

using platform::OnlineServices;
using platform::OnlineServicesPolicy;
using platform::PurchaseOutcome;
using platform::SimStore;
using platform::SimStorePolicy;
using platform::StoreOrder;
using platform::StoreProduct;

SimStorePolicy Catalogue() {
    SimStorePolicy policy;
    policy.catalogue = {{"gems_10", "¥120", 120, "JPY", "10 gems", true},
                        {"gems_50", "¥480", 480, "JPY", "50 gems", true},
                        {"retired", "¥99", 99, "JPY", "old pack", false}};
    return policy;
}

struct PurchaseServiceTest : testing::ServicesFixture {
    // The fixture's scope puts the previous store back.
    void UseStore(SimStorePolicy policy) { SimStore::Replace(std::make_shared<SimStore>(std::move(policy))); }

    std::unique_ptr<PurchaseService> Make(std::vector<std::string> ids = {"gems_10", "gems_50", "retired"}) {
        return std::make_unique<PurchaseService>(
            std::move(ids),
            [this](const std::vector<StoreProduct>& products) {
                std::string text = "init";
                for (const StoreProduct& p : products) text += " " + p.id;
                log.push_back(text);
            },
            [this](const std::string& text) { log.push_back("initFailed " + text); },
            [this](const StoreOrder& order) {
                orders.push_back(order);
                log.push_back("finished " + order.cart.front());
            },
            [this](const std::optional<std::string>& id, const std::string& reason) {
                log.push_back("failed " + id.value_or("<none>") + " " + reason);
            });
    }

    std::vector<std::string> log;
    std::vector<StoreOrder> orders;
};

TEST_F(PurchaseServiceTest, StartsTheServicesConnectsAndFetchesTheProductsInOrder) {
    UseStore(Catalogue());
    auto service = Make({"gems_50", "unknown", "gems_10"});
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"init gems_50 gems_10"}));
    EXPECT_EQ(platform::OnlineServices::Current().State(), platform::OnlineServicesState::Initialized);
    EXPECT_EQ(SimStore::Current().Calls(),
              (std::vector<std::string>{"Connect", "FetchProducts gems_50,unknown,gems_10", "FetchPurchases"}));
}

TEST_F(PurchaseServiceTest, PurchaseRefusalsAreReportedAtOnce) {
    UseStore(Catalogue());
    auto service = Make();
    service->Purchase("gems_10");  // before the products arrived
    service->Purchase(std::nullopt);
    Step(10);
    service->Purchase("retired");
    service->Purchase("nothing");
    EXPECT_EQ(log, (std::vector<std::string>{"failed gems_10 Product not found", "failed <none> productId is null",
                                             "init gems_10 gems_50 retired",
                                             "failed retired Product not available to purchase",
                                             "failed nothing Product not found"}));
}

TEST_F(PurchaseServiceTest, StartUpFailuresReachOnInitFailed) {
    struct Case {
        const char* name;
        OnlineServicesPolicy services;
        SimStorePolicy store;
        std::string expected;
    };
    SimStorePolicy faultNoMessage = Catalogue();
    faultNoMessage.connectFaults = true;
    faultNoMessage.connectFault = std::nullopt;
    SimStorePolicy faultWithMessage = faultNoMessage;
    faultWithMessage.connectFault = "billing unavailable";
    SimStorePolicy productsFail = Catalogue();
    productsFail.productsFetchFailure = "ProductUnavailable";
    SimStorePolicy purchasesFail = Catalogue();
    purchasesFail.purchasesFetchFailure = "no account";
    const Case cases[] = {
        {"fault without message", {}, faultNoMessage, "initFailed Unknown error"},
        {"fault with message", {}, faultWithMessage, "initFailed billing unavailable"},
        {"products fetch", {}, productsFail, "initFailed ProductsFetchFailed: ProductUnavailable"},
        {"purchases fetch", {}, purchasesFail, "initFailed PurchasesFetchFailed:no account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        OnlineServices::Replace(std::make_shared<OnlineServices>(c.services));
        UseStore(c.store);
        auto service = Make();
        Step(10);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.expected);
    }
}

TEST_F(PurchaseServiceTest, ServicesStuckUninitialisedFailAfterThreeSeconds) {
    UseStore(Catalogue());
    OnlineServicesPolicy stuck;
    stuck.stuck = true;
    OnlineServices::Replace(std::make_shared<OnlineServices>(stuck));
    auto service = Make();
    Step(85);  // 2.83 s
    EXPECT_TRUE(log.empty());
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{std::string("initFailed ") + PurchaseService::kServicesFailedText}));
    EXPECT_TRUE(SimStore::Current().Calls().empty());
}

TEST_F(PurchaseServiceTest, PurchaseOutcomesAndConfirmation) {
    struct Case {
        PurchaseOutcome outcome;
        std::string expected;
        bool confirms;
    };
    const Case cases[] = {
        {PurchaseOutcome::Approve, "finished gems_10", true},
        {PurchaseOutcome::Cancel, "failed gems_10 UserCancelled", false},
        {PurchaseOutcome::Decline, "failed gems_10 PaymentDeclined", false},
        {PurchaseOutcome::Duplicate, "finished gems_10", false},  // the server decides; the store cannot confirm it
    };
    UseStore(Catalogue());
    auto service = Make();
    Step(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        log.clear();
        orders.clear();
        SimStore::Current().SetNextPurchaseOutcome(c.outcome);
        service->Purchase("gems_10");
        EXPECT_TRUE(log.empty()) << "the outcome arrives later";
        Step();
        ASSERT_EQ(log, (std::vector<std::string>{c.expected}));
        if (orders.empty()) continue;
        std::optional<std::string> failure = service->ConfirmPurchase(orders.front());
        EXPECT_EQ(failure, c.confirms ? std::nullopt : std::optional<std::string>("Order is malformed"));
        EXPECT_EQ(service->ConfirmPurchase(orders.front()), std::optional<std::string>("Order is malformed"))
            << "confirmed twice";
    }
    EXPECT_TRUE(SimStore::Current().UnconfirmedOrders().empty());
}

TEST_F(PurchaseServiceTest, AnUnconfirmedOrderOfAnEarlierRunArrivesAfterTheProducts) {
    UseStore(Catalogue());
    {
        auto first = Make();
        Step(10);
        first->Purchase("gems_50");
        Step();
        ASSERT_EQ(orders.size(), 1u);  // the app ended before the server took the receipt
    }
    std::string transaction = orders.front().transactionId;
    log.clear();
    orders.clear();
    UseStore(Catalogue());  // the next run: a new store over the same data folder
    auto second = Make();
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"init gems_10 gems_50 retired", "finished gems_50"}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders.front().transactionId, transaction);
    EXPECT_FALSE(orders.front().receipt.empty());
    EXPECT_EQ(second->ConfirmPurchase(orders.front()), std::nullopt);
    EXPECT_TRUE(SimStore::Current().UnconfirmedOrders().empty());
}

TEST_F(PurchaseServiceTest, LaterStoreNotices) {
    UseStore(Catalogue());
    auto service = Make();
    Step(10);
    log.clear();
    StoreOrder emptyCart;
    emptyCart.state = StoreOrder::State::Failed;
    SimStore::Current().NotifyPurchaseFailed(emptyCart);
    SimStore::Current().Disconnect("network lost");
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"initFailed StoreDisconnected: network lost"}));
}

TEST_F(PurchaseServiceTest, ADisposedServiceHearsNoLateNotice) {
    UseStore(Catalogue());
    auto service = Make();
    Step(10);
    service->Purchase("gems_10");
    SimStore::Current().Disconnect("gone");
    service->Dispose();
    Step(3);
    auto during = Make();  // a service made during the start-up of a disposed one runs on its own
    during->Dispose();
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"init gems_10 gems_50 retired"}));
}

}  // namespace
}  // namespace plotwave::app
