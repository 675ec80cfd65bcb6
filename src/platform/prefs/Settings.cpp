#include "platform/prefs/Settings.h"

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace plotwave::platform {
namespace {

using Json = nlohmann::json;

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { Reload(); }

std::shared_ptr<Settings> Settings::MakeCurrent() {
    return std::make_shared<Settings>(Folders::Current().persistentData / kFileName);
}

template <class T>
const T* Settings::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void Settings::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        dirty_ = true;
    } else if (it->second != value) {
        it->second = std::move(value);
        dirty_ = true;
    }
}

bool Settings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Settings::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(fallback);
}

int Settings::GetInt(std::string_view key, int fallback) const {
    const int* value = Find<int>(key);
    return value ? *value : fallback;
}

float Settings::GetFloat(std::string_view key, float fallback) const {
    const float* value = Find<float>(key);
    return value ? *value : fallback;
}

void Settings::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void Settings::SetInt(std::string_view key, int value) { Put(key, value); }
void Settings::SetFloat(std::string_view key, float value) { Put(key, value); }

bool Settings::Save() {
    if (!dirty_) return true;
    Json strings = Json::object(), ints = Json::object(), floats = Json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            strings[key] = *s;
        } else if (const auto* i = std::get_if<int>(&value)) {
            ints[key] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            // JSON has no NaN or infinity; those are stored as text the reader turns back.
            if (std::isfinite(*f)) {
                floats[key] = static_cast<double>(*f);
            } else {
                floats[key] = std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf");
            }
        }
    }
    Json document = {{"version", 1}, {"strings", strings}, {"ints", ints}, {"floats", floats}};
    // Text that is not valid UTF-8 is written with replacement characters rather than failing the whole save.
    std::string text = document.dump(1, '\t', false, Json::error_handler_t::replace);
    text.push_back('\n');
    // A save killed mid-write leaves its temporary, a further copy of the device's sign-in pair: remove those.
    Files::RemoveStaleTemporaries(file_);
    if (!Files::WriteAtomic(file_, text)) {
        Log::Error("Settings: could not save '" + file_.string() + "'");
        return false;
    }
    dirty_ = false;
    return true;
}

void Settings::Reload() {
    values_.clear();
    dirty_ = false;
    std::optional<std::string> text = Files::ReadText(file_);
    if (!text) return;

    std::map<std::string, Value, std::less<>> loaded;
    auto malformed = [&](const char* why) {
        Log::Error("Settings: '" + file_.string() + "' is malformed (" + why + "); starting with empty settings");
    };
    Json document = Json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return malformed("not a JSON object");

    struct Section {
        const char* name;
        bool (*accept)(const Json&, Value&);
    };
    const Section sections[] = {
        {"strings",
         [](const Json& j, Value& out) {
             if (!j.is_string()) return false;
             out = j.get<std::string>();
             return true;
         }},
        {"ints",
         [](const Json& j, Value& out) {
             if (!j.is_number_integer()) return false;
             auto v = j.get<int64_t>();
             if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
             out = static_cast<int>(v);
             return true;
         }},
        {"floats",
         [](const Json& j, Value& out) {
             if (j.is_number()) {
                 out = static_cast<float>(j.get<double>());
                 return true;
             }
             if (!j.is_string()) return false;
             const std::string& s = j.get_ref<const std::string&>();
             if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
             else if (s == "inf") out = std::numeric_limits<float>::infinity();
             else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
             else return false;
             return true;
         }},
    };
    for (const Section& section : sections) {
        auto it = document.find(section.name);
        if (it == document.end()) continue;
        if (!it->is_object()) return malformed("a section is not an object");
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            Value value;
            if (!section.accept(entry.value(), value)) return malformed("a value has the wrong type");
            loaded[entry.key()] = std::move(value);
        }
    }
    values_ = std::move(loaded);
}

}  // namespace plotwave::platform
