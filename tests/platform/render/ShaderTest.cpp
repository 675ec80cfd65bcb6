#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace plotwave::platform;

namespace {

const char* kShader = R"(#shader Test/Image
#property _MainTex texture white
#property _Mask texture black
#property _Color color 1 0.5 1 1
#property _Saturation float 1
#property _SrcBlend int 5
#property _DstBlend int 10
#property _BlendOp int 0
#blend _SrcBlend _DstBlend _BlendOp
#keywords SATURATION
#keywords BLEND_DARKEN BLEND_MULTIPLY
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
precision mediump float;
out vec4 c;
void main() { c = vec4(1.0); }
)";

std::shared_ptr<Shader> ParseOk(const char* text) {
    std::string error;
    auto shader = Shader::Parse(text, "test", &error);
    EXPECT_NE(shader, nullptr) << error;
    return shader;
}

}  // namespace

TEST(ShaderTest, ParsesPropertiesBlendAndKeywordGroups) {
    auto shader = ParseOk(kShader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Name(), "Test/Image");
    EXPECT_EQ(shader->Properties().size(), 7u);
    EXPECT_EQ(shader->TexturePropertyNames(), (std::vector<std::string>{"_MainTex", "_Mask"}));
    EXPECT_EQ(shader->Blend(0).property, "_SrcBlend");
    ASSERT_EQ(shader->KeywordGroups().size(), 2u);
    EXPECT_EQ(shader->AllVariants().size(), 6u);  // (none, SATURATION) x (none, DARKEN, MULTIPLY)
    EXPECT_NE(shader->FragmentSource(std::vector<std::string>{"SATURATION"}).find("#define SATURATION 1"),
              std::string::npos);
    EXPECT_TRUE(shader->VertexSource({}).starts_with("#version 300 es\n"));
}

TEST(ShaderTest, VariantTakesTheFirstEnabledKeywordPerGroupAndIgnoresOthers) {
    auto shader = ParseOk(kShader);
    std::vector<std::string> enabled{"UNKNOWN", "BLEND_MULTIPLY", "BLEND_DARKEN", "SATURATION"};
    EXPECT_EQ(shader->Variant(enabled), (std::vector<std::string>{"SATURATION", "BLEND_DARKEN"}));
    EXPECT_TRUE(shader->Variant(std::vector<std::string>{"UNKNOWN"}).empty());
}

TEST(ShaderTest, MalformedSourcesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"#vertex\n#fragment\n", "missing #shader name"},
        {"#shader A\n#vertex\n", "missing #vertex or #fragment"},
        {"#shader A\n#fragment\n#vertex\n", "#fragment must come once"},
        {"#shader A\n#property _X banana 1\n#vertex\n#fragment\n", "test:2: unknown property type"},
        {"#shader A\n#property _C color 1 1\n#vertex\n#fragment\n", "needs 4 default"},
        {"#shader A\n#property _T texture grey\n#vertex\n#fragment\n", "white or black"},
        {"#shader A\n#property _F float x\n#vertex\n#fragment\n", "bad number"},
        {"#shader A\n#blend _S 10 0\n#vertex\n#fragment\n", "not an int property"},
        {"#shader A\n#pragma x\n#vertex\n#fragment\n", "unknown directive"},
        {"#shader A\n#property _F float 1\n#property _F float 2\n#vertex\n#fragment\n", "twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Shader::Parse(c.text, "test", &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(ShaderCatalogueTest, FindsByNameAndWarnsAboutAMissingShader) {
    namespace fs = std::filesystem;
    plotwave::testing::TempDir temp("shaders");
    const fs::path& folder = temp.Path();
    fs::create_directories(folder / "Sub");
    std::ofstream(folder / "Sub" / "a.shader") << kShader;
    std::ofstream(folder / "b.shader") << "#shader Broken\n";
    std::ofstream(folder / "c.shader") << kShader;  // the same name again
    std::ofstream(folder / "notes.txt") << "not a shader";
    LogCapture log;
    ShaderCatalogue catalogue;
    EXPECT_EQ(catalogue.LoadFolder(folder), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "shader file skipped"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "defined twice"), 1u);
    ASSERT_NE(catalogue.Find("Test/Image"), nullptr);
    EXPECT_EQ(catalogue.Find("GL-Transitions/Nope"), nullptr);
    EXPECT_TRUE(log.Contains("no shader named 'GL-Transitions/Nope'"));
    EXPECT_EQ(catalogue.FindCount(), 2u);
    EXPECT_EQ(catalogue.LoadFolder(folder / "missing"), 0u);
    EXPECT_TRUE(log.Contains("is missing"));
}

TEST(ShaderCatalogueTest, TheAppCatalogueHasTheBuiltInShaders) {
    auto& catalogue = ShaderCatalogue::Default();
    EXPECT_NE(catalogue.Find("Sprites/Default"), nullptr);
    EXPECT_NE(catalogue.Find("Text/Default"), nullptr);
}

TEST(MaterialTest, ValuesFallBackToTheShaderDefaults) {
    auto shader = ParseOk(kShader);
    Material m(shader);
    EXPECT_EQ(m.GetMainColor(), (Color{1, 0.5f, 1, 1}));
    EXPECT_EQ(m.GetFloat("_Saturation"), 1.0f);
    EXPECT_EQ(m.GetInt("_DstBlend"), 10);
    EXPECT_EQ(m.GetFloat("_Undeclared"), 0.0f);
    EXPECT_EQ(Material(nullptr).GetMainColor(), (Color{1, 1, 1, 1}));
    m.SetColor("_Color", {0.1f, 0.2f, 0.3f, 0.4f});
    m.SetFloat(PropertyToID("_Saturation"), 0.5f);
    m.SetInt("_DstBlend", 1);
    EXPECT_EQ(m.GetVector(PropertyToID("_Color")), (Vector4{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(m.GetFloat("_Saturation"), 0.5f);
    EXPECT_EQ(m.GetFloat("_DstBlend"), 1.0f);  // ints read as floats too
    EXPECT_TRUE(m.HasProperty("_Mask"));
    EXPECT_FALSE(m.HasProperty("_ToTexture"));
    EXPECT_EQ(PropertyName(PropertyToID("_Saturation")), "_Saturation");
}

TEST(MaterialTest, KeywordsKeepOrderAndClonesAreIndependent) {
    Material m(ParseOk(kShader));
    m.EnableKeyword("BLEND_MULTIPLY");
    m.EnableKeyword("SATURATION");
    m.EnableKeyword("BLEND_MULTIPLY");
    EXPECT_EQ(m.Keywords(), (std::vector<std::string>{"BLEND_MULTIPLY", "SATURATION"}));
    Material clone = m;
    clone.DisableKeyword("SATURATION");
    clone.SetFloat("_Saturation", 0.0f);
    EXPECT_TRUE(m.IsKeywordEnabled("SATURATION"));
    EXPECT_FALSE(clone.IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(m.GetFloat("_Saturation"), 1.0f);
    auto texture = Texture2D::Solid(1, 1, 1, 2, 3, 4);
    m.SetMainTexture(texture);
    EXPECT_EQ(m.MainTexture(), texture);
    EXPECT_EQ(Material(m).MainTexture(), texture);  // clones share textures
}

TEST(MaterialTest, BlendStateComesFromTheBlendIntsWithASafeFallback) {
    Material m(ParseOk(kShader));
    EXPECT_EQ(m.Blend(), (BlendState{5, 10, 0}));
    m.SetInt("_SrcBlend", 2);
    m.SetInt("_DstBlend", 0);
    m.SetInt("_BlendOp", 3);
    EXPECT_EQ(m.Blend(), (BlendState{2, 0, 3}));
    m.SetInt("_SrcBlend", 11);
    EXPECT_EQ(m.Blend(), (BlendState{5, 10, 0}));
    m.SetInt("_SrcBlend", 1);
    m.SetInt("_BlendOp", -1);
    EXPECT_EQ(m.Blend(), (BlendState{5, 10, 0}));
    std::string error;
    auto fixed = Shader::Parse("#shader F\n#blend 1 1 4\n#vertex\n#fragment\n", "t", &error);
    ASSERT_NE(fixed, nullptr) << error;
    Material f(fixed);
    f.SetInt("_SrcBlend", 0);  // a shader with constant blending ignores the ints
    EXPECT_EQ(f.Blend(), (BlendState{1, 1, 4}));
}
