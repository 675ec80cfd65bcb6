/*
 * Connects the menu hub and its dialogs to the hooks, settings and user state held by the
 * controller. UpdateMainMenu derives the buttons from the current links, season count and minigame
 * state, so setters that change one of these call it again. Callbacks given to the UI mostly go
 * through Bound, which turns them into no-ops once the controller is destroyed. The hub is looked
 * up again on use and may be missing, in which case most calls do nothing. Hooks are generally
 * copied before being called, so that a hook may replace itself.
 */
#include "ui/menu/MainMenuController.h"

#include <random>
#include <utility>

#include "app/core/IAnalyticsTracker.h"
#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineHost.h"
#include "platform/fs/Folders.h"
#include "platform/ui/Services.h"
#include "resources/CachingResourceProvider.h"
#include "resources/TextureLoader.h"
#include "ui/dialogs/LoadingUI.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/MenuClock.h"
#include "ui/menu/MenuUI.h"

namespace plotwave::ui {
namespace {

std::string Translate(const char* key) { return app::LocalizedText::Resolve(app::LocalizedText(key)); }

// The shared random source as a standard generator, for an unbiased distribution.
struct SharedBits {
    using result_type = uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type(0); }
    result_type operator()() { return platform::Random::Shared().NextBits(); }
};

// Stands in for a hook nobody has set yet: a press leaves a line in the log instead of calling an
// empty function.
std::function<void()> NotImplemented() {
    return [] { platform::Log::Error("Not implemented"); };
}

template <class T>
std::function<void(T)> NotImplementedWith() {
    return [](T) { platform::Log::Error("Not implemented"); };
}

// A banner without a placement list counts as listed nowhere, not everywhere.
bool ListsPlacement(const server::AdBannerView& banner, server::BannerPlacement placement) {
    if (!banner.placements) return false;
    for (server::BannerPlacement p : *banner.placements)
        if (p == placement) return true;
    return false;
}

}  // namespace

template <class... A, class F>
std::function<void(A...)> MainMenuController::Bound(F fn) const {
    // The callback holds the token weakly and reaches the controller through it. Locking keeps the
    // token alive during the call, not the controller, so fn must not touch the controller after
    // something it calls has destroyed it.
    return [token = std::weak_ptr<Token>(token_), fn = std::move(fn)](A... args) {
        if (std::shared_ptr<Token> live = token.lock()) fn(*live->controller, args...);
    };
}

// A null hub argument falls back to the loaded instance. The hooks get their placeholders before
// UpdateMainMenu, which comes last because it hands the hub its first set of buttons.
MainMenuController::MainMenuController(app::IAnalyticsTracker* analytics, MenuUI* hub)
    : analytics_(analytics), hub_(hub ? hub : MenuUI::Instance()), token_(std::make_shared<Token>(Token{this})) {
    onLanguageSelected = NotImplementedWith<std::optional<std::string>>();
    onNameEntered = NotImplementedWith<std::optional<std::string>>();
    onSettingsChanged = NotImplementedWith<storage::LocalUserSettings&>();
    onEarnPoints = NotImplemented();
    onRestart = NotImplemented();
    randomInt = [](int64_t min, int64_t max) {
        SharedBits bits;
        // Both ends are inclusive and min must not exceed max. ShowAd meets this by drawing from 1
        // to a total that is at least 1.
        return std::uniform_int_distribution<int64_t>(min, max)(bits);
    };
    // Captures the controller directly rather than through the token, so a copy of this loader
    // must not be called after the controller is gone.
    loadBannerPicture = [this](const std::string& address, std::function<void(Picture)> done) {
        // The disk cache is created with the first banner and reused for later ones, so a session
        // without banners never sets it up.
        if (!bannerSource_) {
            bannerSource_ = std::make_unique<resources::CachingResourceProvider>(
                (platform::Folders::Current().temporaryCache / "adbanners").string());
        }
        resources::TextureLoader::Load(address, std::move(done), bannerSource_.get());
    };
    if (!hub_) platform::Log::Error("Main menu: no menu hub is loaded");
    UpdateMainMenu();
}

// A running app-link wait holds only the weak token: it ends on its own and opens nothing once the controller is gone.
MainMenuController::~MainMenuController() = default;

MenuModalUI* MainMenuController::Modal() const {
    MenuUI* hub = hub_.Get();
    return hub ? hub->_modal.Get() : nullptr;
}

void MainMenuController::Metric(const std::string& key, std::vector<std::string> values) const {
    if (analytics_) analytics_->TrackMetric(key, values);
}

// Without a settings record there is nothing to pass by reference, so the hook is skipped.
void MainMenuController::SettingsChanged() {
    if (onSettingsChanged && settings) {
        auto hook = onSettingsChanged;
        hook(*settings);
    }
}

// ---- the hub and its dialogs ------------------------------------------------------------------------------------

void MainMenuController::ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK) {
    // With no dialog layer the message is dropped and onOK does not run. Code that must continue
    // in that case has to check for itself, as ShowBonus does.
    if (MenuModalUI* modal = Modal()) modal->ShowMessage(std::move(caption), std::move(text), std::move(onOK));
}

void MainMenuController::ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> action) {
    if (MenuModalUI* modal = Modal()) modal->ShowConfirm(std::move(caption), std::move(text), std::move(action));
}

void MainMenuController::CloseAll() {
    if (MenuModalUI* modal = Modal()) modal->CloseAll();
    HideMenuNotUser();
}

// The action is kept here as well as in the hub, because HideMenuNotUser needs it to build the
// variant that answers false. True means the menu was closed without going through that method.
void MainMenuController::OnMenuClosed(std::function<void(bool)> action) {
    menuClosed_ = std::move(action);
    if (MenuUI* hub = hub_.Get()) {
        // An empty action clears the hub's one. Wrapping it would give the hub a callable that
        // throws when the menu closes.
        hub->closeAction = menuClosed_ ? std::function<void()>([a = menuClosed_] { a(true); }) : nullptr;
    }
}

void MainMenuController::SetOnMenuOpened(std::function<void()> action) {
    if (MenuUI* hub = hub_.Get()) hub->openAction = std::move(action);
}
void MainMenuController::SetOnExit(std::function<void()> action) {
    if (MenuUI* hub = hub_.Get()) hub->exitAction = std::move(action);
}
void MainMenuController::SetBackHandler(std::function<bool()> handler) {
    if (MenuUI* hub = hub_.Get()) hub->backHandler = std::move(handler);
}
void MainMenuController::SetMenuVisible(bool visible) {
    if (MenuUI* hub = hub_.Get()) hub->SetVisible(visible);
}
void MainMenuController::SetButtonsVisible(bool visible) {
    if (MenuUI* hub = hub_.Get()) hub->SetButtonsVisible(visible);
}
void MainMenuController::SetRubyHeaderVisible(bool visible) {
    if (MenuUI* hub = hub_.Get()) hub->SetRubyHeaderVisible(visible);
}
void MainMenuController::SetTicketHeaderVisible(bool visible) {
    if (MenuUI* hub = hub_.Get()) hub->SetTicketHeaderVisible(visible);
}

void MainMenuController::SetAppLinks(server::SocialUrls links) {
    socialUrls_ = std::move(links);
    UpdateMainMenu();
}

bool MainMenuController::HasMoreStories() const {
    return socialUrls_ && socialUrls_->moreStoriesUrl && !socialUrls_->moreStoriesUrl->empty();
}

void MainMenuController::OpenMoreStories() {
    if (HasMoreStories()) OpenUrl(*socialUrls_->moreStoriesUrl);
}

void MainMenuController::SetSeasons(std::optional<std::vector<SeasonInfo>> seasons) {
    // A list with one season counts like no list: the separate seasons button needs at least two.
    const bool multi = seasons && seasons->size() > 1;
    if (MenuUI* hub = hub_.Get()) hub->SetSeasons(seasons);
    // The hub receives the list every time, but the buttons are rebuilt only when the count
    // crosses between one and several. Going from 2 to 3 seasons changes no button.
    if (multi == multiSeason_) return;
    multiSeason_ = multi;
    UpdateMainMenu();
}

void MainMenuController::SetCurrentSeason(std::optional<std::string> id) {
    if (MenuUI* hub = hub_.Get()) hub->SetCurrentSeason(std::move(id));
}

void MainMenuController::ShowSeasonSelection(bool closable) {
    if (MenuUI* hub = hub_.Get()) hub->ShowSeasonSelection(closable);
}

void MainMenuController::SetShopEntrys(std::optional<std::vector<ShopEntry>> entries,
                                       std::function<void(std::function<void()>)> refresh) {
    if (MenuUI* hub = hub_.Get()) {
        // The hook is read when the entry is pressed, so setting onEarnPoints after the shop
        // entries still takes effect.
        hub->SetShopEntries(std::move(entries), Bound<>([](MainMenuController& self) {
                                if (self.onEarnPoints) {
                                    auto hook = self.onEarnPoints;
                                    hook();
                                }
                            }));
    }
    shopRefresh_ = std::move(refresh);
}

void MainMenuController::ShowShop(ShopTab tab) {
    if (!shopRefresh_) {
        if (MenuUI* hub = hub_.Get()) hub->ShowShop(tab);
        return;
    }
    // Called through a copy, because a successful refresh is expected to come back through
    // SetShopEntrys, which replaces shopRefresh_ while the refresh is still running.
    std::function<void(std::function<void()>)> refresh = shopRefresh_;
    refresh(Bound<>([tab](MainMenuController& self) {
        // The stored refresh doubles as the result: if it has been cleared by now, the entries
        // have arrived and the shop opens. If it is still set, loading failed and the network
        // error is shown, and the next attempt refreshes again.
        if (!self.shopRefresh_) {
            if (MenuUI* hub = self.hub_.Get()) hub->ShowShop(tab);
        } else {
            self.ShowMessage(std::nullopt, Translate("NETWORK_DEFAULT_ERROR"), nullptr);
        }
    }));
}

void MainMenuController::UpdateUserStatus(const server::UserState& state, std::function<void()> onDone) {
    // Has to be computed before the state is overwritten. Going from 120 to 150 points gives 30;
    // the first state has nothing to compare with and gives 0, so the opening balance is not
    // announced as a gain. The 64-bit type keeps the difference from overflowing.
    const int64_t gained = userState_ ? int64_t{state.point} - userState_->point : 0;
    userState_ = state;
    if (MenuUI* hub = hub_.Get()) {
        // One reading of the clock serves both countdowns. The server's times are absolute, so a
        // moment already past becomes a negative number of seconds left.
        const int64_t now = UnixNow();
        hub->SetRubies(state.ruby);
        hub->SetTickets(state.ticket);
        hub->SetTicketCountdown(int64_t{state.freeTicketTimeStamp} - now);
        hub->SetPoints(state.point);
        hub->SetVideoAdCountdown(int64_t{state.videoBonusTimeStamp} - now);
    }
    // The gain is announced only to callers that pass a continuation. With one, it runs at once if
    // no points were gained, otherwise when the message is confirmed.
    if (!onDone) return;
    if (gained < 1) {
        onDone();
        return;
    }
    ShowMessage(std::nullopt, FormatText(Translate("POINT_GET_COMPLETE"), std::to_string(gained)), std::move(onDone));
}

// Compares and reports but deducts nothing. Rubies, tickets and points are tested in that order
// and the first shortage ends the check, so the player sees a single dialog even when several are
// short.
bool MainMenuController::CheckRequiredAssets(int rubies, int tickets, int points, std::optional<std::string> messageKey) {
    // Before the first user state arrives the balance is unknown, so the answer is no, without a
    // dialog that would claim a shortage.
    if (!userState_) {
        platform::Log::Error("Main menu: a price was checked before the user state arrived");
        return false;
    }
    std::optional<std::string> message;
    // The custom message reaches the ruby and ticket dialogs; a lack of points uses its own fixed
    // text.
    if (messageKey) message = app::LocalizedText::Resolve(app::LocalizedText(*messageKey));
    MenuModalUI* modal = Modal();
    auto openShop = [this](ShopTab tab) {
        return Bound<bool>([tab](MainMenuController& self, bool yes) {
            if (yes) self.ShowShop(tab);
        });
    };
    // Having exactly the price is enough: 5 rubies pass a price of 5, and 4 do not.
    if (userState_->ruby < rubies) {
        if (modal) modal->ShowNotEnoughRuby(std::move(message), openShop(ShopTab::Rubies));
        return false;
    }
    if (userState_->ticket < tickets) {
        if (modal) modal->ShowNotEnoughTicket(std::move(message), openShop(ShopTab::Tickets));
        return false;
    }
    if (userState_->point < points) {
        ShowMessage(std::nullopt, Translate("MS_NOT_ENOUGH_POINT"), nullptr);
        return false;
    }
    return true;
}

void MainMenuController::ShowBonus(int tickets, int rubies, std::function<void()> onOK, bool episode) {
    if (tickets > 0) {
        platform::Log::Error(episode ? "Episode bonus: tickets bonus not implemented" : "Login bonus: tickets bonus not implemented");
    }
    MenuModalUI* modal = Modal();
    if (rubies > 0 && modal) {
        if (episode) {
            modal->ShowEpisodeBonus(rubies, std::move(onOK));
        } else {
            modal->ShowLoginBonus(rubies, std::move(onOK));
        }
        return;
    }
    // Reached when there are no rubies to show or no dialog layer. Running onOK here keeps the
    // caller's sequence going: at a chapter's end, the menu is opened by this continuation.
    if (onOK) onOK();
}

void MainMenuController::ShowLoginBonus(int tickets, int rubies, std::function<void()> onOK) {
    ShowBonus(tickets, rubies, std::move(onOK), false);
}

void MainMenuController::ShowEpisodeBonus(int tickets, int rubies, std::function<void()> onOK) {
    ShowBonus(tickets, rubies, std::move(onOK), true);
}

void MainMenuController::ShowChangeName(bool closable) {
    if (MenuModalUI* modal = Modal()) {
        modal->ShowNameInput(Translate("SETTING_NAME"), playerName, kNameCharacterLimit, closable,
                             Bound<TextAnswer>([](MainMenuController& self, TextAnswer name) {
                                 if (!self.onNameEntered) return;
                                 auto hook = self.onNameEntered;
                                 hook(std::move(name));
                             }));
    }
}

void MainMenuController::SetMinigames(int count, std::function<void()> action) {
    minigameCount_ = count;
    // Dropped first, so passing an empty action leaves the button without one instead of keeping
    // the earlier action.
    minigameAction_ = nullptr;
    if (action) {
        minigameAction_ = Bound<>([action](MainMenuController& self) {
            // The marker is cleared and the buttons are rebuilt before the action starts, so the
            // menu is already up to date when the minigame takes over.
            if (self.minigameCount_ > 0) {
                self.minigameCount_ = 0;
                self.UpdateMainMenu();
            }
            action();
        });
    }
    UpdateMainMenu();
}

void MainMenuController::SetVideoAdAction(std::function<void()> action) {
    if (MenuUI* hub = hub_.Get()) hub->SetVideoAdAction(std::move(action));
}

// ---- banners ------------------------------------------------------------------------------------------------------

std::string_view MainMenuController::PlacementName(server::BannerPlacement placement) {
    // These names end up in the banner metrics, so renaming one splits the figures collected under
    // it. An unlisted placement reports an empty name.
    switch (placement) {
        case server::BannerPlacement::AtLaunch: return "launch";
        case server::BannerPlacement::AtStart: return "start";
        case server::BannerPlacement::AtMenu: return "menu";
        case server::BannerPlacement::AtBack: return "back";
        case server::BannerPlacement::AtSlot: return "slot";
        default: return "";
    }
}

bool MainMenuController::IsLandscape() {
    return platform::ui::CurrentOrientation() == platform::ui::ScreenOrientation::Landscape;
}

bool MainMenuController::CanShowAd() const {
    // Portrait only, and not while the ruby or ticket header is on screen. A missing hub does not
    // refuse here; ShowAd then ends at its test for the dialog layer.
    if (IsLandscape()) return false;
    const MenuUI* hub = hub_.Get();
    return !(hub && (hub->RubyHeaderShown() || hub->TicketHeaderShown()));
}

void MainMenuController::ShowAd(server::BannerPlacement placement, std::function<void(bool)> answer) {
    // Captures answer by reference, so it can be used only up to the point where answer is moved
    // into the loaded callback.
    auto refuse = [&answer] {
        if (answer) answer(false);
    };
    if (!CanShowAd() || !banners) return refuse();
    // Weights below 1 never win; the sum is taken in 64 bits so no list of weights can overflow it.
    int64_t total = 0;
    // This filter must match the one in the second loop. If the two differed, the draw could land
    // on a weight that the second loop does not count.
    for (const server::AdBannerView& banner : *banners)
        if (banner.weight >= 1 && ListsPlacement(banner, placement)) total += banner.weight;
    if (total < 1) return refuse();
    // Without a random source the draw is 1, which picks the first eligible banner.
    const int64_t draw = randomInt ? randomInt(1, total) : 1;
    const server::AdBannerView* chosen = nullptr;
    int64_t running = 0;
    for (const server::AdBannerView& banner : *banners) {
        if (banner.weight < 1 || !ListsPlacement(banner, placement)) continue;
        running += banner.weight;
        // Each banner owns as many draws as its weight. With weights 3, 0 and 2 the total is 5:
        // draws 1 to 3 take the first banner, draws 4 and 5 the third, and the second is skipped.
        if (running >= draw) {
            chosen = &banner;
            break;
        }
    }
    // Possible only if a replaced randomInt returns more than the total.
    if (!chosen) return refuse();
    LoadingUI::SetHudVisible(true);
    const std::string name(PlacementName(placement));
    // The banner is copied, since the list may be replaced while the picture loads and a pointer
    // into it would then dangle.
    auto loaded = [token = std::weak_ptr<Token>(token_), banner = *chosen, name,
                   answer = std::move(answer)](resources::TextureRef picture) mutable {
        // Switched off before the token is checked: the indicator does not belong to the
        // controller and would otherwise stay on if the controller was destroyed during loading.
        LoadingUI::SetHudVisible(false);
        std::shared_ptr<Token> live = token.lock();
        MenuModalUI* modal = live ? live->controller->Modal() : nullptr;
        if (!picture || !modal) {
            if (answer) answer(false);
            return;
        }
        modal->ShowAd(std::move(picture), [token, banner, name, answer = std::move(answer)](bool clicked) {
            if (std::shared_ptr<Token> alive = token.lock()) {
                // Sent when the dialog is answered, clicked or not. A click adds the second metric
                // and opens the address.
                alive->controller->Metric("ad", {banner.packageName, "disp", name});
                if (clicked) {
                    alive->controller->Metric("ad", {banner.packageName, "jump", name});
                    OpenUrl(banner.url);
                }
            }
            // Outside the token test, so the caller gets its answer even when the controller is
            // gone.
            if (answer) answer(clicked);
        });
    };
    if (loadBannerPicture) {
        auto load = loadBannerPicture;
        load(chosen->image, std::move(loaded));
    } else {
        // With no loader, a null picture takes the ordinary failure path, which hides the
        // indicator and answers false.
        loaded(nullptr);
    }
}

// ---- review -------------------------------------------------------------------------------------------------------

void MainMenuController::ShowReview(std::function<void(int)> onReview) {
    // The settings record must be set before a review is requested; it is used here without a
    // test.
    storage::LocalUserSettings& record = *settings;
    const int64_t now = UnixNow();
    // The stored time keeps its 32-bit member, read as unsigned: the same values until 2038, right until 2106.
    const int64_t elapsed = now - int64_t{static_cast<uint32_t>(record.lastAskedForReviewTime)};
    // Renewed on every call, including those that show nothing, so the waiting time counts from
    // the last request and not from the last dialog shown.
    record.lastAskedForReviewTime = static_cast<int32_t>(static_cast<uint32_t>(now));
    // The mark of a perfect review expires after this span. It has to be cleared before the test
    // below, which would otherwise still refuse.
    if (elapsed > kReviewPerfectSeconds) record.userReviewedAsPerfect = false;
    SettingsChanged();
    MenuModalUI* modal = Modal();
    // Zero tells the caller that no rating was given, the same answer as for a dialog closed
    // without stars.
    if (elapsed < kReviewWaitSeconds || record.userReviewedAsPerfect || !modal) {
        if (onReview) onReview(0);
        return;
    }
    modal->ShowReview(Bound<int>([onReview = std::move(onReview)](MainMenuController& self, int stars) {
        if (stars >= 1 && self.analytics_) self.analytics_->TrackReview(stars);
        if (stars >= 5) {
            self.settings->userReviewedAsPerfect = true;
            self.SettingsChanged();
            if (self.socialUrls_) OpenUrl(self.socialUrls_->storeUrl);
            if (onReview) onReview(5);
        } else if (stars >= 1) {
            // For one to four stars the caller hears back only after the thank-you message is
            // confirmed; for five, right after the store address has been opened.
            self.ShowMessage(std::nullopt, Translate("REVIEW_THANK_YOU_MESSAGE"), [onReview, stars] {
                if (onReview) onReview(stars);
            });
        } else if (onReview) {
            onReview(0);
        }
    }));
}

// ---- main menu buttons --------------------------------------------------------------------------------------------

void MainMenuController::UpdateMainMenu() {
    // Can be repeated at any time: each button is set again, and an empty action stands for one
    // that is not available at present.
    MenuUI* hub = hub_.Get();
    if (!hub) return;
    hub->SetMainMenuButton(ButtonID::Restart, Bound<>([](MainMenuController& self) {
        self.ShowConfirm(Translate("BUTTON_RESTART_GAME"), Translate("EPISODE_DATA_RESET"), self.Bound<bool>([](MainMenuController& c, bool yes) {
            if (!yes || !c.onRestart) return;
            auto hook = c.onRestart;
            hook();
        }));
    }));
    // This button and the profile button exclude each other. With several seasons the profile
    // moves into the general settings, which is why the settings action below also calls
    // SetupProfile.
    hub->SetMainMenuButton(ButtonID::Seasons, multiSeason_ ? Bound<>([](MainMenuController& self) { self.ShowSeasonSelection(true); })
                                                          : std::function<void()>());
    hub->SetMainMenuButton(ButtonID::Settings, Bound<>([](MainMenuController& self) {
        MenuUI* h = self.hub_.Get();
        // The controls are filled before the panel is shown, so it opens with the current values.
        self.SetupSettings();
        if (self.multiSeason_) {
            self.SetupProfile();
            if (h) h->ShowGeneralSettings();
        } else if (h) {
            h->ShowGameSettings();
        }
    }));
    hub->SetMainMenuButton(ButtonID::Profile, multiSeason_ ? std::function<void()>() : Bound<>([](MainMenuController& self) {
        self.SetupProfile();
        if (MenuUI* h = self.hub_.Get()) h->ShowUserSettings();
    }));
    hub->SetMainMenuButton(ButtonID::Shop, Bound<>([](MainMenuController& self) { self.ShowShop(ShopTab::Rubies); }));
    hub->SetMainMenuButton(ButtonID::Minigame, minigameAction_, minigameCount_ > 0);
    hub->SetMainMenuButton(ButtonID::MoreStories, HasMoreStories() ? Bound<>([](MainMenuController& self) {
        self.Metric("click", {"gl_url"});
        self.OpenMoreStories();
    })
                                                                   : std::function<void()>());
    // Until the links arrive, a default record takes their place, and SetSocialBtn clears each
    // button whose web address is empty.
    const server::SocialUrls links = socialUrls_.value_or(server::SocialUrls{});
    SetSocialBtn(static_cast<int>(ButtonID::Facebook), "fb", links.facebookUrl, links.facebookAppUrl);
    SetSocialBtn(static_cast<int>(ButtonID::VKGroup), "vk", links.vkGroupUrl.value_or(""), "");
    SetSocialBtn(static_cast<int>(ButtonID::Twitter), "twitter", links.twitterUrl, links.twitterAppUrl);
    SetSocialBtn(static_cast<int>(ButtonID::Instagram), "newsvk", links.instagramUrl, links.instagramAppUrl);
}

void MainMenuController::SetSocialBtn(int button, std::string name, std::string webAddress, std::string appAddress) {
    MenuUI* hub = hub_.Get();
    if (!hub) return;
    // The web address decides whether the button exists; an app address alone is not enough, since
    // OpenApp needs a page to fall back on.
    if (webAddress.empty()) {
        hub->SetMainMenuButton(static_cast<ButtonID>(button), nullptr);
        return;
    }
    hub->SetMainMenuButton(static_cast<ButtonID>(button), Bound<>([name, webAddress, appAddress](MainMenuController& self) {
        self.Metric("click", {name});
        self.OpenApp(appAddress, webAddress);
    }));
}

void MainMenuController::SetupSettings() {
    MenuUI* hub = hub_.Get();
    if (!hub || !settings) return;
    // Each action writes into the record held when it runs, never into one captured earlier.
    auto slider = [this](float storage::PlaybackSettings::*member) {
        // One writer serves three sliders: the pointer to member selects which float of the record
        // is changed.
        return Bound<float>([member](MainMenuController& self, float value) {
            if (!self.settings) return;
            (*self.settings).*member = value;
            self.SettingsChanged();
        });
    };
    hub->SetSlider(SliderID::MainVolume, settings->mainVolume, slider(&storage::PlaybackSettings::mainVolume));
    hub->SetSlider(SliderID::TextBackgroundAlpha, settings->textBackgroundAlpha, slider(&storage::PlaybackSettings::textBackgroundAlpha));
    hub->SetSlider(SliderID::AutoModeSpeed, settings->autoModeSpeed, slider(&storage::PlaybackSettings::autoModeSpeed));
    hub->SetTextAnimation(settings->textAnimation, Bound<bool>([](MainMenuController& self, bool on) {
        if (!self.settings) return;
        self.settings->textAnimation = on;
        self.SettingsChanged();
    }));
}

void MainMenuController::SetupProfile() {
    MenuUI* hub = hub_.Get();
    if (!hub) return;
    // The id is known only after the first user state; until then the label is left as it is.
    if (userState_) hub->SetUserId(userState_->identifier);
    hub->SetUserButton(SettingsButtonID::ChangeName, Bound<>([](MainMenuController& self) { self.ShowChangeName(true); }));
    hub->SetUserButton(SettingsButtonID::Language, Bound<>([](MainMenuController& self) {
        MenuModalUI* modal = self.Modal();
        if (!modal) return;
        // The list of languages is read at the press, so languages set after this method ran are
        // offered too.
        modal->ShowList(Translate("CHOOSE_LANGUAGE"), self.languages, self.Bound<TextAnswer>([](MainMenuController& c, TextAnswer title) {
            if (!c.onLanguageSelected) return;
            auto hook = c.onLanguageSelected;
            hook(std::move(title));
        }));
    }));
}

void MainMenuController::HideMenuNotUser() {
    MenuUI* hub = hub_.Get();
    if (!hub) return;
    if (!menuClosed_) {
        hub->CloseMenu();
        return;
    }
    // The close action is swapped around CloseMenu so that this one closing reports false. It
    // relies on CloseMenu running the action before it returns; afterwards the version answering
    // true is put back for the player's own closings.
    hub->closeAction = [a = menuClosed_] { a(false); };
    hub->CloseMenu();
    hub->closeAction = [a = menuClosed_] { a(true); };
}

// ---- time and addresses -------------------------------------------------------------------------------------------

int64_t MainMenuController::UnixNow() { return MenuClock::Current().Now(); }

void MainMenuController::OpenUrl(std::string_view address) {
    // Empty addresses are ignored, so callers can pass optional links without testing them.
    if (!address.empty()) platform::ui::UrlOpener::Current().Open(address);
}

bool MainMenuController::IsOpenAppWaiting() const { return openAppWait_ && platform::RoutineHost::IsRunning(openAppWait_); }

// Tries the app first and starts a wait that opens the web page if the game is still in front
// afterwards. Without an app address the page opens directly.
void MainMenuController::OpenApp(const std::string& appAddress, const std::string& webAddress) {
    if (appAddress.empty()) {
        OpenUrl(webAddress);
        return;
    }
    // A second press during the wait is ignored; otherwise each press would start its own fallback
    // and could open the page several times.
    if (IsOpenAppWaiting()) return;
    OpenUrl(appAddress);
    // Cuts the delay to whole milliseconds: 1.2345 s becomes 1234 ms and so 1.234 s.
    const double seconds = static_cast<double>(static_cast<int64_t>(openAppDelay * 1000)) / 1000;
    openAppWait_ = platform::RoutineHost::Run(OpenWebAfter(token_, seconds, webAddress));
}

// Parameters are taken by value because the coroutine outlives the call that started it, and
// references to the caller's strings would dangle after the wait.
platform::Routine MainMenuController::OpenWebAfter(std::weak_ptr<Token> token, double seconds, std::string webAddress) {
    co_await platform::WaitSeconds{seconds};
    std::shared_ptr<Token> live = token.lock();
    // Still in the foreground: no app took the address, so the browser gets the web one.
    if (live && !live->controller->appPaused) OpenUrl(webAddress);
}

}  // namespace plotwave::ui
