#pragma once
// The app controller's collaborators that talk to the outside: the game service (as far as the start sequence
// calls it) and the platform fronts for sign-in, rewarded ads and analytics. Each is a small table of the
// operations the controller uses, with one adapter over the real object; tests script their own.
//
// Index: game service · sign-in · rewarded ads · analytics · the real adapters.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/RewardedAds.h"
#include "platform/services/SimStore.h"
#include "server/api/GameService.h"

namespace plotwave::app {

class AnalyticsService;
class PlayGamesAuth;

// ---- game service ------------------------------------------------------------------------------------------------
// Every operation answers exactly one of its two callbacks (at once or in a later frame).
class IAppGameService {
public:
    using Failure = server::GameService::Failure;
    virtual ~IAppGameService() = default;
    virtual void OnForceUpdate(std::function<void()> action) = 0;
    virtual void OnMaintenance(server::MaintenanceHandler handler) = 0;
    // The texts kept from an earlier run; none without.
    virtual std::optional<server::TextMap> GetI18nTexts() = 0;
    virtual void DownloadLanguageList(std::function<void(std::vector<std::string>)> onResult, Failure onFailure) = 0;
    virtual void SetLanguage(std::string title, std::function<void()> onResult, Failure onFailure) = 0;
    virtual void DownloadI18N(std::function<void(server::TextMap)> onResult, Failure onFailure) = 0;
    virtual void Login(server::NullableString userName, std::string packageName, server::NullableString referrer,
                       server::GameService::LoginResult onResult, Failure onFailure) = 0;
    virtual void DownloadResourcesList(std::function<void(std::vector<server::ResourceFile>)> onResult,
                                       Failure onFailure) = 0;
    virtual void LoadGameProgress(std::string episodeId, server::GameService::SaveResult onResult,
                                  Failure onFailure) = 0;
    virtual void GetUserStatus(std::function<void(server::UserState)> onResult, Failure onFailure) = 0;
    // The answer is the same save (the server echoes it).
    virtual void SaveGameProgress(server::SavePtr save, server::GameService::SaveResult onResult,
                                  Failure onFailure) = 0;
    virtual void GetSocialUrls(std::function<void(server::SocialUrls)> onResult, Failure onFailure) = 0;
    virtual void GetAdBanners(std::function<void(std::optional<std::vector<server::AdBannerView>>)> onResult,
                              Failure onFailure) = 0;
    virtual void GetShopProducts(std::function<void(std::optional<std::vector<server::ShopProductView>>,
                                                    std::optional<std::vector<server::ExchangeOfferView>>)>
                                     onResult,
                                 Failure onFailure) = 0;
    // Only an answer with transaction ids is a purchase the server credited.
    virtual void RequestPurchase(std::string storeProductId, std::string receipt, std::string currencyCode,
                                 double localizedPrice,
                                 std::function<void(std::vector<std::string> transactionIds, server::UserState user)>
                                     onResult,
                                 Failure onFailure) = 0;
    virtual void RequestExchange(std::string offerId, std::function<void(server::UserState)> onResult,
                                 Failure onFailure) = 0;
    virtual void RequestTicketRefill(std::function<void(bool refilled, server::UserState)> onResult,
                                     Failure onFailure) = 0;
    virtual void RequestVideoBonus(std::function<void(bool granted, server::UserState)> onResult,
                                   Failure onFailure) = 0;
    virtual void RequestMinigameStart(std::function<void(server::MinigameSpin, server::UserState)> onResult,
                                      Failure onFailure) = 0;
    virtual void RequestMinigameAdBonus(std::function<void(server::UserState)> onResult, Failure onFailure) = 0;
    // The real service, handed on to the story HUD; null where none runs.
    virtual server::GameService* Service() = 0;
};

// ---- sign-in -----------------------------------------------------------------------------------------------------
class ISignInFront {
public:
    virtual ~ISignInFront() = default;
    // The device's identifiers (the server login's user name and password); never logged.
    virtual std::string Uuid() const = 0;
    virtual std::string Guid() const = 0;
    // Signs in; onFinished runs exactly once, with the player id or none.
    virtual void AuthGPG(std::function<void(const std::optional<std::string>& playerId)> onFinished) = 0;
};

// ---- rewarded ads ------------------------------------------------------------------------------------------------
class IAdsFront {
public:
    virtual ~IAdsFront() = default;
    // Copied from the login: a paying user sees house adverts only.
    virtual bool IsPayingUser() const = 0;
    virtual void SetPayingUser(bool paying) = 0;
    virtual AdMediator GetAvailableMediator() const = 0;
    // Exactly one of the two callbacks runs.
    virtual void Show(AdMediator mediator, std::function<void()> onReward, std::function<void()> onSkip) = 0;
    // The offer wall of the shop's earn-points entry: onClosed when it was shown and closed, else onCancelled.
    virtual void ShowEarnPoints(std::function<void()> onClosed, std::function<void()> onCancelled) = 0;
};

// ---- analytics ---------------------------------------------------------------------------------------------------
class IAnalyticsFront {
public:
    virtual ~IAnalyticsFront() = default;
    virtual std::string GetReferrer() = 0;
    virtual void TrackAssetDownload(std::int32_t reportCount, std::int32_t milliseconds) = 0;
    virtual void TrackPurchase(const platform::StoreProduct& product, const std::string& transactionId) = 0;
    // The real front (the game service's event source and the story HUD's analytics); null where none runs.
    virtual std::shared_ptr<AnalyticsService> Service() = 0;
};

// ---- the real adapters -------------------------------------------------------------------------------------------
std::unique_ptr<IAppGameService> MakeGameServiceFront(std::unique_ptr<server::GameService> service);
// The sign-in front's identifiers; the guid is the device's (server::DeviceId).
std::unique_ptr<ISignInFront> MakeSignInFront(std::unique_ptr<PlayGamesAuth> signIn);
std::unique_ptr<IAdsFront> MakeAdsFront(std::unique_ptr<RewardedAds> ads);
std::unique_ptr<IAnalyticsFront> MakeAnalyticsFront(std::shared_ptr<AnalyticsService> analytics);

}  // namespace plotwave::app
