#pragma once
// A tiny skeleton written for these tests, with hand-computed poses:
//   bones  root at the origin; "arm" under it at (10, 20), turned 90 degrees, length 10
//   slots  "torso" on root showing the 32 x 32 region "torso"; "arm" on the arm showing a weighted mesh "arm"
//   skins  "default"; "red", whose "torso" draws the region "torso-red"
//   animations  "idle" (1 s): arm rotate 0 → 90;  "wave" (2 s): arm translate x 0 → 20, torso colour white → red

#include <memory>
#include <string>

#include "platform/render/Shader.h"
#include "platform/skeleton/spine/SkeletonData.h"
#include "platform/skeleton/spine/SpineAtlas.h"

namespace plotwave::platform::spine::test {

inline const char* kTinyAtlas =
    "\n"
    "body.png\n"
    "size: 64,64\n"
    "format: RGBA8888\n"
    "filter: Linear,Linear\n"
    "repeat: none\n"
    "torso\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 32, 32\n"
    "  orig: 32, 32\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "torso-red\n"
    "  rotate: false\n"
    "  xy: 32, 0\n"
    "  size: 32, 32\n"
    "  orig: 32, 32\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "arm\n"
    "  rotate: false\n"
    "  xy: 0, 32\n"
    "  size: 16, 32\n"
    "  orig: 16, 32\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

inline const char* kTinySkeleton = R"({
  "skeleton": {"hash": "t", "spine": "3.8.99", "width": 64, "height": 64},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 20, "rotation": 90, "length": 10}
  ],
  "slots": [
    {"name": "torso", "bone": "root", "attachment": "torso"},
    {"name": "arm", "bone": "arm", "attachment": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "torso": {"torso": {"width": 32, "height": 32}},
      "arm": {"arm": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                      "vertices": [1, 0, 0, 0, 1,   1, 1, 5, 0, 1,   2, 0, 0, 10, 0.5, 1, 0, 0, 0.5],
                      "hull": 3, "width": 16, "height": 32}}
    }},
    {"name": "red", "attachments": {
      "torso": {"torso": {"name": "torso-red", "width": 32, "height": 32}}
    }}
  ],
  "animations": {
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "wave": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 20, "y": 0}]}},
      "slots": {"torso": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "ff0000ff"}]}}
    }
  }
})";

inline std::shared_ptr<Shader> TestShader() {
    std::string error;
    static std::shared_ptr<Shader> shader = Shader::Parse(
        "#shader Test/Skeleton\n#property _MainTex texture white\n#property _Color color 1 1 1 1\n"
        "#property _Saturation float 1\n#keywords SATURATION\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n",
        "test", &error);
    return shader;
}

inline std::shared_ptr<SpineAtlas> TinyAtlas() {
    auto texture = Texture2D::Solid(64, 64, 255, 255, 255, 255);
    texture->SetName("body");
    return SpineAtlas::Parse(kTinyAtlas, {texture}, Material(TestShader()));
}

inline std::shared_ptr<SkeletonData> TinyData() { return SkeletonData::ReadJson(kTinySkeleton, TinyAtlas()); }

}  // namespace plotwave::platform::spine::test
