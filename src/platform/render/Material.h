#pragma once
// Materials: a shader, the enabled keywords and named property values. A plain data object that
// devices read at draw time; copies (clones) share textures and the shader.

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plotwave::platform {

using PropertyValue = std::variant<int, float, Vector4, std::shared_ptr<Texture>, std::vector<Vector4>>;

// Process-wide ids of property names ("_Color" always has the same id); ids start at 1.
int PropertyToID(std::string_view name);
const std::string& PropertyName(int id);

// Named values keyed by property id. Used by materials and, per draw, by property blocks.
class PropertySheet {
public:
    void SetInt(int id, int value) { values_[id] = value; }
    void SetFloat(int id, float value) { values_[id] = value; }
    void SetVector(int id, Vector4 value) { values_[id] = value; }
    void SetTexture(int id, std::shared_ptr<Texture> value) { values_[id] = std::move(value); }
    void SetVectorArray(int id, std::vector<Vector4> values) { values_[id] = std::move(values); }
    void SetInt(std::string_view property, int value) { SetInt(PropertyToID(property), value); }
    void SetFloat(std::string_view property, float value) { SetFloat(PropertyToID(property), value); }
    void SetVector(std::string_view property, Vector4 value) { SetVector(PropertyToID(property), value); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture> value) {
        SetTexture(PropertyToID(property), std::move(value));
    }
    void SetVectorArray(std::string_view property, std::vector<Vector4> values) {
        SetVectorArray(PropertyToID(property), std::move(values));
    }
    const PropertyValue* Find(int id) const;
    // The vector array under `id` for writing in place (made empty when absent or of another type): per-frame
    // writers keep its storage instead of handing over a new array each time.
    std::vector<Vector4>& VectorArray(int id) {
        PropertyValue& v = values_[id];
        if (!std::holds_alternative<std::vector<Vector4>>(v)) v = std::vector<Vector4>();
        return std::get<std::vector<Vector4>>(v);
    }
    const std::map<int, PropertyValue>& Values() const { return values_; }
    bool Empty() const { return values_.empty(); }
    void Clear() { values_.clear(); }

private:
    std::map<int, PropertyValue> values_;
};

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    // Keeps keywords and values; the new shader decides which of them it reads.
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
    // The shader's name, or "" without a shader.
    std::string ShaderName() const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // In the order they were enabled.
    const std::vector<std::string>& Keywords() const { return keywords_; }

    // Setters by name or id; getters fall back to the shader's declared default, then to 0 / white.
    void SetInt(std::string_view property, int value) { sheet_.SetInt(property, value); }
    void SetFloat(std::string_view property, float value) { sheet_.SetFloat(property, value); }
    void SetVector(std::string_view property, Vector4 value) { sheet_.SetVector(property, value); }
    void SetColor(std::string_view property, Color value) { sheet_.SetVector(property, value.ToVector4()); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture> value) {
        sheet_.SetTexture(property, std::move(value));
    }
    void SetVectorArray(std::string_view property, std::vector<Vector4> values) {
        sheet_.SetVectorArray(property, std::move(values));
    }
    void SetInt(int id, int value) { sheet_.SetInt(id, value); }
    void SetFloat(int id, float value) { sheet_.SetFloat(id, value); }
    void SetVector(int id, Vector4 value) { sheet_.SetVector(id, value); }
    void SetTexture(int id, std::shared_ptr<Texture> value) { sheet_.SetTexture(id, std::move(value)); }

    int GetInt(std::string_view property) const { return GetInt(PropertyToID(property)); }
    float GetFloat(std::string_view property) const { return GetFloat(PropertyToID(property)); }
    Vector4 GetVector(std::string_view property) const { return GetVector(PropertyToID(property)); }
    Color GetColor(std::string_view property) const;
    std::shared_ptr<Texture> GetTexture(std::string_view property) const { return GetTexture(PropertyToID(property)); }
    int GetInt(int id) const;
    float GetFloat(int id) const;
    Vector4 GetVector(int id) const;
    std::shared_ptr<Texture> GetTexture(int id) const;

    // "_Color" and "_MainTex".
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Whether the shader declares the property.
    bool HasProperty(std::string_view name) const;
    std::vector<std::string> TexturePropertyNames() const;

    // Blend factors and op from the shader's #blend terms (ints read from "_SrcBlend" and so on);
    // a factor outside 0..10 or an op outside 0..4 falls back to the shader's plain alpha blend.
    BlendState Blend() const;

    // Explicitly set values (not the defaults).
    const PropertySheet& Sheet() const { return sheet_; }

private:
    std::shared_ptr<Shader> shader_;
    std::vector<std::string> keywords_;
    PropertySheet sheet_;
};

}  // namespace plotwave::platform
