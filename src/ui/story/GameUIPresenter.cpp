/*
 * Passes what the story engine and the HUD ask for on to the view's widgets, looking the view and
 * the widget up anew at each call, so that a missing one is skipped. A choice goes from
 * AddQuestion to a button, from its tap to ProcessQuestion, and for a paid one through the
 * listener's purchase to TakeAfterPurchase. Those steps and ClearChoices share purchasing_, which
 * blocks further taps, and listGeneration_, which tells a late purchase answer that its list is
 * gone. Backlog events come the other way, from the view through OnBacklogVisible to the listener.
 */
#include "ui/story/GameUIPresenter.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "story/Content.h"

namespace plotwave::ui {
namespace {

// Space, tab, line feed, vertical tab, form feed and carriage return. It looks at single bytes, so
// a wide space encoded in several bytes counts as text.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Null-safe forms of the view's parts.
template <class F>
void OnTextBox(const platform::Ref<GameUIView>& view, F&& f) {
    // Without a view or text box f does not run at all, so whatever the caller wanted from it must
    // already have a usable starting value.
    if (GameUIView* v = view.Get())
        if (GameTextUI* box = v->TextBox()) f(*box);
}
template <class F>
void OnModal(const platform::Ref<GameUIView>& view, F&& f) {
    if (GameUIView* v = view.Get())
        if (GameModalUI* modal = v->Modal()) f(*modal);
}

}  // namespace

std::shared_ptr<GameUIPresenter> GameUIPresenter::Create() {
    std::shared_ptr<GameUIPresenter> presenter(new GameUIPresenter());
    presenter->view_ = GameUIView::Instance();
    if (GameUIView* view = presenter->view_.Get()) {
        // The view keeps this function, so it holds the presenter weakly; a shared pointer here
        // would keep the presenter alive for as long as the view has the callback.
        view->OnBacklogVisible = [weak = std::weak_ptr<GameUIPresenter>(presenter)](bool visible) {
            if (const auto self = weak.lock()) self->OnBacklogVisible(visible);
        };
    } else {
        platform::Log::Error("Story UI: there is no story UI view to present on");
    }
    // Registration comes last because the engine calls back into the presenter at once, and those
    // calls need view_ to be set.
    story::Content::SetView(presenter);
    return presenter;
}

// The test for none comes first, as the text may not be read without a value. all_of is true for
// an empty range, so "" is blank without a case of its own; " \n" is blank too, " a" is not.
bool GameUIPresenter::IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](char c) { return IsSpace(static_cast<unsigned char>(c)); });
}

// --- IStoryUI ---------------------------------------------------------------------------------------------------

void GameUIPresenter::SetTextBoxVisible(bool visible) {
    OnTextBox(view_, [&](GameTextUI& box) { box.SetVisible(visible); });
    // The listener is told even when there is no text box to switch.
    if (listener) listener->TextBoxVisible(visible);
}

void GameUIPresenter::SetText(const std::string& speaker, const std::string& text) {
    OnTextBox(view_, [&](GameTextUI& box) {
        box.SetSpeaker(speaker);
        box.SetText(text);
    });
}

void GameUIPresenter::SetTextBackgroundAlpha(float alpha) {
    OnTextBox(view_, [&](GameTextUI& box) { box.SetBackgroundAlpha(alpha); });
}

void GameUIPresenter::SkipTyping() {
    OnTextBox(view_, [](GameTextUI& box) { box.SkipTyping(); });
}

bool GameUIPresenter::IsTypingDone() {
    // Starts as true so that, with no text box, a caller waiting for the line to finish is not
    // held up for ever.
    bool done = true;
    OnTextBox(view_, [&](GameTextUI& box) { done = box.IsTypingDone(); });
    return done;
}

void GameUIPresenter::SetAuto(bool on) {
    OnTextBox(view_, [&](GameTextUI& box) { box.SetAutoIndicator(on); });
}

void GameUIPresenter::SetReadyIconVisible(bool visible) {
    OnTextBox(view_, [&](GameTextUI& box) { box.SetReadyIconVisible(visible); });
}

void GameUIPresenter::ClearChoices() {
    // Both fields have to change together. If a purchase began at generation 4, this makes it 5
    // and the answer for 4 is dropped before it can reset purchasing_; without the reset here,
    // taps on the next list would go on being ignored.
    ++listGeneration_;
    purchasing_ = false;
    if (GameUIView* view = view_.Get()) {
        if (QuestionUI* questions = view->Questions()) {
            questions->Clear();
            questions->SetVisible(false);
        }
    }
    if (listener) listener->ChoicesVisible(false);
}

void GameUIPresenter::CloseAllModals() {
    OnModal(view_, [](GameModalUI& modal) { modal.CloseAll(); });
}

void GameUIPresenter::ShowMessage(const std::string& title, const std::string& text, story::StoryAction onOK) {
    OnModal(view_, [&](GameModalUI& modal) { modal.ShowMessage(title, text, std::move(onOK)); });
}

void GameUIPresenter::ShowYesNo(const std::string& title, const std::string& text, story::StoryAction onYes,
                                story::StoryAction onNo) {
    OnModal(view_, [&](GameModalUI& modal) { modal.ShowYesNoModal(title, text, std::move(onYes), std::move(onNo)); });
}

void GameUIPresenter::ShowBanner(std::shared_ptr<platform::Texture2D> image, story::StoryAction onOK,
                                 story::StoryAction onCancel) {
    GameUIView* view = view_.Get();
    GameModalUI* modal = view ? view->Modal() : nullptr;
    // Not done through OnModal, which would drop both actions unrun; here a missing modal counts
    // as a cancel, answered inside this call.
    if (!modal) {
        if (onCancel) onCancel();  // nothing can show it: the story goes on
        return;
    }
    modal->ShowBannerModal(std::move(image), std::move(onOK), std::move(onCancel));
}

// --- Render layer -----------------------------------------------------------------------------------------------

int GameUIPresenter::GetDepth() {
    const GameUIView* view = view_.Get();
    return view ? view->RenderOrder() : 0;
}

void GameUIPresenter::RenderTo(platform::RenderTexture* target) {
    if (GameUIView* view = view_.Get()) view->RenderToTexture(target);
}

void GameUIPresenter::SetVisible(bool visible) {
    if (GameUIView* view = view_.Get()) view->SetVisible(visible);
}

// --- Choices ----------------------------------------------------------------------------------------------------

void GameUIPresenter::AddQuestion(const std::string& text, const std::string& purchaseId, const std::string& tag,
                                  Action onChoice) {
    GameUIView* view = view_.Get();
    QuestionUI* questions = view ? view->Questions() : nullptr;
    if (!questions) return;
    questions->SetVisible(true);
    // Sent for each choice added, so a list of three reports "shown" three times.
    if (listener) listener->ChoicesVisible(true);
    const int price = listener ? listener->PriceOf(purchaseId) : 0;
    // The button's function keeps its own id and action and passes on a copy of the action at each
    // tap, so the same button still works after a failed purchase.
    questions->AddChoice(text, price, tag,
                         [weak = weak_from_this(), purchaseId, onChoice = std::move(onChoice)] {
                             if (const auto self = weak.lock()) self->ProcessQuestion(purchaseId, onChoice);
                         });
}

// Takes the action by value, so it stays alive while it runs even if it clears the list its button
// belongs to.
void GameUIPresenter::ProcessQuestion(const std::string& purchaseId, Action onChoice) {
    if (purchasing_) return;  // one purchase per tap: the list waits for its answer
    // No listener gives 0 and ends in the free branch below. A price of 1 or more therefore means
    // there is a listener, which is why RunPurchase is called without another null test.
    const int price = listener ? listener->PriceOf(purchaseId) : 0;
    if (price < 1) {
        if (onChoice) onChoice();
        return;
    }
    // Set before RunPurchase, because the listener may answer inside that call; set afterwards, it
    // would undo the answer's reset and block the list.
    purchasing_ = true;
    const uint64_t list = listGeneration_;
    // One of the two answers, once, and only for the list that asked.
    auto answered = std::make_shared<bool>(false);
    const std::weak_ptr<GameUIPresenter> weak = weak_from_this();
    // Gate shared by both answers. The flag sits behind a shared pointer, so all copies of the two
    // actions see the same one: after a success, a failure that follows finds it true and does
    // nothing.
    auto live = [weak, list, answered]() -> std::shared_ptr<GameUIPresenter> {
        if (*answered) return nullptr;
        *answered = true;
        std::shared_ptr<GameUIPresenter> self = weak.lock();
        // An answer for an older list must leave purchasing_ alone. Say list 3 was cleared and a
        // purchase is running on list 4: the answer for 3 stops here, and list 4 stays blocked
        // until its own answer.
        if (!self || self->listGeneration_ != list) return nullptr;
        self->purchasing_ = false;
        return self;
    };
    Action onSuccess = [live, purchaseId, onChoice] {
        if (const auto self = live()) self->TakeAfterPurchase(purchaseId, onChoice);
    };
    // Called only for its side effect: purchasing_ goes back to false and the choice can be tapped
    // again.
    Action onFailure = [live] { live(); };
    listener->RunPurchase(purchaseId, std::move(onSuccess), std::move(onFailure));
}

void GameUIPresenter::TakeAfterPurchase(const std::string& purchaseId, const Action& onChoice) {
    // Asks afresh instead of relying on the success report. A listener taken away in the meantime
    // gives 0, so the choice is then taken.
    const int price = listener ? listener->PriceOf(purchaseId) : 0;
    if (price >= 1) {
        // Never bought twice for one tap: the listener has not taken the purchase into account yet.
        platform::Log::Error("Story UI: the choice '" + purchaseId + "' still has a price of " + std::to_string(price) +
                             " after its purchase; it is not bought again");
        return;
    }
    if (onChoice) onChoice();
}

// --- For the story HUD ------------------------------------------------------------------------------------------

void GameUIPresenter::SetInputHandler(GameTextUI::InputHandler handler) {
    if (GameUIView* view = view_.Get()) view->SetInputHandler(std::move(handler));
}

void GameUIPresenter::SetJapaneseMode(bool on) {
    OnTextBox(view_, [&](GameTextUI& box) { box.SetJapaneseMode(on); });
    if (GameUIView* view = view_.Get())
        if (QuestionUI* questions = view->Questions()) questions->japaneseMode = on;
}

// Answered from the text box alone; the flag set on the choice list is not read back.
bool GameUIPresenter::IsJapaneseMode() const {
    const GameUIView* view = view_.Get();
    return view && view->IsJapaneseMode();
}

bool GameUIPresenter::CancelTopmostDialog() {
    GameUIView* view = view_.Get();
    return view && view->CancelTopmostDialog();
}

void GameUIPresenter::HideBacklog() {
    if (GameUIView* view = view_.Get()) view->HideBacklog();
}

void GameUIPresenter::ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList) {
    OnModal(view_, [&](GameModalUI& modal) {
        modal.ShowChapterEnd(restartCost, nextCost, std::move(restart), std::move(next), std::move(dramaList));
    });
}

void GameUIPresenter::ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason,
                                  Action dramaList) {
    OnModal(view_, [&](GameModalUI& modal) {
        modal.ShowGameEnd(std::move(restartChapter), std::move(restartEpisode), std::move(selectSeason),
                          std::move(dramaList));
    });
}

// True is a request from the button, with nothing open yet; the listener hears true only after the
// text was fetched and found not blank. False is passed straight on.
void GameUIPresenter::OnBacklogVisible(bool visible) {
    if (!listener) return;
    if (!visible) {
        listener->OnBacklogVisible(false);
        return;
    }
    const std::optional<std::string> text = listener->BacklogText();
    const bool blank = IsBlank(text);
    if (!blank) {
        if (GameUIView* view = view_.Get()) view->ShowBacklog(text);
    }
    listener->OnBacklogVisible(!blank);
}

}  // namespace plotwave::ui
