/*
 * Wraps the concrete game service, sign-in, adverts and analytics objects behind the abstract
 * fronts that AppController works with, so the controller depends on interfaces alone. Each
 * wrapper takes its object at construction and forwards calls straight to it, adding no thread
 * hop, retry or lifetime check; a callback that must not outlive its owner has to be guarded
 * before it gets here. The wrapper classes are local to this source, so the Make functions at the
 * end are the way to obtain one. The paying-user flag is the one piece of state kept here;
 * everything else lives in the wrapped objects.
 */
#include "app/AppFronts.h"

#include "app/services/AnalyticsService.h"
#include "app/services/PlayGamesAuth.h"
#include "server/api/DeviceId.h"

namespace plotwave::app {
namespace {

// Arguments taken by value are moved on, so the front keeps no copy of a callback: when it runs,
// and which of onResult and onFailure, is up to the service. The service must not be null, because
// no forward checks it.
class GameServiceFront final : public IAppGameService {
public:
    explicit GameServiceFront(std::unique_ptr<server::GameService> service) : service_(std::move(service)) {}
    void OnForceUpdate(std::function<void()> action) override { service_->OnForceUpdate(std::move(action)); }
    void OnMaintenance(server::MaintenanceHandler handler) override { service_->OnMaintenance(std::move(handler)); }
    std::optional<server::TextMap> GetI18nTexts() override { return service_->GetI18nTexts(); }
    void DownloadLanguageList(std::function<void(std::vector<std::string>)> onResult, Failure onFailure) override {
        service_->DownloadLanguageList(std::move(onResult), std::move(onFailure));
    }
    void SetLanguage(std::string title, std::function<void()> onResult, Failure onFailure) override {
        service_->SetLanguage(std::move(title), std::move(onResult), std::move(onFailure));
    }
    void DownloadI18N(std::function<void(server::TextMap)> onResult, Failure onFailure) override {
        service_->DownloadI18N(std::move(onResult), std::move(onFailure));
    }
    void Login(server::NullableString userName, std::string packageName, server::NullableString referrer,
               server::GameService::LoginResult onResult, Failure onFailure) override {
        // The order matters: userName and referrer have the same type, so swapping them would
        // still compile and send each in the other's place.
        service_->Login(std::move(userName), std::move(packageName), std::move(referrer), std::move(onResult),
                        std::move(onFailure));
    }
    void DownloadResourcesList(std::function<void(std::vector<server::ResourceFile>)> onResult,
                               Failure onFailure) override {
        service_->DownloadResourcesList(std::move(onResult), std::move(onFailure));
    }
    void LoadGameProgress(std::string episodeId, server::GameService::SaveResult onResult,
                          Failure onFailure) override {
        service_->LoadGameProgress(std::move(episodeId), std::move(onResult), std::move(onFailure));
    }
    void GetUserStatus(std::function<void(server::UserState)> onResult, Failure onFailure) override {
        service_->GetUserStatus(std::move(onResult), std::move(onFailure));
    }
    void SaveGameProgress(server::SavePtr save, server::GameService::SaveResult onResult,
                          Failure onFailure) override {
        service_->SaveGameProgress(std::move(save), std::move(onResult), std::move(onFailure));
    }
    void GetSocialUrls(std::function<void(server::SocialUrls)> onResult, Failure onFailure) override {
        service_->GetSocialUrls(std::move(onResult), std::move(onFailure));
    }
    void GetAdBanners(std::function<void(std::optional<std::vector<server::AdBannerView>>)> onResult,
                      Failure onFailure) override {
        service_->GetAdBanners(std::move(onResult), std::move(onFailure));
    }
    // Both lists reach onResult as optionals, unchanged, so the receiver must tell an absent list
    // from an empty one itself.
    void GetShopProducts(std::function<void(std::optional<std::vector<server::ShopProductView>>,
                                            std::optional<std::vector<server::ExchangeOfferView>>)>
                             onResult,
                         Failure onFailure) override {
        service_->GetShopProducts(std::move(onResult), std::move(onFailure));
    }
    void RequestPurchase(std::string storeProductId, std::string receipt, std::string currencyCode,
                         double localizedPrice,
                         std::function<void(std::vector<std::string>, server::UserState)> onResult,
                         Failure onFailure) override {
        // Three plain strings stand side by side here; the compiler would not notice receipt and
        // currencyCode changing places.
        service_->RequestPurchase(std::move(storeProductId), std::move(receipt), std::move(currencyCode),
                                  localizedPrice, std::move(onResult), std::move(onFailure));
    }
    void RequestExchange(std::string offerId, std::function<void(server::UserState)> onResult,
                         Failure onFailure) override {
        service_->RequestExchange(std::move(offerId), std::move(onResult), std::move(onFailure));
    }
    void RequestTicketRefill(std::function<void(bool, server::UserState)> onResult, Failure onFailure) override {
        service_->RequestTicketRefill(std::move(onResult), std::move(onFailure));
    }
    void RequestVideoBonus(std::function<void(bool, server::UserState)> onResult, Failure onFailure) override {
        service_->RequestVideoBonus(std::move(onResult), std::move(onFailure));
    }
    void RequestMinigameStart(std::function<void(server::MinigameSpin, server::UserState)> onResult,
                              Failure onFailure) override {
        service_->RequestMinigameStart(std::move(onResult), std::move(onFailure));
    }
    void RequestMinigameAdBonus(std::function<void(server::UserState)> onResult, Failure onFailure) override {
        service_->RequestMinigameAdBonus(std::move(onResult), std::move(onFailure));
    }
    // A borrowed pointer: the front stays the owner, and the pointer dangles once the front is
    // destroyed.
    server::GameService* Service() override { return service_.get(); }

private:
    std::unique_ptr<server::GameService> service_;
};

class SignInFront final : public ISignInFront {
public:
    explicit SignInFront(std::unique_ptr<PlayGamesAuth> signIn) : signIn_(std::move(signIn)) {}
    std::string Uuid() const override { return signIn_->Uuid(); }
    // Comes from a static call and not from signIn_, so it does not depend on the sign-in object
    // or on AuthGPG having run.
    std::string Guid() const override { return server::DeviceId::GetGuid(); }
    void AuthGPG(std::function<void(const std::optional<std::string>&)> onFinished) override {
        signIn_->AuthGPG(std::move(onFinished));
    }

private:
    std::unique_ptr<PlayGamesAuth> signIn_;
};

// The paying flag is only stored and reported. Neither Show nor ShowEarnPoints reads it, and
// RewardedAds is not told of it, so sparing a paying user adverts is up to the caller, who asks
// IsPayingUser first.
class AdsFront final : public IAdsFront {
public:
    explicit AdsFront(std::unique_ptr<RewardedAds> ads) : ads_(std::move(ads)) {}
    bool IsPayingUser() const override { return payingUser_; }
    void SetPayingUser(bool paying) override { payingUser_ = paying; }
    AdMediator GetAvailableMediator() const override { return ads_->GetAvailableMediator(); }
    // The mediator is the caller's choice and is not compared here with what GetAvailableMediator
    // answers.
    void Show(AdMediator mediator, std::function<void()> onReward, std::function<void()> onSkip) override {
        ads_->Show(mediator, std::move(onReward), std::move(onSkip));
    }
    void ShowEarnPoints(std::function<void()> onClosed, std::function<void()> onCancelled) override {
        // Passed without a move: both parameters end with this call, so whatever runs them later
        // needs its own copies.
        ads_->ShowEarnPoints(onClosed, onCancelled);
    }

private:
    std::unique_ptr<RewardedAds> ads_;
    // Starts false and is not saved, so each new front treats the user as not paying until
    // SetPayingUser(true).
    bool payingUser_ = false;
};

class AnalyticsFront final : public IAnalyticsFront {
public:
    explicit AnalyticsFront(std::shared_ptr<AnalyticsService> analytics) : analytics_(std::move(analytics)) {}
    std::string GetReferrer() override { return analytics_->GetReferrer(); }
    // The duration has to fit 32 bits before it gets here: the largest value, 2147483647 ms, is a
    // little under 25 days.
    void TrackAssetDownload(std::int32_t reportCount, std::int32_t milliseconds) override {
        analytics_->TrackAssetDownload(reportCount, milliseconds);
    }
    void TrackPurchase(const platform::StoreProduct& product, const std::string& transactionId) override {
        analytics_->TrackPurchase(product, transactionId);
    }
    // Hands out a share in the ownership, so the analytics service can outlive this front, unlike
    // the game service's borrowed pointer.
    std::shared_ptr<AnalyticsService> Service() override { return analytics_; }

private:
    std::shared_ptr<AnalyticsService> analytics_;
};

}  // namespace

std::unique_ptr<IAppGameService> MakeGameServiceFront(std::unique_ptr<server::GameService> service) {
    return std::make_unique<GameServiceFront>(std::move(service));
}
std::unique_ptr<ISignInFront> MakeSignInFront(std::unique_ptr<PlayGamesAuth> signIn) {
    return std::make_unique<SignInFront>(std::move(signIn));
}
// Never returns null, even for a null argument. Where "no ads" is to be a null front, the maker
// must return null itself instead of calling this.
std::unique_ptr<IAdsFront> MakeAdsFront(std::unique_ptr<RewardedAds> ads) {
    return std::make_unique<AdsFront>(std::move(ads));
}
std::unique_ptr<IAnalyticsFront> MakeAnalyticsFront(std::shared_ptr<AnalyticsService> analytics) {
    return std::make_unique<AnalyticsFront>(std::move(analytics));
}

}  // namespace plotwave::app
