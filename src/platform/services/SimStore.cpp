/*
 * Simulates a shop whose approved orders live in a JSON file until they are confirmed. A purchase
 * saves its order and then announces it; a purchase fetch announces what the file still holds; a
 * confirmation takes the order out. The file is read again for each of these operations, with no
 * copy of the orders in memory. Notices go through Deliver, which posts to the main-thread queue
 * and holds the store weakly, so the store must be owned by a shared_ptr for them to arrive.
 */
#include "platform/services/SimStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/services/SimDelivery.h"

namespace plotwave::platform {
namespace {

using json = nlohmann::json;

// Worked out on each call, so it follows whichever folders are current at that moment.
std::filesystem::path OrdersFile() { return Folders::Current().persistentData / SimStore::kOrdersFileName; }

}  // namespace

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: break;
    }
    return "Unknown";
}

SimStore::SimStore(SimStorePolicy policy) : policy_(std::move(policy)) {}

// Ids count up from 1 and are not reused after Unsubscribe, so an old id cannot remove a newer
// subscription.
uint64_t SimStore::Subscribe(StoreNotices notices) {
    subscribers_.emplace_back(nextSubscription_, std::move(notices));
    return nextSubscription_++;
}

void SimStore::Unsubscribe(uint64_t id) {
    std::erase_if(subscribers_, [id](const auto& entry) { return entry.first == id; });
}

template <class Notice, class... Args>
void SimStore::Deliver(Notice StoreNotices::* notice, Args... args) {
    // The arguments are copied into the post, so they outlive the call. Ids are collected first
    // because a handler may subscribe or unsubscribe and so move the vector's entries; a
    // subscriber added during the delivery is not in the list and waits for the next notice.
    World::Current().MainThread().Post([weak = weak_from_this(), notice, args...] {
        std::shared_ptr<SimStore> self = weak.lock();
        if (!self) return;
        // Subscribers are looked up one by one, so a handler that unsubscribes another one stops its delivery.
        std::vector<uint64_t> ids;
        for (const auto& entry : self->subscribers_) ids.push_back(entry.first);
        for (uint64_t id : ids) {
            auto it = std::find_if(self->subscribers_.begin(), self->subscribers_.end(),
                                   [id](const auto& entry) { return entry.first == id; });
            if (it == self->subscribers_.end() || !(it->second.*notice)) continue;
            Notice handler = it->second.*notice;  // the handler may unsubscribe itself
            handler(args...);
        }
    });
}

std::shared_ptr<const StoreTask> SimStore::Connect() {
    calls_.push_back("Connect");
    auto task = std::make_shared<StoreTask>();
    // The fault settings are copied now and the task is shared, so completing it needs neither the
    // store nor its policy to exist later.
    PostAfterFrames(policy_.connectFrames, [task, faults = policy_.connectFaults, message = policy_.connectFault] {
        task->faulted = faults;
        if (faults) task->faultMessage = message;
        task->completed = true;
    });
    return task;
}

void SimStore::FetchProducts(const std::vector<std::string>& ids) {
    std::string call = "FetchProducts ";
    for (std::size_t i = 0; i < ids.size(); ++i) call += (i ? "," : "") + ids[i];
    calls_.push_back(call);
    // A failed fetch leaves the previous product list in place.
    if (policy_.productsFetchFailure) {
        Deliver(&StoreNotices::productsFetchFailed, *policy_.productsFetchFailure);
        return;
    }
    std::vector<StoreProduct> found;
    for (const std::string& id : ids) {
        auto it = std::find_if(policy_.catalogue.begin(), policy_.catalogue.end(),
                               [&id](const StoreProduct& p) { return p.id == id; });
        if (it != policy_.catalogue.end()) found.push_back(*it);
    }
    // The current list changes when the notice arrives, not when the fetch is asked for.
    World::Current().MainThread().Post([weak = weak_from_this(), found] {
        if (std::shared_ptr<SimStore> self = weak.lock()) self->products_ = found;
    });
    // Posted after the list update, so that a productsFetched handler already reads the new list
    // from Products().
    Deliver(&StoreNotices::productsFetched, std::move(found));
}

void SimStore::FetchPurchases() {
    calls_.push_back("FetchPurchases");
    if (policy_.purchasesFetchFailure) {
        Deliver(&StoreNotices::purchasesFetchFailed, *policy_.purchasesFetchFailure);
        return;
    }
    // Announcing an order does not remove it from the file, so a second fetch before Confirm
    // announces it again.
    for (StoreOrder& order : LoadOrders()) Deliver(&StoreNotices::purchasePending, std::move(order));
}

void SimStore::Purchase(const StoreProduct& product) {
    calls_.push_back("Purchase " + product.id);
    // A test's outcome lasts for one purchase: with Cancel set over a policy of Approve, the first
    // buy is cancelled and the second approved.
    PurchaseOutcome outcome = nextOutcome_.value_or(policy_.purchaseOutcome);
    nextOutcome_.reset();
    StoreOrder order;
    order.cart = {product.id};
    order.transactionId = "sim-" + Guid::NewV4();
    if (outcome == PurchaseOutcome::Approve) {
        order.state = StoreOrder::State::Pending;
        order.receipt = json{{"store", "sim"}, {"productId", product.id}, {"transactionId", order.transactionId}}.dump();
        // Saved before the notice is posted, so if the run ends before Confirm, the next
        // FetchPurchases can still find the order.
        std::vector<StoreOrder> kept = LoadOrders();
        kept.push_back(order);
        SaveOrders(kept);
        Deliver(&StoreNotices::purchasePending, std::move(order));
        return;
    }
    // Failed orders are not saved, so they never come back through FetchPurchases, and Confirm
    // refuses them by their state.
    order.state = StoreOrder::State::Failed;
    order.failureReason = outcome == PurchaseOutcome::Cancel    ? PurchaseFailureReason::UserCancelled
                          : outcome == PurchaseOutcome::Decline ? PurchaseFailureReason::PaymentDeclined
                                                                : PurchaseFailureReason::DuplicateTransaction;
    Deliver(&StoreNotices::purchaseFailed, std::move(order));
}

// Matches by transaction id, not by product, because two buys of the same product are separate
// orders. Once an order is erased from the file, confirming it again returns false.
bool SimStore::Confirm(const StoreOrder& order) {
    calls_.push_back("Confirm " + order.transactionId);
    if (order.state != StoreOrder::State::Pending) return false;
    std::vector<StoreOrder> kept = LoadOrders();
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&order](const StoreOrder& o) { return o.transactionId == order.transactionId; });
    if (it == kept.end()) return false;
    kept.erase(it);
    SaveOrders(kept);
    return true;
}

void SimStore::Disconnect(const std::string& message) { Deliver(&StoreNotices::storeDisconnected, message); }

void SimStore::NotifyPurchaseFailed(StoreOrder order) { Deliver(&StoreNotices::purchaseFailed, std::move(order)); }

std::vector<StoreOrder> SimStore::UnconfirmedOrders() const { return LoadOrders(); }

std::vector<StoreOrder> SimStore::LoadOrders() const {
    std::vector<StoreOrder> orders;
    std::error_code error;
    // No file means no orders yet, which is normal and not logged. The error_code form keeps a
    // failed check from throwing; it counts as no file.
    if (!std::filesystem::exists(OrdersFile(), error)) return orders;
    std::optional<std::string> text = Files::ReadText(OrdersFile());
    // Parsing without exceptions yields a discarded value on bad text, so an unreadable file,
    // broken JSON and a document that is not an array all end at the check below.
    json document = text ? json::parse(*text, nullptr, false) : json();
    if (!document.is_array()) {
        Log::Error("Store: the kept orders could not be read");
        return orders;
    }
    for (const json& item : document) {
        // The object test comes first because value() throws on other types. A missing key gives
        // null, which fails is_string, so one bad entry is skipped and the rest still load.
        if (!item.is_object() || !item.value("productId", json()).is_string() ||
            !item.value("transactionId", json()).is_string() || !item.value("receipt", json()).is_string())
            continue;
        // The file holds no state; the default, Pending, is what Confirm requires.
        StoreOrder order;
        order.cart = {item["productId"].get<std::string>()};
        order.transactionId = item["transactionId"].get<std::string>();
        order.receipt = item["receipt"].get<std::string>();
        orders.push_back(std::move(order));
    }
    return orders;
}

// Replaces the whole list, so callers load it, change it and pass all of it back. The keys must
// match those LoadOrders checks. One product id is kept per order, which fits the single-item cart
// Purchase builds.
void SimStore::SaveOrders(const std::vector<StoreOrder>& orders) const {
    json document = json::array();
    for (const StoreOrder& order : orders)
        document.push_back({{"productId", order.cart.empty() ? std::string() : order.cart.front()},
                            {"transactionId", order.transactionId},
                            {"receipt", order.receipt}});
    if (!Files::WriteAtomic(OrdersFile(), document.dump())) Log::Error("Store: the kept orders could not be written");
}

}  // namespace plotwave::platform
