#pragma once
// The particle atlas description (the atlas's JSON file): the named sprite frames cut from one atlas image.
// Plain records read through platform/codec/Json.h (names without regard to case, undeclared members skipped,
// absent ones left at 0, false or empty); members the runtime does not use are kept and marked "unused".

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/codec/Json.h"

namespace plotwave::particles {

struct AtlasData {
    struct Pos {
        float x = 0, y = 0;
        static constexpr auto Json() {
            return platform::JsonRecord(platform::JsonMember("x", &Pos::x), platform::JsonMember("y", &Pos::y));
        }
    };
    struct Size {
        float w = 0, h = 0;
        static constexpr auto Json() {
            return platform::JsonRecord(platform::JsonMember("w", &Size::w), platform::JsonMember("h", &Size::h));
        }
    };
    struct PosSize {
        float x = 0, y = 0, w = 0, h = 0;
        static constexpr auto Json() {
            using platform::JsonMember;
            return platform::JsonRecord(JsonMember("x", &PosSize::x), JsonMember("y", &PosSize::y),
                                        JsonMember("w", &PosSize::w), JsonMember("h", &PosSize::h));
        }
    };

    struct Frame {
        PosSize frame;             // the rectangle in the atlas image, in pixels (corner x, y and size w, h)
        bool rotated = false;      // stored turned by a quarter turn in the atlas
        bool trimmed = false;      // unused
        PosSize spriteSourceSize;  // only w and h are used: the size of the drawn quad
        Size sourceSize;           // unused
        Pos pivot;                 // as a fraction of the frame's size; (0.5, 0.5) is the centre

        static constexpr auto Json() {
            using platform::JsonMember;
            return platform::JsonRecord(JsonMember("frame", &Frame::frame), JsonMember("rotated", &Frame::rotated),
                                        JsonMember("trimmed", &Frame::trimmed),
                                        JsonMember("spriteSourceSize", &Frame::spriteSourceSize),
                                        JsonMember("sourceSize", &Frame::sourceSize), JsonMember("pivot", &Frame::pivot));
        }
    };

    struct Meta {
        std::string image;    // the atlas image's file name, or a resource path when it holds a "/"
        Size size;            // unused
        std::string format;   // unused
        std::string version;  // unused
        std::string scale;    // unused; text, though some tools write a number (kept as its text)

        static constexpr auto Json() {
            using platform::JsonMember;
            return platform::JsonRecord(JsonMember("image", &Meta::image), JsonMember("size", &Meta::size),
                                        JsonMember("format", &Meta::format), JsonMember("version", &Meta::version),
                                        platform::JsonNumberAsText("scale", &Meta::scale));
        }
    };

    // By frame name, exact; in ascending (byte-wise) name order, which is the order of an animation's frames.
    std::map<std::string, Frame, std::less<>> frames;
    Meta meta;

    static constexpr auto Json() {
        return platform::JsonRecord(platform::JsonMember("frames", &AtlasData::frames),
                                    platform::JsonMember("meta", &AtlasData::meta));
    }

    // The frame named exactly `name`, or null.
    const Frame* FindFrame(std::string_view name) const;
};

// The resource path of the atlas image: `meta.image` unchanged when it holds a "/", otherwise joined to the
// directory of the atlas file's own path ("drama/fx/atlas.json" and "fx.png" give "drama/fx/fx.png"). Empty
// when the atlas names no image, which makes the bundle unloadable.
std::string AtlasImagePath(const AtlasData& atlas, std::string_view atlasPath);

// Reads an atlas file by the rules of ReadBundleData (BundleData.h).
platform::JsonRead<AtlasData> ReadAtlasData(std::string_view text, std::string_view file = "atlas");

}  // namespace plotwave::particles
