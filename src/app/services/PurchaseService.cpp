/*
 * Drives the store from start-up to confirmed orders. The constructor subscribes to the store's
 * notices and then starts a routine that waits for the online services, connects and asks for the
 * products; from there the notices carry control, with fetched products leading to the fetch of
 * earlier purchases. Purchase and ConfirmPurchase are called from outside, and the outcome of an
 * accepted purchase comes back through the same notices. Dispose ends both the subscriptions and
 * the routine, since both use this object.
 */
#include "app/services/PurchaseService.h"

#include <algorithm>

#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"

namespace plotwave::app {

using platform::OnlineServices;
using platform::OnlineServicesState;
using platform::PurchaseFailureReason;
using platform::StoreNotices;
using platform::StoreOrder;
using platform::StoreProduct;

PurchaseService::PurchaseService(std::vector<std::string> productIds, InitFinished onInitFinished,
                                 InitFailed onInitFailed, PurchaseFinished onPurchaseFinished,
                                 PurchaseFailed onPurchaseFailed)
    : store_(platform::ProcessWide<platform::SimStore>::Shared()),
      onInitFailed_(std::move(onInitFailed)),
      onPurchaseFailed_(std::move(onPurchaseFailed)) {
    // The callbacks run only while subscribed, so `this` is alive whenever they run.
    auto subscribe = [this](auto StoreNotices::* notice, auto handler) {
        // Each handler gets a StoreNotices of its own with a single member set, so every notice
        // has its own subscription id for Dispose to release.
        StoreNotices notices;
        notices.*notice = std::move(handler);
        subscriptions_.push_back(store_->Subscribe(std::move(notices)));
    };
    subscribe(&StoreNotices::storeDisconnected, [this](const std::string& message) {
        if (onInitFailed_) onInitFailed_("StoreDisconnected: " + message);
    });
    subscribe(&StoreNotices::productsFetchFailed, [this](const std::string& reason) {
        if (onInitFailed_) onInitFailed_("ProductsFetchFailed: " + reason);
    });
    subscribe(&StoreNotices::purchasesFetchFailed, [this](const std::string& message) {
        if (onInitFailed_) onInitFailed_("PurchasesFetchFailed:" + message);
    });
    subscribe(&StoreNotices::purchaseFailed, [this, onPurchaseFinished](const StoreOrder& order) {
        // The failure handler names the first product of the cart, and front() on an empty cart is
        // undefined, so an order without products is dropped here.
        if (order.cart.empty()) return;
        // A duplicate transaction is an order the store already took: the game server decides on its receipt.
        if (order.failureReason == PurchaseFailureReason::DuplicateTransaction) {
            if (onPurchaseFinished) onPurchaseFinished(order);
        } else if (onPurchaseFailed_) {
            onPurchaseFailed_(order.cart.front(), platform::PurchaseFailureReasonName(order.failureReason));
        }
    });
    subscribe(&StoreNotices::productsFetched, [this, onInitFinished](const std::vector<StoreProduct>& products) {
        // The products are handed over before the purchases are asked for, so the app knows its
        // products when older orders arrive.
        if (onInitFinished) onInitFinished(products);
        store_->FetchPurchases();
    });
    subscribe(&StoreNotices::purchasePending, [onPurchaseFinished](const StoreOrder& order) {
        if (onPurchaseFinished) onPurchaseFinished(order);
    });
    // Started after the subscriptions, so an answer to the routine's requests finds its handler in
    // place.
    routine_ = platform::RoutineHost::Run(WaitForInitialization(std::move(productIds)));
}

PurchaseService::~PurchaseService() { Dispose(); }

void PurchaseService::Dispose() {
    // The destructor calls this again after an explicit Dispose; the flag turns the second call
    // into a no-op.
    if (disposed_) return;
    disposed_ = true;
    for (uint64_t id : subscriptions_) store_->Unsubscribe(id);
    subscriptions_.clear();
    // No world left at exit: nothing runs the routine any more.
    if (routine_ && platform::ProcessWide<platform::World>::Installed()) platform::RoutineHost::Stop(routine_);
    routine_ = {};
}

// The ids are taken by value because the coroutine lives on across frames, after the constructor's
// argument is gone. A failure on the way reports through onInitFailed_ and ends the routine
// without a retry.
platform::Routine PurchaseService::WaitForInitialization(std::vector<std::string> productIds) {
    std::shared_ptr<OnlineServices> services = platform::ProcessWide<OnlineServices>::Shared();
    if (services->State() == OnlineServicesState::Uninitialized) services->StartInitialization();
    double timeOut = kInitTimeoutSeconds;
    while (services->State() == OnlineServicesState::Uninitialized) {
        // The time is tested before each wait. With frames of 0.5 seconds, 3.0 reaches 0 after six
        // passes, and the seventh test gives up if the state is still Uninitialized.
        if (timeOut <= 0) {
            if (onInitFailed_) onInitFailed_(kServicesFailedText);
            co_return;
        }
        timeOut -= platform::World::Current().GetTime().DeltaTime();
        co_await platform::NextFrame{};
    }
    std::shared_ptr<const platform::StoreTask> connect = store_->Connect();
    // The awaited predicate captures a plain pointer (kept alive by `connect`): GCC 12 mishandles a co_await
    // temporary that holds a shared_ptr.
    const platform::StoreTask* watched = connect.get();
    co_await platform::WaitUntil{[watched] { return watched->completed; }};
    // The task completes on failure as well, so the fault must be checked before products are
    // requested.
    if (connect->faulted) {
        if (onInitFailed_) onInitFailed_(connect->faultMessage.value_or("Unknown error"));
        co_return;
    }
    // Nothing is awaited here: the result arrives as productsFetched or productsFetchFailed.
    store_->FetchProducts(productIds);
}

void PurchaseService::Purchase(const std::optional<std::string>& productId) {
    if (!productId) {
        if (onPurchaseFailed_) onPurchaseFailed_(std::nullopt, "productId is null");
        return;
    }
    // Dispose keeps store_ set, so disposed_ is what stops purchases after it; without
    // subscriptions their outcome would reach nobody.
    if (!store_ || disposed_) {
        if (onPurchaseFailed_) onPurchaseFailed_(productId, "Not yet initialized");
        return;
    }
    const std::vector<StoreProduct>& products = store_->Products();
    // The id is looked up in the store's own list, because the store buys a StoreProduct and not
    // an id. A listed product that is not available and an unknown id are refused with different
    // texts.
    auto it = std::find_if(products.begin(), products.end(),
                           [&productId](const StoreProduct& p) { return p.id == *productId; });
    if (it != products.end() && it->availableToPurchase) {
        store_->Purchase(*it);
        return;
    }
    if (onPurchaseFailed_)
        onPurchaseFailed_(productId, it != products.end() ? "Product not available to purchase" : "Product not found");
}

std::optional<std::string> PurchaseService::ConfirmPurchase(const StoreOrder& order) {
    // The state is tested first, so an order that is not pending never reaches the store. A
    // refusal by the store gives the same text, and disposed_ plays no part here.
    if (order.state != StoreOrder::State::Pending || !store_ || !store_->Confirm(order))
        return std::string("Order is malformed");
    return std::nullopt;
}

}  // namespace plotwave::app
