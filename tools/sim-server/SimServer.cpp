/*
 * Runs a local HTTP server that plays a backend: it hands out bearer tokens, answers MessagePack
 * calls and serves content files named by their MD5. A POST to /api carries an array of
 * operations; HandleApi reads the envelope, finds the token's account, runs the operations in
 * order through kOperations on one shared Exchange, and joins the parts they put into one answer
 * map. A refusal by one operation restores the account and refuses the whole call. Queued faults
 * can replace or damage an answer. One mutex guards the shared state: handlers hold it while
 * operations run, and the control methods take it themselves.
 */
#include "tools/sim-server/SimServer.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/codec/Base64.h"
#include "platform/codec/Md5.h"
#include "platform/codec/MessagePackReader.h"
#include "platform/codec/MessagePackWriter.h"

namespace plotwave::tools::sim {

using namespace server;
using nlohmann::json;
using platform::MessagePackItem;
using platform::MessagePackKind;
using platform::MessagePackReader;
using platform::MessagePackWriter;

// Index: one call's exchange · operations · the operation table · HTTP handlers · control.

// ---- one call's exchange ----------------------------------------------------------------------------------------

struct SimServer::Exchange {
    // A view into the HTTP request's body, not a copy, so an Exchange must not outlive the request
    // it was built from. Operations decode their records from it by offset.
    std::span<const std::uint8_t> body;
    int call = 0;
    // The first non-nil operation of the envelope. It stays the same while the operations run, and
    // AnalyticsOp reads it to choose between two forms of answer.
    std::string firstOperation;
    std::string operation;  // the one running
    std::string refusal;
    SimAccount* account = nullptr;
    const SimFixture* fixture = nullptr;
    const SimServerOptions* options = nullptr;
    SimServer* server = nullptr;
    // Read from the clock once per call, so all operations of one call see the same second even
    // when the system clock ticks in between.
    std::int64_t now = 0;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> parts;  // data code -> encoded part
    std::vector<std::pair<std::string, std::string>> headers;             // answer headers

    // Stores the reason and returns false, so an operation can refuse and leave in one statement:
    // return x.Refuse(...). HandleApi later copies the reason into the rejection log.
    bool Refuse(std::string reason) {
        refusal = std::move(reason);
        return false;
    }
    // Encodes the value at once, so a part shows the state at the moment of the put. If a call
    // asks for the user status first and spins afterwards, the status part still holds the points
    // from before the spin. A second put under the same code replaces the bytes in place, which
    // keeps the keys of the answer map unique.
    template <class T>
    void Put(std::string code, const T& value) {
        std::vector<std::uint8_t> bytes = Encode(value);
        for (auto& [key, part] : parts) {
            if (key == code) {
                part = std::move(bytes);
                return;
            }
        }
        parts.emplace_back(std::move(code), std::move(bytes));
    }
    // The request and status records hold times as 32-bit seconds, so comparisons against their
    // stamps go through this narrowed value.
    std::int32_t Now32() const { return static_cast<std::int32_t>(now); }
};

namespace {

using Exchange = SimServer::Exchange;

// A request record at `offset`; a member of the wrong form refuses the call with the codec's text.
template <class T>
bool Decode(Exchange& x, size_t offset, T& out) {
    // The offset is where this operation's map starts within the whole body, as ReadEnvelope found
    // it. Decoding does not advance anything, so the same offset can be read again as another
    // record type, as DramaOp does.
    Decoded<T> decoded = Deserialize<T>(x.body, offset);
    if (!decoded.ok) return x.Refuse(decoded.error);
    if (!decoded.value) return x.Refuse("nil operation");
    out = std::move(*decoded.value);
    return true;
}

// A request number travels as decimal text; anything else refuses the call.
bool Number(Exchange& x, const NullableString& text, std::string_view member, std::int32_t& out) {
    if (!text) return x.Refuse(std::string(member) + " is missing");
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars takes a leading minus but no plus sign and no spaces, and reports a value beyond
    // 32 bits as an error. For "12a" it succeeds and stops at the "a", which is why the end
    // position is compared as well. That case has already written 12 to out, so callers must not
    // use out after a refusal.
    auto [stop, error] = std::from_chars(begin, end, out);
    if (text->empty() || error != std::errc() || stop != end)
        return x.Refuse(std::string(member) + " is not a decimal number");
    return true;
}

// The fixture holds a single drama, so a request's drama id is either that one or unknown.
bool SameDrama(Exchange& x, std::int32_t dramaId) {
    if (dramaId == x.fixture->drama.drama_id) return true;
    return x.Refuse("unknown drama " + std::to_string(dramaId));
}

// The id is compared only after the text has parsed; the short circuit keeps the refusal reason of
// whichever check failed first.
bool DramaText(Exchange& x, const NullableString& text, std::int32_t& dramaId) {
    return Number(x, text, "drama_id", dramaId) && SameDrama(x, dramaId);
}

// Both the list and its entries may be null, and null entries are skipped. The result points into
// the fixture and is null when no chapter has this episode and order.
const ChapterInfo* FindChapter(const SimFixture& fixture, std::int32_t episodeId, std::int32_t order) {
    if (!fixture.drama.chapter_list) return nullptr;
    for (const auto& chapter : *fixture.drama.chapter_list)
        if (chapter && chapter->episode_id == episodeId && chapter->order == order) return &*chapter;
    return nullptr;
}

// A story id is the 1-based place of the episode in the drama's list. With episode ids 7 and 9,
// episode 9 gives 2. A null entry still takes up a place, because the position is raised before
// the entry is tested. An unknown episode gives 0, which is no valid place.
std::int32_t StoryIdOf(const SimFixture& fixture, std::int32_t episodeId) {
    if (!fixture.drama.episode_list) return 0;
    std::int32_t position = 0;
    for (const auto& episode : *fixture.drama.episode_list) {
        ++position;
        if (episode && episode->episode_id == episodeId) return position;
    }
    return 0;
}

// Refuses an episode and chapter pair the drama does not have, so the operations that call this
// don't store or reward progress at a place outside the fixture.
bool Chapter(Exchange& x, std::int32_t episodeId, std::int32_t order) {
    if (FindChapter(*x.fixture, episodeId, order)) return true;
    return x.Refuse("no chapter " + std::to_string(order) + " in episode " + std::to_string(episodeId));
}

// The balance of an asset group, or null for one that is no currency.
std::int32_t* Balance(UserStatus& status, AssetGroup group) {
    switch (group) {
        case AssetGroup::Ruby: return &status.ruby;
        case AssetGroup::Ticket: return &status.ticket;
        case AssetGroup::Point: return &status.point;
        default: return nullptr;
    }
}

// A negative price is refused because subtracting it would raise the balance. On success the
// amount is taken at once; a caller that pays twice relies on HandleApi restoring the account if
// the second payment fails.
bool Pay(Exchange& x, std::int32_t& balance, std::int32_t price, std::string_view what) {
    if (price < 0 || balance < price) return x.Refuse("not enough " + std::string(what));
    balance -= price;
    return true;
}

// A bare content name becomes that file's address on this server.
void Address(const Exchange& x, NullableString& value) {
    if (value && IsContentName(*value)) value = x.server->ContentUrl(*value);
}

// Drama, episode, slot and language together identify a save, so the same slot can hold one save
// per language. The pointer goes into the saves vector and is invalid once a save is added or
// erased.
ServerSaveRecord* FindSave(SimAccount& account, std::int32_t drama, std::int32_t episode, std::int32_t slot,
                           std::int32_t language) {
    for (auto& save : account.saves)
        if (save.drama_id == drama && save.episode_id == episode && save.save_slot == slot &&
            save.language_id == language)
            return &save;
    return nullptr;
}

// Formats in UTC, whatever the machine's time zone, with a space between date and time: 86400
// becomes "1970-01-02 00:00:00". gmtime_r fills a local struct and not a shared static one, so
// handler threads cannot overwrite each other's result.
std::string Iso8601(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// ---- operations -------------------------------------------------------------------------------------------------
// Each reads its request at `offset`, changes the account and puts its answer parts; false refuses the call.

bool UserStatusOp(Exchange& x, size_t offset) {
    UserStatusRequest request;
    if (!Decode(x, offset, request)) return false;
    x.Put("050001", x.account->status);
    return true;
}

bool AnalyticsOp(Exchange& x, size_t offset) {
    AnalyticsEventsRequest request;
    if (!Decode(x, offset, request)) return false;
    // The raw text is recorded before it is parsed, so payloads that are not valid JSON also show
    // up in AnalyticsPayloads.
    x.server->RecordAnalytics(request.json.value_or(""));
    if (x.firstOperation != UserLoginRequest::Code) {
        // Only the login's answer has an id list; elsewhere the protocol clears the client's queue this way.
        x.headers.emplace_back("X-analytics", "0");
        return true;
    }
    ListOf<std::string> ids;
    // With exceptions turned off, bad JSON gives a discarded value that is neither object nor
    // array, so the answer is an empty id list and not a refusal. Both a bare array and the
    // wrapped form are read; events without a text id are left out.
    json events = json::parse(request.json.value_or(""), nullptr, false);
    if (events.is_object() && events.contains("list")) events = events["list"];  // the app's {"list":[...]}
    if (events.is_array()) {
        for (const json& event : events)
            if (event.is_object() && event.contains("id") && event["id"].is_string())
                ids.emplace_back(event["id"].get<std::string>());
    }
    x.Put("011002", ids);
    return true;
}

bool LanguageListOp(Exchange& x, size_t offset) {
    LanguageListRequest request;
    std::int32_t appType = 0;
    if (!Decode(x, offset, request) || !Number(x, request.app_type_id, "app_type_id", appType)) return false;
    if (appType < 1 || appType > 3) return x.Refuse("app_type_id " + std::to_string(appType) + " is no app type");
    // A copy, because the extra languages are appended to it. Appending to the fixture itself
    // would add them again on each request.
    ListOf<LanguageInfo> languages = x.fixture->languages;
    if (x.server->SecondLanguage())
        languages.insert(languages.end(), x.fixture->extraLanguages.begin(), x.fixture->extraLanguages.end());
    x.Put("070001", languages);
    return true;
}

// Accepts the same set that LanguageListOp answers, so a client can pick whatever it was shown. If
// one of the two changes its rule for extra languages, the other has to follow.
bool OfferedLanguage(Exchange& x, std::int32_t id) {
    for (const auto& language : x.fixture->languages)
        if (language && language->id == id) return true;
    if (x.server->SecondLanguage()) {
        for (const auto& language : x.fixture->extraLanguages)
            if (language && language->id == id) return true;
    }
    return x.Refuse("language " + std::to_string(id) + " is not offered");
}

bool LanguageSetOp(Exchange& x, size_t offset) {
    LanguageSetRequest request;
    std::int32_t id = 0;
    if (!Decode(x, offset, request) || !Number(x, request.language_id, "language_id", id) || !OfferedLanguage(x, id))
        return false;
    // This value is also part of the key of a save. After a change of language, uploads, jumps,
    // restarts and resets work on the saves of the new language and leave the others alone.
    x.account->status.lang = id;
    return true;
}

bool I18nOp(Exchange& x, size_t offset) {
    I18nRequest request;
    std::int32_t id = 0;
    if (!Decode(x, offset, request) || !Number(x, request.language_id, "language_id", id) || !OfferedLanguage(x, id))
        return false;
    I18nBundle bundle;
    bundle.language_id = id;
    // The result of FindLanguage is used without a null test, so the OfferedLanguage check above
    // has to come first.
    bundle.version = x.fixture->FindLanguage(id)->version;
    // A language without texts answers with an empty list; it is still an offered language and the
    // call succeeds.
    auto texts = x.fixture->texts.find(id);
    bundle.i18n = texts == x.fixture->texts.end() ? ListOf<I18nEntry>{} : texts->second;
    x.Put("070002", bundle);
    return true;
}

bool LoginOp(Exchange& x, size_t offset) {
    UserLoginRequest request;
    if (!Decode(x, offset, request)) return false;
    SimAccount& account = *x.account;
    LoginBonus bonus;
    // Has to be read before loggedIn is set below, otherwise no login would count as the first
    // one.
    bonus.isNewUser = !account.loggedIn;
    bonus.isPayingUser = account.paying;
    // Whole days since 1970 in UTC, so the bonus comes back at UTC midnight and not 24 hours after
    // the last login. A login at 172799 falls on day 1 and one at 172800 on day 2, so both get the
    // bonus. A second login on the same day answers without a bonus member.
    std::int64_t day = x.now / 86400;
    if (account.lastLoginDay != day) {
        account.lastLoginDay = day;
        bonus.bonus = x.fixture->grants.loginBonus;
        account.status.ticket += bonus.bonus->ticket;
        account.status.ruby += bonus.bonus->ruby;
    }
    account.loggedIn = true;
    x.Put("010001", bonus);
    return true;
}

// Works on a copy, so the fixture keeps its bare content names. The addresses contain the server's
// port, which is known only once Start has bound it.
DramaInfo DramaWithAddresses(const Exchange& x) {
    DramaInfo drama = x.fixture->drama;
    if (drama.manifest_list) {
        for (auto& manifest : *drama.manifest_list)
            if (manifest) Address(x, manifest->url);
    }
    return drama;
}

bool DramaOp(Exchange& x, size_t offset) {
    // The login looks the drama up by package, the catalogue by id; both travel as "020001".
    DramaLookupRequest lookup;
    DramaInfoRequest byId;
    // The same map is read twice, once per record type. The presence of "package_name" then
    // decides which lookup is meant, so "drama_id" is checked only when no package is named.
    if (!Decode(x, offset, lookup) || !Decode(x, offset, byId)) return false;
    if (lookup.package_name) {
        if (*lookup.package_name != x.fixture->packageName) return x.Refuse("unknown package " + *lookup.package_name);
    } else {
        std::int32_t dramaId = 0;
        if (!DramaText(x, byId.drama_id, dramaId)) return false;
    }
    x.Put("020001", DramaWithAddresses(x));
    return true;
}

bool BannersOp(Exchange& x, size_t offset) {
    AdBannerListRequest request;
    if (!Decode(x, offset, request)) return false;
    AdBannerList list;
    list.dramas = x.fixture->banners;
    for (auto& banner : *list.dramas)
        if (banner) Address(x, banner->image);
    x.Put("010004", list);
    return true;
}

bool ConstantsOp(Exchange& x, size_t offset) {
    ConstantsRequest request;
    if (!Decode(x, offset, request)) return false;
    x.Put("010006", x.fixture->constants);
    return true;
}

// Available from the second given in the account onward: with minigameAvailableAt at 500, a call
// at 499 finds it closed and one at 500 finds it open. SpinOp applies the same limit.
MinigameStatus StatusOfMinigame(const Exchange& x) {
    MinigameStatus status;
    status.game = "jackpot";
    status.is_available = x.Now32() >= x.account->minigameAvailableAt;
    status.badge = status.is_available;
    status.available_at = x.account->minigameAvailableAt;
    return status;
}

bool MinigameStatusOp(Exchange& x, size_t offset) {
    MinigameStatusRequest request;
    if (!Decode(x, offset, request)) return false;
    x.Put("013003", StatusOfMinigame(x));
    return true;
}

bool ShopProductsOp(Exchange& x, size_t offset) {
    ShopProductsRequest request;
    if (!Decode(x, offset, request)) return false;
    x.Put("060001", x.fixture->shopProducts);
    return true;
}

bool ExchangeOffersOp(Exchange& x, size_t offset) {
    ExchangeOffersRequest request;
    if (!Decode(x, offset, request)) return false;
    x.Put("060002", x.fixture->exchangeOffers);
    return true;
}

bool NoticeOp(Exchange& x, size_t offset) {
    NoticeMessageRequest request;
    // Decoding is still needed, because it refuses a malformed request; the answer simply gets no
    // part for this code.
    return Decode(x, offset, request);  // no notice to show
}

bool DeeplinkBonusOp(Exchange& x, size_t offset) {
    DeeplinkBonusRequest request;
    if (!Decode(x, offset, request)) return false;
    DeeplinkBonus bonus;
    bonus.bonus = x.fixture->grants.deeplinkBonus;
    x.Put("010007", bonus);
    return true;
}

bool AnnouncementsOp(Exchange& x, size_t offset) {
    AnnouncementListRequest request;
    if (!Decode(x, offset, request)) return false;
    ListOf<Announcement> list = x.fixture->announcements;
    for (auto& announcement : list)
        if (announcement) Address(x, announcement->image_url);
    x.Put("010008", list);
    return true;
}

bool ResourceListOp(Exchange& x, size_t offset) {
    ResourceListRequest request;
    if (!Decode(x, offset, request) || !SameDrama(x, request.drama_id)) return false;
    if (request.package_name != x.fixture->packageName) return x.Refuse("unknown package");
    // A missing or empty hash list asks for all files. Otherwise only listed files are answered,
    // in the fixture's order, and a hash that matches nothing is passed over without a refusal.
    bool all = !request.hash_list || request.hash_list->empty();
    ListOf<ResourceFileEntry> files;
    for (const SimContentFile& file : x.fixture->content) {
        bool wanted = all;
        if (!all) {
            for (const auto& hash : *request.hash_list) wanted = wanted || (hash && *hash == file.md5);
        }
        if (!wanted) continue;
        // The entry carries the file's key along with its address, since HandleContent gives out a
        // keyed file only to a request that proves it has that key.
        files.emplace_back(ResourceFileEntry{x.server->ContentUrl(file.md5), "", file.md5, file.key, file.sizeKb});
    }
    x.Put("020002", files);
    return true;
}

// Checks the numbers and that the chapter exists, and nothing more: the account stays as it is and
// no part is put.
bool ProgressSlotOp(Exchange& x, size_t offset) {
    ProgressSlotRequest request;
    std::int32_t drama = 0, episode = 0, chapter = 0, slot = 0;
    return Decode(x, offset, request) && DramaText(x, request.drama_id, drama) &&
           Number(x, request.episode_id, "episode_id", episode) &&
           Number(x, request.chapter_id, "chapter_id", chapter) && Number(x, request.save_slot, "save_slot", slot) &&
           Chapter(x, episode, chapter);
}

bool ChapterPurchasesOp(Exchange& x, size_t offset) {
    ChapterPurchasesRequest request;
    std::int32_t drama = 0, episode = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama)) return false;
    // A missing episode_id leaves episode at 0, which the loop below treats like the text "0".
    if (request.episode_id && !Number(x, request.episode_id, "episode_id", episode)) return false;
    ListOf<ChapterPurchase> list;
    for (const auto& product : x.fixture->localProducts) {
        // The progress load asks with episode "0": every episode of the drama.
        if (!product || (episode != 0 && product->episodeId != episode)) continue;
        // The fixture gives the product's data and the account gives the count bought, joined on
        // the product key. Products not bought yet are listed with a count of 0.
        ChapterPurchase entry = *product;
        auto bought = x.account->bought.find(product->key.value_or(""));
        entry.bought = bought == x.account->bought.end() ? 0 : bought->second;
        list.emplace_back(entry);
    }
    x.Put("080001", list);
    return true;
}

bool SaveListOp(Exchange& x, size_t offset) {
    // The drama's list and the episode's list share the code; the episode's adds "episode_id".
    EpisodeSaveListRequest request;
    std::int32_t drama = 0, episode = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama)) return false;
    if (request.episode_id && !Number(x, request.episode_id, "episode_id", episode)) return false;
    ListOf<ServerSaveRecord> list;
    // Unlike ChapterPurchasesOp, only a missing episode_id lifts the filter here; "0" would look
    // for an episode with that id. The language is not compared, so saves of all languages are
    // listed.
    for (const auto& save : x.account->saves)
        if (save.drama_id == drama && (!request.episode_id || save.episode_id == episode)) list.emplace_back(save);
    x.Put("050005", list);
    return true;
}

bool NicknameListOp(Exchange& x, size_t offset) {
    NicknameListRequest request;
    std::int32_t drama = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama)) return false;
    ListOf<NicknameEntry> list;
    auto it = x.account->nicknames.find(drama);
    // An empty list means that no nickname has been saved for this drama.
    if (it != x.account->nicknames.end()) list.emplace_back(NicknameEntry{drama, it->second, "1"});
    x.Put("050014", list);
    return true;
}

bool UploadSaveOp(Exchange& x, size_t offset) {
    UploadSaveRequest request;
    ServerSaveRecord save;
    // The numbers are parsed straight into a local record. It reaches the account only after all
    // checks below have passed.
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, save.drama_id) ||
        !Number(x, request.episode_id, "episode_id", save.episode_id) ||
        !Number(x, request.story_id, "story_id", save.story_id) ||
        !Number(x, request.chapter_id, "chapter_id", save.chapter_id) ||
        !Number(x, request.command_id, "command_id", save.command_id) ||
        !Number(x, request.save_slot, "save_slot", save.save_slot))
        return false;
    if (request.point && !Number(x, request.point, "point", save.point)) return false;
    if (save.story_id != StoryIdOf(*x.fixture, save.episode_id))
        return x.Refuse("story_id " + std::to_string(save.story_id) + " is not the place of episode " +
                        std::to_string(save.episode_id));
    if (!Chapter(x, save.episode_id, save.chapter_id)) return false;
    // The language comes from the account and not from the request, so the save lands under the
    // language last chosen with LanguageSetOp.
    save.language_id = x.account->status.lang;
    save.data = request.data;
    save.version = "1";
    save.serial = x.fixture->drama.serial;
    save.last_played_at = Iso8601(x.now);
    ServerSaveRecord* stored = FindSave(*x.account, save.drama_id, save.episode_id, save.save_slot, save.language_id);
    // Replaces the whole record when the key is already taken, which keeps one save per drama,
    // episode, slot and language.
    if (stored) *stored = save;
    else x.account->saves.push_back(save);
    return true;
}

bool NicknameSaveOp(Exchange& x, size_t offset) {
    NicknameSaveRequest request;
    std::int32_t drama = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama)) return false;
    // A request without a nickname succeeds and keeps the stored one.
    if (request.nickname) x.account->nicknames[drama] = *request.nickname;
    return true;
}

bool VolumeOp(Exchange& x, size_t offset) {
    VolumeReportRequest request;
    if (!Decode(x, offset, request)) return false;
    x.server->RecordVolume(request);
    return true;
}

bool ChapterEndOp(Exchange& x, size_t offset) {
    ChapterEndRequest request;
    std::int32_t drama = 0, episode = 0, chapter = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama) ||
        !Number(x, request.episode_id, "episode_id", episode) ||
        !Number(x, request.chapter_id, "chapter_id", chapter) || !Chapter(x, episode, chapter))
        return false;
    // The grant is both added to the balances and answered, so the client can show it. Nothing is
    // added before the chapter has been checked.
    BonusGrant grant{x.fixture->grants.chapterEndBonus};
    x.account->status.ticket += grant.bonus->ticket;
    x.account->status.ruby += grant.bonus->ruby;
    x.Put("050017", grant);
    return true;
}

// Jump and restart put the slot's save at the start of a chapter; the client uploads its own save next.
template <class Request>
bool MoveSaveOp(Exchange& x, size_t offset) {
    Request request;
    std::int32_t drama = 0, episode = 0, chapter = 0, slot = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama) ||
        !Number(x, request.episode_id, "episode_id", episode) ||
        !Number(x, request.chapter_id, "chapter_id", chapter) || !Number(x, request.save_slot, "save_slot", slot) ||
        !Chapter(x, episode, chapter))
        return false;
    // A slot without a save gets a fresh one, so a jump works before the first upload. An existing
    // save keeps its data and point members; only its chapter, command and time are changed.
    ServerSaveRecord* save = FindSave(*x.account, drama, episode, slot, x.account->status.lang);
    if (!save) {
        ServerSaveRecord fresh;
        fresh.drama_id = drama;
        fresh.episode_id = episode;
        fresh.save_slot = slot;
        fresh.language_id = x.account->status.lang;
        fresh.story_id = StoryIdOf(*x.fixture, episode);
        x.account->saves.push_back(fresh);
        // The pointer is taken after push_back, since adding to the vector may move its elements.
        save = &x.account->saves.back();
    }
    save->chapter_id = chapter;
    save->command_id = 0;
    save->last_played_at = Iso8601(x.now);
    return true;
}

bool ResetOp(Exchange& x, size_t offset) {
    ProgressResetRequest request;
    std::int32_t drama = 0, episode = 0, slot = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama) ||
        !Number(x, request.episode_id, "episode_id", episode) || !Number(x, request.save_slot, "save_slot", slot))
        return false;
    std::int32_t language = x.account->status.lang;
    // Other slots and languages of the same episode stay. Erasing nothing is also a success, so a
    // reset can be repeated.
    std::erase_if(x.account->saves, [&](const ServerSaveRecord& save) {
        return save.drama_id == drama && save.episode_id == episode && save.save_slot == slot &&
               save.language_id == language;
    });
    return true;
}

bool ExchangeOp(Exchange& x, size_t offset) {
    ExchangeRequest request;
    std::int32_t assetId = 0, assetNum = 0, exGroup = 0, exNum = 0;
    if (!Decode(x, offset, request) || !Number(x, request.asset_id, "asset_id", assetId) ||
        !Number(x, request.asset_num, "asset_num", assetNum) ||
        !Number(x, request.exchange_asset_group_id, "exchange_asset_group_id", exGroup) ||
        !Number(x, request.exchange_asset_num, "exchange_asset_num", exNum))
        return false;
    for (const auto& offer : x.fixture->exchangeOffers) {
        // All four numbers must agree with one offer, so a client cannot name its own rate. The
        // ex_ members are the side that is paid: for an offer of 3 tickets for 10 ruby, exNum is
        // 10 and taken from ruby, and assetNum is 3 and added to tickets.
        if (!offer || offer->asset_id != assetId || offer->asset_num != assetNum ||
            static_cast<std::int32_t>(offer->ex_asset_group_id) != exGroup || offer->ex_asset_num != exNum)
            continue;
        std::int32_t* from = Balance(x.account->status, offer->ex_asset_group_id);
        std::int32_t* to = Balance(x.account->status, offer->asset_group_id);
        if (!from || !to) return x.Refuse("the offer trades no currency");
        if (!Pay(x, *from, exNum, "currency for the exchange")) return false;
        *to += assetNum;
        return true;
    }
    return x.Refuse("no such exchange offer");
}

// A store receipt is JSON text naming its transaction and store product.
bool ReceiptOp(Exchange& x, size_t offset) {
    PurchaseReceiptRequest request;
    if (!Decode(x, offset, request)) return false;
    json receipt = json::parse(request.receipt.value_or(""), nullptr, false);
    if (!receipt.is_object() || !receipt.contains("TransactionID") || !receipt["TransactionID"].is_string() ||
        !receipt.contains("ProductID") || !receipt["ProductID"].is_string())
        return x.Refuse("the receipt names no transaction and product");
    std::string transaction = receipt["TransactionID"].get<std::string>();
    std::string productId = receipt["ProductID"].get<std::string>();
    const ShopProduct* product = nullptr;
    for (const auto& p : x.fixture->shopProducts)
        if (p && p->storeProductId == productId) product = &*p;
    // The product is checked before CreditOnce is called, so a receipt with an unknown product
    // does not use up its transaction.
    if (!product) return x.Refuse("unknown store product " + productId);
    // A receipt sent again is answered like the first time but credits nothing more, so a client
    // that lost the answer can repeat the request. A product whose asset group is no currency
    // changes no balance here.
    if (x.server->CreditOnce(transaction)) {
        std::int32_t* balance = Balance(x.account->status, product->assetGroup);
        if (balance) *balance += product->amount + product->bonus;
        x.account->paying = true;
    }
    x.Put("060006", ListOf<std::string>{transaction});
    return true;
}

bool ConfirmOp(Exchange& x, size_t offset) {
    PurchaseConfirmRequest request;
    if (!Decode(x, offset, request)) return false;
    if (request.transaction_ids) {
        for (const auto& id : *request.transaction_ids)
            if (id) x.account->confirmed.insert(*id);
    }
    return true;
}

bool LocalPurchaseOp(Exchange& x, size_t offset) {
    ProductPurchaseRequest request;
    std::int32_t drama = 0, episode = 0, chapter = 0, count = 0;
    if (!Decode(x, offset, request) || !DramaText(x, request.drama_id, drama) ||
        !Number(x, request.episode_id, "episode_id", episode) ||
        !Number(x, request.chapter_id, "chapter_id", chapter) ||
        !Number(x, request.product_num, "product_num", count))
        return false;
    if (count < 1) return x.Refuse("product_num below 1");
    for (const auto& product : x.fixture->localProducts) {
        if (!product || product->key != request.product_key) continue;
        UserStatus& status = x.account->status;
        // Ruby is taken before the tickets are checked. If the tickets fall short, the ruby is
        // already gone from the account, and it is the restore in HandleApi that gives it back. A
        // product priced in one currency has a price of 0 in the other, which passes Pay with any
        // balance that is not negative.
        if (!Pay(x, status.ruby, product->rubyPrice * count, "ruby") ||
            !Pay(x, status.ticket, product->ticketPrice * count, "tickets"))
            return false;
        x.account->bought[*request.product_key] += count;
        return true;
    }
    return x.Refuse("unknown in-story product " + request.product_key.value_or("(none)"));
}

// A timed grant: given when its time stamp has passed, which then moves on by the interval.
template <class Request>
bool TimedGrantOp(Exchange& x, size_t offset, const char* code, std::int32_t UserStatus::*stamp,
                  std::int32_t tickets, std::int32_t interval) {
    Request request;
    if (!Decode(x, offset, request)) return false;
    UserStatus& status = x.account->status;
    // The next time counts from this call and not from the old stamp. With a stamp of 900, an
    // interval of 600 and a call at 1000, the tickets are given and the stamp becomes 1600, not
    // 1500. A call at 1200 then answers false and changes nothing. The member pointer lets refill
    // and video bonus share this code with a stamp each.
    bool granted = x.Now32() >= status.*stamp;
    if (granted) {
        status.ticket += tickets;
        status.*stamp = x.Now32() + interval;
    }
    x.Put(code, granted);
    return true;
}

bool RefillOp(Exchange& x, size_t offset) {
    const SimGrants& g = x.fixture->grants;
    return TimedGrantOp<TicketRefillRequest>(x, offset, "050011", &UserStatus::free_ticket_time_stamp,
                                             g.refillTickets, g.refillInterval);
}

bool VideoBonusOp(Exchange& x, size_t offset) {
    const SimGrants& g = x.fixture->grants;
    return TimedGrantOp<VideoBonusRequest>(x, offset, "050018", &UserStatus::video_bonus_time_stamp,
                                           g.videoBonusTickets, g.videoBonusInterval);
}

bool SpinOp(Exchange& x, size_t offset) {
    MinigameStartRequest request;
    if (!Decode(x, offset, request)) return false;
    // Tested before NextSpin, so a spin that comes too early does not use up a scripted result.
    if (x.Now32() < x.account->minigameAvailableAt) return x.Refuse("the minigame is not available yet");
    MinigameStartResult result = x.server->NextSpin();
    // Availability is overwritten for scripted results too, so a script decides the prize but not
    // the cooldown.
    result.is_available = false;
    result.available_at = x.Now32() + x.fixture->grants.minigameCooldown;
    x.account->minigameAvailableAt = result.available_at;
    x.account->status.point += result.point;
    // Holds what AdBonusOp may add later. The spin's points are credited already, so a factor ad
    // of 3 on 50 points leaves 100 more to claim, while a factor of 1 or 0 leaves nothing. The
    // next spin overwrites a bonus that was not claimed.
    x.account->lastSpinPoint = result.point * std::max(result.ad - 1, 0);
    x.Put("013001", result);
    return true;
}

bool AdBonusOp(Exchange& x, size_t offset) {
    MinigameAdBonusRequest request;
    if (!Decode(x, offset, request)) return false;
    if (x.account->lastSpinPoint <= 0) return x.Refuse("no spin to add an ad bonus to");
    x.account->status.point += x.account->lastSpinPoint;
    // Clearing the amount limits the bonus to one claim per spin; a second request is refused by
    // the test above.
    x.account->lastSpinPoint = 0;
    x.Put("013002", PointBalance{x.account->status.point});
    return true;
}

bool ChatOp(Exchange& x, size_t offset) {
    ConversationRequest request;
    if (!Decode(x, offset, request) || !SameDrama(x, request.drama_id)) return false;
    std::string message = request.message.value_or("");
    ConversationReply reply;
    // The counter rises only when the request brings no conversation id, so the first new
    // conversation is "conversation-1" and later turns keep the id the client sends.
    reply.conversation_id = request.conversation_id && !request.conversation_id->empty()
                                ? *request.conversation_id
                                : "conversation-" + std::to_string(++x.account->conversationTurns);
    reply.message = "I hear you: " + message;
    reply.emotion = "smile";
    // The wording of a message steers the reply, so both flags can be reached on purpose: "ok bye"
    // sets finished and leaves yesNo false. The search is case-sensitive.
    reply.yesNo = message.find("yes") != std::string::npos;
    reply.finished = message.find("bye") != std::string::npos;
    x.Put("090001", reply);
    return true;
}

bool FailureReportOp(Exchange& x, size_t offset) {
    RequestFailureReport report;
    if (!Decode(x, offset, report)) return false;
    x.server->RecordFailureReport(report);
    return true;
}

bool LogReportOp(Exchange& x, size_t offset) {
    ErrorReportRequest report;
    return Decode(x, offset, report);
}

// ---- the operation table ----------------------------------------------------------------------------------------

using Operation = bool (*)(Exchange&, size_t);

struct OperationEntry {
    std::string_view code;
    Operation run;
};

// Connects the codes of the envelope with their functions. A code missing here makes FindOperation
// return null, and HandleApi refuses the whole call as an unknown operation.
constexpr OperationEntry kOperations[] = {
    {"050001", UserStatusOp},
    {"011002", AnalyticsOp},
    {"070001", LanguageListOp},
    {"050007", LanguageSetOp},
    {"070002", I18nOp},
    {"010001", LoginOp},
    {"020001", DramaOp},
    {"010004", BannersOp},
    {"010006", ConstantsOp},
    {"013003", MinigameStatusOp},
    {"060001", ShopProductsOp},
    {"060002", ExchangeOffersOp},
    {"010005", NoticeOp},
    {"010007", DeeplinkBonusOp},
    {"010008", AnnouncementsOp},
    {"020002", ResourceListOp},
    {"050008", ProgressSlotOp},
    {"080001", ChapterPurchasesOp},
    {"050005", SaveListOp},
    {"050014", NicknameListOp},
    {"050004", UploadSaveOp},
    {"050015", NicknameSaveOp},
    {"011006", VolumeOp},
    {"050017", ChapterEndOp},
    {"050019", MoveSaveOp<ChapterJumpRequest>},
    {"050009", MoveSaveOp<ChapterRestartRequest>},
    {"050006", ResetOp},
    {"060004", ExchangeOp},
    {"060006", ReceiptOp},
    {"060008", ConfirmOp},
    {"080002", LocalPurchaseOp},
    {"050011", RefillOp},
    {"050018", VideoBonusOp},
    {"013001", SpinOp},
    {"013002", AdBonusOp},
    {"090001", ChatOp},
    {"011004", FailureReportOp},
    {"011005", LogReportOp},
};

Operation FindOperation(std::string_view code) {
    for (const OperationEntry& entry : kOperations)
        if (entry.code == code) return entry.run;
    return nullptr;
}

// Just the "id" of an operation map.
struct OperationId {
    NullableString id;
    static constexpr auto Wire() { return MapRecord("Operation", Key("id", &OperationId::id)); }
};

struct Position {
    std::string code;  // empty for nil
    size_t offset = 0;
};

// The operations of an envelope, or none with the reason.
std::optional<std::vector<Position>> ReadEnvelope(std::span<const std::uint8_t> body, std::string& reason) {
    MessagePackReader reader(body);
    MessagePackItem header;
    if (!reader.Read(header) || header.Kind() != MessagePackKind::Array) {
        reason = "the body is not a MessagePack array";
        return std::nullopt;
    }
    // Nil positions are kept with an empty code, so the list has as many entries as the envelope
    // and the call log shows where the gaps were.
    std::vector<Position> positions;
    for (uint32_t i = 0; i < header.count; ++i) {
        size_t at = reader.Offset();
        if (reader.TryReadNil()) {
            positions.push_back({{}, at});
            continue;
        }
        // Deserialize reads at its own offset and leaves the reader where it is. That is why Skip
        // follows below: it carries the reader over the whole map to the next position.
        Decoded<OperationId> id = Deserialize<OperationId>(body, at);
        if (!id.ok || !id.value || !id.value->id) {
            reason = "position " + std::to_string(i) + " is no operation: " + (id.ok ? "no \"id\"" : id.error);
            return std::nullopt;
        }
        positions.push_back({*id.value->id, at});
        if (!reader.Skip()) {
            reason = reader.Error();
            return std::nullopt;
        }
    }
    // The array must fill the body exactly; anything after its last element refuses the call.
    if (!reader.AtEnd()) {
        reason = "bytes after the envelope";
        return std::nullopt;
    }
    return positions;
}

// The parts are already MessagePack, so they are written raw behind their codes. The header's
// count has to equal the number of pairs that follow, which holds because the vector is written in
// full. Without parts the result is an empty map.
std::vector<std::uint8_t> AnswerBytes(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& parts) {
    std::vector<std::uint8_t> out;
    MessagePackWriter writer(out);
    writer.WriteMapHeader(static_cast<uint32_t>(parts.size()));
    for (const auto& [code, part] : parts) {
        writer.WriteString(code);
        writer.WriteRaw(part);
    }
    return out;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Narrower than IsContentName: upper-case hex digits are turned down here.
bool IsDeviceId(const std::string& text) {
    return IsContentName(text) && std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
}

void JsonAnswer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

// ---- HTTP handlers ----------------------------------------------------------------------------------------------

SimServer::SimServer(SimFixture fixture, SimServerOptions options)
    : fixture_(std::move(fixture)), options_(std::move(options)), random_(options_.seed),
      virtualNow_(options_.startTime) {}

// The listening thread has to be joined before its std::thread member is destroyed, or the program
// would terminate.
SimServer::~SimServer() { Stop(); }

std::string SimServer::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_); }

// Loads and checks the content first, then binds, then starts the listening thread. On failure it
// sets the error and returns false without having started a thread.
bool SimServer::Start(std::string& error) {
    for (const SimContentFile& file : fixture_.content) {
        std::ifstream in(fixture_.contentFolder / file.md5, std::ios::binary);
        if (!in) {
            error = "content file " + file.md5 + " is missing from " + fixture_.contentFolder.string();
            return false;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file name is its MD5. Checking it here means that a damaged fixture stops the start
        // and does not look like a download error in the client later.
        if (platform::Md5::HexOf(bytes) != file.md5) {
            error = "content file " + file.md5 + " does not hold bytes of that MD5";
            return false;
        }
        content_[file.md5] = std::move(bytes);
    }
    http_ = std::make_unique<httplib::Server>();
    http_->set_payload_max_length(size_t{16} << 20);
    http_->Post("/oauth/token", [this](const httplib::Request& rq, httplib::Response& rs) { HandleToken(rq, rs); });
    http_->Post("/api", [this](const httplib::Request& rq, httplib::Response& rs) { HandleApi(rq, rs); });
    http_->Get(R"(/content/([0-9A-Fa-f]{32}))",
               [this](const httplib::Request& rq, httplib::Response& rs) { HandleContent(rq, rs); });
    // Binding is separate from listening so that the port is known before any answer is built;
    // BaseUrl needs it when port 0 lets the system choose. Both branches give -1 when binding
    // fails.
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host);
    } else {
        port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        http_.reset();
        return false;
    }
    // listen_after_bind blocks until the server is stopped, so it gets its own thread. Waiting for
    // is_running lets the caller send requests or call Stop as soon as Start returns.
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: stalled handlers are released first, since the join would otherwise wait for
// their time limit. The server object goes last, because the thread uses it until joined. A second
// call finds no server and no joinable thread and does nothing.
void SimServer::Stop() {
    ReleaseStalls();
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

void SimServer::HandleToken(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    ++tokenRequests_;
    // This error comes with HTTP status 200, so a client has to look into the body to notice it.
    if (tokenErrorMode_) return JsonAnswer(response, 200, {{"error", "invalid_client"}});
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    auto field = [&](const char* name) -> std::string {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    // Keeps the first field that fails, in the order tested, so the rejection log names one exact
    // cause. A missing field reads as empty text and fails its test the same way.
    const char* wrong = nullptr;
    std::string appType = field("app_type_id");
    if (field("grant_type") != "password") wrong = "grant_type";
    else if (field("client_id") != options_.clientId) wrong = "client_id";
    else if (field("client_secret") != options_.clientSecret) wrong = "client_secret";
    else if (!IsDeviceId(field("username"))) wrong = "username";
    else if (!IsDeviceId(field("password"))) wrong = "password";
    else if (field("package_name") != fixture_.packageName) wrong = "package_name";
    else if (appType != "1" && appType != "2" && appType != "3") wrong = "app_type_id";
    else if (field("scope") != "*") wrong = "scope";
    if (wrong) {
        rejections_.push_back({0, "token", std::string("wrong or missing form field ") + wrong});
        return JsonAnswer(response, 401, {{"error", "invalid_request"}});
    }
    bool created = false;
    SimAccount& account = AccountOf(field("username"), created);
    // The first request for a username creates the account and fixes its password; later requests
    // must repeat it.
    if (created) account.password = field("password");
    if (account.password != field("password")) {
        rejections_.push_back({0, "token", "the password does not match the account"});
        return JsonAnswer(response, 401, {{"error", "invalid_grant"}});
    }
    std::string token = NewToken();
    // HandleApi finds the account through this entry. Older tokens of the same account stay in the
    // map until InvalidateTokens clears it.
    tokens_[token] = field("username");
    JsonAnswer(response, 200,
               {{"access_token", token},
                {"token_type", "Bearer"},
                {"expires_in", 3600},
                {"refresh_token", NewToken()},
                {"is_init", created ? 1 : 0}});
}

void SimServer::HandleApi(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    // Counting starts at 1, which leaves 0 free: in a fault it matches any call, and in the
    // rejection log it marks a token request.
    int number = ++apiCalls_;
    std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(request.body.data()),
                                       request.body.size());
    std::string reason;
    // The envelope is read before the token is checked, so the call log and fault matching know
    // the operations. A bad envelope is still logged, with no operations, and is refused further
    // down, after the token check.
    auto positions = ReadEnvelope(body, reason);
    SimCall call;
    call.number = number;
    if (positions)
        for (const Position& p : *positions) call.operations.push_back(p.code);
    for (const auto& [name, value] : request.headers)
        if (name.rfind("X-", 0) == 0) call.headers[name] = value;
    calls_.push_back(call);
    std::string first;
    if (positions) {
        for (const Position& p : *positions) {
            if (!p.code.empty()) {
                first = p.code;
                break;
            }
        }
    }

    // Taken before the token check, so a fault can hit a call that has no valid token, and it is
    // used up by that call.
    std::optional<SimFault> fault = TakeFault(number, first, false);
    response.set_header("Content-Type", "application/x-msgpack");
    // Ends a call with a status code and the single byte 0x80, an empty MessagePack map, so the
    // client can still decode the body. The result travels in the X-Status header and not in the
    // HTTP status.
    auto status = [&](const std::string& value) {
        response.set_header("X-Status", value);
        response.set_content(std::string(1, '\x80'), "application/x-msgpack");
    };
    if (fault) {
        switch (fault->kind) {
            case SimFaultKind::Status:
                if (fault->status == "100") {
                    if (fault->maintenanceTill != 0)
                        response.set_header("X-MaintenanceTill", std::to_string(fault->maintenanceTill));
                    if (!fault->maintenanceFb.empty()) response.set_header("X-MaintenanceFb", fault->maintenanceFb);
                    if (!fault->maintenanceVk.empty()) response.set_header("X-MaintenanceVk", fault->maintenanceVk);
                }
                return status(fault->status);
            case SimFaultKind::Http500:
                response.status = 500;
                return;
            case SimFaultKind::ResetConnection:
                // Announces 64 bytes and then fails the provider before sending any, so the client
                // sees the connection break in the middle of an answer.
                response.set_content_provider(
                    size_t{64}, "application/x-msgpack",
                    [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            case SimFaultKind::Stall:
                // StallCall locks the mutex itself, so it must be free here. This also lets other
                // requests go on while this one hangs.
                lock.unlock();
                StallCall(options_.stall);
                response.status = 503;
                return;
            default:
                break;  // body faults apply to the answer below
        }
    }

    auto bearer = request.get_header_value("Authorization");
    // A missing header, another scheme and an unknown token all end in the same status.
    auto token = bearer.rfind("Bearer ", 0) == 0 ? tokens_.find(bearer.substr(7)) : tokens_.end();
    if (token == tokens_.end()) return status("4");
    if (!positions) {
        rejections_.push_back({number, {}, reason});
        return status("2");
    }

    bool created = false;
    SimAccount& account = AccountOf(token->second, created);
    // A full copy of the account, taken before the first operation. The account variable is a
    // reference into the map, so assigning the copy back after a refusal undoes what the earlier
    // operations of the call did. Records kept by the server itself, such as analytics payloads,
    // are not part of it.
    SimAccount before = account;
    Exchange x;
    x.body = body;
    x.call = number;
    x.firstOperation = first;
    x.account = &account;
    x.fixture = &fixture_;
    x.options = &options_;
    x.server = this;
    x.now = NowLocked();
    bool ok = true;
    // Operations run in envelope order on one Exchange, so each sees the changes of those before
    // it. The first refusal ends the loop and x.operation then names the one at fault for the log.
    for (const Position& p : *positions) {
        if (p.code.empty()) continue;
        x.operation = p.code;
        Operation run = FindOperation(p.code);
        ok = run ? run(x, p.offset) : x.Refuse("unknown operation");
        if (!ok) break;
    }
    if (!ok) {
        account = before;  // a refused call changes nothing
        rejections_.push_back({number, x.operation, x.refusal});
        return status("2");
    }

    // The faults from here on damage only the answer. The operations have run and their changes
    // stay, as when a real answer is lost on the way back.
    if (fault && fault->kind == SimFaultKind::MissingPart)
        std::erase_if(x.parts, [&](const auto& part) { return part.first == fault->part; });
    if (fault && fault->kind == SimFaultKind::WrongTypedMember && !x.parts.empty()) {
        // Prefers the user status, where one member gets the wrong type inside a valid map.
        // Without that part, the first part is replaced as a whole.
        auto target = std::find_if(x.parts.begin(), x.parts.end(), [](const auto& p) { return p.first == "050001"; });
        std::vector<std::uint8_t> wrong;
        MessagePackWriter writer(wrong);
        if (target != x.parts.end()) {
            writer.WriteMapHeader(1);
            writer.WriteString("ticket");
            writer.WriteString("five");  // an int member as text
        } else {
            target = x.parts.begin();
            writer.WriteString("wrong-typed");  // a record or list part as text
        }
        target->second = std::move(wrong);
    }
    std::vector<std::uint8_t> answer = AnswerBytes(x.parts);
    // Cuts the encoded map in the middle. An answer without parts is one byte long and becomes
    // empty.
    if (fault && fault->kind == SimFaultKind::TruncatedBody) answer.resize(answer.size() / 2);
    // MessagePack leaves the byte 0xC1 unassigned, so a decoder fails at the first byte.
    if (fault && fault->kind == SimFaultKind::GarbageBody) answer = {0xC1, 0xC1, 0x00, 0xFF, 0xC1};
    for (const auto& [name, value] : x.headers) response.set_header(name, value);
    response.set_header("X-Status", "1");
    response.set_content(Text(answer), "application/x-msgpack");
}

void SimServer::HandleContent(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    std::string name = request.matches[1];
    // The route accepts both cases, while the counters, faults and files are looked up by the
    // lower-case name.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // Counted before the fault and the key check, so requests answered with 404 or 403 count as
    // well.
    ++contentRequests_[name];
    std::optional<SimFault> fault = TakeFault(0, name, true);
    auto file = content_.find(name);
    const SimContentFile* entry = fixture_.FindContent(name);
    if (file == content_.end() || !entry || (fault && fault->kind == SimFaultKind::ContentNotFound)) {
        response.status = 404;
        return;
    }
    if (!entry->key.empty()) {
        std::string algorithm = request.get_header_value("x-amz-server-side-encryption-customer-algorithm");
        std::string key = request.get_header_value("x-amz-server-side-encryption-customer-key");
        std::string keyMd5 = request.get_header_value("x-amz-server-side-encryption-customer-key-MD5");
        // The headers follow S3's scheme for customer-provided keys: the key in Base64, and the
        // Base64 of the MD5 of the raw key bytes. Hashing the Base64 text in its place would not
        // match.
        platform::Md5Digest digest = platform::Md5::Of(entry->key);
        if (algorithm != "AES256" || key != platform::Base64Encode(entry->key) ||
            keyMd5 != platform::Base64Encode(std::span<const std::uint8_t>(digest))) {
            response.status = 403;  // the store refuses a keyed object without its key
            return;
        }
    }
    std::string body = Text(file->second);
    response.set_header("x-amz-meta-customhash", name);
    // Changes one byte in the middle, so the length and the hash header still look right and only
    // a check of the content's MD5 can notice. In a body of 5 bytes, the byte at index 2 changes.
    if (fault && fault->kind == SimFaultKind::ContentCorrupt && !body.empty()) body[body.size() / 2] ^= 0x5A;
    response.set_content(body, "application/octet-stream");
}

// Returns the first queued fault that fits, so the order of AddFault calls decides between
// several. Content faults and API faults share the queue but match only their own kind of request;
// for content, the operation field is compared with the file name. An empty operation fits any.
// Expects the lock to be held.
std::optional<SimFault> SimServer::TakeFault(int callNumber, std::string_view operation, bool content) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        bool isContent = it->kind == SimFaultKind::ContentNotFound || it->kind == SimFaultKind::ContentCorrupt;
        if (isContent != content) continue;
        if (!it->operation.empty() && it->operation != operation) continue;
        if (!content && it->callNumber != 0 && it->callNumber != callNumber) continue;
        // Copied first, because the erase below destroys the queued entry. A fault with times 2
        // hits two requests and is then removed; with times 0 it stays until ClearFaults.
        SimFault hit = *it;
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
        return hit;
    }
    return std::nullopt;
}

// The wait gives up the mutex while sleeping. The predicate keeps early wake-ups from ending the
// stall, and since ReleaseStalls leaves its flag set, later stalls end at once.
void SimServer::StallCall(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    stallReleased_.wait_for(lock, limit, [this] { return stallsReleased_; });
}

// Finds or creates the account of a uuid, and reports which through created. Expects the lock to
// be held.
SimAccount& SimServer::AccountOf(const std::string& uuid, bool& created) {
    auto it = accounts_.find(uuid);
    created = it == accounts_.end();
    if (!created) return it->second;
    SimAccount& account = accounts_[uuid];
    account.status = fixture_.startStatus;
    // The entry was inserted just above and is already counted, so the first account becomes
    // "user-1".
    account.identifier = "user-" + std::to_string(accounts_.size());
    account.status.identifier = account.identifier;
    // A start status without a language takes the first one offered, since saves are stored and
    // found under the account's language.
    if (account.status.lang == 0 && !fixture_.languages.empty() && fixture_.languages.front())
        account.status.lang = fixture_.languages.front()->id;
    if (options_.sampleSaves) account.saves = fixture_.sampleSaves;
    return account;
}

// Reads the clock without locking, for callers that hold the mutex already; Now is the version for
// everyone else.
std::int64_t SimServer::NowLocked() const {
    if (options_.virtualClock) return virtualNow_;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string SimServer::NewToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    // Draws from the same generator as NextSpin, so with a given seed the tokens issued also
    // influence which spins follow.
    for (int i = 0; i < 32; ++i) token.push_back(kHex[random_() % 16]);
    return token;
}

// ---- control ----------------------------------------------------------------------------------------------------

void SimServer::AddFault(SimFault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void SimServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// The next API call with an old token gets the same status as one without a token. The accounts
// remain, so a client can fetch a new token and go on.
void SimServer::InvalidateTokens() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

void SimServer::SetTokenErrorMode(bool on) {
    std::lock_guard lock(mutex_);
    tokenErrorMode_ = on;
}

void SimServer::SetSecondLanguage(bool on) {
    std::lock_guard lock(mutex_);
    options_.secondLanguage = on;
}

bool SimServer::SecondLanguage() const { return options_.secondLanguage; }  // called with the lock held

// Switches to the virtual clock for good: time then stands still until SetNow or Advance moves it.
void SimServer::SetNow(std::int64_t unixSeconds) {
    std::lock_guard lock(mutex_);
    options_.virtualClock = true;
    virtualNow_ = unixSeconds;
}

void SimServer::Advance(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    // When the real clock was in use, the virtual one starts from the current system time, so the
    // jump is relative to now. After SetNow(1000), Advance(60) gives 1060.
    if (!options_.virtualClock) {
        options_.virtualClock = true;
        virtualNow_ = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    }
    virtualNow_ += seconds;
}

std::int64_t SimServer::Now() const {
    std::lock_guard lock(mutex_);
    return NowLocked();
}

void SimServer::ScriptSpins(std::vector<MinigameStartResult> results) {
    std::lock_guard lock(mutex_);
    // Replaces whatever was left of an earlier script; it does not add to it.
    scriptedSpins_.assign(results.begin(), results.end());
}

MinigameStartResult SimServer::NextSpin() {  // called with the lock held
    if (!scriptedSpins_.empty()) {
        MinigameStartResult next = scriptedSpins_.front();
        scriptedSpins_.pop_front();
        return next;
    }
    static constexpr std::int32_t kPoints[] = {10, 20, 50, 100};
    // The prize number is the index plus one: index 2 gives prize 3 with 50 points. The ad factor
    // of 2 then lets AdBonusOp add the same 50 once more.
    std::uint32_t prize = random_() % 4;
    MinigameStartResult result;
    result.prize = static_cast<std::int32_t>(prize) + 1;
    result.point = kPoints[prize];
    result.ad = 2;
    result.adnetwork = "sim";
    return result;
}

bool SimServer::CreditOnce(const std::string& transaction) {  // called with the lock held
    // insert reports whether the id was new. The set belongs to the server, so a transaction
    // counts once across all accounts.
    return creditedTransactions_.insert(transaction).second;
}

// The three recorders take no lock, because operations call them while HandleApi holds the mutex;
// locking it again on the same thread would be undefined.
void SimServer::RecordAnalytics(std::string payload) { analyticsPayloads_.push_back(std::move(payload)); }
void SimServer::RecordVolume(const VolumeReportRequest& report) { volumeReports_.push_back(report); }
void SimServer::RecordFailureReport(const RequestFailureReport& report) { failureReports_.push_back(report); }

// Stores a save under the same key rule as UploadSaveOp but without its checks: the language and
// the place in the story are taken as given.
void SimServer::PutSave(const std::string& uuid, ServerSaveRecord save) {
    std::lock_guard lock(mutex_);
    bool created = false;
    SimAccount& account = AccountOf(uuid, created);
    ServerSaveRecord* stored = FindSave(account, save.drama_id, save.episode_id, save.save_slot, save.language_id);
    if (stored) *stored = std::move(save);
    else account.saves.push_back(std::move(save));
}

// Overwrites the three balances and does not add to them. An unknown uuid gets an account first.
void SimServer::SetBalances(const std::string& uuid, std::int32_t ticket, std::int32_t ruby, std::int32_t point) {
    std::lock_guard lock(mutex_);
    bool created = false;
    SimAccount& account = AccountOf(uuid, created);
    account.status.ticket = ticket;
    account.status.ruby = ruby;
    account.status.point = point;
}

void SimServer::ReleaseStalls() {
    {
        // The flag is set under the lock, so a handler about to wait cannot miss it between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex_);
        stallsReleased_ = true;
    }
    stallReleased_.notify_all();
}

// This and the getters below return copies made under the lock, so a caller can read them while
// the server goes on handling requests.
std::vector<SimCall> SimServer::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<SimRejection> SimServer::Rejections() const {
    std::lock_guard lock(mutex_);
    return rejections_;
}

std::vector<RequestFailureReport> SimServer::FailureReports() const {
    std::lock_guard lock(mutex_);
    return failureReports_;
}

std::vector<std::string> SimServer::AnalyticsPayloads() const {
    std::lock_guard lock(mutex_);
    return analyticsPayloads_;
}

std::vector<VolumeReportRequest> SimServer::VolumeReports() const {
    std::lock_guard lock(mutex_);
    return volumeReports_;
}

int SimServer::TokenRequests() const {
    std::lock_guard lock(mutex_);
    return tokenRequests_;
}

int SimServer::ContentRequests(std::string_view md5) const {
    std::lock_guard lock(mutex_);
    // Names are counted in lower case, so the MD5 has to be passed that way. A file not asked for
    // yet gives 0.
    auto it = contentRequests_.find(std::string(md5));
    return it == contentRequests_.end() ? 0 : it->second;
}

// Looks the account up without creating one, unlike PutSave and SetBalances. The copy does not
// follow later changes.
std::optional<SimAccount> SimServer::Account(const std::string& uuid) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(uuid);
    if (it == accounts_.end()) return std::nullopt;
    return it->second;
}

}  // namespace plotwave::tools::sim
