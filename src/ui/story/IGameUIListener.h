#pragma once
// What the story UI presenter asks of the story HUD and tells it. Every call comes on the main thread from the
// presenter (inside the story engine's frame step, a timeline event or a button press).

#include <functional>
#include <optional>
#include <string>

namespace plotwave::ui {

class IGameUIListener {
public:
    using Action = std::function<void()>;

    virtual ~IGameUIListener() = default;
    // 0. The price in rubies of the choice with this purchase id (empty: none); 0 means free or already bought.
    virtual int PriceOf(const std::string& purchaseId) = 0;
    // 1. Buys the purchase id. Exactly one of the two actions is to run once it is over: onSuccess when the
    //    purchase went through, onFailure when it was refused or failed (either may run inside the call).
    virtual void RunPurchase(const std::string& purchaseId, Action onSuccess, Action onFailure) = 0;
    // 2. The whole dialogue transcript (none when there is none).
    virtual std::optional<std::string> BacklogText() = 0;
    // 3. The text box was shown or hidden.
    virtual void TextBoxVisible(bool visible) = 0;
    // 4. The choice list was shown or hidden.
    virtual void ChoicesVisible(bool visible) = 0;
    // 5. The backlog was opened or closed; "closed" may come twice in a row.
    virtual void OnBacklogVisible(bool visible) = 0;
};

}  // namespace plotwave::ui
