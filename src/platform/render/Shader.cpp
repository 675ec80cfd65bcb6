#include "platform/render/Shader.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef PLOTWAVE_ASSETS_DIR
#define PLOTWAVE_ASSETS_DIR "assets"
#endif

namespace plotwave::platform {

namespace {

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool ParseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

std::string Compose(const std::string& body, int firstLine, std::span<const std::string> variant) {
    std::string out = "#version 300 es\n";
    for (const auto& keyword : variant) out += "#define " + keyword + " 1\n";
    out += "#line " + std::to_string(firstLine) + "\n";
    out += body;
    return out;
}

}  // namespace

std::shared_ptr<Shader> Shader::Parse(std::string_view text, std::string origin, std::string* error) {
    static std::atomic<uint64_t> nextId{1};
    auto shader = std::shared_ptr<Shader>(new Shader());
    shader->origin_ = std::move(origin);
    auto fail = [&](int line, const std::string& why) -> std::shared_ptr<Shader> {
        if (error) *error = shader->origin_ + ":" + std::to_string(line) + ": " + why;
        return nullptr;
    };
    enum { Header, Vertex, Fragment } part = Header;
    bool sawVertex = false, sawFragment = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::string line = Trim(raw);
        if (line == "#vertex") {
            if (sawVertex || part == Fragment) return fail(lineNo, "#vertex must come once, before #fragment");
            part = Vertex;
            sawVertex = true;
            shader->vertexLine_ = lineNo + 1;
            continue;
        }
        if (line == "#fragment") {
            if (sawFragment || !sawVertex) return fail(lineNo, "#fragment must come once, after #vertex");
            part = Fragment;
            sawFragment = true;
            shader->fragmentLine_ = lineNo + 1;
            continue;
        }
        if (part == Vertex) {
            shader->vertex_.append(raw).append("\n");
            continue;
        }
        if (part == Fragment) {
            shader->fragment_.append(raw).append("\n");
            continue;
        }
        if (line.empty() || line.starts_with("//")) continue;
        if (line.starts_with("#shader ")) {
            shader->name_ = Trim(line.substr(8));
            continue;
        }
        auto words = SplitWords(line);
        if (words[0] == "#property") {
            if (words.size() < 3) return fail(lineNo, "#property needs a name and a type");
            ShaderProperty property;
            property.name = words[1];
            const std::string& type = words[2];
            size_t numbers = 1;
            if (type == "int") property.type = PropertyType::Int;
            else if (type == "float") property.type = PropertyType::Float;
            else if (type == "vector") property.type = PropertyType::Vector, numbers = 4;
            else if (type == "color") property.type = PropertyType::Color, numbers = 4;
            else if (type == "texture") property.type = PropertyType::Texture, numbers = 0;
            else return fail(lineNo, "unknown property type '" + type + "'");
            if (property.type == PropertyType::Texture) {
                if (words.size() != 4 || (words[3] != "white" && words[3] != "black"))
                    return fail(lineNo, "a texture property defaults to white or black");
                property.whiteTexture = words[3] == "white";
            } else {
                if (words.size() != 3 + numbers) return fail(lineNo, "property '" + property.name + "' needs " +
                                                                        std::to_string(numbers) + " default value(s)");
                float v[4] = {0, 0, 0, 0};
                for (size_t i = 0; i < numbers; ++i)
                    if (!ParseFloat(words[3 + i], v[i])) return fail(lineNo, "bad number '" + words[3 + i] + "'");
                property.value = {v[0], v[1], v[2], v[3]};
            }
            if (shader->FindProperty(property.name)) return fail(lineNo, "property '" + property.name + "' twice");
            shader->properties_.push_back(std::move(property));
        } else if (words[0] == "#blend") {
            if (words.size() != 4) return fail(lineNo, "#blend needs source, destination and operation");
            for (size_t i = 0; i < 3; ++i) {
                float v = 0;
                if (ParseFloat(words[1 + i], v)) shader->blend_[i] = {static_cast<int>(v), {}};
                else shader->blend_[i] = {0, words[1 + i]};
            }
        } else if (words[0] == "#keywords") {
            if (words.size() < 2) return fail(lineNo, "#keywords needs at least one keyword");
            shader->keywordGroups_.emplace_back(words.begin() + 1, words.end());
        } else {
            return fail(lineNo, "unknown directive '" + words[0] + "'");
        }
    }
    if (shader->name_.empty()) return fail(1, "missing #shader name");
    if (!sawVertex || !sawFragment) return fail(lineNo, "missing #vertex or #fragment");
    for (int i = 0; i < 3; ++i) {
        const auto& term = shader->blend_[i];
        if (!term.property.empty()) {
            const ShaderProperty* p = shader->FindProperty(term.property);
            if (!p || p->type != PropertyType::Int)
                return fail(1, "blend term '" + term.property + "' is not an int property");
        }
    }
    shader->id_ = nextId++;
    return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    return ShaderCatalogue::Default().Find(name);
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<std::string> Shader::TexturePropertyNames() const {
    std::vector<std::string> names;
    for (const auto& p : properties_)
        if (p.type == PropertyType::Texture) names.push_back(p.name);
    return names;
}

std::vector<std::string> Shader::Variant(std::span<const std::string> enabled) const {
    std::vector<std::string> variant;
    for (const auto& group : keywordGroups_)
        for (const auto& keyword : group)
            if (std::find(enabled.begin(), enabled.end(), keyword) != enabled.end()) {
                variant.push_back(keyword);
                break;
            }
    return variant;
}

std::vector<std::vector<std::string>> Shader::AllVariants() const {
    std::vector<std::vector<std::string>> variants{{}};
    for (const auto& group : keywordGroups_) {
        std::vector<std::vector<std::string>> next;
        for (const auto& base : variants) {
            next.push_back(base);
            for (const auto& keyword : group) {
                auto v = base;
                v.push_back(keyword);
                next.push_back(std::move(v));
            }
        }
        variants = std::move(next);
    }
    return variants;
}

std::string Shader::VertexSource(std::span<const std::string> variant) const {
    return Compose(vertex_, vertexLine_, variant);
}

std::string Shader::FragmentSource(std::span<const std::string> variant) const {
    return Compose(fragment_, fragmentLine_, variant);
}

size_t ShaderCatalogue::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Error("Render: shader folder '" + folder.string() + "' is missing");
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".shader") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    size_t added = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto shader = Shader::Parse(text.str(), file.string(), &error);
        if (!shader) {
            Log::Error("Render: shader file skipped: " + error);
            continue;
        }
        if (Add(shader)) ++added;
    }
    return added;
}

bool ShaderCatalogue::Add(std::shared_ptr<Shader> shader) {
    if (!shader) return false;
    for (const auto& s : shaders_)
        if (s->Name() == shader->Name()) {
            Log::Error("Render: shader '" + shader->Name() + "' is defined twice (" + s->Origin() + ", " +
                       shader->Origin() + ")");
            return false;
        }
    shaders_.push_back(std::move(shader));
    return true;
}

std::shared_ptr<Shader> ShaderCatalogue::Find(std::string_view name) const {
    ++finds_;
    for (const auto& s : shaders_)
        if (s->Name() == name) return s;
    Log::Warning("Render: no shader named '" + std::string(name) + "'");
    return nullptr;
}

std::filesystem::path ShaderCatalogue::AssetsFolder() {
    if (const char* env = std::getenv("PLOTWAVE_ASSETS"); env && *env) return env;
    return PLOTWAVE_ASSETS_DIR;
}

ShaderCatalogue& ShaderCatalogue::Default() {
    static ShaderCatalogue catalogue = [] {
        ShaderCatalogue c;
        c.LoadFolder(AssetsFolder() / "shaders");
        return c;
    }();
    return catalogue;
}

}  // namespace plotwave::platform
