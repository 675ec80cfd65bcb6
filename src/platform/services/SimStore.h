#pragma once
// The app store's in-app purchases, simulated: a catalogue from the policy, a connection that completes or faults,
// product and purchase fetches, buying (approved into a pending order, cancelled, declined, or refused as a duplicate
// transaction) and confirmation. Orders approved but not yet confirmed are kept in kOrdersFileName in the persistent
// data folder, so the next run's purchase fetch delivers them again. Every notice reaches the subscribers through the
// current world's main-thread queue (never inside the call that caused it), and only those still subscribed then.
// Tests steer the outcomes through the policy and `SetNextPurchaseOutcome`/`Disconnect`, and read `Calls()`.
// One instance is current for the process; make it with std::make_shared. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

struct StoreProduct {
    std::string id;              // the shop's product id
    std::string localizedPrice;  // "¥120", shown as is
    double price = 0;            // decimal price
    std::string currencyCode;    // ISO 4217 ("JPY")
    std::string title;
    bool availableToPurchase = true;
};

enum class PurchaseFailureReason { UserCancelled, PaymentDeclined, ProductUnavailable, DuplicateTransaction, Unknown };
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

// What a buy turns into.
enum class PurchaseOutcome { Approve, Cancel, Decline, Duplicate };

struct StoreOrder {
    enum class State { Pending, Failed, Confirmed };
    State state = State::Pending;
    std::vector<std::string> cart;  // product ids of the cart items
    std::string transactionId;
    std::string receipt;  // what the game server checks; never logged
    PurchaseFailureReason failureReason = PurchaseFailureReason::Unknown;  // Failed only
};

// A running store task (the connection).
struct StoreTask {
    bool completed = false;
    bool faulted = false;
    std::optional<std::string> faultMessage;  // a fault may come without one
};

struct SimStorePolicy {
    std::vector<StoreProduct> catalogue;
    int connectFrames = 1;       // frames until the connection completes (at least 1)
    bool connectFaults = false;  // the connection faults instead
    std::optional<std::string> connectFault = "store service unavailable";
    std::optional<std::string> productsFetchFailure;   // set: the product fetch fails with this reason
    std::optional<std::string> purchasesFetchFailure;  // set: the purchase fetch fails with this message
    PurchaseOutcome purchaseOutcome = PurchaseOutcome::Approve;  // unless a test set the next one
};

// The six notices of the store; any may be left empty.
struct StoreNotices {
    std::function<void(const std::string& message)> storeDisconnected;
    std::function<void(const std::string& reason)> productsFetchFailed;
    std::function<void(const std::string& message)> purchasesFetchFailed;
    std::function<void(const StoreOrder& failed)> purchaseFailed;
    std::function<void(const std::vector<StoreProduct>& products)> productsFetched;
    std::function<void(const StoreOrder& pending)> purchasePending;
};

class SimStore : public std::enable_shared_from_this<SimStore> {
public:
    static constexpr const char* kOrdersFileName = "sim-store-orders.json";

    explicit SimStore(SimStorePolicy policy = {});

    static SimStore& Current() { return ProcessWide<SimStore>::Get(); }
    static std::shared_ptr<SimStore> Replace(std::shared_ptr<SimStore> next) {
        return ProcessWide<SimStore>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<SimStore>;

    // Subscriptions run in the order made; an id of 0 is never given.
    uint64_t Subscribe(StoreNotices notices);
    void Unsubscribe(uint64_t id);

    // Completes (or faults) after the policy's frames, in the main-thread queue.
    std::shared_ptr<const StoreTask> Connect();
    // Products of the catalogue named in `ids`, in that order (unknown ids left out): productsFetched.
    void FetchProducts(const std::vector<std::string>& ids);
    // One purchasePending per kept unconfirmed order.
    void FetchPurchases();
    // The last fetched product list.
    const std::vector<StoreProduct>& Products() const { return products_; }
    void Purchase(const StoreProduct& product);
    // Confirms a pending order this store made and forgets it; false for any other order.
    bool Confirm(const StoreOrder& order);

    // Test controls.
    void SetNextPurchaseOutcome(PurchaseOutcome outcome) { nextOutcome_ = outcome; }
    void Disconnect(const std::string& message);
    // Sends a purchase-failed notice for `order` as it is (a store may send one with an empty cart).
    void NotifyPurchaseFailed(StoreOrder order);
    // Every operation called, by name ("Connect", "FetchProducts a,b", "Purchase a", "Confirm t1").
    const std::vector<std::string>& Calls() const { return calls_; }
    std::vector<StoreOrder> UnconfirmedOrders() const;

private:
    friend class ProcessWide<SimStore>;
    static std::shared_ptr<SimStore> MakeCurrent() { return std::make_shared<SimStore>(); }

    template <class Notice, class... Args>
    void Deliver(Notice StoreNotices::* notice, Args... args);
    std::vector<StoreOrder> LoadOrders() const;
    void SaveOrders(const std::vector<StoreOrder>& orders) const;

    SimStorePolicy policy_;
    std::optional<PurchaseOutcome> nextOutcome_;
    std::vector<std::pair<uint64_t, StoreNotices>> subscribers_;
    uint64_t nextSubscription_ = 1;
    std::vector<StoreProduct> products_;
    std::vector<std::string> calls_;
    uint64_t transactions_ = 0;
};

}  // namespace plotwave::platform
