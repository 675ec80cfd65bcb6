/*
 * Turns the simulated server's JSON fixture into a SimFixture and back, and answers lookups in the
 * result. Load reads and parses the file, then hands the value to FromJson, which passes each
 * member through Part or Int, or checks it in place. An absent member keeps its default, and the
 * first error found ends the read with no fixture. ToJson writes the same member names but leaves
 * out the content folder, so a file saved from it and loaded again gets the folder beside it.
 */
#include "tools/sim-server/SimFixture.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "tools/sim-server/WireJson.h"

namespace plotwave::tools::sim {

namespace {

using nlohmann::json;

// Reads member `key` of `object` (absent: `out` unchanged) as a wire value.
template <class T>
bool Part(const json& object, const char* key, T& out, std::string& error) {
    // find also gives end() on a value that is not an object, so such a value counts as having no
    // members.
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (FromWireJson(*it, out, error)) return true;
    // Puts the member's name in front of the codec's own reason, so the message tells where in the
    // fixture it failed.
    error = std::string("fixture \"") + key + "\": " + error;
    return false;
}

// Like Part, but for plain numbers. The check goes by how the JSON was written: 3 passes, while
// 3.0, "3" and null are refused.
bool Int(const json& object, const char* key, std::int32_t& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number_integer()) {
        error = std::string("fixture \"") + key + "\": not an integer";
        return false;
    }
    out = it->get<std::int32_t>();
    return true;
}

}  // namespace

// Compares with literal ranges, so the result does not depend on the locale and a negative char is
// simply refused. A name that passes has no dot or path separator in it.
bool IsContentName(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

std::optional<SimFixture> SimFixture::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open fixture " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: bad or empty text gives a discarded value, which is
    // tested next.
    json parsed = json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) {
        error = "fixture " + file.string() + " is not JSON";
        return std::nullopt;
    }
    auto fixture = FromJson(parsed, error);
    // Applies only when the JSON named no folder: "/data/fixture.json" gives "/data/content". A
    // relative folder named in the JSON is kept as written and not resolved against the file.
    if (fixture && fixture->contentFolder.empty()) fixture->contentFolder = file.parent_path() / "content";
    return fixture;
}

std::optional<SimFixture> SimFixture::FromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "fixture is not a JSON object";
        return std::nullopt;
    }
    SimFixture f;
    // A package name or content folder of the wrong type is ignored without an error, unlike the
    // wire parts below.
    if (auto it = j.find("package_name"); it != j.end() && it->is_string()) f.packageName = it->get<std::string>();
    if (auto it = j.find("content_folder"); it != j.end() && it->is_string())
        f.contentFolder = it->get<std::string>();
    // The chain stops at the first failure, so `error` describes that member and later ones are
    // not read.
    bool ok = Part(j, "drama", f.drama, error) && Part(j, "start_status", f.startStatus, error) &&
              Part(j, "shop_products", f.shopProducts, error) &&
              Part(j, "exchange_offers", f.exchangeOffers, error) &&
              Part(j, "local_products", f.localProducts, error) && Part(j, "languages", f.languages, error) &&
              Part(j, "extra_languages", f.extraLanguages, error) && Part(j, "banners", f.banners, error) &&
              Part(j, "announcements", f.announcements, error) && Part(j, "constants", f.constants, error);
    if (!ok) return std::nullopt;
    if (auto it = j.find("texts"); it != j.end()) {
        if (!it->is_object()) {
            error = "fixture \"texts\": not an object of language ids";
            return std::nullopt;
        }
        for (const auto& [id, entries] : it->items()) {
            std::int32_t languageId = 0;
            try {
                // JSON keys are strings while the map uses numbers, so "7" fills texts[7]. stoi
                // throws on text without a leading number and on one too large for an int, and
                // both end up in the same message.
                languageId = std::stoi(id);
            } catch (const std::exception&) {
                error = "fixture \"texts\": \"" + id + "\" is not a language id";
                return std::nullopt;
            }
            if (!FromWireJson(entries, f.texts[languageId], error)) {
                error = "fixture \"texts\" > " + id + ": " + error;
                return std::nullopt;
            }
        }
    }
    if (auto it = j.find("grants"); it != j.end()) {
        // Already holds the SimGrants defaults, so a fixture that gives just "refill_interval"
        // still refills 3 tickets.
        SimGrants& g = f.grants;
        ok = Part(*it, "login_bonus", g.loginBonus, error) && Part(*it, "chapter_end_bonus", g.chapterEndBonus, error) &&
             Int(*it, "refill_tickets", g.refillTickets, error) && Int(*it, "refill_interval", g.refillInterval, error) &&
             Int(*it, "video_bonus_tickets", g.videoBonusTickets, error) &&
             Int(*it, "video_bonus_interval", g.videoBonusInterval, error) &&
             Int(*it, "minigame_cooldown", g.minigameCooldown, error) &&
             Int(*it, "deeplink_bonus", g.deeplinkBonus, error);
        if (!ok) return std::nullopt;
    }
    if (auto it = j.find("sample_saves"); it != j.end()) {
        // List elements on the wire may be null, but sampleSaves holds plain records. Decoding
        // into a temporary list lets the nulls be dropped: a save, a null and a save leave two.
        server::ListOf<server::ServerSaveRecord> saves;
        if (!Part(j, "sample_saves", saves, error)) return std::nullopt;
        for (auto& save : saves)
            if (save) f.sampleSaves.push_back(*save);
    }
    if (auto it = j.find("content"); it != j.end()) {
        if (!it->is_array()) {
            error = "fixture \"content\": not a list";
            return std::nullopt;
        }
        for (const json& entry : *it) {
            SimContentFile file;
            // The order matters: [] on a const object requires the key to exist, so contains has
            // to be asked first, and the type is checked before the string is taken.
            if (!entry.is_object() || !entry.contains("md5") || !entry["md5"].is_string() ||
                !IsContentName(entry["md5"].get<std::string>())) {
                error = "fixture \"content\": an entry without a 32-digit \"md5\"";
                return std::nullopt;
            }
            file.md5 = entry["md5"].get<std::string>();
            // IsContentName accepts both cases, but FindContent compares exactly, so names are
            // stored in lower case. The cast keeps tolower's argument in its valid range.
            for (char& c : file.md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Key and name are optional and stay empty when absent or not a string, whereas a
            // "size_kb" that is not an integer rejects the whole fixture.
            if (entry.contains("key") && entry["key"].is_string()) file.key = entry["key"].get<std::string>();
            if (entry.contains("name") && entry["name"].is_string()) file.name = entry["name"].get<std::string>();
            if (!Int(entry, "size_kb", file.sizeKb, error)) return std::nullopt;
            f.content.push_back(std::move(file));
        }
    }
    return f;
}

json SimFixture::ToJson() const {
    json j = json::object();
    j["package_name"] = packageName;
    j["drama"] = ToWireJson(drama);
    j["start_status"] = ToWireJson(startStatus);
    j["shop_products"] = ToWireJson(shopProducts);
    j["exchange_offers"] = ToWireJson(exchangeOffers);
    j["local_products"] = ToWireJson(localProducts);
    j["languages"] = ToWireJson(languages);
    j["extra_languages"] = ToWireJson(extraLanguages);
    json byLanguage = json::object();
    // Object keys must be strings, so the id is written as text and FromJson turns it back into a
    // number.
    for (const auto& [id, entries] : texts) byLanguage[std::to_string(id)] = ToWireJson(entries);
    j["texts"] = byLanguage;
    j["banners"] = ToWireJson(banners);
    j["announcements"] = ToWireJson(announcements);
    j["constants"] = ToWireJson(constants);
    // nlohmann::json makes an object of a braced list when every element is a pair that starts
    // with a string.
    j["grants"] = {
        {"login_bonus", ToWireJson(grants.loginBonus)},
        {"chapter_end_bonus", ToWireJson(grants.chapterEndBonus)},
        {"refill_tickets", grants.refillTickets},
        {"refill_interval", grants.refillInterval},
        {"video_bonus_tickets", grants.videoBonusTickets},
        {"video_bonus_interval", grants.videoBonusInterval},
        {"minigame_cooldown", grants.minigameCooldown},
        {"deeplink_bonus", grants.deeplinkBonus},
    };
    // Wraps the plain records in the nullable elements the codec expects, the reverse of what
    // FromJson does.
    server::ListOf<server::ServerSaveRecord> saves(sampleSaves.begin(), sampleSaves.end());
    j["sample_saves"] = ToWireJson(saves);
    json files = json::array();
    for (const SimContentFile& file : content)
        files.push_back({{"md5", file.md5}, {"key", file.key}, {"name", file.name}, {"size_kb", file.sizeKb}});
    j["content"] = files;
    return j;
}

// Expects lower-case digits, as stored. If two entries share a name, the first wins. The pointer
// refers into `content` and is good only until that vector changes.
const SimContentFile* SimFixture::FindContent(std::string_view md5) const {
    for (const SimContentFile& file : content)
        if (file.md5 == md5) return &file;
    return nullptr;
}

const server::LanguageInfo* SimFixture::FindLanguage(std::int32_t id) const {
    // The regular list comes first, so it wins if an id is in both. Null elements are skipped, and
    // the result points into the fixture, so it must not be kept past a change to the lists.
    for (const auto* list : {&languages, &extraLanguages})
        for (const auto& language : *list)
            if (language && language->id == id) return &*language;
    return nullptr;
}

}  // namespace plotwave::tools::sim
