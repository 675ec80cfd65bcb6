// The game service's shop, purchase, bonus, minigame, chat, banner and link operations.
//
// Index: views · store and exchange · in-story products · bonuses and minigame · chat · banners and links.

#include <algorithm>
#include <charconv>
#include <random>
#include <utility>

#include "platform/core/Log.h"
#include "server/api/GameServiceState.h"

namespace plotwave::server {

using namespace service;
using platform::Log;

// ---- views ------------------------------------------------------------------------------------------------------

CurrencyKind CurrencyKindOf(AssetGroup group) {
    // The range is checked before the cast. A wire value of 5 would otherwise become 3, which no
    // enumerator has, and 1 or 5 both come out as None.
    auto value = static_cast<std::int32_t>(group);
    return value >= 2 && value <= 4 ? static_cast<CurrencyKind>(value - 2) : CurrencyKind::None;
}

BannerPlacement BannerPlacementOf(const NullableString& text) {
    // Missing text must be handled before the loop, which dereferences it.
    if (!text) return BannerPlacement::Other;
    static constexpr std::pair<std::string_view, BannerPlacement> kNames[] = {
        {"launch", BannerPlacement::AtLaunch}, {"start", BannerPlacement::AtStart}, {"menu", BannerPlacement::AtMenu},
        {"back", BannerPlacement::AtBack},     {"slot", BannerPlacement::AtSlot}};
    // The match is exact and case-sensitive: "menu" gives AtMenu, while "Menu" falls through to
    // Other.
    for (const auto& [name, placement] : kNames)
        if (*text == name) return placement;
    return BannerPlacement::Other;
}

namespace {

ShopProductView ViewOf(const ShopProduct& product) {
    // The braces fill the view by position, so the order must follow the fields of
    // ShopProductView. Title, description and image are neighbouring strings, and swapping two of
    // them would still compile. Texts the server left null become empty here, so the app never
    // sees a null.
    return ShopProductView{OrEmpty(product.storeProductId), CurrencyKindOf(product.assetGroup), product.amount,
                           product.bonus,  OrEmpty(product.title), OrEmpty(product.desc), OrEmpty(product.priceText),
                           product.featured};
}

// Copies only the part the caller may see. The drama, episode and chapter ids stay behind in the
// state, and RequestLocalPurchase finds them again by product id. Being copies, the products
// handed out do not change when the held list is replaced.
std::vector<LocalProduct> ProductsOf(const std::vector<HeldProduct>& held) {
    std::vector<LocalProduct> products;
    products.reserve(held.size());
    for (const auto& entry : held) products.push_back(entry.product);
    return products;
}

// A whole decimal integer, nothing before or after it.
std::optional<std::int32_t> ReadOfferId(std::string_view text) {
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reading stops at the first character that is no digit, so "12a" yields 12 with the end short
    // of the text and is refused. "99999999999" is refused through the error code, as it does not
    // fit 32 bits. "-1" does pass, so the caller has to check the sign.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> SymbolOf(std::int32_t prize, std::mt19937& random) {
    // A draw is made only when this is called, so prizes 3 and 5 and unknown ones leave the
    // generator untouched. With a fixed seed the sequence of symbols therefore depends on the
    // order in which the prizes arrive.
    auto either = [&](const char* a, const char* b) {
        return std::string(std::uniform_int_distribution<int>(0, 1)(random) == 0 ? a : b);
    };
    switch (prize) {
        case 1: return either("cherry", "heart");
        case 2: return either("lemon", "rabbit");
        case 3: return std::string("corvex");
        case 4: return either("kun", "chan");
        case 5: return std::string("seven");
        default: return std::nullopt;
    }
}

}  // namespace

MinigameSpin MinigameSpinOf(const MinigameStartResult& result, std::mt19937& random) {
    MinigameSpin spin;
    spin.points = std::max(result.point, 0);
    // The generator comes in by reference and is advanced here, so successive spins must share one
    // generator to get fresh picks.
    spin.symbol = SymbolOf(result.prize, random);
    spin.ad = result.ad;
    spin.adNetwork = OrEmpty(result.adnetwork);
    spin.available = result.is_available;
    spin.availableAt = result.available_at;
    return spin;
}

void GameService::GetShopProducts(
    std::function<void(std::optional<std::vector<ShopProductView>>, std::optional<std::vector<ExchangeOfferView>>)>
        onResult,
    Failure /*onFailure*/) {
    // None and empty differ: no held list gives none, while a held list whose records are all nil
    // gives an empty one. The offers below follow the same rule.
    std::optional<std::vector<ShopProductView>> products;
    if (state_->shopProducts) {
        products.emplace();
        for (const auto& product : *state_->shopProducts)
            if (product) products->push_back(ViewOf(*product));
    }
    std::optional<std::vector<ExchangeOfferView>> offers;
    if (state_->exchangeOffers) {
        offers.emplace();
        const auto& list = *state_->exchangeOffers;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;  // a nil offer keeps its place: the ids after it stay the positions
            const ExchangeOffer& offer = *list[i];
            // RequestExchange reads this id back as an index into the held list. For a list of A,
            // nil, B the views carry "0" and "2", and "2" leads back to B. Numbering the views
            // instead would make B "1", which is the nil entry. An id is good only for the list it
            // was made from.
            offers->push_back(ExchangeOfferView{std::to_string(i), CurrencyKindOf(offer.asset_group_id),
                                                offer.asset_num, CurrencyKindOf(offer.ex_asset_group_id),
                                                offer.ex_asset_num, OrEmpty(offer.title), OrEmpty(offer.desc)});
        }
    }
    // Everything needed is already held, so the result arrives before this call returns.
    onResult(std::move(products), std::move(offers));
}

// ---- store and exchange -----------------------------------------------------------------------------------------

void GameService::RequestExchange(std::string offerId, std::function<void(UserState)> onResult, Failure onFailure) {
    const ExchangeOffer* offer = nullptr;
    // The checks run left to right and each relies on the one before: the id must read, be
    // non-negative before it is cast to an unsigned size, and a list must be held before its size
    // is taken. Any miss leaves the offer null.
    if (auto position = ReadOfferId(offerId); position && *position >= 0 && state_->exchangeOffers &&
                                              static_cast<std::size_t>(*position) < state_->exchangeOffers->size()) {
        const auto& entry = (*state_->exchangeOffers)[static_cast<std::size_t>(*position)];
        if (entry) offer = &*entry;
    }
    // Covers unreadable ids, positions past the end and nil entries alike, before any request is
    // sent.
    if (!offer) return onFailure(ProductNotFound(offerId));
    auto state = state_;
    // The target currency goes out as its wire number, not as the CurrencyKind of the view: a
    // Ticket offer sends 3, not 1. The completion captures the state but not the offer, which
    // points into a list that can change.
    state->apiClient.SendExchange(
        offer->asset_id, offer->asset_num, static_cast<std::int32_t>(offer->ex_asset_group_id), offer->ex_asset_num,
        [state, onResult](ExchangeResponse answer) { onResult(ConvertStatus(*state, answer.userStatus)); },
        std::move(onFailure));
}

void GameService::RequestPurchase(std::string /*storeProductId*/, std::string receipt, std::string currencyCode,
                                  double localizedPrice,
                                  std::function<void(std::vector<std::string>, UserState)> onResult,
                                  Failure onFailure) {
    auto state = state_;
    state->apiClient.SendPurchaseReceipt(
        std::move(receipt), std::move(currencyCode), localizedPrice,
        [state, onResult, onFailure](PurchaseReceiptResponse answer) {
            // Nil ids are dropped first, so an answer holding nothing but nil ids counts as no
            // purchase too.
            std::vector<std::string> ids;
            if (answer.transactionIds)
                for (const auto& id : *answer.transactionIds)
                    if (id) ids.push_back(*id);
            // Without transaction ids the server credited nothing: the store order must stay open.
            if (ids.empty()) return onFailure(std::string(kFailurePurchaseNotAccepted));
            // The ids are passed as a copy because the confirmation below still needs them; moving
            // them here would confirm an empty list. The captured state keeps the API client alive
            // even if this callback destroys the service.
            onResult(ids, ConvertStatus(*state, answer.userStatus));
            state->apiClient.SendPurchaseConfirm(
                ListOf<std::string>(ids.begin(), ids.end()), [] {},
                [](std::string text) { Log::Error("RequestPurchaseComplete Error " + text); });
        },
        onFailure);  // a copy: the answer's handler holds one too
}

// ---- in-story products ------------------------------------------------------------------------------------------

void GameService::GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onResult, Failure onFailure) {
    // Only a missing list is a failure; an empty one is a valid result with no products.
    if (!state_->localProducts) return onFailure(std::string(kFailureNoLocalProducts));
    onResult(ProductsOf(*state_->localProducts));
}

void GameService::RequestLocalPurchase(std::optional<std::string> productId, std::int32_t count,
                                       std::function<void(std::vector<LocalProduct>, UserState)> onResult,
                                       Failure onFailure) {
    if (!productId || productId->empty()) return onFailure(std::string(kFailureInvalidLocalProduct));
    const HeldProduct* held = nullptr;
    if (state_->localProducts)
        for (const auto& entry : *state_->localProducts)
            if (entry.product.id == *productId) {
                // Points into the held vector, so it is valid only until that vector is replaced.
                // It is used for building the request and is not captured by the completion, which
                // does the replacing.
                held = &entry;
                break;
            }
    if (!held) return onFailure(std::string(kFailureLocalProductNotFound));
    auto state = state_;
    // The drama, episode and chapter come from the held entry, since the caller knows the product
    // only by its id.
    state->apiClient.SendLocalPurchase(
        held->product.id, count, held->dramaId, held->episodeId, held->chapterId,
        [state, onResult](LocalPurchaseResponse answer) {
            // An answer without its list keeps the products held: emptying them would fail every later paid
            // choice until the next progress load.
            if (answer.purchases) state->localProducts = HeldProductsOf(*answer.purchases);
            // Runs after the replacement above, so the caller gets the new purchase counts. If no
            // list is held by now, it gets an empty one.
            onResult(state->localProducts ? ProductsOf(*state->localProducts) : std::vector<LocalProduct>{},
                     ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

// ---- bonuses and minigame ---------------------------------------------------------------------------------------

void GameService::RequestTicketRefill(std::function<void(bool, UserState)> onResult, Failure onFailure) {
    auto state = state_;
    state->apiClient.SendTicketRefill(
        [state, onResult](TicketRefillResponse answer) {
            // A refusal is not a failure: it arrives through the result callback with the flag
            // false, together with the user state.
            onResult(answer.refilled, ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

void GameService::RequestVideoBonus(std::function<void(bool, UserState)> onResult, Failure onFailure) {
    auto state = state_;
    state->apiClient.SendVideoBonus(
        [state, onResult](VideoBonusResponse answer) {
            // As with the refill, a bonus that was not granted is still a result.
            onResult(answer.granted, ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

void GameService::RequestMinigameStart(std::function<void(MinigameSpin, UserState)> onResult, Failure onFailure) {
    auto state = state_;
    state->apiClient.SendMinigameStart(
        [state, onResult](MinigameStartResponse answer) {
            // An answer without a result becomes the default spin: 0 points, no symbol, not
            // available. The generator is the one in the state, so it carries on from the previous
            // spin.
            MinigameSpin spin = answer.result ? MinigameSpinOf(*answer.result, state->random) : MinigameSpin{};
            onResult(std::move(spin), ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

void GameService::RequestMinigameAdBonus(std::function<void(UserState)> onResult, Failure onFailure) {
    auto state = state_;
    state->apiClient.SendMinigameAdBonus(
        [state, onResult](MinigameAdBonusResponse answer) { onResult(ConvertStatus(*state, answer.userStatus)); },
        std::move(onFailure));
}

// ---- chat -------------------------------------------------------------------------------------------------------

void GameService::RequestAIChat(std::string conversationId, std::string commandId, std::string profileId,
                                AiChatKind type, std::int32_t affection, std::string message,
                                std::function<void(AiChatReply)> onResult, Failure onFailure) {
    // The drama id comes from the state, where it is -1 until one is set. The completion needs
    // nothing from the state and captures only the callback.
    state_->apiClient.SendAiChat(
        state_->dramaId, std::move(conversationId), std::move(commandId), std::move(profileId), type, affection,
        std::move(message),
        [onResult](AiChatResponse answer) {
            AiChatReply reply;
            // An answer without a reply still reaches the result callback, with empty texts and
            // both flags false.
            if (answer.reply)
                reply = AiChatReply{OrEmpty(answer.reply->message), OrEmpty(answer.reply->emotion),
                                    answer.reply->yesNo, answer.reply->finished};
            onResult(std::move(reply));
        },
        std::move(onFailure));
}

// ---- banners and links ------------------------------------------------------------------------------------------

void GameService::GetAdBanners(std::function<void(std::optional<std::vector<AdBannerView>>)> onResult,
                               Failure /*onFailure*/) {
    // None tells the caller that no banner list is held; an empty list means that every banner was
    // filtered out or that there were none.
    if (!state_->adBanners) return onResult(std::nullopt);
    std::vector<AdBannerView> views;
    for (const auto& banner : *state_->adBanners) {
        // Skips nil records and banners that advertise this very app. A banner without a package
        // name equals no package, so it is kept with an empty name.
        if (!banner || banner->package_name == state_->packageName) continue;
        AdBannerView view{OrEmpty(banner->url), OrEmpty(banner->image), OrEmpty(banner->package_name),
                          std::max(banner->weight, 0), std::nullopt};
        if (banner->at) {
            // Created before the loop so that a banner whose places are all unknown gets an empty
            // list rather than none. For example, "menu" and "foo" give only AtMenu, and "foo"
            // alone gives an empty list. Other never appears in a view.
            view.placements.emplace();
            for (const auto& text : *banner->at)
                if (BannerPlacement placement = BannerPlacementOf(text); placement != BannerPlacement::Other)
                    view.placements->push_back(placement);
        }
        views.push_back(std::move(view));
    }
    onResult(std::move(views));
}

void GameService::GetSocialUrls(std::function<void(SocialUrls)> onResult, Failure /*onFailure*/) {
    State& state = *state_;
    // The package prefix is tested first and outranks the drama's sex. Every value other than Male
    // uses the female list.
    const char* key = state.packageName.starts_with("yaoi") ? "APP_LIST_BL_URL"
                      : state.dramaSex == DramaSex::Male    ? "APP_LIST_MALE_URL"
                                                            : "APP_LIST_FEMALE_URL";
    SocialUrls urls;
    // Must come before the lookup, as the texts may not have been read yet. They can still be
    // missing afterwards, or lack the key, and then moreStoriesUrl stays none while the other
    // links are filled as usual.
    LoadTexts(state);
    if (state.texts)
        if (const std::string* base = state.texts->data.Find(key)) {
            std::string url = *base;
            // A missing value drops its whole parameter instead of sending an empty one. With user
            // id "u7" and no known language, the address gains appname and userid=u7 but no lang.
            // Values are escaped; the names are fixed and need no escaping.
            auto pair = [&](std::string_view name, const std::optional<std::string>& value) {
                if (value) url += "&" + std::string(name) + "=" + UrlEscape(*value);
            };
            std::optional<std::string> lang;
            // The address carries the language's numeric id as text, not its title. Without a
            // matching entry the parameter is left out.
            if (const LanguageInfo* entry = FindLanguage(state.languages, state.language))
                lang = std::to_string(entry->id);
            pair("appname", state.packageName);
            pair("userid", state.userIdentifier);
            pair("lang", lang);
            urls.moreStoriesUrl = std::move(url);
        }
    const GameServiceConfig& config = state.config;
    urls.facebookPageUrl = config.socialPageUrl;
    urls.facebookUrl = config.socialPageUrl;
    urls.facebookAppUrl = config.socialAppPagePrefix;
    urls.instagramUrl = config.photoPageUrl;
    urls.twitterUrl = config.photoPageUrl;
    // The scheme and the path are added here, so the configured host must hold neither.
    urls.storeUrl = "https://" + config.storeDetailsHost + "/store/apps/details?id=" + UrlEscape(state.packageName);
    onResult(std::move(urls));
}

}  // namespace plotwave::server
