/*
 * Turns a drama's JSON sources into container files, an XML manifest and a server fixture. Build
 * drives the run: it reads drama.json, walks episodes and chapters while converting or copying the
 * files they name, then stores the drama record, the manifest and the output folder. One
 * BuildState is shared by the steps and holds the files made so far, by name and by MD5, together
 * with the error list of the result. Most steps report a problem and carry on, so one run can show
 * several, and a single check ahead of the manifest stops a failed build before the output folder
 * is touched. The manifest looks hashes up by name, so the files it lists must have been added
 * first.
 */
#include "tools/storybuild/StoryBuilder.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "platform/codec/Md5.h"
#include "storage/BinarySerializer.h"
#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/DramaData.h"
#include "story/Scene2DData.h"
#include "scene2d/SceneRecords.h"
#include "tools/sim-server/SimFixture.h"
#include "tools/storybuild/StoredLists.h"
#include "tools/storybuild/StoryJson.h"

namespace plotwave::tools::storybuild {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One build: what it has made so far and what went wrong.
class BuildState {
public:
    // The error list is held by reference: Build passes the one inside its result, so whatever is
    // reported here is already in the result at each return.
    BuildState(fs::path source, std::vector<std::string>& errors) : source_(std::move(source)), errors_(errors) {}

    // The constant false lets a bool function report and fail in one return statement, as Int
    // does.
    bool Error(const std::string& where, const std::string& message) {
        errors_.push_back(where + ": " + message);
        return false;
    }

    // A source file by its path relative to the source folder, which it may not leave.
    std::optional<std::vector<std::uint8_t>> Read(const std::string& relative, const std::string& where) {
        // The check works on the text of the path, before the disk is touched. An empty name is
        // refused too, as it would stand for the folder itself.
        fs::path path(relative);
        bool inside = !relative.empty() && !path.is_absolute();
        // Whole path parts are compared: "a/../b.png" is refused even though it would end up
        // inside, while "a..b.png" passes.
        for (const auto& part : path) inside = inside && part != "..";
        if (!inside) {
            Error(where, "\"" + relative + "\" is not a path inside the drama's folder");
            return std::nullopt;
        }
        // Binary mode keeps the bytes as they are on disk; the MD5 and the size are taken from
        // them.
        std::ifstream in(source_ / path, std::ios::binary);
        if (!in) {
            Error(where, "cannot read \"" + relative + "\"");
            return std::nullopt;
        }
        // An empty file gives an empty vector, not nullopt, so callers can take nullopt to mean a
        // reported failure.
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::optional<json> ReadJson(const std::string& relative, const std::string& where) {
        auto bytes = Read(relative, where);
        if (!bytes) return std::nullopt;
        // With exceptions turned off, a syntax error comes back as a discarded value, which the
        // next test turns into an ordinary build error.
        json parsed = json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (parsed.is_discarded()) {
            Error(relative, "not JSON");
            return std::nullopt;
        }
        return parsed;
    }

    // Adds a file under its resource name (once per name) and returns its content name.
    std::string Add(const std::string& name, std::vector<std::uint8_t> bytes) {
        // The first file under a name wins: a later Add with that name drops its bytes and returns
        // the first file's MD5. Two chapters may thus list the same source without a second entry.
        if (auto it = byName_.find(name); it != byName_.end()) return files_[it->second].md5;
        BuiltFile file;
        file.name = name;
        file.md5 = platform::Md5::HexOf(bytes);
        file.size = bytes.size();
        // The size before push_back is the position the new entry gets. Positions stay valid when
        // files_ grows, where pointers into it would not.
        byName_[name] = files_.size();
        files_.push_back(file);
        // Files with equal bytes but different names share one entry here, while each keeps its
        // own in files_. The move comes last because the hash and the size above still need the
        // bytes.
        content_[file.md5] = std::move(bytes);
        return file.md5;
    }
    // Copies a source file as it is; its name is its path. Empty when it cannot be read.
    std::string Copy(const std::string& relative, const std::string& where) {
        // Testing the name first saves reading a shared picture from disk again. As the name is
        // known to be there, the [] lookup inserts nothing.
        if (byName_.count(relative)) return files_[byName_[relative]].md5;
        auto bytes = Read(relative, where);
        return bytes ? Add(relative, std::move(*bytes)) : std::string();
    }

    // The file must have been added before: a name not known yet is passed over without an error.
    void SetKey(const std::string& name, const std::string& key) {
        if (auto it = byName_.find(name); it != byName_.end()) files_[it->second].key = key;
    }

    std::vector<BuiltFile>& Files() { return files_; }
    const std::map<std::string, std::vector<std::uint8_t>>& Content() const { return content_; }
    // The list is shared with StoryJson through Errors(), so problems found while reading records
    // count here as well.
    bool Failed() const { return !errors_.empty(); }
    std::vector<std::string>& Errors() { return errors_; }

private:
    fs::path source_;
    std::vector<std::string>& errors_;
    // In the order of adding; byName_ holds positions in this list, so entries must not be removed
    // or reordered.
    std::vector<BuiltFile> files_;
    std::map<std::string, size_t> byName_;
    std::map<std::string, std::vector<std::uint8_t>> content_;  // by MD5
};

// "chapters/one.json" becomes "chapters/one.bytes", with forward slashes on each platform so that
// names and manifest come out the same. A source with another extension keeps its name; as a story
// or scene it then collides with its own source name and Build's later check refuses it.
std::string BuiltName(const std::string& source) {
    fs::path path(source);
    if (path.extension() == ".json") path.replace_extension(".bytes");
    return path.generic_string();
}

// On failure the error is recorded and nullopt returned. Callers may still list the name
// afterwards, because the recorded error stops the build before the manifest looks that name up.
template <class T>
std::optional<std::vector<std::uint8_t>> Stored(BuildState& build, const T& value, const std::string& what) {
    auto bytes = storage::BinarySerializer::Serialize(value);
    if (!bytes) build.Error(what, "the serializer could not write it");
    return bytes;
}

// A value of another type is treated like a missing one: the fallback is returned and nothing is
// reported.
std::string Text(const json& object, const char* key, const std::string& fallback = {}) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// On a missing or mistyped value "out" keeps what the caller put there, so the caller's initial
// value is the default. Not being required excuses only absence: a present "serial" that is a text
// is still an error.
bool Int(BuildState& build, const json& object, const char* key, const std::string& where, std::int32_t& out,
         bool required = true) {
    auto it = object.find(key);
    if (it == object.end() && !required) return true;
    if (it == object.end() || !it->is_number_integer())
        return build.Error(where, std::string("\"") + key + "\" must be an integer");
    out = it->get<std::int32_t>();
    return true;
}

// The in-story products of a chapter's paid choices, priced from the chapter's "premium_ruby".
void PaidChoices(const story::Chapter& chapter, const std::string& chapterId, std::int32_t rubyPrice,
                 server::ChapterPurchase base, server::ListOf<server::ChapterPurchase>& products) {
    // Group and index must advance as the code below does for made ids to stay the same. Take
    // chapter "c1" whose first state has a free and a premium choice without ids: they get
    // choice_c1_0_0 and choice_c1_0_1, and the second becomes a product. A next state whose
    // choices all carry their own ids leaves group at 1, so the first unnamed choice after it is
    // choice_c1_1_0.
    int group = 0;
    for (const auto& state : Items(chapter.states)) {
        if (!state) continue;
        int index = 0;
        for (const auto& command : Items(state->commands)) {
            // A null command also casts to null and is skipped here.
            auto* choice = dynamic_cast<story::commands::ui::Choice*>(command.get());
            if (!choice) continue;
            std::string id;
            if (choice->purchaseID && !choice->purchaseID->empty()) {
                id = *choice->purchaseID;
            } else {
                // The index moves on for free choices too, because the premium test comes after
                // this line. Testing for premium first would shift the ids of the paid choices
                // that follow a free one.
                id = StoryBuilder::GeneratedPurchaseId(chapterId, group, index++);
            }
            if (!dynamic_cast<story::commands::ui::PremiumChoice*>(command.get())) continue;
            // The base carries what is the same for the whole chapter; the key and the price are
            // filled in per choice.
            server::ChapterPurchase product = base;
            product.key = id;
            product.rubyPrice = rubyPrice;
            products.emplace_back(product);
        }
        // A state that used no made id does not use up a group number.
        if (index > 0) ++group;
    }
}

// The episodeAssets and chapters lists run in parallel, one entry per episode. Each asset name
// must be a key of md5ByName, since at() throws on an unknown one; Build calls this after its
// error check, when the listed names have files.
std::string ManifestXml(const json& drama, const std::vector<std::vector<std::string>>& episodeAssets,
                        const std::vector<std::vector<json>>& chapters,
                        const std::map<std::string, std::string>& md5ByName) {
    pugi::xml_document doc;
    pugi::xml_node manifest = doc.append_child("manifest");
    manifest.append_attribute("data") = Text(drama, "data_file", "drama.bytes").c_str();
    pugi::xml_node episodes = manifest.append_child("episodes");
    auto asset = [&](pugi::xml_node assets, const std::string& name) {
        pugi::xml_node node = assets.append_child("asset");
        node.append_attribute("hash") = md5ByName.at(name).c_str();
        node.append_attribute("path") = name.c_str();
    };
    for (size_t e = 0; e < episodeAssets.size(); ++e) {
        pugi::xml_node episode = episodes.append_child("episode");
        pugi::xml_node assets = episode.append_child("assets");
        for (const std::string& name : episodeAssets[e]) asset(assets, name);
        pugi::xml_node folders = episode.append_child("chapters");
        for (const json& chapter : chapters[e]) {
            pugi::xml_node folder = folders.append_child("chapter");
            folder.append_attribute("path") = chapter["path"].get<std::string>().c_str();
            folder.append_attribute("canvas") = chapter["canvas"].get<std::string>().c_str();
            pugi::xml_node files = folder.append_child("assets");
            for (const json& name : chapter["assets"]) asset(files, name.get<std::string>());
            pugi::xml_node metrics = folder.append_child("metrics");
            // A text metric is written without JSON quotes, other values as their JSON text:
            // "fast" gives fast, 3 gives 3 and true gives true.
            for (const auto& [k, v] : chapter["metrics"].items()) {
                pugi::xml_node m = metrics.append_child("m");
                m.append_attribute("k") = k.c_str();
                m.append_attribute("v") = v.is_string() ? v.get<std::string>().c_str() : v.dump().c_str();
            }
        }
    }
    // The XML is made as a string because the same bytes are hashed, stored in content and written
    // as manifest.xml.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Binary mode prevents line end translation, which would make a content file differ from the MD5
// in its name. A file that cannot be opened also gives false, since the stream is then already in
// a failed state.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Chapter "ep-1", group 0 and index 2 give "choice_ep-1_0_2".
std::string StoryBuilder::GeneratedPurchaseId(const std::string& chapterId, int group, int index) {
    return "choice_" + chapterId + "_" + std::to_string(group) + "_" + std::to_string(index);
}

BuildResult StoryBuilder::Build(const fs::path& sourceFolder, const fs::path& outFolder) {
    // StoryJson finds record types by name in the registry, so this has to come before the first
    // Read.
    scene2d::RegisterSceneRecords();  // the story records and the scene's node descriptions
    BuildResult result;
    BuildState build(sourceFolder, result.errors);
    auto drama = build.ReadJson("drama.json", (sourceFolder / "drama.json").string());
    // Without a readable drama there is nothing to walk, so this is one of the few early returns;
    // ok is still false.
    if (!drama) return result;
    if (!drama->is_object()) {
        build.Error("drama.json", "not a JSON object");
        return result;
    }
    std::string dataFile = Text(*drama, "data_file", "drama.bytes");
    std::string packageName = Text(*drama, "package_name");
    std::int32_t dramaId = 0, serial = 1, sex = 1;
    // The drama's id is required, while serial and sex stay at 1 when left out.
    Int(build, *drama, "drama_id", "drama.json", dramaId);
    Int(build, *drama, "serial", "drama.json", serial, false);
    Int(build, *drama, "sex", "drama.json", sex, false);

    // The server's part first: its wire records are checked by our codec.
    std::string fixtureError;
    // A missing "server" is handed over as an empty object for FromJson to judge. A null fixture
    // adds an error here, and that error ends the build before the unguarded uses of fixture
    // further down.
    auto fixture = sim::SimFixture::FromJson(drama->value("server", json::object()), fixtureError);
    if (!fixture) build.Error("drama.json", "$.server: " + fixtureError);

    story::DramaData record;
    record.id = Text(*drama, "id", packageName);
    record.package = packageName;
    record.lang = Text(*drama, "lang", "en");
    record.defaultPlayerName = Text(*drama, "default_player_name");
    auto orientation = DescribeEnum(story::Orientation{}).Parse(Text(*drama, "orientation", "Portrait"));
    if (!orientation) build.Error("drama.json", "$.orientation: neither Portrait nor Landscape");
    // Zero stands in for an orientation that did not parse so that the walk can go on and collect
    // more errors; such a record is not written out.
    record.orientation = static_cast<story::Orientation>(orientation.value_or(0));

    server::DramaInfo info;
    info.drama_id = dramaId;
    info.version = "1";
    info.serial = serial;
    info.title = Text(*drama, "title");
    info.package_name = packageName;
    info.sex = static_cast<server::DramaSex>(sex);
    // Both lists are made up front, so they are present even with no entries and the walk can
    // append through them directly.
    info.episode_list.emplace();
    info.chapter_list.emplace();
    server::ListOf<server::ChapterPurchase> localProducts;

    std::vector<std::vector<std::string>> episodeAssets;
    std::vector<std::vector<json>> manifestChapters;
    const json episodes = drama->value("episodes", json::array());
    if (!episodes.is_array() || episodes.empty()) build.Error("drama.json", "$.episodes: a list of episodes is needed");
    std::int32_t storyId = 0;
    // The array test is repeated in the condition because the error above does not return.
    for (size_t e = 0; episodes.is_array() && e < episodes.size(); ++e) {
        const json& source = episodes[e];
        std::string where = "drama.json: $.episodes[" + std::to_string(e) + "]";
        auto episode = std::make_shared<story::DramaData::Episode>();
        // Made ids count from 1: the first episode is "episode-1" and its first chapter
        // "episode-1-1". Moving an entry therefore changes the ids of those that rely on them.
        episode->id = Text(source, "id", "episode-" + std::to_string(e + 1));
        episode->name = Text(source, "name");
        std::int32_t serverEpisode = 0;
        Int(build, source, "server_id", where, serverEpisode);
        std::vector<std::string> groupAssets;
        // The drama file is fetched with the first episode's group. It can be listed before it
        // exists, because names are turned into hashes after the walk.
        if (e == 0) groupAssets.push_back(dataFile);
        if (std::string thumb = Text(source, "thumbnail"); !thumb.empty()) {
            episode->thumbnail = thumb;
            build.Copy(thumb, where + ".thumbnail");
            groupAssets.push_back(thumb);
        }
        std::vector<json> folders;
        const json chapters = source.value("chapters", json::array());
        // Counts from 1 and restarts with each episode. After the chapter loop it equals the
        // number of chapters, and the EpisodeInfo below is given it as such.
        std::int32_t order = 0;
        for (size_t c = 0; c < chapters.size(); ++c) {
            const json& cs = chapters[c];
            std::string at = where + ".chapters[" + std::to_string(c) + "]";
            ++order;
            auto chapter = std::make_shared<story::DramaData::Chapter>();
            std::string chapterId = Text(cs, "id", *episode->id + "-" + std::to_string(order));
            chapter->id = chapterId;
            std::int32_t serverChapter = 0, tickets = 0, ruby = 0;
            Int(build, cs, "server_id", at, serverChapter);
            Int(build, cs, "tickets", at, tickets, false);
            Int(build, cs, "premium_ruby", at, ruby, false);
            // The manifest's chapter folder names the chapter's story and scene sources in "path" and "canvas".
            // The player leaves those names out of the drama's file list, so the built files it plays ("path"
            // and the "Scene2D" module of the drama file) are listed among the folder's assets, under names of
            // their own, and among the chapter's assets, which the player fetches before the chapter starts.
            json folder = {{"path", ""}, {"canvas", ""}, {"assets", json::array()},
                           {"metrics", cs.value("metrics", json::object())}};

            std::string storySource = Text(cs, "story");
            if (storySource.empty()) build.Error(at, "\"story\" names no story file");
            // Reading is skipped for a missing name so that one mistake does not give two errors.
            auto storyJson = storySource.empty() ? std::nullopt : build.ReadJson(storySource, at + ".story");
            if (storyJson) {
                // The id is filled in before Read, whose writer may otherwise make one from the
                // file name and path that would not match the drama's chapter id.
                if (!storyJson->contains("id")) (*storyJson)["id"] = chapterId;
                if ((*storyJson)["id"] != chapterId)
                    build.Error(storySource, "$.id: the chapter's id is \"" + chapterId + "\"");
                auto built = StoryJson::Read<story::Chapter>(*storyJson, storySource, build.Errors());
                if (built) {
                    std::string name = BuiltName(storySource);
                    // The stored bytes come from serializing the typed record again, not from the
                    // container that StoryJson made on the way to it.
                    if (auto bytes = Stored(build, *built, storySource)) build.Add(name, std::move(*bytes));
                    chapter->path = name;
                    Append(chapter->assets, name);
                    folder["path"] = storySource;
                    folder["assets"].push_back(name);
                    server::ChapterPurchase base{0, {}, 0, dramaId, serverEpisode, order, 0, 0, 0};
                    PaidChoices(*built, chapterId, ruby, base, localProducts);
                }
            }
            // A scene is optional: without one the chapter gets no "Scene2D" module and no error
            // is reported.
            if (std::string sceneSource = Text(cs, "scene"); !sceneSource.empty()) {
                if (auto sceneJson = build.ReadJson(sceneSource, at + ".scene")) {
                    if (auto scene = StoryJson::Read<story::Scene2DData>(*sceneJson, sceneSource, build.Errors())) {
                        std::string name = BuiltName(sceneSource);
                        if (auto bytes = Stored(build, *scene, sceneSource)) build.Add(name, std::move(*bytes));
                        chapter->modules.Insert("Scene2D", name);
                        Append(chapter->assets, name);
                        folder["canvas"] = sceneSource;
                        folder["assets"].push_back(name);
                    }
                }
            }
            // The remap is named after the built story, for instance "chapters/one.bytes.remap",
            // so it needs chapter->path, which is set once the story has been read. When it is
            // unset, the story has already reported why.
            if (std::string remapSource = Text(cs, "remap"); !remapSource.empty() && chapter->path) {
                if (auto remapJson = build.ReadJson(remapSource, at + ".remap")) {
                    storage::OrderedMap<std::int32_t, std::string> remap;
                    for (const auto& [key, value] : remapJson->items()) {
                        std::int32_t command = 0;
                        // The whole key must be a number within 32 bits: "12" is taken, while
                        // "12a" stops short of the end and "+5" does not parse, so both are
                        // reported.
                        auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), command);
                        if (error != std::errc() || end != key.data() + key.size() || !value.is_string()) {
                            build.Error(remapSource, "$." + key + ": a command number mapped to a command id belongs here");
                            continue;
                        }
                        remap.Insert(command, value.get<std::string>());
                    }
                    std::string name = *chapter->path + ".remap";
                    if (auto bytes = Stored(build, remap, remapSource)) build.Add(name, std::move(*bytes));
                    // The remap is listed in the manifest folder but not among the chapter
                    // record's own assets.
                    folder["assets"].push_back(name);
                }
            }
            for (const json& asset : cs.value("assets", json::array())) {
                if (!asset.is_string()) {
                    build.Error(at, "\"assets\" holds a name that is not a text");
                    continue;
                }
                std::string name = asset.get<std::string>();
                // An empty result means the copy failed and was reported; the name is left out and
                // the next asset is tried.
                if (build.Copy(name, at + ".assets").empty()) continue;
                Append(chapter->assets, name);
                folder["assets"].push_back(name);
            }
            Append(episode->chapters, chapter);
            folders.push_back(folder);
            info.chapter_list->emplace_back(server::ChapterInfo{serverChapter, chapterId, serverEpisode, order, tickets});
        }
        ++storyId;
        // By now storyId is the episode's position counted from 1 over the whole drama, unlike
        // order, which starts again per episode.
        info.episode_list->emplace_back(server::EpisodeInfo{serverEpisode, *episode->id, episode->name, "", storyId, 0,
                                                            order, dramaId});
        Append(record.episodes, episode);
        // Both lists grow once per episode, whatever went wrong in it, which keeps them in step
        // for ManifestXml.
        episodeAssets.push_back(groupAssets);
        manifestChapters.push_back(folders);
    }
    // The record is stored after the walk because the episodes and chapters have been filling it
    // until here.
    if (auto bytes = Stored(build, record, dataFile)) build.Add(dataFile, std::move(*bytes));
    // A file named like a chapter's story or scene source would be missing from the player's file list.
    std::set<std::string> sourceNames;
    // The names of all chapters are gathered before any is checked, so an asset of one chapter
    // that is the story source of another, even in a different episode, is caught too.
    for (const auto& folders : manifestChapters)
        for (const json& folder : folders)
            for (const char* key : {"path", "canvas"}) sourceNames.insert(folder[key].get<std::string>());
    sourceNames.erase("");
    auto checkListed = [&](const std::string& name) {
        if (sourceNames.contains(name))
            build.Error("drama.json", "\"" + name + "\" is a chapter's story or scene source and cannot be an asset");
    };
    for (const auto& names : episodeAssets)
        for (const std::string& name : names) checkListed(name);
    for (const auto& folders : manifestChapters)
        for (const json& folder : folders)
            for (const json& name : folder["assets"]) checkListed(name.get<std::string>());

    // Keys come after the walk because SetKey needs the files to be there. A key is recorded with
    // the file and passed to the fixture; the bytes written to content do not change.
    const json keys = drama->value("keys", json::object());
    for (const auto& [name, key] : keys.items()) {
        if (!key.is_string()) {
            build.Error("drama.json", "$.keys." + name + ": a key is a text");
            continue;
        }
        build.SetKey(name, key.get<std::string>());
    }
    // The fixture can still be null here, as its error has not ended the build yet. Pictures
    // copied in this block reach the fixture's content list but no manifest group, since the
    // groups are complete by now.
    if (fixture) {
        // Pictures that banners and announcements name become content names, which the server turns into addresses.
        for (auto& banner : fixture->banners)
            if (banner && banner->image && !sim::IsContentName(*banner->image))
                banner->image = build.Copy(*banner->image, "drama.json: $.server.banners");
        for (auto& announcement : fixture->announcements)
            if (announcement && announcement->image_url && !sim::IsContentName(*announcement->image_url))
                announcement->image_url = build.Copy(*announcement->image_url, "drama.json: $.server.announcements");
    }
    // The last point at which the output folder is untouched. Beyond it the fixture is present and
    // each name in the manifest lists has a file, on which the code below relies.
    if (build.Failed()) return result;

    std::map<std::string, std::string> md5ByName;
    for (const BuiltFile& file : build.Files()) md5ByName[file.name] = file.md5;
    std::string xml = ManifestXml(*drama, episodeAssets, manifestChapters, md5ByName);
    std::vector<std::uint8_t> xmlBytes(xml.begin(), xml.end());
    // Added like any other file, so the manifest lands in content and in the fixture's content
    // list. Its MD5 is needed for the ManifestInfo below.
    result.manifestMd5 = build.Add("manifest.xml", xmlBytes);

    fixture->packageName = packageName;
    info.manifest_list = server::ListOf<server::ManifestInfo>{
        server::ManifestInfo{dramaId, result.manifestMd5, result.manifestMd5, "", "1", serial}};
    fixture->drama = info;
    // Appended behind the products the fixture already has, so those are kept.
    fixture->localProducts.insert(fixture->localProducts.end(), localProducts.begin(), localProducts.end());
    // Sizes are given in units of 1024 bytes, rounded up: 1 and 1024 bytes give 1, 1025 bytes give
    // 2 and an empty file gives 0.
    for (const BuiltFile& file : build.Files())
        fixture->content.push_back(
            {file.md5, file.key, file.name, static_cast<std::int32_t>((file.size + 1023) / 1024)});

    // The old content folder goes first, since files are named by MD5 and those of an earlier
    // build would otherwise pile up beside the new ones. Other things in outFolder are left alone.
    std::error_code error;
    fs::remove_all(outFolder / "content", error);
    fs::create_directories(outFolder / "content", error);
    if (error) {
        build.Error(outFolder.string(), "cannot make the content folder: " + error.message());
        return result;
    }
    // Runs once per distinct MD5. A failed write is recorded and the loop goes on, so the errors
    // name each file concerned.
    for (const auto& [md5, bytes] : build.Content()) {
        if (!WriteFile(outFolder / "content" / md5, std::string(bytes.begin(), bytes.end())))
            build.Error((outFolder / "content" / md5).string(), "cannot write");
    }
    if (!WriteFile(outFolder / "manifest.xml", xml) ||
        !WriteFile(outFolder / "fixture.json", fixture->ToJson().dump(2) + "\n"))
        build.Error(outFolder.string(), "cannot write the manifest or the fixture");
    // Filled in here and not at the earlier returns, so a build that stopped before writing has no
    // files in its result. The manifest was added last and stands last.
    result.files = build.Files();
    result.ok = !build.Failed();
    return result;
}

}  // namespace plotwave::tools::storybuild
