/*
 * Connects one playing chapter to the save store, the menu hub and the in-story shop. Init builds
 * a play context and then a set of callbacks that capture it, and hands these to the engine and
 * the presenter; from then on control arrives through them. Handlers reach the HUD through a weak
 * token, so they find out when it is gone, while the context's flags and product list are the
 * state they share. Prices, purchases and choices work on the same product list: a purchase answer
 * replaces it, and the choice that follows is checked against the new one.
 */
#include "ui/hud/StoryHud.h"

#include <algorithm>

#include "app/core/IAnalyticsTracker.h"
#include "app/core/MinigameRegistry.h"
#include "platform/core/Log.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "ui/dialogs/LoadingUI.h"

namespace plotwave::ui::hud {
namespace {

// The result points into the context's own list, so it is good only until a purchase answer
// replaces that list. Null also while no products have arrived.
const server::LocalProduct* FindProduct(const PlayContext& c, const std::string& id) {
    if (!c.localProducts) return nullptr;
    const auto found = std::find_if(c.localProducts->begin(), c.localProducts->end(),
                                    [&](const server::LocalProduct& p) { return p.id == id; });
    return found == c.localProducts->end() ? nullptr : &*found;
}

}  // namespace

StoryHud::LoadingFront StoryHud::LoadingFront::Default() {
    LoadingFront front;
    front.setHudVisible = [](bool visible) { LoadingUI::SetHudVisible(visible); };
    front.showMessage = [](std::optional<std::string> caption, std::string text, std::function<void()> onOK) {
        LoadingUI::ShowMessage(std::move(caption), std::move(text), std::move(onOK));
    };
    return front;
}

// The HUD holds the token strongly and handlers keep weak references, so resetting token_ in the
// destructor is enough to cut them all off.
StoryHud::StoryHud(app::IAnalyticsTracker* analytics, LoadingFront loading)
    : analytics_(analytics),
      loading_(std::move(loading)),
      presenter_(GameUIPresenter::Create()),
      token_(std::make_shared<Token>(Token{this})) {}

StoryHud::~StoryHud() {
    token_.reset();  // pending answers do nothing from here on
    // Before the first Init callbacks_ is null and this can only match a listener that is null
    // already. The comparison leaves a listener installed by someone else in place.
    if (presenter_->listener == callbacks_.get()) presenter_->listener = nullptr;
    if (callbacks_ && story::Content::Callbacks() == callbacks_) story::Content::SetCallbacks(nullptr);
    DropTapStep();
}

void StoryHud::SetLanguage(const std::string& language) { presenter_->SetJapaneseMode(language == kJapanese); }

bool StoryHud::IsJapaneseMode() const { return presenter_->IsJapaneseMode(); }

void StoryHud::Hud(bool visible) const {
    if (loading_.setHudVisible) loading_.setHudVisible(visible);
}

void StoryHud::NetworkError(const ContextPtr& c, std::string text, Action retry) const {
    if (c->_showNetworkError) c->_showNetworkError(std::move(text), std::move(retry));
}

void StoryHud::Metric(const std::string& key, std::vector<std::string> values) const {
    if (analytics_) analytics_->TrackMetric(key, values);
}

// ---- Init -------------------------------------------------------------------------------------------------------

void StoryHud::Init(std::shared_ptr<story::DramaData> drama, std::function<void()> uploadSave,
                    std::function<void()> playFromSave, std::shared_ptr<IHudGameService> client,
                    std::shared_ptr<IHudMenu> ui, std::shared_ptr<storage::SaveStore> save,
                    std::shared_ptr<story::Transcript> backlog, UserStatusAction updateUserStatus,
                    NetworkErrorAction showNetworkError) {
    // The order matters: the context is filled and made current first, the callbacks that capture
    // it are installed near the end, and the text box is reset last.
    auto c = std::make_shared<PlayContext>();
    c->drama = std::move(drama);
    c->uploadSave = std::move(uploadSave);
    c->playFromSave = std::move(playFromSave);
    c->_client = std::move(client);
    c->_ui = std::move(ui);
    c->_save = std::move(save);
    c->_backlog = std::move(backlog);
    c->_updateUserStatus = std::move(updateUserStatus);
    c->_showNetworkError = std::move(showNetworkError);
    context_ = c;
    // A chat's tap step of the previous context would take the engine's only extra input slot.
    DropTapStep();

    // The previous context's callbacks are still the listener here, so anything reported while the
    // dialogs close goes to that context and not to the new one.
    presenter_->CloseAllModals();
    if (c->_ui) {
        c->_ui->SetRubyHeaderVisible(false);
        c->_ui->SetTicketHeaderVisible(false);
        // What the menu holds refers to the context weakly: the context holds the menu.
        c->_ui->SetOnRestart(Bound<>([weak = std::weak_ptr<PlayContext>(c)](StoryHud& hud) {
            if (const ContextPtr context = weak.lock()) hud.RestartGame(context);
        }));
    }
    if (c->_client) {
        // The answers touch no HUD member and so need no token. The success handler keeps the
        // context alive until it has stored the products there.
        c->_client->GetLocalProducts(
            [c](std::vector<server::LocalProduct> products) { c->localProducts = std::move(products); },
            [](const std::string& text) { platform::Log::Error("Story HUD: no in-story products: " + text); });
    } else {
        platform::Log::Error("Story HUD: no game service for this chapter");
    }
    UpdateVariables(c);
    UpdateHomeButtonVisible(c);  // the five flags start false
    if (c->_ui) {
        // Written out instead of using Bound, which returns nothing: the menu needs a bool. Once
        // the HUD or the context is gone the key counts as unused.
        auto back = [weak = std::weak_ptr<Token>(token_), context = std::weak_ptr<PlayContext>(c)]() -> bool {
            const auto token = weak.lock();
            const ContextPtr locked = context.lock();
            return token && locked && token->hud->OnBackKey(locked);
        };
        c->_ui->SetBackHandler(std::move(back));
    }

    callbacks_ = std::make_shared<StoryHudCallbacks>(MakeCallbacks(c));
    story::Content::SetCallbacks(callbacks_);
    // The listener is a bare pointer, so callbacks_ has to keep the object alive for as long as it
    // is set.
    presenter_->listener = callbacks_.get();

    // Runs after the listener is installed, so that a text box report reaches the new context's
    // flags.
    presenter_->SetInputHandler(nullptr);
    presenter_->SetTextBoxVisible(false);
}

// Callbacks without a result go through Bound; those that must return or report something even
// without the HUD lock the token themselves. Holding the context strongly makes no cycle, since
// the context does not hold the callbacks.
StoryHudCallbacks StoryHud::MakeCallbacks(const ContextPtr& c) {
    using story::IStoryAppCallbacks;
    StoryHudCallbacks cb;
    const std::weak_ptr<Token> weak = token_;
    cb.onInput = Bound<const std::string&>([c](StoryHud& hud, const std::string& next) { hud.OnInput(c, next); });
    // Without the HUD the answer is true, so the choice is not held back.
    cb.onChoice = [weak, c](const std::string& command, const std::string& next, const std::string& purchase) {
        const auto token = weak.lock();
        return !token || token->hud->OnChoice(c, command, next, purchase);
    };
    cb.onChapterEnd =
        Bound<const std::string&>([c](StoryHud& hud, const std::string& command) { hud.OnChapterEnd(c, command); });
    cb.onNextChapter = Bound<const std::string&, const std::string&>(
        [c](StoryHud& hud, const std::string&, const std::string& next) { hud.OnNextChapter(c, next); });
    cb.onEpisodeEnd = nullptr;  // the chapter end that comes with it does the work
    // Needs only the context's menu, so it takes no token and works without the HUD.
    cb.onPause = [c](bool paused) {
        if (c->_ui) c->_ui->SetMenuVisible(!paused);
    };
    // This kind of chat has only an end to report, so the yes/no result is dropped and onDone runs
    // whatever it was.
    cb.aiChat = [weak, c](const std::string& command, const std::string& text, const std::string& profile,
                          int affection, const std::string& name, IStoryAppCallbacks::EmotionAction onEmotion,
                          story::StoryAction onDone) {
        if (const auto token = weak.lock())
            token->hud->ProcessAIChat(c, server::AiChatKind::EndsCommand, command, text, profile, affection, name,
                                      std::move(onEmotion), [onDone = std::move(onDone)](bool) {
                                          if (onDone) onDone();
                                      });
    };
    cb.aiYesNoChat = [weak, c](const std::string& command, const std::string& text, const std::string& profile,
                               int affection, const std::string& name, IStoryAppCallbacks::EmotionAction onEmotion,
                               IStoryAppCallbacks::ResultAction onResult) {
        if (const auto token = weak.lock())
            token->hud->ProcessAIChat(c, server::AiChatKind::ReportsYesNo, command, text, profile, affection, name,
                                      std::move(onEmotion), std::move(onResult));
    };
    cb.priceOf = [weak, c](const std::string& id) {
        const auto token = weak.lock();
        return token ? token->hud->PriceOf(c, id) : 0;
    };
    // The failure action runs when the HUD is gone, so the caller still gets its one answer.
    cb.runPurchase = [weak, c](const std::string& id, Action onSuccess, Action onFailure) {
        if (const auto token = weak.lock()) token->hud->RunPurchase(c, id, std::move(onSuccess), std::move(onFailure));
        else if (onFailure) onFailure();
    };
    cb.backlogText = [c]() -> std::optional<std::string> {
        if (!c->_backlog) return std::nullopt;
        return c->_backlog->GetText();
    };
    cb.textBoxVisible = Bound<bool>([c](StoryHud& hud, bool visible) { hud.TextBoxVisible(c, visible); });
    cb.choicesVisible = Bound<bool>([c](StoryHud& hud, bool visible) {
        c->choicesVisible = visible;
        hud.UpdateHomeButtonVisible(c);
    });
    cb.backlogVisible = Bound<bool>([c](StoryHud& hud, bool visible) { hud.BacklogVisible(c, visible); });
    return cb;
}

// ---- progress, choices and paid choices -------------------------------------------------------------------------

void StoryHud::UpdateVariables(const ContextPtr& c) const {
    // Gives the story's fixed variables a "1" under the id of each product bought at least once. A
    // product with a count of 0 leaves its variable as it is; nothing is removed.
    if (!c->localProducts) return;
    story::StoryVariables& fixed = story::Engine::Instance().GetFixedVariables();
    for (const server::LocalProduct& product : *c->localProducts)
        if (product.purchasedCount >= 1) fixed[product.id] = "1";
}

void StoryHud::UpdateHomeButtonVisible(const ContextPtr& c) const {
    if (!c->_ui) return;
    // An open backlog wins over the other three: with the text box and the backlog both visible
    // the result is (true) && !true, and the buttons are hidden.
    c->_ui->SetButtonsVisible((c->textboxVisible || c->choicesVisible || c->chapterEndVisible) && !c->backlogVisible);
}

void StoryHud::OnInput(const ContextPtr& c, const std::string& nextCommandId) {
    if (!c->_save) return;
    // The backlog is saved from the store's callback. That callback holds the transcript itself,
    // so it does not depend on the context living on.
    c->_save->SetCommandId(nextCommandId, true, [backlog = c->_backlog] {
        if (backlog) backlog->Save();
    });
}

bool StoryHud::OnChoice(const ContextPtr& c, const std::string& commandId, const std::string& nextCommandId,
                        const std::string& purchaseId) {
    // A product with a ruby price of 30 and a count of 0 stops here, before anything is saved,
    // uploaded or reported. After RunPurchase succeeds the count comes from the new list and the
    // same choice passes.
    if (!purchaseId.empty()) {
        const server::LocalProduct* product = FindProduct(*c, purchaseId);
        if (product && product->rubyPrice > 0 && product->purchasedCount < 1) return false;
    }
    // Undoes the ruby header that PriceOf may have shown for this choice.
    if (c->_ui) c->_ui->SetRubyHeaderVisible(false);
    if (c->_save) {
        c->_save->SetCommandId(nextCommandId, false, [backlog = c->_backlog] {
            if (backlog) backlog->Save();
        });
    }
    // Comes after SetCommandId, so the store has been given the new position before the upload is
    // asked for.
    if (c->uploadSave) c->uploadSave();
    Metric(StoryHudEvents::Choice, {commandId});
    return true;
}

// Asking for a price also changes the headers: a product not yet bought that costs rubies brings
// up the ruby balance. One priced at 0 rubies and 2 tickets returns 0 and leaves the ruby header
// alone. Bought or unknown products return 0 before the headers are touched.
int StoryHud::PriceOf(const ContextPtr& c, const std::string& purchaseId) const {
    if (purchaseId.empty()) return 0;
    const server::LocalProduct* product = FindProduct(*c, purchaseId);
    if (!product || product->purchasedCount >= 1) return 0;
    if (c->_ui) {
        if (product->rubyPrice > 0) c->_ui->SetRubyHeaderVisible(true);
        c->_ui->SetTicketHeaderVisible(false);
    }
    return product->rubyPrice;
}

// Each early return calls onFailure first, and past the checks the server's answer calls one of
// the two actions.
void StoryHud::RunPurchase(const ContextPtr& c, const std::string& purchaseId, Action onSuccess, Action onFailure) {
    const server::LocalProduct* product = purchaseId.empty() ? nullptr : FindProduct(*c, purchaseId);
    if (!product || product->purchasedCount >= 1 || !c->_client || !c->_ui) {
        if (onFailure) onFailure();  // nothing to buy
        return;
    }
    if (purchasesInFlight_.count(purchaseId)) {
        if (onFailure) onFailure();  // charged once: the running purchase answers for it
        return;
    }
    if (!c->_ui->CheckRequiredAssets(product->rubyPrice, product->ticketPrice, 0, "NOT_ENOUGH_RUBY_TO_CHOICE")) {
        if (onFailure) onFailure();
        return;
    }
    // The id is marked and the indicator turned on before the request, because an answer that came
    // during the call would otherwise be undone by these lines.
    purchasesInFlight_.insert(purchaseId);
    Hud(true);
    const std::weak_ptr<Token> weak = token_;
    // Both handlers share this flag. std::exchange returns the old value, so the first answer sees
    // false and goes on, and a second one of either kind sees true and returns.
    auto answered = std::make_shared<bool>(false);
    // The handlers capture the id and not the product pointer, which would dangle once the list is
    // replaced.
    c->_client->RequestLocalPurchase(
        purchaseId, 1,
        [weak, c, purchaseId, answered, onSuccess, onFailure](std::vector<server::LocalProduct> products,
                                                              server::UserState user) {
            if (std::exchange(*answered, true)) return;
            const auto token = weak.lock();
            // With the HUD gone nothing of the answer is stored, but the purchase still has to
            // end, so it ends as a failure.
            if (!token) {
                if (onFailure) onFailure();
                return;
            }
            StoryHud& hud = *token->hud;
            hud.purchasesInFlight_.erase(purchaseId);
            // The list, the story variables and the user status are updated before onSuccess, so
            // the story goes on with the product already counted as bought.
            c->localProducts = std::move(products);
            hud.UpdateVariables(c);
            if (c->_updateUserStatus) c->_updateUserStatus(user);
            hud.Hud(false);
            if (onSuccess) onSuccess();
        },
        [weak, c, purchaseId, answered, onFailure](std::string text) {
            if (std::exchange(*answered, true)) return;
            if (const auto token = weak.lock()) {
                StoryHud& hud = *token->hud;
                hud.purchasesInFlight_.erase(purchaseId);
                hud.Hud(false);
                hud.NetworkError(c, std::move(text), nullptr);
            }
            // Outside the token check, so the purchase ends even when there is no HUD left to show
            // the error.
            if (onFailure) onFailure();
        });
}

// ---- visibility, pause and the back key -------------------------------------------------------------------------

void StoryHud::TextBoxVisible(const ContextPtr& c, bool visible) {
    // The flag stays unchanged on this path. The report that follows carries true, fails this test
    // and is stored below, so the two calls do not go round in circles.
    if (c->overrideTextBoxVisible && !visible) {
        presenter_->SetTextBoxVisible(true);  // a chat holds the box: reports true again
        return;
    }
    c->textboxVisible = visible;
    UpdateHomeButtonVisible(c);
}

void StoryHud::BacklogVisible(const ContextPtr& c, bool visible) {
    c->backlogVisible = visible;
    UpdateHomeButtonVisible(c);
    // The story stands still while the player reads back: opening the backlog pauses the engine
    // and closing it resumes.
    story::Engine::Instance().SetPaused(visible);
}

// One press closes one thing, tried in a fixed order: a running minigame, the backlog, then the
// topmost story dialog.
bool StoryHud::OnBackKey(const ContextPtr& c) {
    if (app::MinigameRegistry::IsRunning()) {
        app::MinigameRegistry::Exit();
        return true;
    }
    if (c->backlogVisible) {
        // The flag is not cleared here; BacklogVisible does that when the presenter reports the
        // change.
        presenter_->HideBacklog();
        return true;
    }
    if (presenter_->CancelTopmostDialog()) return true;
    // With nothing to close, the press still ends auto mode, but it is returned as unused so that
    // the menu can act on it.
    story::Engine::Instance().SetAutoMode(false, true, true);
    return false;
}

}  // namespace plotwave::ui::hud
