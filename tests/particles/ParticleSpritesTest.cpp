/*
 * Checks the geometry of single-frame and animated sprites: corner positions, texture points in
 * atlas pixels, and the frame shown at a given age. Frames are built by hand with a centred pivot,
 * and expected corners are listed in the order top left, top right, bottom right, bottom left.
 * Animated sprites choose their texture frame by age but keep one set of corners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles/ParticleSprites.h"

using namespace plotwave::particles;
using plotwave::platform::Vector2;
using plotwave::platform::Vector4;

namespace {

AtlasData::Frame FrameAt(float x, float y, float w, float h, bool rotated = false) {
    AtlasData::Frame f;
    f.frame = {x, y, w, h};
    f.rotated = rotated;
    // A rotated frame lies on its side in the atlas, so the upright source size swaps the sides:
    // an atlas rectangle of 4 x 8 belongs to a sprite of 8 x 4.
    f.spriteSourceSize = {0, 0, rotated ? h : w, rotated ? w : h};
    f.pivot = {0.5f, 0.5f};
    return f;
}

void ExpectCorners(const std::array<Vector2, 4>& got, const std::array<Vector2, 4>& want, const std::string& what) {
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(got[k].x, want[k].x) << what << " corner " << k;
        EXPECT_FLOAT_EQ(got[k].y, want[k].y) << what << " corner " << k;
    }
}

}  // namespace

TEST(ParticleSpriteFrame, CornersFollowAnchorAndPivotAndTexturePointsTurnWithARotatedFrame) {
    AtlasData::Frame f = FrameAt(10, 20, 8, 4);
    f.pivot = {0.25f, 0.5f};
    ParticleSpriteFrame plain(f, 0.5f, 0);
    // ox = -(0.5 + 0.25 - 0.5) * 8 = -2, oy = -(0 + 0.5 - 0.5) * 4 = 0
    ExpectCorners(plain.GetVertices(), {{{-2, 4}, {6, 4}, {6, 0}, {-2, 0}}}, "plain vertices");
    ExpectCorners(plain.GetUVs(5), {{{10, 24}, {18, 24}, {18, 20}, {10, 20}}}, "plain uvs");
    // The quad holds half the size, then the centre: x runs from -2 to 6 and y from 0 to 4, giving
    // halves (4, 2) and centre (2, 2).
    Vector4 q = plain.GetQuad();
    EXPECT_FLOAT_EQ(q.x, 4);
    EXPECT_FLOAT_EQ(q.y, 2);
    EXPECT_FLOAT_EQ(q.z, 2);
    EXPECT_FLOAT_EQ(q.w, 2);

    ParticleSpriteFrame turned(FrameAt(10, 20, 4, 8, true), 0, 0);
    // The sprite's top edge, from the first corner to the second, runs along the texture's y from
    // 28 to 20, which is what turns the picture upright again.
    ExpectCorners(turned.GetUVs(0), {{{14, 28}, {14, 20}, {10, 20}, {10, 28}}}, "rotated uvs");
    bool rotated = false;
    Vector4 rect = turned.GetFrameRect(0, rotated);
    // The rectangle comes as width, height, x, y, with the size as it lies in the atlas; the flag
    // tells the caller about the turn.
    EXPECT_TRUE(rotated);
    EXPECT_FLOAT_EQ(rect.x, 4);
    EXPECT_FLOAT_EQ(rect.y, 8);
    EXPECT_FLOAT_EQ(rect.z, 10);
    EXPECT_FLOAT_EQ(rect.w, 20);
}

TEST(AnimatedParticleSprite, FrameIndexByAgeRateAndLoop) {
    std::vector<AtlasData::Frame> atlas = {FrameAt(0, 0, 2, 2), FrameAt(2, 0, 2, 2), FrameAt(4, 0, 2, 2),
                                           FrameAt(6, 0, 2, 2)};
    // The pointers refer to elements of `atlas`, which must not grow or go away while they are in
    // use.
    std::vector<const AtlasData::Frame*> frames;
    for (const auto& f : atlas) frames.push_back(&f);
    // The index is age over seconds per frame: 0.25 / 0.1 gives frame 2. At age 1.0 the quotient
    // 10 stops at the last frame, 3, or wraps to 10 mod 4 = 2 when looping. Rates of 0 or less and
    // negative ages give frame 0. An age of 1e30 gives a quotient no integer type can hold, so it
    // has to be bounded before any conversion.
    struct Case {
        float secondsPerFrame;
        bool loop;
        float age;
        size_t frame;
    } cases[] = {
        {0.1f, false, 0.25f, 2}, {0.1f, false, 1.0f, 3}, {0.1f, true, 1.0f, 2},  {0.1f, false, 0.0f, 0},
        {0.0f, false, 5.0f, 0},  {0.0f, true, 5.0f, 0},  {-1.f, false, 5.0f, 0}, {0.1f, true, 1e30f, 0},
        {0.1f, false, 1e30f, 3}, {0.1f, false, -3.0f, 0},
    };
    for (const Case& c : cases) {
        AnimatedParticleSprite sprite(frames, 0, 0, c.secondsPerFrame, c.loop);
        EXPECT_EQ(sprite.FrameIndex(c.age), c.frame)
            << "seconds per frame " << c.secondsPerFrame << " loop " << c.loop << " age " << c.age;
    }
    AnimatedParticleSprite sprite(frames, 0, 0, 0.1f, false);
    // Starts as true so that the check below proves the call writes the flag.
    bool rotated = true;
    EXPECT_FLOAT_EQ(sprite.GetFrameRect(0.25f, rotated).z, 4);
    EXPECT_FALSE(rotated);
    EXPECT_FLOAT_EQ(sprite.GetUVs(0.25f)[0].x, 4);
    EXPECT_FLOAT_EQ(sprite.GetVertices()[1].x, 2);  // corners are the first frame's
}
