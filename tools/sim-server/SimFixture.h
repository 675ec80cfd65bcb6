#pragma once
// What the stand-in game server knows about its drama: the catalogue entry, shop, in-story products, languages and
// texts, banners, announcements, constants, the amounts it grants, and the content store's files. The story builder
// writes it as "fixture.json" next to the content folder; every wire part in it is read by our own wire codec.
//
// Content addresses: a banner "image", an announcement "image_url" and a manifest "url" that hold a bare content
// name (32 hexadecimal digits) are answered as that file's address on the serving content store.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::tools::sim {

// One file of the content store, named by the MD5 of its bytes.
struct SimContentFile {
    std::string md5;   // 32 lower-case hexadecimal digits
    std::string key;   // the customer key it is stored under; empty for an open file
    std::string name;  // the resource name the manifest gives it (for tools and logs)
    std::int32_t sizeKb = 0;
};

// Amounts and times the server grants; times in seconds.
struct SimGrants {
    server::CurrencyBonus loginBonus{5, 10};       // once per day
    server::CurrencyAmount chapterEndBonus{1, 2};  // per chapter end
    std::int32_t refillTickets = 3;
    std::int32_t refillInterval = 3600;
    std::int32_t videoBonusTickets = 1;
    std::int32_t videoBonusInterval = 1800;
    std::int32_t minigameCooldown = 3600;
    std::int32_t deeplinkBonus = 0;
};

struct SimFixture {
    std::string packageName;
    server::DramaInfo drama;
    server::UserStatus startStatus;  // balances of a new account (point, ticket, ruby)
    server::ListOf<server::ShopProduct> shopProducts;
    server::ListOf<server::ExchangeOffer> exchangeOffers;
    server::ListOf<server::ChapterPurchase> localProducts;  // in-story products with their prices, bought 0
    server::ListOf<server::LanguageInfo> languages;         // always offered
    server::ListOf<server::LanguageInfo> extraLanguages;    // offered only with the second-language switch
    std::map<std::int32_t, server::ListOf<server::I18nEntry>> texts;  // by language id
    server::ListOf<server::AdBanner> banners;
    server::ListOf<server::Announcement> announcements;
    server::StringToString constants;
    SimGrants grants;
    std::vector<server::ServerSaveRecord> sampleSaves;  // saves a new account starts with, when asked for
    std::vector<SimContentFile> content;
    std::filesystem::path contentFolder;  // where the content files live, named by MD5

    // Reads a fixture file; `contentFolder` defaults to "content" beside it. None with the reason in `error`.
    static std::optional<SimFixture> Load(const std::filesystem::path& file, std::string& error);
    // Reads a fixture from its JSON; "error" names the member that failed.
    static std::optional<SimFixture> FromJson(const nlohmann::json& json, std::string& error);
    nlohmann::json ToJson() const;

    const SimContentFile* FindContent(std::string_view md5) const;
    // All languages, the extra ones included.
    const server::LanguageInfo* FindLanguage(std::int32_t id) const;
};

// True for exactly 32 hexadecimal digits (either case): the only names the content store serves.
bool IsContentName(std::string_view text);

}  // namespace plotwave::tools::sim
