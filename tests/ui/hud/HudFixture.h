/*
 * Puts a StoryHud between doubles that write down what it asks of them, so a test can compare
 * whole sequences of effects as one string. The menu double answers asset checks at once from the
 * amounts it holds, while most server requests queue up and move on when the test calls Ok or
 * Fail, which lets it look at the state in mid-request. SetUp builds the HUD and a save record but
 * no play context: a test calls Init itself once the products are set up, and a further Init
 * replaces the context over the same menu, service and save store. TearDown has to take the HUD
 * down before the queue of waiting requests.
 */
#pragma once
// The story HUD over the real story UI and presenter, with a recording menu, a scripted game service whose answers
// wait until the test gives them, a real save store and transcript in a temporary data folder, a settings store
// of its own, a recording loading front and recording analytics. The drama has two episodes of three chapters:
// e1 (c11, c12, c13) and e2 (c21, c22, c23).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/Settings.h"
#include "storage/SaveStore.h"
#include "storage/UserDataStore.h"
#include "story/DramaData.h"
#include "story/Transcript.h"
#include "support/RecordingAnalytics.h"
#include "support/TempDir.h"
#include "ui/hud/StoryHud.h"
#include "ui/story/StoryUiFixture.h"

namespace plotwave::ui::hud::test {

// Entries are parted by one space and an empty log gives "", so {"Ruby(off)", "Ticket(off)"}
// becomes "Ruby(off) Ticket(off)". An entry that holds a space itself cannot be told from two
// entries in the result.
inline std::string Join(const std::vector<std::string>& log) {
    std::string all;
    for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
    return all;
}

// Every call logged ("Buttons(on)", "Check(30|0|0|NOT_ENOUGH_RUBY_TO_CHOICE)"); the amounts held decide the checks.
class RecordingMenu final : public IHudMenu {
public:
    // Grows until a test clears it. StoryHud's Init already writes header calls here, so tests
    // clear it after Init when they want just the effects of the next step.
    std::vector<std::string> log;
    int rubies = 100, tickets = 10;
    std::optional<bool> buttons;  // the last SetButtonsVisible
    std::function<bool()> backHandler;
    std::function<void()> onRestart;
    std::function<void(bool)> confirm;  // the open confirm dialog's answer
    bool moreStories = false;

    std::string Joined() const { return Join(log); }
    void SetRubyHeaderVisible(bool v) override { log.push_back(v ? "Ruby(on)" : "Ruby(off)"); }
    void SetTicketHeaderVisible(bool v) override { log.push_back(v ? "Ticket(on)" : "Ticket(off)"); }
    // Kept out of the log: the last value goes to `buttons`, so expected log strings hold no entry
    // for it. `buttons` stays empty until the first call, which tells "set to hidden" from "not
    // set at all".
    void SetButtonsVisible(bool v) override { buttons = v; }
    void SetMenuVisible(bool v) override { log.push_back(v ? "Menu(on)" : "Menu(off)"); }
    // Stored without a log entry, so that a test can press the back key by calling `backHandler`;
    // its result says whether the key was used.
    void SetBackHandler(std::function<bool()> handler) override { backHandler = std::move(handler); }
    void SetOnRestart(std::function<void()> action) override { onRestart = std::move(action); }
    // The call is logged before it is judged, with a missing key written as nothing. Holding
    // exactly the price is enough, and the third amount is logged but has no say in the result.
    // With 10 rubies, a price of 30 and 2 tickets logs the check, then NotEnoughDialog, and
    // returns false; with the default 100 rubies and 10 tickets it returns true. The amounts held
    // are not reduced.
    bool CheckRequiredAssets(int r, int t, int p, std::optional<std::string> key) override {
        log.push_back("Check(" + std::to_string(r) + "|" + std::to_string(t) + "|" + std::to_string(p) + "|" +
                      key.value_or("") + ")");
        const bool enough = rubies >= r && tickets >= t;
        if (!enough) log.push_back("NotEnoughDialog");
        return enough;
    }
    // There is no dialog to close here, so the follow-up runs inside the call; an empty one is
    // skipped.
    void ShowEpisodeBonus(int t, int r, std::function<void()> then) override {
        log.push_back("Bonus(" + std::to_string(t) + "|" + std::to_string(r) + ")");
        if (then) then();
    }
    // The answer callback is dropped, so whatever the caller hangs on it does not run.
    void ShowReview(std::function<void(int)>) override { log.push_back("Review"); }
    // The answer is kept for the test to give through `confirm`. A second dialog overwrites the
    // first one's answer without calling it.
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> answer) override {
        log.push_back("Confirm(" + caption.value_or("") + "|" + text + ")");
        confirm = std::move(answer);
    }
    void ShowSeasonSelection(bool closable) override { log.push_back(closable ? "Seasons(closable)" : "Seasons"); }
    bool HasMoreStories() const override { return moreStories; }
    void OpenMoreStories() override { log.push_back("MoreStories"); }
};

// Each request is logged and waits in `pending` until the test answers it with `ok` or `fail`.
class ScriptedService final : public IHudGameService {
public:
    // `ok` takes no arguments because each request wraps its own callback in it and reads the
    // service's result members when it runs. A test can therefore still change `user` or `reply`
    // after the request was made.
    struct Pending {
        std::string what;
        std::function<void()> ok;  // answers with the result set up below
        std::function<void(std::string)> fail;
    };
    std::vector<std::string> log;
    std::vector<Pending> pending;
    std::optional<Products> products;  // none: GetLocalProducts fails
    Products boughtProducts;           // the products a purchase answers with
    server::UserState user;
    server::ChapterReward reward;
    std::map<std::string, int> costs;  // chapter id → tickets (absent: 1)
    // Restart, next, reset and jump all answer with this same object, so a test that must tell two
    // answers apart has to put a new one here in between.
    server::SavePtr newSave = std::make_shared<storage::SaveData>();
    server::AiChatReply reply;

    std::string Joined() const { return Join(log); }
    // Answers the oldest waiting request.
    void Ok() {
        // Keeps front() off an empty vector. A failed ASSERT returns from this helper alone, and
        // the calling test runs on with the failure recorded.
        ASSERT_FALSE(pending.empty()) << "no request waits";
        // The request leaves the queue before it is answered, because the answer may send the next
        // request, and a push_back into `pending` could move the very element being run.
        Pending p = std::move(pending.front());
        pending.erase(pending.begin());
        p.ok();
    }
    // Takes the oldest request in the same order as Ok but hands the text to its failure callback;
    // the result members are not read.
    void Fail(const std::string& text) {
        ASSERT_FALSE(pending.empty()) << "no request waits";
        Pending p = std::move(pending.front());
        pending.erase(pending.begin());
        p.fail(text);
    }

    // Answered within the call, with neither a log entry nor a wait, so a test must set `products`
    // before Init for the new context to see them.
    void GetLocalProducts(std::function<void(Products)> onResult, Failure onFailure) override {
        if (products) onResult(*products);
        else onFailure("Unable to get local products");
    }
    void RequestLocalPurchase(std::string id, int count, std::function<void(Products, server::UserState)> onResult,
                              Failure onFailure) override {
        log.push_back("Purchase(" + id + "|" + std::to_string(count) + ")");
        // The closure holds `this` and the caller's callback, and reads `boughtProducts` and
        // `user` at answer time. The failure callback is stored as it came.
        pending.push_back({"purchase", [this, onResult] { onResult(boughtProducts, user); }, onFailure});
    }
    void EndChapter(SavePtr, std::function<void(server::ChapterReward, server::UserState)> onResult,
                    Failure onFailure) override {
        log.push_back("EndChapter");
        pending.push_back({"end", [this, onResult] { onResult(reward, user); }, onFailure});
    }
    // A plain lookup that leaves no trace in the log; an id missing from `costs` is not added to
    // it.
    int GetChapterCost(const std::string& id) const override {
        const auto found = costs.find(id);
        return found == costs.end() ? 1 : found->second;
    }
    void RestartChapter(SavePtr, std::function<void(SavePtr, std::optional<server::UserState>)> onResult,
                        Failure onFailure) override {
        log.push_back("RestartChapter");
        // The user state is given with every restart answer here, although the callback's type
        // lets it be absent.
        pending.push_back({"restart", [this, onResult] { onResult(newSave, user); }, onFailure});
    }
    void NextChapter(SavePtr, std::function<void(SavePtr, server::UserState)> onResult, Failure onFailure) override {
        log.push_back("NextChapter");
        pending.push_back({"next", [this, onResult] { onResult(newSave, user); }, onFailure});
    }
    void ResetGameProgress(SavePtr, std::function<void(SavePtr)> onResult, Failure onFailure) override {
        log.push_back("ResetGameProgress");
        pending.push_back({"reset", [this, onResult] { onResult(newSave); }, onFailure});
    }
    void JumpToChapter(std::string id, SavePtr, std::function<void(SavePtr, server::UserState)> onResult,
                       Failure onFailure) override {
        log.push_back("JumpToChapter(" + id + ")");
        pending.push_back({"jump", [this, onResult] { onResult(newSave, user); }, onFailure});
    }
    void RequestAIChat(std::string conversationId, std::string commandId, std::string profile, server::AiChatKind type,
                       int affection, std::string message, std::function<void(server::AiChatReply)> onResult,
                       Failure onFailure) override {
        // The chat type is logged as its underlying number, so expected strings depend on the
        // order or values of the enum.
        log.push_back("Chat(" + conversationId + "|" + commandId + "|" + profile + "|" +
                      std::to_string(static_cast<int>(type)) + "|" + std::to_string(affection) + "|" + message + ")");
        pending.push_back({"chat", [this, onResult] { onResult(reply); }, onFailure});
    }
};

// What the app controller's actions were asked to do.
struct AppActions {
    std::vector<std::string> log;
    std::function<void()> retry;  // the last network error's retry
    std::string Joined() const { return Join(log); }
};

// Ids are built from the two counters, so episode 2 with its third chapter gives e2 and c23.
// Chapters get nothing but an id, and a count of 0 gives two episodes without chapters.
inline std::shared_ptr<story::DramaData> TwoEpisodes(int chaptersPerEpisode = 3) {
    auto drama = std::make_shared<story::DramaData>();
    for (int e = 1; e <= 2; ++e) {
        auto episode = std::make_shared<story::DramaData::Episode>();
        episode->id = "e" + std::to_string(e);
        for (int c = 1; c <= chaptersPerEpisode; ++c) {
            auto chapter = std::make_shared<story::DramaData::Chapter>();
            chapter->id = "c" + std::to_string(e) + std::to_string(c);
            episode->chapters.push_back(chapter);
        }
        drama->episodes.push_back(episode);
    }
    return drama;
}

// The order of the members matters: `data` comes first because the store and the settings take its
// path while they are built, and since members go in reverse order, both are gone before the
// folder is.
struct HudFixture : ui::test::StoryUiFixture {
    plotwave::testing::TempDir data{"hud"};
    storage::UserDataStore::Scoped store{storage::UserDataStore(data.Path())};
    platform::Settings::Scoped settings{std::make_shared<platform::Settings>(data.Path() / "settings.json")};
    plotwave::testing::RecordingAnalytics analytics;
    std::vector<std::string> loadingLog;
    // The last state of the loading indicator, for checks in the middle of a request; `loadingLog`
    // keeps the whole sequence.
    bool hudOn = false;
    std::shared_ptr<RecordingMenu> menu = std::make_shared<RecordingMenu>();
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    std::shared_ptr<storage::SaveStore> save;
    std::shared_ptr<story::Transcript> transcript = std::make_shared<story::Transcript>();
    std::shared_ptr<story::DramaData> drama = TwoEpisodes();
    AppActions app;
    std::unique_ptr<StoryHud> hud;

    void SetUp() override {
        // The base comes first, as the presenter used on the next line belongs to it.
        ui::test::StoryUiFixture::SetUp();
        presenter->listener = nullptr;  // the fixture's own presenter plays no part
        save = std::make_shared<storage::SaveStore>(&story::Engine::Instance());
        save->Load("user", "");
        transcript->Open("backlog");
        hud = std::make_unique<StoryHud>(&analytics, Loading());
        // Gives the store a record before the test body starts, so tests can read GetSaveData()
        // without setting one.
        At("e1", "c11");
    }
    void TearDown() override {
        // The HUD goes while the menu, service and logs its callbacks point into are still alive.
        hud.reset();
        service->pending.clear();  // unanswered requests hold their context, which holds the service
    }

    // The callbacks hold `this`, so the HUD built with them must not outlive the fixture. Of a
    // message only the text is logged; its caption and its action are dropped.
    StoryHud::LoadingFront Loading() {
        StoryHud::LoadingFront front;
        front.setHudVisible = [this](bool on) {
            hudOn = on;
            loadingLog.push_back(on ? "Hud(on)" : "Hud(off)");
        };
        front.showMessage = [this](std::optional<std::string>, std::string text, std::function<void()>) {
            loadingLog.push_back("Message(" + text + ")");
        };
        return front;
    }
    // The save store at this chapter.
    void At(const std::string& episode, const std::string& chapter) {
        // A new record is put in place each time instead of editing the old one. The command id
        // "start" serves as a marker: tests that still find it know that no progress was saved.
        auto record = std::make_shared<storage::SaveData>();
        record->episodeId = episode;
        record->chapterId = chapter;
        record->commandId = "start";
        save->SetSaveData(record);
    }
    // A play context whose actions log into `actions`.
    void Init(AppActions& actions) {
        // The actions are captured by reference, so `actions` must live as long as the context can
        // still call them. Passing a separate AppActions to each Init shows which context an
        // effect came from.
        hud->Init(
            drama, [&actions] { actions.log.push_back("upload"); }, [&actions] { actions.log.push_back("play"); },
            service, menu, save, transcript,
            [&actions](const server::UserState& user) { actions.log.push_back("status(" + std::to_string(user.ruby) + ")"); },
            [&actions](std::string text, std::function<void()> retry) {
                // The text shows whether a retry was offered: "error(SERVER_DOWN|retry)" with one,
                // "error(SERVER_DOWN)" without. It has to be built before `retry` is moved away on
                // the next line.
                actions.log.push_back("error(" + text + (retry ? "|retry)" : ")"));
                actions.retry = std::move(retry);
            });
    }
    void Init() { Init(app); }
    // Dereferenced unchecked, like Context() below, so Init must have run. After a second Init
    // both give the new context's objects; keep a pointer beforehand to reach the old ones.
    StoryHudCallbacks& Callbacks() { return *hud->Callbacks(); }
    PlayContext& Context() { return *hud->Context(); }
    // The last number is how many the user has bought: 0 makes a product unbought, 1 bought.
    static server::LocalProduct Product(std::string id, int ruby, int ticket, int bought) {
        return server::LocalProduct{std::move(id), ruby, ticket, bought};
    }
    // Uses find, since operator[] would add the variable just by looking. A variable that is
    // present without a value also gives nullopt.
    std::optional<std::string> Fixed(const std::string& id) {
        auto& fixed = story::Engine::Instance().GetFixedVariables();
        const auto found = fixed.find(id);
        return found == fixed.end() ? std::nullopt : found->second;
    }
};

}  // namespace plotwave::ui::hud::test
