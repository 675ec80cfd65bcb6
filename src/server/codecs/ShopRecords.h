#pragma once
// The shop products and exchange offers, the shop-list, shop-buy and exchange operations.
// Each record lists its members once, in wire order; WireCodec.h gives the forms and reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/codecs/CommonRecords.h"

namespace plotwave::server {

struct ShopProductsRequest {
    static constexpr std::string_view Code = "060001";

    static constexpr auto Wire() {
        return RequestRecord("ShopProductsRequest", Code);
    }
};

struct ExchangeOffersRequest {
    static constexpr std::string_view Code = "060002";

    static constexpr auto Wire() {
        return RequestRecord("ExchangeOffersRequest", Code);
    }
};

struct ShopListEnvelope {
    Nullable<ShopProductsRequest> products = ShopProductsRequest{};
    Nullable<ExchangeOffersRequest> offers = ExchangeOffersRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ShopListEnvelope", At(&ShopListEnvelope::products), At(&ShopListEnvelope::offers));
    }
};

// One shop product, positional: server id, what it grants, texts, store product id, price text, amount, bonus, highlight.
struct ShopProduct {
    int32_t serverId = 0;
    AssetGroup assetGroup{};
    NullableString title;
    NullableString desc;
    NullableString storeProductId;
    NullableString priceText;
    int32_t amount = 0;
    int32_t bonus = 0;
    bool featured = false;

    static constexpr auto Wire() {
        return ArrayRecord("ShopProduct", At(&ShopProduct::serverId), At(&ShopProduct::assetGroup),
               At(&ShopProduct::title), At(&ShopProduct::desc), At(&ShopProduct::storeProductId),
               At(&ShopProduct::priceText), At(&ShopProduct::amount), At(&ShopProduct::bonus),
               At(&ShopProduct::featured));
    }
};

// Trades "ex_asset_num" of "ex_asset_group_id" for "asset_num" of "asset_group_id"; its id is its list position.
struct ExchangeOffer {
    int32_t asset_id = 0;
    AssetGroup asset_group_id{};
    int32_t asset_num = 0;
    AssetGroup ex_asset_group_id{};
    int32_t ex_asset_num = 0;
    NullableString title;
    NullableString desc;

    static constexpr auto Wire() {
        return MapRecord("ExchangeOffer", Key("asset_id", &ExchangeOffer::asset_id),
               Key("asset_group_id", &ExchangeOffer::asset_group_id), Key("asset_num", &ExchangeOffer::asset_num),
               Key("ex_asset_group_id", &ExchangeOffer::ex_asset_group_id),
               Key("ex_asset_num", &ExchangeOffer::ex_asset_num), Key("title", &ExchangeOffer::title),
               Key("desc", &ExchangeOffer::desc));
    }
};

struct ShopListResponse {
    List<ShopProduct> products;
    List<ExchangeOffer> offers;

    static constexpr auto Wire() {
        return MapRecord("ShopListResponse", Key("060001", &ShopListResponse::products),
               Key("060002", &ShopListResponse::offers));
    }
};

struct ShopBuyRequest {
    static constexpr std::string_view Code = "060003";
    NullableString shop_product_id;

    static constexpr auto Wire() {
        return RequestRecord("ShopBuyRequest", Code, Key("shop_product_id", &ShopBuyRequest::shop_product_id));
    }
};

struct ShopBuyEnvelope {
    Nullable<ShopBuyRequest> buy = ShopBuyRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ShopBuyEnvelope", At(&ShopBuyEnvelope::buy), At(&ShopBuyEnvelope::userStatus));
    }
};

struct ShopBuyResponse {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("ShopBuyResponse", Key("050001", &ShopBuyResponse::userStatus));
    }
};

// The four numbers of the chosen offer, as decimal text.
struct ExchangeRequest {
    static constexpr std::string_view Code = "060004";
    NullableString asset_id;
    NullableString asset_num;
    NullableString exchange_asset_group_id;
    NullableString exchange_asset_num;

    static constexpr auto Wire() {
        return RequestRecord("ExchangeRequest", Code, Key("asset_id", &ExchangeRequest::asset_id),
               Key("asset_num", &ExchangeRequest::asset_num),
               Key("exchange_asset_group_id", &ExchangeRequest::exchange_asset_group_id),
               Key("exchange_asset_num", &ExchangeRequest::exchange_asset_num));
    }
};

struct ExchangeEnvelope {
    Nullable<ExchangeRequest> exchange = ExchangeRequest{};
    Nullable<UserStatusRequest> userStatus = UserStatusRequest{};

    static constexpr auto Wire() {
        return ArrayRecord("ExchangeEnvelope", At(&ExchangeEnvelope::exchange), At(&ExchangeEnvelope::userStatus));
    }
};

struct ExchangeResponse {
    Nullable<UserStatus> userStatus;

    static constexpr auto Wire() {
        return MapRecord("ExchangeResponse", Key("050001", &ExchangeResponse::userStatus));
    }
};

}  // namespace plotwave::server
