#pragma once
// The DragonBones fixtures of the runtime and node tests (tests/fixtures/platform/skeleton/dragonbones):
//   hero_ske.json    armature "hero" at 10 frames per second: bones root and hair (at (10, -20) in the file,
//                    turned 90 degrees clockwise), slots face (displays a, b, c) and strand (on hair);
//                    idle (1 s, for ever: hair moves 10 along x) and nod (1 s, once: hair turns 90 degrees, face
//                    shows c from 0.5 s and fades out)
//   hero_tex.json    a 64 x 64 atlas "hero_tex.png": a, b, c (16 x 16 along the top row) and strand (8 x 32)
//   outfit_ske.json  armature "outfit" whose default skin gives face the display mask
//   outfit_tex.json  a 32 x 32 atlas "outfit_tex.png" holding mask

#include <fstream>
#include <iterator>
#include <string>

#include "platform/codec/Json.h"

namespace plotwave::platform::dragonbones::test {

inline std::string FixtureText(const std::string& name) {
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/platform/skeleton/dragonbones/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline JsonValue FixtureMap(const std::string& name) { return ParseJson(FixtureText(name)).value; }

}  // namespace plotwave::platform::dragonbones::test
