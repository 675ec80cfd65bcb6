// The bundle and atlas formats: the reading rules on small texts built here, the fixture bundle the runtime's tests
// reuse, and hostile files.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "platform/core/Log.h"

using namespace plotwave::particles;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;

namespace {

std::string Fixture(const std::string& name) {
    // Binary mode keeps the bytes of the PNG fixture as they are. A file that cannot be opened
    // gives an empty string, which shows up at the caller's first assertion.
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/particles/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Unknown members, decoration at one level and futureMember deeper down, are skipped without
// counting as a mismatch. A mismatch is a known member with a value of the wrong kind.
TEST(BundleData, MembersMatchWithoutCaseUndeclaredOnesAreSkippedAndAbsentArraysAreEmpty) {
    auto read = ReadBundleData(R"({
        "Emitters": [{
            "ID": 4, "Name": "Spray", "core": {"TYPE": "ring", "params": {"Radius": 12}}, "decoration": [1, 2],
            "particleSettings": {"DURATIONMIN": 0.5, "tintstart": 4289379276, "TintEnd": 255, "futureMember": {"a": 1},
                                 "spawn": {"onBounce": [{"type": 2, "id": 9}]}}
        }]
    })");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.mismatchCount, 0u);
    ASSERT_EQ(read.value.emitters.size(), 1u);
    const BundleData::Emitter& e = read.value.emitters[0];
    EXPECT_EQ(e.id, 4);
    EXPECT_EQ(e.name, "Spray");
    EXPECT_EQ(e.core.type, "ring");
    EXPECT_EQ(e.core.params.radius, 12);
    EXPECT_EQ(e.particleSettings.durationMin, 0.5f);
    // 4289379276 is 0xFFAABBCC, above the largest signed 32-bit number 2147483647, so the tint has
    // to be read as unsigned.
    EXPECT_EQ(e.particleSettings.tintStart, 0xFFAABBCCu);
    EXPECT_EQ(e.particleSettings.tintEnd, 255u);
    ASSERT_EQ(e.particleSettings.spawn.onBounce.size(), 1u);
    EXPECT_EQ(e.particleSettings.spawn.onBounce[0].type, 2);  // kept as read; the runtime spawns nothing for it
    // Absent: empty arrays and zero values.
    EXPECT_TRUE(read.value.sequences.empty());
    EXPECT_TRUE(e.childs.empty());
    EXPECT_TRUE(e.particleSettings.childs.empty());
    EXPECT_TRUE(e.particleSettings.spawn.onStart.empty());
    EXPECT_EQ(e.duration, 0);
    EXPECT_FALSE(e.infinite);
    EXPECT_EQ(e.particleSettings.fadeInEase, "");
}

// Three members have the wrong kind and each costs one warning, while id and durationMax beside
// them are still read. A number is not turned into a boolean: infinite stays false although the
// file says 1.
TEST(BundleData, AMemberOfTheWrongKindKeepsItsDefaultAndIsLogged) {
    LogCapture log;
    auto read = ReadBundleData(
        R"({"emitters": [{"id": 1, "duration": "long", "infinite": 1, "particleSettings": {"componentID": 7, "durationMax": 2}}]})",
        "fx.json");
    ASSERT_TRUE(read.ok) << read.error;
    const BundleData::Emitter& e = read.value.emitters.at(0);
    EXPECT_EQ(e.id, 1);
    EXPECT_EQ(e.duration, 0);
    EXPECT_FALSE(e.infinite);
    EXPECT_EQ(e.particleSettings.componentID, "");
    EXPECT_EQ(e.particleSettings.durationMax, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains(
        "Particles: fx.json member emitters[0].duration: expected a number, found text; it keeps its default"));
    EXPECT_TRUE(log.Contains("Particles: fx.json member emitters[0].infinite: expected a boolean, found a number"));
    EXPECT_TRUE(log.Contains("emitters[0].particleSettings.componentID: expected text, found a number"));
}

TEST(BundleData, HostileFilesFailTheWholeLoad) {
    struct Case {
        const char* name;
        std::string text;
        std::string report;
    };
    // Six levels are open before the 70 brackets, which makes 76 and passes the limit of 64. The
    // text does not balance either, but the reader hits the limit before it reaches the missing
    // ends.
    std::string deep = R"({"emitters": [{"particleSettings": {"spawn": {"onStart": [)" + std::string(70, '[') + "]}}]}";
    // The truncated text has 39 characters, so its end is reported at column 40. The large one is
    // 17 MiB of spaces against a limit of 16 MiB. The explicit length of 5 keeps the zero byte and
    // the brace after it, which a plain C string would cut off.
    const Case cases[] = {
        {"truncated", R"({"emitters": [{"id": 1, "name": "burst")", "syntax error at line 1, column 40: unexpected end of input"},
        {"an array at the top", R"([{"id": 1}])", "the top-level value is an array, not an object"},
        {"too deep", deep, "nesting deeper than 64 levels"},
        {"too large", std::string(17u << 20, ' '), "over the limit of 16777216"},
        {"not text", std::string("\xFF\xFE{\0}", 5), "syntax error at line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto bundle = ReadBundleData(c.text);
        EXPECT_FALSE(bundle.ok);
        EXPECT_NE(bundle.error.find(c.report), std::string::npos) << bundle.error;
        // Nothing read before the error is handed out: the truncated text had begun an emitter,
        // yet the list is empty.
        EXPECT_TRUE(bundle.value.emitters.empty());
        auto atlas = ReadAtlasData(c.text);
        EXPECT_FALSE(atlas.ok);
        // Both formats share the limits and the wording, so the same text must give the same error
        // from either reader.
        EXPECT_EQ(atlas.error, bundle.error);
        EXPECT_EQ(log.Entries().size(), 0u);  // a refused file is the loader's to report
    }
}

TEST(BundleData, LookupsGiveTheFirstMatch) {
    auto read = ReadBundleData(Fixture("fx_bundle.json"));
    ASSERT_TRUE(read.ok) << read.error;
    const BundleData& b = read.value;
    ASSERT_NE(b.FindEmitter("burst"), nullptr);
    EXPECT_EQ(b.FindEmitter("burst")->id, 1);  // emitter 6 has the same name
    // Names in lookups keep their case, unlike the member names of the file. Emitters and
    // sequences are searched separately, so id 1 finds an emitter but no sequence.
    EXPECT_EQ(b.FindEmitter("Burst"), nullptr);
    EXPECT_EQ(b.FindEmitter(3)->name, "ring");
    EXPECT_EQ(b.FindEmitter(99), nullptr);
    EXPECT_EQ(b.FindSequence(10)->name, "show");
    EXPECT_EQ(b.FindSequence(1), nullptr);
}

TEST(BundleData, TheFixtureBundleHoldsOneOfEachKind) {
    LogCapture log;
    auto read = ReadBundleData(Fixture("fx_bundle.json"), "fx_bundle.json");
    ASSERT_TRUE(read.ok) << read.error;
    // An empty log means that no known member of the fixture has a value of the wrong kind; a slip
    // in the file would show here before the values below.
    EXPECT_EQ(log.Entries().size(), 0u);
    const BundleData& b = read.value;
    EXPECT_EQ(b.name, "fx");
    EXPECT_EQ(b.maxParticles, 500);
    EXPECT_TRUE(b.useBlendModes);
    ASSERT_EQ(b.emitters.size(), 6u);
    const auto& burst = b.emitters[0];
    EXPECT_EQ(burst.core.type, "box");
    EXPECT_EQ(burst.core.params.width, 40);
    EXPECT_EQ(burst.duration, 0);
    EXPECT_EQ(burst.particleSettings.distanceEase, "easeOutQuad");
    const auto& halo = b.emitters[1];
    EXPECT_TRUE(halo.infinite);
    ASSERT_EQ(halo.childs.size(), 1u);
    EXPECT_EQ(halo.childs[0].id, 3);
    EXPECT_TRUE(halo.childs[0].adoptRotation);
    EXPECT_EQ(halo.particleSettings.tintStart, 0xFFAABBCCu);
    EXPECT_FLOAT_EQ(halo.particleSettings.fadeInDurationFac, 0.25f);
    const auto& ring = b.emitters[2];
    EXPECT_TRUE(ring.core.params.uniform);
    EXPECT_EQ(ring.core.params.angle, 6.2831855f);
    EXPECT_EQ(ring.particleSettings.blendMode, 1);
    const auto& rain = b.emitters[3];
    EXPECT_TRUE(rain.useGravity && rain.useFloor);
    EXPECT_EQ(rain.floorY, 120);
    ASSERT_EQ(rain.particleSettings.spawn.onBounce.size(), 1u);
    EXPECT_EQ(rain.particleSettings.spawn.onBounce[0].scale, 0.5f);
    const auto& sparkle = b.emitters[4];
    EXPECT_EQ(sparkle.particleSettings.componentType, 1);
    EXPECT_EQ(sparkle.particleSettings.componentParams.animationSpeedMin, 0.1f);
    EXPECT_TRUE(sparkle.particleSettings.componentParams.loop);
    ASSERT_EQ(b.sequences.size(), 1u);
    const auto& show = b.sequences[0];
    EXPECT_EQ(show.delay, 1);
    ASSERT_EQ(show.effects.size(), 3u);
    // The effect refers to its component by text even where that text is a number, unlike the
    // numeric ids of emitters and their childs.
    EXPECT_EQ(show.effects[0].componentId, "1");
    EXPECT_EQ(show.effects[0].componentType, 2);
    EXPECT_EQ(show.effects[0].rotationMax, 0.5f);
    EXPECT_EQ(show.effects[1].componentType, 0);  // fires nothing but takes its turn
    EXPECT_EQ(show.effects[2].tint, 16777215);
}

TEST(AtlasData, FramesAreByNameInNameOrder) {
    auto read = ReadAtlasData(Fixture("fx_atlas.json"), "fx_atlas.json");
    ASSERT_TRUE(read.ok) << read.error;
    const AtlasData& a = read.value;
    std::vector<std::string> names;
    for (const auto& [name, frame] : a.frames) names.push_back(name);
    // The order is by character value: mc_spark_3 comes before mc_sparkle_0 because '_' sorts
    // below 'l'.
    EXPECT_EQ(names, (std::vector<std::string>{"dot_rotated", "mc_spark_0", "mc_spark_1", "mc_spark_2", "mc_spark_3",
                                               "mc_sparkle_0", "spark"}));
    const AtlasData::Frame* rotated = a.FindFrame("dot_rotated");
    ASSERT_NE(rotated, nullptr);
    EXPECT_TRUE(rotated->rotated);
    EXPECT_TRUE(rotated->trimmed);
    EXPECT_EQ(rotated->frame.x, 4);
    EXPECT_EQ(rotated->frame.h, 4);
    EXPECT_EQ(rotated->spriteSourceSize.w, 4);
    // Trimming shows in the two widths: 6 for the whole picture, 4 for the part that was kept.
    EXPECT_EQ(rotated->sourceSize.w, 6);
    EXPECT_EQ(rotated->pivot.x, 0.5f);
    EXPECT_EQ(a.FindFrame("Spark"), nullptr);
    EXPECT_EQ(a.meta.image, "fx.png");
    EXPECT_EQ(a.meta.format, "RGBA8888");
    EXPECT_EQ(a.meta.size.w, 8);
    EXPECT_EQ(a.meta.scale, "1");

    // The fixture's image is the 8 x 8 PNG the frames cut.
    std::string png = Fixture(a.meta.image);
    // The checks below read up to byte 23. A PNG has 8 bytes of signature, then the length and
    // type of its first chunk, and from byte 16 the width and height, four bytes each with the
    // highest first.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x08\0\0\0\x08", 8));
}

TEST(AtlasData, TheScaleMayBeTextOrANumber) {
    // The scale ends up as text in each case: the number 2 becomes "2" without a decimal point,
    // and null becomes empty without counting as a mismatch.
    for (auto [json, scale] : {std::pair{R"("0.5")", "0.5"}, std::pair{"0.5", "0.5"}, std::pair{"2", "2"},
                               std::pair{"null", ""}}) {
        auto read = ReadAtlasData(std::string(R"({"meta": {"image": "a.png", "scale": )") + json + "}}");
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.value.meta.scale, scale) << json;
        EXPECT_EQ(read.mismatchCount, 0u);
    }
}

TEST(AtlasData, TheImagePathIsJoinedToTheAtlasFolderUnlessItHasOne) {
    struct Case {
        const char* atlasPath;
        const char* image;
        const char* path;
    };
    // An image with a folder of its own is used as it stands, not placed below the atlas folder.
    // An atlas without a folder adds no slash, one in the root keeps its single slash, and an
    // empty image stays empty instead of becoming the bare folder.
    const Case cases[] = {
        {"drama/fx/atlas.json", "fx.png", "drama/fx/fx.png"},
        {"drama/fx/atlas.json", "other/fx.png", "other/fx.png"},
        {"atlas.json", "fx.png", "fx.png"},
        {"/atlas.json", "fx.png", "/fx.png"},
        {"drama/fx/atlas.json", "", ""},
    };
    for (const Case& c : cases) {
        AtlasData atlas;
        atlas.meta.image = c.image;
        EXPECT_EQ(AtlasImagePath(atlas, c.atlasPath), c.path) << c.atlasPath << " + " << c.image;
    }
}
