#pragma once
// The game service's state and the steps its operation files share (login and server data in GameService.cpp,
// progress and chapters in GameProgress.cpp, shop, purchases, bonuses and links in GameShop.cpp). Private to
// this folder. The state is shared with the completions of requests in flight, which may outlive the service.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "server/api/GameService.h"
#include "storage/StoredRecords.h"
#include "story/DramaData.h"

namespace plotwave::server {

// An in-story product with the place it belongs to, which the caller does not see.
struct HeldProduct {
    LocalProduct product;
    std::int32_t dramaId = 0;
    std::int32_t episodeId = 0;
    std::int32_t chapterId = 0;
};

struct GameService::State {
    State(std::string package, std::string uuid, std::string guid, std::shared_ptr<IAnalyticsSource> source,
          GameServiceConfig configuration);

    ApiClient apiClient;
    std::shared_ptr<IAnalyticsSource> analytics;
    std::optional<std::string> language;
    std::string packageName;
    std::int32_t dramaId = -1;
    std::int32_t dramaSerial = -1;
    DramaSex dramaSex{};
    List<EpisodeInfo> episodeInfos;
    List<ChapterInfo> chapterInfos;
    List<ShopProduct> shopProducts;
    List<ExchangeOffer> exchangeOffers;
    List<AdBanner> adBanners;
    std::optional<std::vector<ResourceFile>> resourceFiles;
    std::optional<std::vector<HeldProduct>> localProducts;
    std::optional<ConstantsMap> constants;
    List<LanguageInfo> languages;
    std::shared_ptr<storage::I18NData> texts;
    std::optional<std::string> userIdentifier;
    std::int32_t uploadCounter = 0;
    std::shared_ptr<story::data::DramaData> dramaPackage;

    GameServiceConfig config;
    std::mt19937 random;  // picks between two minigame symbols
};

namespace service {

using StatePtr = std::shared_ptr<GameService::State>;
using Failure = GameService::Failure;

inline std::string OrEmpty(const NullableString& text) { return text.value_or(std::string()); }

// The story drama of the held package, or null.
const story::DramaData* HeldDrama(const GameService::State& state);
const LanguageInfo* FindLanguage(const List<LanguageInfo>& languages, const std::optional<std::string>& title);
UserState ConvertStatus(const GameService::State& state, const UserStatus& status);
// The status of an answer, or an empty state when it carried none.
UserState ConvertStatus(const GameService::State& state, const Nullable<UserStatus>& status);
void LoadTexts(GameService::State& state);
// The held resource list, else the one the server sends (none when its answer held none).
void FetchResources(const StatePtr& state, std::function<void(std::optional<std::vector<ResourceFile>>)> onResult,
                    Failure onFailure);
// The in-story products of a "080001" list; nil records are skipped.
std::vector<HeldProduct> HeldProductsOf(const ListOf<ChapterPurchase>& list);
bool IsHexDigest(std::string_view text);
bool IsWebAddress(std::string_view url);

}  // namespace service
}  // namespace plotwave::server
