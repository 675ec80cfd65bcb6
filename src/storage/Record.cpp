#include "storage/Record.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <shared_mutex>

#include "platform/core/Log.h"
#include "storage/MemberOrder.h"

namespace plotwave::storage {

namespace {
thread_local bool t_storedIdFollows = false;  // set only while one reader constructs one record
}  // namespace

Text FreshId(std::string (*draw)()) {
    if (t_storedIdFollows) {
        t_storedIdFollows = false;
        return std::nullopt;
    }
    return draw();
}

StoredIdFollows::StoredIdFollows(bool follows) { t_storedIdFollows = follows; }

StoredIdFollows::~StoredIdFollows() { t_storedIdFollows = false; }

RecordType::RecordType(std::string_view fullName, const RecordType* base, Factory create, std::vector<MemberInfo> own,
                       size_t instanceSize)
    : fullName_(fullName), base_(base), create_(create), instanceSize_(instanceSize) {
    size_t cut = fullName.find_last_of(".+");
    shortName_ = cut == std::string_view::npos ? fullName : fullName.substr(cut + 1);
    for (const MemberInfo& m : own) (m.isProperty ? properties_ : fields_).push_back(m);
    if (base_) {
        fields_.insert(fields_.end(), base_->fields_.begin(), base_->fields_.end());
        properties_.insert(properties_.end(), base_->properties_.begin(), base_->properties_.end());
    }
    walk_ = fields_;
    walk_.insert(walk_.end(), properties_.begin(), properties_.end());

    auto byName = [](const MemberInfo& a, const MemberInfo& b) { return CompareMemberNames(a.name, b.name) < 0; };
    std::vector<MemberInfo> sortedFields = fields_;
    std::vector<MemberInfo> sortedProperties = properties_;
    std::stable_sort(sortedFields.begin(), sortedFields.end(), byName);
    std::stable_sort(sortedProperties.begin(), sortedProperties.end(), byName);
    write_ = std::move(sortedFields);
    write_.insert(write_.end(), sortedProperties.begin(), sortedProperties.end());
    if (write_.size() > 255)
        platform::Log::Error("Storage: record " + std::string(fullName) + " has more than 255 members");
}

const MemberInfo* RecordType::FindMember(std::string_view name) const {
    for (const MemberInfo& m : fields_)
        if (m.name == name) return &m;
    for (const MemberInfo& m : properties_)
        if (m.name == name) return &m;
    return nullptr;
}

bool RecordType::IsA(const RecordType& other) const {
    for (const RecordType* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

namespace {

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<std::string_view, const RecordType*> byName;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RecordRegistry::Add(const RecordType& type) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    auto [it, added] = r.byName.try_emplace(type.FullName(), &type);
    if (!added && it->second != &type)
        platform::Log::Error("Storage: two record types are stored as " + std::string(type.FullName()));
}

const RecordType* RecordRegistry::Find(std::string_view fullName) {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

std::string_view EnumInfo::NameOf(int32_t value) const {
    for (const auto& [name, v] : values)
        if (v == value) return name;
    return {};
}

std::optional<int32_t> EnumInfo::Parse(std::string_view name) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [candidate, v] : values) {
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) same = lower(candidate[i]) == lower(name[i]);
        if (same) return v;
    }
    // A value without a name is written as its decimal text.
    int32_t value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec == std::errc() && end == name.data() + name.size() && !name.empty()) return value;
    return std::nullopt;
}

}  // namespace plotwave::storage
