#pragma once
// Shaders by name. A shader is one GLSL ES 3.00 source file under assets/shaders/ ("*.shader"):
//
//   #shader Sprites/Default                   the catalogue name (may hold '/' and spaces)
//   #property _Color color 1 1 1 1            declared properties with defaults:
//   #property _MainTex texture white          int, float, vector, color (4 numbers), texture (white|black)
//   #blend _SrcBlend _DstBlend _BlendOp       blend factor, factor, op: a number or an int property
//   #keywords SATURATION                      one group of exclusive keywords (several lines allowed)
//   #vertex   ... body ...                    the stage bodies, without #version (added per variant
//   #fragment ... body ...                    with one "#define KEYWORD 1" per keyword of the variant)
//
// Vertex inputs: layout(location=0) vec3 a_position, 1 vec2 a_uv, 2 vec4 a_color. Uniforms set by
// the renderer: mat4 pw_ObjectToWorld, pw_ViewProjection, pw_MatrixMVP; every other uniform takes
// the material's (or the draw's property block) value of the same name, else the declared default.

#include "platform/render/RenderMath.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

enum class PropertyType { Int, Float, Vector, Color, Texture };

struct ShaderProperty {
    std::string name;
    PropertyType type = PropertyType::Float;
    Vector4 value;            // numbers (int and float in x)
    bool whiteTexture = true;  // texture default: white, else black
};

// Blend factors 0 Zero, 1 One, 2 DstColor, 3 SrcColor, 4 OneMinusDstColor, 5 SrcAlpha,
// 6 OneMinusSrcColor, 7 DstAlpha, 8 OneMinusDstAlpha, 9 SrcAlphaSaturate, 10 OneMinusSrcAlpha;
// ops 0 Add, 1 Subtract, 2 ReverseSubtract, 3 Min, 4 Max.
struct BlendState {
    int src = 5;
    int dst = 10;
    int op = 0;
    friend bool operator==(BlendState, BlendState) = default;
};

struct BlendTerm {
    int constant = 0;
    std::string property;  // empty: the constant holds
};

class Shader {
public:
    // The app catalogue's shader of that name (ShaderCatalogue::Default().Find).
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Parses one source file; null with `error` set when it is malformed.
    static std::shared_ptr<Shader> Parse(std::string_view text, std::string origin, std::string* error);

    const std::string& Name() const { return name_; }
    const std::string& Origin() const { return origin_; }
    uint64_t Id() const { return id_; }

    const std::vector<ShaderProperty>& Properties() const { return properties_; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }
    std::vector<std::string> TexturePropertyNames() const;
    const std::vector<std::vector<std::string>>& KeywordGroups() const { return keywordGroups_; }
    const BlendTerm& Blend(int term) const { return blend_[term]; }

    // The keywords of the variant that `enabled` selects: per group, the first of the group's keywords
    // that is enabled; keywords the shader does not declare are ignored.
    std::vector<std::string> Variant(std::span<const std::string> enabled) const;
    // Every keyword combination the shader can be compiled with (the empty one first).
    std::vector<std::vector<std::string>> AllVariants() const;
    std::string VertexSource(std::span<const std::string> variant) const;
    std::string FragmentSource(std::span<const std::string> variant) const;

private:
    std::string name_;
    std::string origin_;
    uint64_t id_ = 0;
    std::vector<ShaderProperty> properties_;
    std::vector<std::vector<std::string>> keywordGroups_;
    BlendTerm blend_[3] = {{5, {}}, {10, {}}, {0, {}}};
    std::string vertex_;
    std::string fragment_;
    int vertexLine_ = 1;
    int fragmentLine_ = 1;
};

// The shaders the app can find by name, read once from a folder tree.
class ShaderCatalogue {
public:
    // Reads every "*.shader" file below `folder`; malformed files and duplicate names are logged and
    // skipped. Returns the number of shaders added.
    size_t LoadFolder(const std::filesystem::path& folder);
    // False (logged) when the name is taken.
    bool Add(std::shared_ptr<Shader> shader);
    // The shader of that name, or null with a warning naming it.
    std::shared_ptr<Shader> Find(std::string_view name) const;
    const std::vector<std::shared_ptr<Shader>>& All() const { return shaders_; }
    size_t FindCount() const { return finds_; }

    // The app's catalogue (assets/shaders of the source tree or PLOTWAVE_ASSETS), loaded on first use.
    static ShaderCatalogue& Default();
    static std::filesystem::path AssetsFolder();

private:
    std::vector<std::shared_ptr<Shader>> shaders_;
    mutable size_t finds_ = 0;
};

}  // namespace plotwave::platform
