#include "resources/ResourceManifest.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace plotwave::resources;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;

namespace {

// Two episodes; the second lists its assets after its chapters, and elements not read are sprinkled in.
constexpr const char* kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest data="drama.bytes" version="3">
  <extra><asset hash="ignored" path="not/an/asset.png"/></extra>
  <episodes>
    <episode>
      <assets>
        <asset hash="11111111111111111111111111111111" path="pics/a.png"/>
        <asset hash="22222222222222222222222222222222" path="ch1/story.bytes"/>
        <asset hash="33333333333333333333333333333333" path="pics/b.png" size="12"/>
      </assets>
      <chapters>
        <chapter path="ch1/story.bytes" canvas="ch1/scene.bytes">
          <metrics><m k="words" v="1200"/><m k="minutes"/></metrics>
          <assets>
            <asset hash="44444444444444444444444444444444" path="ch1/scene.bytes"/>
            <asset hash="55555555555555555555555555555555" path="sounds/s.ogg"/>
            <asset hash="aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" path="pics/a.png"/>
            <asset hash="66666666666666666666666666666666" path=""/>
          </assets>
        </chapter>
      </chapters>
    </episode>
    <note/>
    <episode>
      <chapters>
        <chapter path="ch2/story.bytes" canvas="ch2/scene.bytes"/>
      </chapters>
      <assets>
        <asset hash="77777777777777777777777777777777" path="pics/c.png"/>
        <asset hash="bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" path="sounds/s.ogg"/>
        <asset path="ch2/scene.bytes"/>
      </assets>
    </episode>
  </episodes>
</manifest>)";

}  // namespace

TEST(ResourceManifest, ReadsGroupsFoldersAssetsAndMetrics) {
    const auto manifest = ResourceManifest::Parse(kManifest);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->data, "drama.bytes");
    ASSERT_EQ(manifest->episodes.size(), 2u);

    const ManifestGroup& first = manifest->episodes[0];
    ASSERT_EQ(first.assets.size(), 3u);
    EXPECT_EQ(first.assets[2].hash, "33333333333333333333333333333333");
    EXPECT_EQ(first.assets[2].path, "pics/b.png");
    ASSERT_EQ(first.chapters.size(), 1u);
    const ManifestFolder& chapter = first.chapters[0];
    EXPECT_EQ(chapter.path, "ch1/story.bytes");
    EXPECT_EQ(chapter.canvas, "ch1/scene.bytes");
    EXPECT_EQ(chapter.assets.size(), 4u);
    ASSERT_EQ(chapter.metrics.size(), 2u);
    EXPECT_EQ(chapter.metrics[0].k, "words");
    EXPECT_EQ(chapter.metrics[0].v, "1200");
    EXPECT_EQ(chapter.metrics[1].v, "");  // a missing attribute

    const ManifestGroup& second = manifest->episodes[1];
    EXPECT_EQ(second.assets.size(), 3u);
    EXPECT_EQ(second.assets[2].hash, "");
    ASSERT_EQ(second.chapters.size(), 1u);
    EXPECT_TRUE(second.chapters[0].assets.empty());
    EXPECT_TRUE(second.chapters[0].metrics.empty());
}

TEST(ResourceManifest, FilesAreUniqueByPathWithoutChapterFiles) {
    const auto manifest = ResourceManifest::Parse(kManifest);
    ASSERT_TRUE(manifest.has_value());
    const std::vector<ManifestFile> files = manifest->GetFiles();
    // pics/a.png keeps its first place but takes the chapter's later hash; sounds/s.ogg takes episode two's;
    // story and scene files are left out even where an episode lists them; the empty path is skipped.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"pics/a.png", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"pics/b.png", "33333333333333333333333333333333"},
        {"sounds/s.ogg", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"pics/c.png", "77777777777777777777777777777777"},
    };
    ASSERT_EQ(files.size(), expected.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, expected[i].first) << "file " << i;
        EXPECT_EQ(files[i].hash, expected[i].second) << "file " << i;
    }
}

TEST(ResourceManifest, ManifestWithoutEpisodesHasNoFiles) {
    const auto manifest = ResourceManifest::Parse(R"(<manifest data="d"/>)");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_TRUE(manifest->episodes.empty());
    EXPECT_TRUE(manifest->GetFiles().empty());
}

TEST(ResourceManifest, BadTextGivesNoneWithAnErrorLogged) {
    struct Case {
        const char* xml;
        const char* logged;  // empty: nothing is logged
    };
    const Case cases[] = {
        {"", ""},
        {"<manifest data='x'><episodes>", "could not read the resource manifest"},
        {"not xml at all", "could not read the resource manifest"},
        {"<manifest/><manifest/>", "could not read the resource manifest"},
        {"<other data='x'><episodes/></other>", "the root element is 'other'"},
        {"<x:manifest xmlns:x='urn:x'/>", "the root element is 'x:manifest'"},
        {"<?xml version='1.0'?>", "could not read the resource manifest"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(ResourceManifest::Parse(c.xml).has_value()) << c.xml;
        if (*c.logged == '\0') {
            EXPECT_EQ(log.Entries().size(), 0u) << c.xml;
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1u) << c.xml;
        }
    }
}

TEST(ResourceManifest, DeclaredEntitiesAreNotExpanded) {
    const char* xml = R"(<?xml version="1.0"?>
<!DOCTYPE manifest [
  <!ENTITY secret SYSTEM "file:///etc/passwd">
  <!ENTITY big "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
]>
<manifest data="&secret;&big;&amp;"><episodes><episode><assets>
  <asset hash="&big;" path="a&#47;b.png"/>
</assets></episode></episodes></manifest>)";
    const auto manifest = ResourceManifest::Parse(xml);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->data, "&secret;&big;&");
    ASSERT_EQ(manifest->episodes.size(), 1u);
    ASSERT_EQ(manifest->episodes[0].assets.size(), 1u);
    EXPECT_EQ(manifest->episodes[0].assets[0].hash, "&big;");
    EXPECT_EQ(manifest->episodes[0].assets[0].path, "a/b.png");
}

TEST(ResourceManifest, TenThousandAssetsStayInOrder) {
    std::string xml = "<manifest><episodes><episode><assets>";
    for (int i = 0; i < 10000; ++i) {
        xml += "<asset hash='h" + std::to_string(i) + "' path='p" + std::to_string(i % 5000) + "'/>";
    }
    xml += "</assets></episode></episodes></manifest>";
    const auto manifest = ResourceManifest::Parse(xml);
    ASSERT_TRUE(manifest.has_value());
    const auto files = manifest->GetFiles();
    ASSERT_EQ(files.size(), 5000u);
    EXPECT_EQ(files[0].path, "p0");
    EXPECT_EQ(files[0].hash, "h5000");
    EXPECT_EQ(files[4999].hash, "h9999");
}
