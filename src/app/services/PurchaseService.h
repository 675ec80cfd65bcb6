#pragma once
// The app's only contact with the app store's in-app purchases. Made with the shop's product ids and four
// callbacks, it starts the online services (waiting at most kInitTimeoutSeconds while they stay uninitialised),
// connects to the store, fetches the products (each a consumable) and then the user's purchases, so orders of an
// earlier run that were never confirmed arrive again through onPurchaseFinished after onInitFinished. It buys one
// product at a time and confirms an order once the game server accepted its receipt. Results leave through the
// callbacks on the main thread: a refused `Purchase` at once, everything the store answers at a later frame.
// `Dispose` (and the destructor) unsubscribes and stops the start-up routine; later notices are dropped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/services/SimStore.h"

namespace plotwave::app {

class PurchaseService {
public:
    static constexpr double kInitTimeoutSeconds = 3.0;
    static constexpr const char* kServicesFailedText = "Online services failed to initialize";

    using InitFinished = std::function<void(const std::vector<platform::StoreProduct>& products)>;
    using InitFailed = std::function<void(const std::string& text)>;
    using PurchaseFinished = std::function<void(const platform::StoreOrder& order)>;
    // productId is none for a purchase asked without one.
    using PurchaseFailed = std::function<void(const std::optional<std::string>& productId, const std::string& reason)>;

    // Subscribes to the current store and starts the start-up routine on the routine host.
    PurchaseService(std::vector<std::string> productIds, InitFinished onInitFinished, InitFailed onInitFailed,
                    PurchaseFinished onPurchaseFinished, PurchaseFailed onPurchaseFailed);
    ~PurchaseService();
    PurchaseService(const PurchaseService&) = delete;
    PurchaseService& operator=(const PurchaseService&) = delete;

    // Buys one product of the fetched list; the outcome arrives later (onPurchaseFinished or onPurchaseFailed).
    void Purchase(const std::optional<std::string>& productId);
    // Confirms a pending order with the store. Any other order stays unconfirmed and gives "Order is malformed".
    // Returns the failure text, or none when confirmed.
    std::optional<std::string> ConfirmPurchase(const platform::StoreOrder& order);

    void Dispose();

private:
    platform::Routine WaitForInitialization(std::vector<std::string> productIds);

    std::shared_ptr<platform::SimStore> store_;
    InitFailed onInitFailed_;
    PurchaseFailed onPurchaseFailed_;
    std::vector<uint64_t> subscriptions_;
    platform::RoutineHandle routine_;
    bool disposed_ = false;
};

}  // namespace plotwave::app
