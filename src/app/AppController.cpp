#include "app/AppController.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <system_error>

#include "app/core/CrashReportMetadata.h"
#include "app/core/LocalNotifications.h"
#include "app/core/MinigameRegistry.h"
#include "platform/core/RoutineHost.h"
#include "storage/BinarySerializer.h"
#include "ui/menu/MenuClock.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/prefs/Settings.h"
#include "platform/services/UrlOpener.h"
#include "resources/ResourceProvider.h"
#include "resources/TextureLoader.h"
#include "scene2d/Scene2D.h"
#include "story/Engine.h"
#include "story/StoryFileLoader.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::app {
namespace {

using platform::Log;
namespace fs = std::filesystem;

// A copy: for a missing key the resolved text lives in the temporary reference.
std::string Tr(const char* key) { return LocalizedText::Resolve(LocalizedText(key)); }

bool IsEmpty(const storage::Text& text) { return !text || text->empty(); }

// Waits `seconds` of scaled time, then runs `then`.
platform::Routine WaitThen(double seconds, std::function<void()> then) {
    co_await platform::WaitSeconds{seconds};
    if (then) then();
}

// Runs `f` at most once, however often the returned action is called.
std::function<void()> Once(std::function<void()> f) {
    auto slot = std::make_shared<std::function<void()>>(std::move(f));
    return [slot] {
        if (!*slot) return;
        auto run = std::move(*slot);
        *slot = nullptr;
        run();
    };
}

// The episode that holds `chapter`.
const story::DramaData::Episode* EpisodeOf(const story::DramaData& drama, const story::DramaData::Chapter* chapter) {
    for (const auto& episode : drama.episodes) {
        if (!episode) continue;
        for (const auto& entry : episode->chapters)
            if (entry.get() == chapter) return episode.get();
    }
    return nullptr;
}

}  // namespace

// ---- parts -------------------------------------------------------------------------------------------------------

ChapterDownload ProviderDownload() {
    return [](const std::shared_ptr<resources::ManifestResourceProvider>& provider,
              const std::vector<std::string>& assets, ChapterDownloadReport onReport) {
        std::weak_ptr<resources::ManifestResourceProvider> weak = provider;
        provider->Download(
            assets,
            [weak, assets, onReport = std::move(onReport)](int doneKb, int totalKb, bool outOfSpace, bool finished) {
                std::size_t left = 0;
                if (finished) {
                    auto live = weak.lock();
                    // Without a cache folder nothing stays on disk to count; the provider's sizes decide.
                    if (!live)
                        left = assets.size();
                    else if (live->CacheDir())
                        left = live->GetMissingEntries(assets).size();
                }
                if (onReport) onReport(doneKb, totalKb, outOfSpace, finished, left);
            },
            0);
    };
}

StoryFiles StoryFiles::FromResourceProvider() {
    StoryFiles files;
    files.loadScene = [](std::string_view path, std::function<void(std::shared_ptr<story::Scene2DData>)> onResult) {
        story::StoryFileLoader::LoadScene2DData(path, std::move(onResult));
    };
    files.loadChapter = [](std::string_view path, std::function<void(std::shared_ptr<story::Chapter>)> onResult) {
        story::StoryFileLoader::LoadChapter(path, std::move(onResult));
    };
    return files;
}

// ---- construction ------------------------------------------------------------------------------------------------

AppController::AppController(AppControllerParts parts) : parts_(std::move(parts)) {
    signIn = parts_.makeSignIn();
    const std::string uuid = signIn->Uuid();
    if (parts_.makeAds) ads = parts_.makeAds(uuid);
    analytics = parts_.makeAnalytics();
    gameService = parts_.makeGameService(parts_.packageName, uuid, signIn->Guid(), *analytics);
    storyHud = parts_.makeStoryHud(*analytics);
    hooks_ = std::make_unique<AppLifecycleHooks>(nullptr, Guarded([this] { OnFrame(); }), nullptr,
                                                 Guarded([this](bool paused) { ProcessApplicationPause(paused); }));
    if (parts_.startAtOnce) StartSequence();
}

AppController::~AppController() {
    life_.reset();
    for (platform::RoutineHandle* routine : {&refillRoutine, &minigameWait_, &settingsWrite_})
        if (*routine) platform::RoutineHost::Stop(*routine);
    if (purchases_) purchases_->Dispose();
    if (hooks_) hooks_->Dispose();
}

// ---- the chain ---------------------------------------------------------------------------------------------------

void AppController::StartSequence() {
    LoadSettings([this](Settings settings) {
        settings_ = settings;
        const std::string package = parts_.packageName;
        Localize(package, settings, Guarded([this, package, settings](Languages languages) {
            Login(package, Guarded([this, settings, languages](Drama drama, server::GameConstants constants,
                                                               server::LoginData login, server::UserState user) {
                InitUI(login, user, constants, settings, languages, Guarded([this, drama, user, settings] {
                    InitIAP(Guarded([this, drama, user, settings] {
                        SetupResourcesProvider(
                            drama->package.value_or(""), Guarded([this, drama, user, settings](Provider provider) {
                                OpenSaveStore(
                                    user.identifier, settings->language.value_or(""),
                                    Guarded([this, drama, settings, provider] {
                                        SetupSeasons(drama, Guarded([this, drama, settings,
                                                                     provider](server::SavePtr) {
                                            LoadSavedChapter(provider, drama, Guarded([this, drama, settings,
                                                                                       provider] {
                                                Play(provider, drama, settings->language.value_or(""));
                                            }));
                                        }));
                                    }));
                            }));
                    }));
                }));
            }));
        }));
    });
}

void AppController::LoadSettings(const std::function<void(Settings)>& onLoaded) {
    onLoaded(storage::LocalUserSettings::Read(kSettingsFile));
}

// ---- localisation ------------------------------------------------------------------------------------------------

void AppController::Localize(std::string packageName, Settings settings, std::function<void(Languages)> onFinished) {
    auto held = gameService->GetI18nTexts();
    LocalizedText::SetI18N(held ? ToTextTable(*held) : FallbackTexts());
    InstallServerHandlers(packageName, settings);
    auto retry = [this, packageName, settings, onFinished] { Localize(packageName, settings, onFinished); };
    gameService->DownloadLanguageList(
        Guarded([this, settings, onFinished, retry](std::vector<std::string> languages) {
            OnLanguages(std::move(languages), settings, onFinished, retry);
        }),
        Guarded([this, retry](std::string text) { ShowNetworkError(std::move(text), retry); }));
}

void AppController::InstallServerHandlers(const std::string& packageName, const Settings& settings) {
    const std::string storeUrl = "https://" + parts_.storeDetailsHost + kStorePath + packageName;
    gameService->OnForceUpdate(Guarded([this, storeUrl] {
        ServerNotAvailable(std::nullopt, Tr("FORCE_UPDATE_MESSAGE"),
                           [storeUrl] { platform::UrlOpener::Current().Open(storeUrl); });
    }));
    gameService->OnMaintenance(Guarded([this, settings](std::int32_t timeTill, server::NullableString linkFb,
                                                        server::NullableString linkVk) {
        OnMaintenance(timeTill, linkFb, linkVk, settings);
    }));
}

void AppController::OnMaintenance(std::int32_t timeTill, const server::NullableString& linkFb,
                                  const server::NullableString& linkVk, const Settings& settings) {
    if (timeTill < 1) {
        ServerNotAvailable(std::nullopt, Tr("MAINTENANCE_MESSAGE"), nullptr);
        return;
    }
    const std::string time = MaintenanceTimeText(timeTill);
    const bool russian = settings && settings->language == std::optional<std::string>(kRussian);
    const std::string link = russian && !IsEmpty(linkVk) ? *linkVk : linkFb.value_or("");
    std::function<void()> action;
    if (!link.empty()) action = [link] { platform::UrlOpener::Current().Open(link); };
    ServerNotAvailable(Tr("MAINTENANCE_TITLE"), FormatText(Tr("MAINTENANCE_MESSAGE2"), {time}), std::move(action));
}

void AppController::OnLanguages(Languages languages, Settings settings, std::function<void(Languages)> onFinished,
                                std::function<void()> retry) {
    const std::string stored = settings->language.value_or("");
    if (!stored.empty() && std::find(languages.begin(), languages.end(), stored) != languages.end()) {
        SetLanguage(stored, std::move(languages), std::move(settings), std::move(onFinished));
    } else if (languages.size() > 1) {
        ShowLanguageSelect(std::move(languages), std::move(settings), std::move(onFinished));
    } else if (languages.size() == 1) {
        std::string only = languages.front();
        SetLanguage(std::move(only), std::move(languages), std::move(settings), std::move(onFinished));
    } else {
        ShowNetworkError(kEmptyLanguageList, std::move(retry));
    }
}

void AppController::ShowLanguageSelect(Languages languages, Settings settings,
                                       std::function<void(Languages)> onFinished) {
    auto answered = std::make_shared<bool>(false);
    parts_.loading->ShowList(
        Tr("CHOOSE_LANGUAGE"), languages,
        Guarded([this, answered, languages, settings, onFinished](std::optional<std::string> choice) {
            if (*answered) return;  // a dialog answers once
            *answered = true;
            if (!choice) return ShowLanguageSelect(languages, settings, onFinished);
            SetLanguage(std::move(*choice), languages, settings, onFinished);
        }));
}

void AppController::SetLanguage(std::string language, Languages languages, Settings settings,
                                std::function<void(Languages)> onFinished) {
    storyHud->SetLanguage(language);
    gameService->SetLanguage(
        language,
        Guarded([this, language, languages, settings, onFinished] {
            if (settings->language != std::optional<std::string>(language)) {
                settings->language = language;
                if (!settings->Write()) Log::Warning("App: could not write the settings");
            }
            DownloadI18N(languages, onFinished);
        }),
        Guarded([this, language, languages, settings, onFinished](std::string text) {
            ShowNetworkError(std::move(text), [this, language, languages, settings, onFinished] {
                SetLanguage(language, languages, settings, onFinished);
            });
        }));
}

void AppController::DownloadI18N(Languages languages, std::function<void(Languages)> onFinished) {
    gameService->DownloadI18N(
        Guarded([languages, onFinished](server::TextMap texts) {
            LocalizedText::SetI18N(ToTextTable(texts));
            if (onFinished) onFinished(languages);
        }),
        Guarded([this, languages, onFinished](std::string text) {
            ShowNetworkError(std::move(text), [this, languages, onFinished] { DownloadI18N(languages, onFinished); });
        }));
}

// ---- failure dialogs ---------------------------------------------------------------------------------------------

void AppController::ServerNotAvailable(std::optional<std::string> title, std::string message,
                                       std::function<void()> action) {
    parts_.loading->SetVisible(true);
    parts_.loading->SetHudVisible(false);
    parts_.loading->ShowMessage(title, message, Once(Guarded([this, title, message, action] {
                                    if (action) action();
                                    ServerNotAvailable(title, message, action);
                                })));
}

void AppController::ShowNetworkError(std::string textOrKey, std::function<void()> action) {
    std::string message;
    if (LocalizedText::Has(textOrKey)) {
        message = LocalizedText::Resolve(LocalizedText(textOrKey));
        Log::Error("App: " + message);
    } else {
        Log::Error("App: " + textOrKey);
        message = Tr(kDefaultErrorKey);
    }
    parts_.loading->ShowMessage(std::nullopt, std::move(message),
                                action ? Once(Guarded([action] { action(); })) : std::function<void()>{});
}

// ---- login, menus, purchases ---------------------------------------------------------------------------------------

void AppController::Login(std::string packageName, LoginFinished onFinished) {
    uploadAllowed = false;
    signIn->AuthGPG(Guarded([this, packageName, onFinished](const std::optional<std::string>& playerId) {
        gameService->Login(
            playerId, packageName, analytics->GetReferrer(),
            Guarded([this, onFinished](Drama drama, server::GameConstants constants, server::LoginData login,
                                       server::UserState user) {
                UpdateRefillTimers(user);
                ScheduleWeeklyReminder();
                if (onFinished) onFinished(std::move(drama), constants, std::move(login), std::move(user));
            }),
            Guarded([this, packageName, onFinished](std::string text) {
                ShowNetworkError(std::move(text), [this, packageName, onFinished] { Login(packageName, onFinished); });
            }));
    }));
}

void AppController::InitUI(const server::LoginData& login, const server::UserState& user,
                           const server::GameConstants& constants, Settings settings, Languages languages,
                           std::function<void()> onFinished) {
    if (!mainMenu) mainMenu = parts_.makeMainMenu(*analytics);
    ApplyUserStatus(&user, nullptr);
    mainMenu->SetLanguages(std::move(languages));
    mainMenu->SetSettings(settings);
    gameService->GetSocialUrls(Guarded([this](server::SocialUrls links) { mainMenu->SetAppLinks(std::move(links)); }),
                               [](std::string text) { Log::Error("App: social links not loaded: " + text); });
    gameService->GetAdBanners(
        Guarded([this](std::optional<std::vector<server::AdBannerView>> banners) {
            mainMenu->SetBanners(std::move(banners));
        }),
        [](std::string text) { Log::Error("App: house adverts not loaded: " + text); });
    mainMenu->ShowLoginBonus(login.bonusTicket, login.bonusRuby, nullptr);
    mainMenu->SetOpenAppDelay(constants.appOpenTimeout);
    story::Engine::Instance().ApplySettings(settings.get());
    InstallMenuCallbacks();
    if (ads) {
        mainMenu->SetOnEarnPoints(Guarded([this] { ShowEarnPoints(); }));
        // Installed on every run, so a login without the bonus takes away an earlier run's action.
        const std::int32_t points = login.deeplinkBonus;
        mainMenu->SetVideoAdAction(points >= 1 ? std::function<void()>(Guarded([this, points] { ShowVideoBonus(points); }))
                                               : std::function<void()>{});
        ads->SetPayingUser(login.isPayingUser);
        const auto names = MinigameRegistry::Names();
        if (login.minigameName && std::find(names.begin(), names.end(), *login.minigameName) != names.end())
            SetupMinigame(login);
    }
    ShowAnnouncements(login.announcements, std::move(onFinished));
}

// ---- menu events -------------------------------------------------------------------------------------------------

void AppController::InstallMenuCallbacks() {
    mainMenu->SetOnSettingsChanged(Guarded([this](storage::LocalUserSettings& changed) { OnSettingsChanged(changed); }));
    mainMenu->SetOnLanguageSelected(
        Guarded([this](const std::optional<std::string>& language) { OnLanguageSelected(language); }));
    mainMenu->SetOnMenuOpened(Guarded([] { story::Engine::Instance().SetPaused(true); }));
    mainMenu->SetOnMenuClosed(Guarded([this](bool byPlayer) { OnMenuClosed(byPlayer); }));
    mainMenu->SetOnExit(Guarded([this] {
        if (parts_.quit)
            parts_.quit();
        else
            Quit();
    }));
}

void AppController::OnSettingsChanged(storage::LocalUserSettings& changed) {
    platform::RoutineHost::Stop(settingsWrite_);
    // The menu edits the controller's own record; any other is copied, so the later write never reaches a record
    // that is gone.
    Settings record = settings_.get() == &changed ? settings_ : std::make_shared<storage::LocalUserSettings>(changed);
    settingsWrite_ = platform::RoutineHost::Run(WaitThen(kSettingsWriteSeconds, Guarded([this, record] {
                                                             settingsWrite_ = {};
                                                             if (!record->Write())
                                                                 Log::Warning("App: could not write the settings");
                                                         })));
    story::Engine::Instance().ApplySettings(&changed);
}

void AppController::OnLanguageSelected(const std::optional<std::string>& language) {
    if (!language || !settings_ || settings_->language == language) return;
    settings_->language = *language;
    platform::RoutineHost::Stop(settingsWrite_);
    settingsWrite_ = {};
    if (!settings_->Write()) Log::Warning("App: could not write the settings");
    mainMenu->CloseAll();
    story::Engine::Instance().Reset();
    StartSequence();
}

void AppController::OnMenuClosed(bool byPlayer) {
    if (!byPlayer) {
        story::Engine::Instance().SetPaused(false);
        return;
    }
    mainMenu->ShowAd(server::BannerPlacement::AtMenu, [] { story::Engine::Instance().SetPaused(false); });
}

void AppController::SetLoadingHud(bool visible) { parts_.loading->SetHudVisible(visible); }

// ---- rewarded videos ---------------------------------------------------------------------------------------------

void AppController::ShowEarnPoints() {
    SetLoadingHud(true);
    story::Engine::Instance().SetEnabled(false);
    auto cancelled = Guarded([this] {
        story::Engine::Instance().SetEnabled(true);
        SetLoadingHud(false);
    });
    ads->ShowEarnPoints(Once(Guarded([this] {
                            story::Engine::Instance().SetEnabled(true);
                            gameService->GetUserStatus(Guarded([this](server::UserState user) {
                                                           SetLoadingHud(false);
                                                           ApplyUserStatus(&user, nullptr);
                                                       }),
                                                       Guarded([this](std::string text) {
                                                           Log::Error("App: " + text);
                                                           SetLoadingHud(false);
                                                       }));
                        })),
                        Once(cancelled));
}

void AppController::ShowVideoBonus(std::int32_t points) {
    auto& engine = story::Engine::Instance();
    if (engine.IsPaused()) return;
    const AdMediator network = ads->GetAvailableMediator();
    if (network == AdMediator::None) {
        mainMenu->ShowMessage(std::nullopt, Tr(kNoAdKey), nullptr);
        return;
    }
    engine.SetPaused(true);
    mainMenu->ShowConfirm(
        std::nullopt, FormatText(Tr("GET_ADBONUS_POINT"), {std::to_string(points)}),
        Guarded([this, network](bool accepted) {
            auto& story = story::Engine::Instance();
            if (!accepted) return story.SetPaused(false);
            SetLoadingHud(true);
            story.SetEnabled(false);
            ads->Show(
                network, Once(Guarded([this] {
                    story::Engine::Instance().SetEnabled(true);
                    gameService->RequestVideoBonus(
                        Guarded([this](bool, server::UserState user) {
                            SetLoadingHud(false);
                            auto resume = [] { story::Engine::Instance().SetPaused(false); };
                            ApplyUserStatus(&user, resume);
                            if (!mainMenu) resume();
                        }),
                        Guarded([this](std::string text) {
                            Log::Error("App: " + text);
                            SetLoadingHud(false);
                            story::Engine::Instance().SetPaused(false);
                        }));
                })),
                Once(Guarded([this] {
                    story::Engine::Instance().SetEnabled(true);
                    SetLoadingHud(false);
                    ShowNetworkError(kVideoRewardError, [] { story::Engine::Instance().SetPaused(false); });
                })));
        }));
}

// ---- minigame ----------------------------------------------------------------------------------------------------

struct AppController::MinigameTurn {
    std::optional<server::UserState> user;  // came with the last turn's result
    bool madeUnavailable = false;
    std::int32_t nextAvailable = 0;
    std::int32_t multiplier = 0;  // the last turn's "ad" + 1
};

void AppController::SetupMinigame(const server::LoginData& login) {
    auto turn = std::make_shared<MinigameTurn>();
    platform::RoutineHost::Stop(minigameWait_);  // a wait of an earlier login must not outlive it
    minigameWait_ = {};
    MinigameRegistry::SetAvailable(login.minigameAvailable);
    if (!login.minigameAvailable) StartAvailabilityWait(login.minigameAvailableAt);
    const std::string name = login.minigameName.value_or("");
    mainMenu->SetMinigames(login.minigameBadge, Guarded([this, name, turn] { PlayMinigame(name, turn); }));
}

void AppController::PlayMinigame(std::string name, std::shared_ptr<MinigameTurn> turn) {
    mainMenu->HideMenu();
    CrashReportMetadata::SetUi("mg");
    story::Engine::Instance().SetEnabled(false);
    MinigameRegistry::StartGame(
        name,
        Guarded([this, turn](MinigameResult deliver) {
            gameService->RequestMinigameStart(
                Guarded([turn, deliver](server::MinigameSpin spin, server::UserState user) {
                    turn->user = std::move(user);
                    turn->multiplier = spin.ad + 1;
                    if (!spin.available) {
                        turn->madeUnavailable = true;
                        turn->nextAvailable = spin.availableAt;
                    }
                    if (deliver) deliver(spin.points, spin.symbol.value_or(""));
                }),
                Guarded([this](std::string text) { ShowNetworkError(std::move(text), nullptr); }));
        }),
        Guarded([this, turn] { EndMinigameTurn(turn); }),
        Guarded([this] {
            CrashReportMetadata::SetUi("");
            auto& engine = story::Engine::Instance();
            engine.SetEnabled(true);
            engine.SetPaused(true);
            mainMenu->ShowAd(server::BannerPlacement::AtSlot, [] { story::Engine::Instance().SetPaused(false); });
        }));
}

void AppController::EndMinigameTurn(std::shared_ptr<MinigameTurn> turn) {
    if (turn->madeUnavailable) {
        MinigameRegistry::SetAvailable(false);
        StartAvailabilityWait(turn->nextAvailable);
    }
    const AdMediator network = ads ? ads->GetAvailableMediator() : AdMediator::None;
    const std::optional<server::UserState> kept = turn->user;
    if (network == AdMediator::None || turn->multiplier < 2) return FinishMinigameTurn(kept);
    mainMenu->ShowConfirm(
        std::nullopt, FormatText(Tr("GET_ADBONUS_MULTIPLE_POINT"), {std::to_string(turn->multiplier)}),
        Guarded([this, network, kept](bool accepted) {
            if (!accepted) return FinishMinigameTurn(kept);
            SetLoadingHud(true);
            ads->Show(network, Once(Guarded([this, kept] {
                          gameService->RequestMinigameAdBonus(
                              Guarded([this](server::UserState user) {
                                  SetLoadingHud(false);
                                  FinishMinigameTurn(user);
                              }),
                              Guarded([this, kept](std::string text) {
                                  SetLoadingHud(false);
                                  ShowNetworkError(std::move(text),
                                                   Guarded([this, kept] { FinishMinigameTurn(kept); }));
                              }));
                      })),
                      Once(Guarded([this, kept] {
                          SetLoadingHud(false);
                          mainMenu->ShowMessage(std::nullopt, Tr(kNoAdKey),
                                                Guarded([this, kept] { FinishMinigameTurn(kept); }));
                      })));
        }));
}

void AppController::FinishMinigameTurn(const std::optional<server::UserState>& user) {
    if (user) ApplyUserStatus(&*user, nullptr);
}

void AppController::StartAvailabilityWait(std::int64_t availableAt) {
    platform::RoutineHost::Stop(minigameWait_);
    minigameWait_ = {};
    if (availableAt == 0) return;
    const std::int64_t seconds = availableAt - NowSeconds();
    if (seconds < 1) {
        MinigameRegistry::SetAvailable(true);
        return;
    }
    minigameWait_ = platform::RoutineHost::Run(WaitThen(static_cast<double>(seconds), Guarded([this] {
                                                            minigameWait_ = {};
                                                            MinigameRegistry::SetAvailable(true);
                                                        })));
}

// ---- announcements -----------------------------------------------------------------------------------------------

void AppController::ShowAnnouncements(const std::optional<std::vector<server::AnnouncementView>>& announcements,
                                      std::function<void()> onFinished) {
    if (!announcements || announcements->empty()) {
        if (onFinished) onFinished();
        return;
    }
    bool handedOver = false;
    auto& prefs = platform::Settings::Current();
    for (std::size_t i = 0; i < announcements->size(); ++i) {
        const auto& entry = (*announcements)[i];
        if (entry.trigger_type == "once") {
            const std::string key = FormatText(kAnnouncementKey, {std::to_string(entry.id)});
            if (prefs.GetInt(key, -1) > 0) continue;
            prefs.SetInt(key, 1);
            // At once: a "once" announcement must not come back after an abrupt end.
            if (!prefs.Save()) Log::Warning("App: could not save the settings store");
        }
        const bool last = i + 1 == announcements->size();
        if (last) handedOver = true;
        std::optional<std::string> image;
        if (!entry.image_url.empty()) image = entry.image_url;
        parts_.loading->ShowAnnouncement(LocalizedText::Resolve(LocalizedText(entry.title_key)),
                                         LocalizedText::Resolve(LocalizedText(entry.text_key)), std::move(image),
                                         last && onFinished ? Once(Guarded(onFinished)) : std::function<void()>{});
    }
    if (!handedOver && onFinished) onFinished();
}

// ---- shop --------------------------------------------------------------------------------------------------------

std::string AppController::CurrencyName(server::CurrencyKind kind) {
    switch (kind) {
        case server::CurrencyKind::Ruby: return "ruby";
        case server::CurrencyKind::Ticket: return "ticket";
        case server::CurrencyKind::Point: return "pt";
        default: return {};
    }
}

void AppController::InitIAP(std::function<void()> onFinished) {
    // Runs once: a store failure after the initialisation (a disconnect) must not start the rest of the sequence
    // again in the middle of a game.
    auto finished = Once([onFinished = std::move(onFinished)] {
        if (onFinished) onFinished();
    });
    gameService->GetShopProducts(
        Guarded([this, finished](std::optional<std::vector<server::ShopProductView>> products,
                                 std::optional<std::vector<server::ExchangeOfferView>> offers) {
            auto serverProducts = std::make_shared<std::vector<server::ShopProductView>>(
                products ? std::move(*products) : std::vector<server::ShopProductView>{});
            auto exchangeOffers = std::make_shared<std::vector<server::ExchangeOfferView>>(
                offers ? std::move(*offers) : std::vector<server::ExchangeOfferView>{});
            std::vector<std::string> ids;
            ids.reserve(serverProducts->size());
            for (const auto& product : *serverProducts) ids.push_back(product.storeProductId);
            // Disposed before the next is made, so an order delivered again reaches one subscriber.
            if (purchases_) purchases_->Dispose();
            purchases_.reset();
            purchases_ = std::make_unique<PurchaseService>(
                std::move(ids),
                Guarded([this, finished, serverProducts, exchangeOffers](
                            const std::vector<platform::StoreProduct>& storeProducts) {
                    OnStoreInitialized(*serverProducts, *exchangeOffers, storeProducts);
                    finished();
                }),
                Guarded([this, finished](const std::string& text) {
                    Log::Error("App: failed to init purchasing: " + text);
                    InstallShopRetry();
                    finished();
                }),
                Guarded([this](const platform::StoreOrder& order) { OnPurchaseFinished(order); }),
                Guarded([this](const std::optional<std::string>&, const std::string& reason) {
                    Log::Warning("App: purchase failed: " + reason);
                    OnPurchaseFailed();
                }));
        }),
        Guarded([this, finished](std::string text) {
            Log::Error("App: " + text);
            InstallShopRetry();
            finished();
        }));
}

void AppController::OnStoreInitialized(const std::vector<server::ShopProductView>& products,
                                       const std::vector<server::ExchangeOfferView>& offers,
                                       const std::vector<platform::StoreProduct>& storeProducts) {
    storeProducts_ = storeProducts;
    std::vector<ShopEntry> entries;
    for (const auto& product : products) {
        auto store = std::find_if(storeProducts.begin(), storeProducts.end(),
                                  [&](const platform::StoreProduct& p) { return p.id == product.storeProductId; });
        if (store == storeProducts.end() || !store->availableToPurchase) continue;
        ShopEntry entry;
        const bool rubies = product.currency == server::CurrencyKind::Ruby;
        entry.tab = rubies ? ShopTab::Rubies : ShopTab::Tickets;
        entry.currency = rubies ? ShopCurrency::Rubies : ShopCurrency::Tickets;
        entry.price = store->localizedPrice;
        entry.amount = product.amount + product.bonus;
        entry.hot = product.featured;
        entry.action = Guarded([this, id = product.storeProductId] { Buy(id); });
        entries.push_back(std::move(entry));
    }
    for (const auto& offer : offers) {
        ShopEntry entry;
        entry.tab = ShopTab::Exchange;
        entry.currency = offer.currency == server::CurrencyKind::Ruby ? ShopCurrency::Rubies : ShopCurrency::Tickets;
        entry.price = std::to_string(offer.exchangeAmount) + " " + CurrencyName(offer.exchangeCurrency);
        entry.amount = offer.amount;
        entry.hot = false;
        entry.action = Guarded([this, offer] { Exchange(offer); });
        entries.push_back(std::move(entry));
    }
    mainMenu->SetShopEntries(std::move(entries), nullptr);
}

void AppController::InstallShopRetry() {
    mainMenu->SetShopEntries(std::nullopt, Guarded([this](std::function<void()> done) {
                                 SetLoadingHud(true);
                                 InitIAP(Guarded([this, done] {
                                     SetLoadingHud(false);
                                     if (done) done();
                                 }));
                             }));
}

void AppController::Buy(const std::string& storeProductId) {
    SetLoadingHud(true);
    if (purchases_)
        purchases_->Purchase(storeProductId);
    else
        OnPurchaseFailed();
}

void AppController::OnPurchaseFinished(const platform::StoreOrder& order) {
    // The cart's first product, as the store listed it at the initialisation.
    const platform::StoreProduct* product = nullptr;
    if (!order.cart.empty()) {
        auto it = std::find_if(storeProducts_.begin(), storeProducts_.end(),
                               [&](const platform::StoreProduct& p) { return p.id == order.cart.front(); });
        if (it != storeProducts_.end()) product = &*it;
    }
    if (!product) {
        SetLoadingHud(false);
        mainMenu->ShowMessage(std::nullopt, Tr("MALFORMED_ORDER"), nullptr);
        return;
    }
    const platform::StoreProduct bought = *product;
    gameService->RequestPurchase(
        bought.id, order.receipt, bought.currencyCode, bought.price,
        Guarded([this, order, bought](std::vector<std::string>, server::UserState user) {
            const std::optional<std::string> refused =
                purchases_ ? purchases_->ConfirmPurchase(order) : std::optional<std::string>("no purchase service");
            ApplyUserStatus(&user, nullptr);
            SetLoadingHud(false);
            if (refused) {
                // The server credited the receipt; the store keeps the order and delivers it again.
                Log::Error("App: the store did not confirm the order: " + *refused);
                return;
            }
            mainMenu->ShowMessage(std::nullopt, Tr("PURCHASE_COMPLETE"), nullptr);
            analytics->TrackPurchase(bought, order.transactionId);
        }),
        Guarded([this](std::string text) {
            Log::Error("App: " + text);
            OnPurchaseFailed();
        }));
}

void AppController::OnPurchaseFailed() {
    SetLoadingHud(false);
    mainMenu->ShowMessage(std::nullopt, Tr("PURCHASE_FAILED"), nullptr);
}

void AppController::Exchange(const server::ExchangeOfferView& offer) {
    if (offer.exchangeCurrency == server::CurrencyKind::Point &&
        !mainMenu->CheckRequiredAssets(0, 0, offer.exchangeAmount))
        return;  // the menu has told the player
    SetLoadingHud(true);
    gameService->RequestExchange(offer.id,
                                 Guarded([this](server::UserState user) {
                                     SetLoadingHud(false);
                                     ApplyUserStatus(&user, nullptr);
                                     mainMenu->ShowMessage(std::nullopt, Tr("EXCHANGE_COMPLETE"), nullptr);
                                 }),
                                 Guarded([this](std::string text) {
                                     Log::Error("App: " + text);
                                     SetLoadingHud(false);
                                     mainMenu->ShowMessage(std::nullopt, Tr("EXCHANGE_FAILED"), nullptr);
                                 }));
}

// ---- resources and save ------------------------------------------------------------------------------------------

bool AppController::IsPlainFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) ==
                                                                  std::string_view::npos;
}

void AppController::MigrateLegacyFolder(const fs::path& oldFolder, const fs::path& newFolder) {
    std::error_code error;
    if (!fs::is_directory(oldFolder, error)) return;
    fs::create_directories(newFolder, error);
    for (fs::directory_iterator it(oldFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        fs::rename(it->path(), newFolder / it->path().filename(), fileError);  // a file that cannot move stays
    }
    fs::remove_all(oldFolder, error);
}

void AppController::SetupResourcesProvider(std::string package, std::function<void(Provider)> onFinished) {
    parts_.loading->SetVisible(true);
    std::optional<std::string> cacheFolder;
    if (IsPlainFolderName(package)) {
        const auto& folders = platform::Folders::Current();
        fs::path folder = folders.persistentData / "data" / package;
        MigrateLegacyFolder(folders.temporaryCache / "app/assets" / package, folder);
        cacheFolder = folder.string();
    } else {
        Log::Error("App: the drama package is no folder name; resources are not cached");
    }
    gameService->DownloadResourcesList(
        Guarded([cacheFolder, onFinished](std::vector<server::ResourceFile> files) {
            std::vector<resources::ManifestEntry> entries;
            entries.reserve(files.size());
            for (auto& file : files) entries.push_back(server::ToManifestEntry(std::move(file)));
            auto provider = std::make_shared<resources::ManifestResourceProvider>(std::move(entries), true,
                                                                                  cacheFolder, std::nullopt);
            provider->Cleanup(nullptr);
            resources::ResourceProvider::Replace(provider);
            if (onFinished) onFinished(provider);
        }),
        Guarded([this, package, onFinished](std::string text) {
            ShowNetworkError(std::move(text), [this, package, onFinished] { SetupResourcesProvider(package, onFinished); });
        }));
}

void AppController::OpenSaveStore(std::string userId, std::string language, std::function<void()> onFinished) {
    if (!saveStore) saveStore = std::make_shared<storage::SaveStore>(&story::Engine::Instance());
    saveStore->Load(userId, language);
    if (onFinished) onFinished();
}

// ---- seasons -----------------------------------------------------------------------------------------------------

void AppController::SetupSeasons(Drama drama, std::function<void(server::SavePtr)> onFinished) {
    if (drama->episodes.size() <= 1) {
        mainMenu->SetSeasons(std::nullopt);
        LoadSaveData(std::move(drama), std::move(onFinished));
        return;
    }
    thumbnails_ = std::make_unique<resources::ResourceCache>();
    for (const auto& episode : drama->episodes)
        if (episode && !IsEmpty(episode->thumbnail)) thumbnails_->Add<resources::TextureLoader>(*episode->thumbnail, {});
    thumbnails_->Load(Guarded([this, drama, onFinished] { ShowSeasons(drama, onFinished); }));
}

void AppController::ShowSeasons(Drama drama, std::function<void(server::SavePtr)> onFinished) {
    std::vector<SeasonInfo> seasons;
    seasons.reserve(drama->episodes.size());
    for (std::size_t i = 0; i < drama->episodes.size(); ++i) {
        const auto& episode = drama->episodes[i];
        if (!episode) continue;
        SeasonInfo season;
        season.id = episode->id.value_or("");
        season.title = episode->name.value_or("");
        if (thumbnails_ && !IsEmpty(episode->thumbnail))
            season.thumbnail = thumbnails_->Get<resources::TextureRef>(*episode->thumbnail, {});
        if (!season.thumbnail && season.title.empty()) season.title = FormatText("Season {0}", {std::to_string(i + 1)});
        season.select = Guarded([this, drama, id = season.id, onFinished] { SelectSeason(drama, id, onFinished); });
        seasons.push_back(std::move(season));
    }
    mainMenu->SetSeasons(std::move(seasons));
    mainMenu->SetCurrentSeason(std::nullopt);
    const auto save = saveStore ? saveStore->GetSaveData() : nullptr;
    const int count = static_cast<int>(drama->episodes.size());
    if (platform::Settings::Current().GetInt(kEpisodeCountKey, -1) == count && save && !IsEmpty(save->episodeId)) {
        SelectEpisode(drama, *save->episodeId, std::move(onFinished));
    } else {
        parts_.loading->SetVisible(false);
        mainMenu->ShowSeasonSelection(false);
    }
}

void AppController::SelectSeason(Drama drama, std::string episodeId, std::function<void(server::SavePtr)> onFinished) {
    parts_.loading->SetHudVisible(true);
    UploadSave(Guarded([this, drama, episodeId, onFinished] {
                   parts_.loading->SetHudVisible(false);
                   mainMenu->CloseAll();
                   story::Engine::Instance().Reset();
                   SelectEpisode(drama, episodeId, onFinished);
               }),
               true);
}

void AppController::LoadSaveData(Drama drama, std::function<void(server::SavePtr)> onFinished) {
    std::string first;
    if (!drama->episodes.empty() && drama->episodes.front()) first = drama->episodes.front()->id.value_or("");
    gameService->LoadGameProgress(
        first,
        Guarded([this, onFinished](server::SavePtr save) {
            if (save) saveStore->SetChapterSaveData(std::move(save));
            if (onFinished) onFinished(saveStore->GetSaveData());
        }),
        Guarded([this, drama, onFinished](std::string text) {
            ShowNetworkError(std::move(text), [this, drama, onFinished] { LoadSaveData(drama, onFinished); });
        }));
}

void AppController::SelectEpisode(Drama drama, std::string episodeId, std::function<void(server::SavePtr)> onFinished) {
    parts_.loading->SetVisible(true);
    gameService->LoadGameProgress(
        episodeId,
        Guarded([this, drama, onFinished](server::SavePtr save) {
            if (save) saveStore->SetChapterSaveData(std::move(save));
            const int count = static_cast<int>(drama->episodes.size());
            auto& settings = platform::Settings::Current();
            if (settings.GetInt(kEpisodeCountKey, -1) != count) {
                settings.SetInt(kEpisodeCountKey, count);
                if (!settings.Save()) Log::Warning("App: could not save the settings store");
            }
            if (onFinished) onFinished(saveStore->GetSaveData());
        }),
        Guarded([this, drama, episodeId, onFinished](std::string text) {
            ShowNetworkError(std::move(text),
                             [this, drama, episodeId, onFinished] { SelectEpisode(drama, episodeId, onFinished); });
        }));
}

// ---- chapters ----------------------------------------------------------------------------------------------------

AppController::ChapterEntry AppController::FindChapter(const story::DramaData* drama, const storage::Text& episodeId,
                                                       const storage::Text& chapterId) {
    if (!drama) return nullptr;
    for (const auto& episode : drama->episodes) {
        if (!episode || (episodeId && episodeId != episode->id)) continue;
        for (const auto& chapter : episode->chapters)
            if (chapter && (!chapterId || chapterId == chapter->id)) return chapter;
    }
    return nullptr;
}

AppController::ChapterEntry AppController::ChapterOfSave(const story::DramaData* drama) {
    auto save = saveStore ? saveStore->GetSaveData() : nullptr;
    if (!save) return FindChapter(drama, std::nullopt, std::nullopt);
    if (auto chapter = FindChapter(drama, save->episodeId, save->chapterId)) return chapter;
    auto chapter = save->episodeId ? FindChapter(drama, save->episodeId, std::nullopt) : nullptr;
    if (!chapter) chapter = FindChapter(drama, std::nullopt, std::nullopt);
    if (!chapter) return nullptr;
    Log::Warning("App: the save names a chapter the drama lacks; it starts at chapter '" + chapter->id.value_or("") +
                 "'");
    if (const auto* episode = EpisodeOf(*drama, chapter.get())) save->episodeId = episode->id;
    save->chapterId = chapter->id;
    save->commandId = std::nullopt;
    saveStore->Save();
    return chapter;
}

void AppController::LoadSavedChapter(Provider provider, Drama drama, std::function<void()> onLoaded) {
    auto chapter = ChapterOfSave(drama.get());
    if (!chapter) {
        ShowNetworkError(kChapterLoadError, [this, provider, drama, onLoaded] { LoadSavedChapter(provider, drama, onLoaded); });
        return;
    }
    LoadResources(std::move(provider), std::move(chapter), std::move(onLoaded));
}

void AppController::LoadResources(Provider provider, ChapterEntry chapter, std::function<void()> onFinished) {
    parts_.loading->SetVisible(true);
    const auto started = std::chrono::steady_clock::now();
    auto reports = std::make_shared<int>(0);
    auto ended = std::make_shared<bool>(false);
    std::vector<std::string> assets(chapter->assets.begin(), chapter->assets.end());
    parts_.download(provider, assets,
                    Guarded([this, provider, chapter, onFinished, started, reports, ended](
                                int doneKb, int totalKb, bool outOfSpace, bool finished, std::size_t filesLeft) {
                        if (*ended) return;
                        if (totalKb > 0) {
                            ++*reports;
                            parts_.loading->SetDataSize(doneKb, totalKb);
                            parts_.loading->SetProgress(static_cast<float>(doneKb) / static_cast<float>(totalKb));
                        }
                        if (!finished) return;
                        *ended = true;
                        if (filesLeft > 0 || (totalKb > 0 && doneKb != totalKb))
                            return OnDownloadReport(provider, chapter, onFinished, doneKb, totalKb, outOfSpace,
                                                    filesLeft);
                        if (totalKb > 0) {
                            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - started)
                                          .count();
                            analytics->TrackAssetDownload(
                                *reports, static_cast<std::int32_t>(std::min<long long>(ms, kMaxMilliseconds)));
                        }
                        if (onFinished) onFinished();
                    }));
}

void AppController::OnDownloadReport(Provider provider, ChapterEntry chapter, std::function<void()> onFinished, int,
                                     int, bool outOfSpace, std::size_t) {
    auto retry = [this, provider, chapter, onFinished] { LoadResources(provider, chapter, onFinished); };
    if (outOfSpace)
        parts_.loading->ShowMessage(std::nullopt, Tr(kNoSpaceKey), Once(Guarded(retry)));
    else
        ShowNetworkError(kDownloadError, retry);
}

// ---- play --------------------------------------------------------------------------------------------------------

std::string AppController::TranscriptKey(const story::DramaData& drama, const storage::Text& episodeId,
                                         const std::string& language) {
    for (std::size_t i = 1; i < drama.episodes.size(); ++i)
        if (drama.episodes[i] && episodeId && drama.episodes[i]->id == episodeId &&
            drama.episodes.front()->id != episodeId)
            return FormatText("{0}/backlog{1}", {language, std::to_string(i + 1)});
    return language + "/backlog";
}

void AppController::Play(Provider provider, Drama drama, std::string language) {
    // The season is marked after the chapter is found: a save naming a chapter the drama lacks moves first.
    auto chapter = ChapterOfSave(drama.get());
    auto save = saveStore->GetSaveData();
    mainMenu->SetCurrentSeason(save ? save->episodeId : std::nullopt);
    if (!chapter) {
        ShowNetworkError(kChapterLoadError, [this, provider, drama, language] { Play(provider, drama, language); });
        return;
    }
    transcript_ = std::make_shared<story::Transcript>();
    transcript_->SetWrapLines(storyHud->IsJapaneseMode());
    story::Engine::Instance().RegisterModule(transcript_, true, 0);
    transcript_->Open(TranscriptKey(*drama, save ? save->episodeId : std::nullopt, language));
    uploadAllowed = true;

    std::string sceneFile;
    if (const std::string* file = chapter->modules.Find(kSceneModule)) sceneFile = *file;
    parts_.files.loadScene(sceneFile, Guarded([this, provider, drama, language,
                                               chapter](std::shared_ptr<story::Scene2DData> scene) {
                               PlayScene(provider, drama, language, chapter, std::move(scene));
                           }));
}

void AppController::PlayScene(Provider provider, Drama drama, std::string language, ChapterEntry chapter,
                              std::shared_ptr<story::Scene2DData> scene) {
    auto retry = [this, provider, drama, language] { Play(provider, drama, language); };
    if (!scene) return ShowNetworkError(kSceneLoadError, retry);
    scene2d::Scene2D::SetSceneSize(scene->width, scene->height);
    scene2d::Scene2D::SetLayers(scene->layers);
    scene2d::Scene2D::SetDescriptions(scene->descriptions, Guarded([this, provider, drama, language, chapter, retry] {
        parts_.files.loadChapter(chapter->path.value_or(""),
                                 Guarded([this, provider, drama, language, retry](std::shared_ptr<story::Chapter> loaded) {
                                     if (!loaded) return ShowNetworkError(kChapterLoadError, retry);
                                     story::Engine::Instance().SetChapter(
                                         std::move(loaded),
                                         Guarded([this, provider, drama, language] {
                                             OnChapterSet(provider, drama, language);
                                         }));
                                 }));
    }));
}

void AppController::OnChapterSet(Provider provider, Drama drama, std::string language) {
    auto& engine = story::Engine::Instance();
    auto save = saveStore->GetSaveData();
    if (save && save->variables) {
        auto& variables = engine.EditVariables();
        for (const auto& [name, value] : *save->variables) variables[name] = value;
    }
    UpdatePlayerName(save && save->nickName ? *save->nickName : drama->defaultPlayerName.value_or(""));
    if (!engine.HasLabel(save ? save->commandId : std::nullopt)) {
        saveStore->SetCommandId(std::nullopt, false, [transcript = transcript_] {
            transcript->Clear();
            if (!transcript->Save()) Log::Warning("App: could not write the backlog");
        });
    }
    storyHud->Init(
        drama, Guarded([this] { UploadSave(nullptr, true); }),
        Guarded([this, provider, drama, language] { PlayFromSave(provider, drama, language); }),
        gameService->Service(), mainMenu, saveStore, transcript_,
        Guarded([this](const server::UserState& user) { ApplyUserStatus(&user, nullptr); }),
        Guarded([this](std::string text, std::function<void()> action) {
            ShowNetworkError(std::move(text), std::move(action));
        }));
    SetupNickname(drama);
}

void AppController::PlayFromSave(Provider provider, Drama drama, std::string language) {
    mainMenu->CloseAll();
    story::Engine::Instance().Reset();
    LoadSavedChapter(provider, drama, Guarded([this, provider, drama, language] { Play(provider, drama, language); }));
}

void AppController::UpdatePlayerName(const std::string& name) {
    story::Engine::Instance().EditVariables()[kPlayerVariable] = name;
    mainMenu->SetPlayerName(name);
}

void AppController::SetupNickname(Drama drama) {
    pendingSetupFinished_ = Guarded([this] { SetupFinished(); });
    mainMenu->SetOnNameEntered(Guarded([this, drama](const storage::Text& name) { OnNameEntered(drama, name); }));
    auto save = saveStore->GetSaveData();
    if (!save || IsEmpty(save->nickName)) {
        mainMenu->SetPlayerName(drama->defaultPlayerName.value_or(""));
        parts_.loading->SetVisible(false);
        mainMenu->ShowChangeName(false);
        return;
    }
    auto step = std::move(pendingSetupFinished_);
    pendingSetupFinished_ = nullptr;
    step();
}

void AppController::OnNameEntered(const Drama& drama, const storage::Text& name) {
    auto save = saveStore->GetSaveData();
    if (!save) save = std::make_shared<storage::SaveData>();
    if (IsEmpty(name) && IsEmpty(save->nickName))
        save->nickName = drama->defaultPlayerName.value_or("");
    else if (!IsEmpty(name) && name != save->nickName)
        save->nickName = name;
    saveStore->SetSaveData(save);
    saveStore->Save();
    UpdatePlayerName(save->nickName.value_or(""));
    if (pendingSetupFinished_) {
        auto step = std::move(pendingSetupFinished_);
        pendingSetupFinished_ = nullptr;
        step();
    }
}

void AppController::SetupFinished() {
    if (!gameStarted) {
        gameStarted = true;
        LoadGame();
        return;
    }
    gameStarted = true;
    parts_.loading->SetVisible(false);
    auto load = Once(Guarded([this] { LoadGame(); }));
    AdMediator network = AdMediator::None;
    if (ads && !ads->IsPayingUser()) network = ads->GetAvailableMediator();
    if (network != AdMediator::None)
        ads->Show(network, load, load);
    else
        mainMenu->ShowAd(server::BannerPlacement::AtStart, load);
}

void AppController::LoadGame() {
    auto save = saveStore->GetSaveData();
    story::Engine::Instance().LoadAt(save ? save->commandId : std::nullopt,
                                     Guarded([this] { parts_.loading->SetVisible(false); }));
}

// ---- frame and status --------------------------------------------------------------------------------------------

void AppController::OnFrame() {
    if (saveStore) saveStore->Tick(platform::World::Current().GetTime().DeltaTime());
}

void AppController::ApplyUserStatus(const server::UserState* user, std::function<void()> continuation) {
    if (!user) return;
    MinigameRegistry::SetPoints(user->point);
    UpdateRefillTimers(*user);
    if (mainMenu) mainMenu->UpdateUserStatus(*user, std::move(continuation));
}

std::int64_t AppController::NowSeconds() { return ui::MenuClock::Current().Now(); }

// ---- pause, upload, refill timers, notifications -------------------------------------------------------------------

bool AppController::RefillPending() const { return platform::RoutineHost::IsRunning(refillRoutine); }
bool AppController::MinigameWaitPending() const { return platform::RoutineHost::IsRunning(minigameWait_); }
bool AppController::SettingsWritePending() const { return platform::RoutineHost::IsRunning(settingsWrite_); }

void AppController::UpdateRefillTimers(const server::UserState& user) {
    platform::RoutineHost::Stop(refillRoutine);
    refillRoutine = {};
    const std::int64_t t = user.freeTicketTimeStamp;
    if (t < 1) return;
    ScheduleTicketRefillNotification(t - NowSeconds());
    refillRoutine = platform::RoutineHost::Run(RefillRoutine(t));
}

platform::Routine AppController::RefillRoutine(std::int64_t freeTicketTime) {
    std::weak_ptr<int> life = life_;
    for (;;) {
        if (life.expired()) co_return;
        const std::int64_t remaining = freeTicketTime - NowSeconds();
        if (remaining <= 0) {
            refillRoutine = {};  // forgotten first: the answer starts the next routine
            gameService->RequestTicketRefill(
                Guarded([this](bool, server::UserState user) { ApplyUserStatus(&user, nullptr); }),
                [](std::string) {});  // ignored: no routine runs until the next user state
            co_return;
        }
        co_await platform::WaitSeconds{remaining > 100 ? static_cast<double>(remaining / 10) : 0.5};
    }
}

void AppController::ScheduleTicketRefillNotification(std::int64_t seconds) {
    if (seconds < 1) return;
    LocalNotifications::Cancel(kTicketRefillNotification);
    if (!LocalizedText::Has("TICKET_REFILL_TITLE") || !LocalizedText::Has("TICKET_REFILL_MESSAGE")) return;
    const int delay = static_cast<int>(std::min<std::int64_t>(seconds, std::numeric_limits<int>::max()));
    LocalNotifications::Schedule(kTicketRefillNotification, Tr("TICKET_REFILL_TITLE"), Tr("TICKET_REFILL_MESSAGE"),
                                 delay);
}

void AppController::ScheduleWeeklyReminder() {
    LocalNotifications::Cancel(kWeeklyReminderNotification);
    if (!LocalizedText::Has("REMIND_USER_IN_A_WEEK_TITLE") || !LocalizedText::Has("REMIND_USER_IN_A_WEEK")) return;
    LocalNotifications::Schedule(kWeeklyReminderNotification, Tr("REMIND_USER_IN_A_WEEK_TITLE"),
                                 Tr("REMIND_USER_IN_A_WEEK"), kWeekSeconds);
}

std::shared_ptr<storage::SaveData> AppController::CopySave(const storage::SaveData& save) {
    storage::BinaryWriteOptions options;
    options.compression = storage::BinaryCompression::None;
    return storage::BinarySerializer::Deserialize<storage::SaveData>(
        storage::BinarySerializer::Serialize(save, options));
}

void AppController::UploadSave(std::function<void()> onFinished, bool showNetworkError) {
    auto finish = [onFinished] {
        if (onFinished) onFinished();
    };
    auto current = saveStore ? saveStore->GetSaveData() : nullptr;
    if (!saveStore || !saveStore->HasNickName() || !uploadAllowed || !current ||
        current->Compare(lastUploadedSave.get()))
        return finish();
    // The copy is what is sent and what counts as uploaded: progress made while the request runs is sent next time.
    auto sent = CopySave(*current);
    if (!sent) {
        Log::Warning("App: could not copy the save for the upload");
        return finish();
    }
    ++uploadsInFlight_;
    lastSentSave_ = sent;
    gameService->SaveGameProgress(
        sent,
        Guarded([this, sent, finish](server::SavePtr echo) {
            --uploadsInFlight_;
            auto live = saveStore->GetSaveData();
            if (echo && live && live->Compare(sent.get())) {
                // The server's answer replaces the store's save only while the store holds the same position.
                saveStore->SetSaveData(echo.get() == sent.get() ? CopySave(*echo) : echo);
                saveStore->Save();
            }
            lastUploadTime = NowSeconds();
            lastUploadedSave = sent;
            finish();
        }),
        Guarded([this, finish, showNetworkError](std::string text) {
            --uploadsInFlight_;
            if (showNetworkError)
                ShowNetworkError(std::move(text), finish);
            else {
                Log::Warning("App: save upload failed: " + text);
                finish();
            }
        }));
}

void AppController::WritePendingSaves() {
    if (saveStore && saveStore->IsSavePending()) saveStore->Save();
    if (transcript_ && !transcript_->Save()) Log::Warning("App: could not write the backlog");
}

void AppController::ProcessApplicationPause(bool paused) {
    if (!saveStore) {
        CrashReportMetadata::SetSuspend(paused ? "pn" : "");
        return;
    }
    CrashReportMetadata::SetSuspend(paused ? "ps" : "us");
    if (paused) {
        WritePendingSaves();
        if (!lastUploadTime || NowSeconds() - *lastUploadTime > kPauseUploadSeconds) UploadSave(nullptr, false);
    } else {
        gameService->GetUserStatus(Guarded([this](server::UserState user) { UpdateRefillTimers(user); }),
                                   [](std::string text) { Log::Error("App: " + text); });
        if (gameStarted && !story::Engine::Instance().IsPaused() && mainMenu)
            mainMenu->ShowAd(server::BannerPlacement::AtBack, [] { story::Engine::Instance().SetPaused(false); });
    }
    if (mainMenu) mainMenu->SetAppPaused(paused);
    CrashReportMetadata::SetSuspend(paused ? "pe" : "");
}

void AppController::Quit() {
    ProcessApplicationPause(true);
    WritePendingSaves();
    // The pause skips an upload made less than 5 minutes ago, which at the exit would leave the server one step
    // behind the device (a choice uploads at once, the taps after it do not).
    auto current = saveStore ? saveStore->GetSaveData() : nullptr;
    if (current && !(uploadsInFlight_ > 0 && current->Compare(lastSentSave_.get()))) UploadSave(nullptr, false);
    platform::RoutineHost::Stop(settingsWrite_);
    if (settingsWrite_ && settings_ && !settings_->Write()) Log::Warning("App: could not write the settings");
    settingsWrite_ = {};
}

// ---- helpers -----------------------------------------------------------------------------------------------------

TextTable AppController::FallbackTexts() {
    return TextTable{
        {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
        {"CHOOSE_LANGUAGE", "Choose your language."},
        {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
        {"MAINTENANCE_MESSAGE2",
         "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back "
         "online by {0}. We deeply apologize for the trouble and appreciate your patience."},
        {"MAINTENANCE_TITLE", "Maintenance Underway!"},
        {"FORCE_UPDATE_MESSAGE",
         "Seems like you are using an older app version. Update now for an improved new version!"},
        {"BUTTON_OK", "OK"},
        {"BUTTON_CANCEL", "Cancel"},
    };
}

TextTable AppController::ToTextTable(const server::TextMap& texts) {
    TextTable table;
    table.reserve(texts.size());
    for (const auto& [key, text] : texts) table.insert_or_assign(key, text);
    return table;
}

std::string AppController::FormatText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        bool replaced = false;
        if (pattern[i] == '{') {
            std::size_t index = 0;
            for (std::string_view value : values) {
                std::string token = "{" + std::to_string(index++) + "}";
                if (pattern.substr(i, token.size()) == token) {
                    out.append(value);
                    i += token.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(pattern[i++]);
    }
    return out;
}

std::string AppController::MaintenanceTimeText(std::int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%H:%M", &local);
    return ui::TextSpacing::ReplaceSpacesWithNoBreak(std::string_view(text, length));
}

}  // namespace plotwave::app
