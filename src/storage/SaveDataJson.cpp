#include "storage/SaveDataJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace plotwave::storage {
namespace {

using Json = nlohmann::ordered_json;

Json TextJson(const Text& text) { return text ? Json(*text) : Json(nullptr); }

Json MapJson(const std::optional<VariableMap>& map) {
    if (!map) return Json(nullptr);
    Json object = Json::object();
    for (const auto& [key, value] : *map) object[key] = value;
    return object;
}

Text TextOf(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<VariableMap> MapOf(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    VariableMap map;
    for (auto entry = it->begin(); entry != it->end(); ++entry)
        if (entry.value().is_string()) map.Insert(entry.key(), entry.value().get<std::string>());
    return map;
}

}  // namespace

std::string SaveDataToJson(const SaveData& save) {
    Json object = Json::object();
    object["nickName"] = TextJson(save.nickName);
    object["episodeId"] = TextJson(save.episodeId);
    object["chapterId"] = TextJson(save.chapterId);
    object["commandId"] = TextJson(save.commandId);
    object["variables"] = MapJson(save.variables);
    object["variablesInit"] = MapJson(save.variablesInit);
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<SaveData> SaveDataFromJson(std::string_view text) {
    Json object = Json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return nullptr;
    auto save = std::make_shared<SaveData>();
    save->nickName = TextOf(object, "nickName");
    save->episodeId = TextOf(object, "episodeId");
    save->chapterId = TextOf(object, "chapterId");
    save->commandId = TextOf(object, "commandId");
    save->variables = MapOf(object, "variables");
    save->variablesInit = MapOf(object, "variablesInit");
    return save;
}

std::shared_ptr<LegacyVarsData> LegacyVarsFromJson(std::string_view text) {
    Json object = Json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return nullptr;
    auto vars = std::make_shared<LegacyVarsData>();
    if (auto it = object.find("svar"); it != object.end() && it->is_object())
        for (auto entry = it->begin(); entry != it->end(); ++entry)
            if (entry.value().is_string()) vars->svar.Insert(entry.key(), entry.value().get<std::string>());
    if (auto it = object.find("fvar"); it != object.end() && it->is_object())
        for (auto entry = it->begin(); entry != it->end(); ++entry)
            if (entry.value().is_number()) {
                double value = entry.value().get<double>();
                if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max())
                    vars->fvar.Insert(entry.key(), static_cast<float>(value));
            }
    return vars;
}

}  // namespace plotwave::storage
