#include "platform/render/Material.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace plotwave::platform {

namespace {
struct PropertyNames {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names{""};
};
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}
}  // namespace

int PropertyToID(std::string_view name) {
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    auto [it, added] = table.ids.try_emplace(std::string(name), static_cast<int>(table.names.size()));
    if (added) table.names.emplace_back(name);
    return it->second;
}

const std::string& PropertyName(int id) {
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    if (id < 0 || static_cast<size_t>(id) >= table.names.size()) return table.names[0];
    return table.names[static_cast<size_t>(id)];
}

const PropertyValue* PropertySheet::Find(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

std::string Material::ShaderName() const {
    return shader_ ? shader_->Name() : std::string();
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase(keywords_, std::string(keyword));
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

int Material::GetInt(int id) const {
    if (const PropertyValue* v = sheet_.Find(id)) {
        if (auto* i = std::get_if<int>(v)) return *i;
        if (auto* f = std::get_if<float>(v)) return static_cast<int>(*f);
    }
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(PropertyName(id))) return static_cast<int>(p->value.x);
    return 0;
}

float Material::GetFloat(int id) const {
    if (const PropertyValue* v = sheet_.Find(id)) {
        if (auto* f = std::get_if<float>(v)) return *f;
        if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
    }
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(PropertyName(id))) return p->value.x;
    return 0;
}

Vector4 Material::GetVector(int id) const {
    if (const PropertyValue* v = sheet_.Find(id))
        if (auto* vec = std::get_if<Vector4>(v)) return *vec;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(PropertyName(id))) return p->value;
    return {};
}

Color Material::GetColor(std::string_view property) const {
    int id = PropertyToID(property);
    if (!sheet_.Find(id) && !(shader_ && shader_->HasProperty(property))) return Color{1, 1, 1, 1};
    Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    if (const PropertyValue* v = sheet_.Find(id))
        if (auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    return nullptr;
}

bool Material::HasProperty(std::string_view property) const {
    return shader_ && shader_->HasProperty(property);
}

std::vector<std::string> Material::TexturePropertyNames() const {
    return shader_ ? shader_->TexturePropertyNames() : std::vector<std::string>{};
}

BlendState Material::Blend() const {
    if (!shader_) return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const BlendTerm& term = shader_->Blend(i);
        v[i] = term.property.empty() ? term.constant : GetInt(term.property);
    }
    BlendState state{v[0], v[1], v[2]};
    auto factorOk = [](int f) { return f >= 0 && f <= 10; };
    if (!factorOk(state.src) || !factorOk(state.dst) || state.op < 0 || state.op > 4) return BlendState{};
    return state;
}

}  // namespace plotwave::platform
