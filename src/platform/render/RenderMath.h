#pragma once
// Small value types of the renderer: vectors, colours, a column-major 4x4 matrix, rectangles and
// axis-aligned bounds. World units; y grows upwards; angles in degrees.

#include <array>
#include <cmath>
#include <cstdint>

namespace plotwave::platform {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vec4, Vec4) = default;
};

// Linear RGBA in 0..1 (not clamped: tints may exceed 1 before the target clamps them).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
    friend bool operator==(Color, Color) = default;
    Vec4 ToVec4() const { return {r, g, b, a}; }
};

struct Vec2i {
    int x = 0, y = 0;
    friend bool operator==(Vec2i, Vec2i) = default;
};

// A rectangle by its bottom-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(Rect, Rect) = default;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(RectInt, RectInt) = default;
};

// Axis-aligned box by centre and half-size.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(Vec3 min, Vec3 max);
    bool Contains(Vec3 p) const;
    void Encapsulate(Vec3 p);
    friend bool operator==(Bounds, Bounds) = default;
};

// Column-major like GLSL: m[column * 4 + row]; points are column vectors (M * p).
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 Translate(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 RotateZ(float degrees);
    // Translation * rotation about z * scale: the local-to-parent matrix of a 2D transform.
    static Mat4 TRS(Vec3 position, float rotationZDegrees, Vec3 scale);
    // Maps the box [left,right]x[bottom,top] to clip space; z is kept out of clipping (see Camera).
    static Mat4 Ortho(float left, float right, float bottom, float top);

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformVector(Vec3 v) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    // General inverse; the identity when the matrix is singular.
    Mat4 Inverse() const;

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    friend bool operator==(const Mat4&, const Mat4&) = default;
};

// Transforms a box and returns the axis-aligned box around the result.
Bounds TransformBounds(const Mat4& matrix, const Bounds& local);

}  // namespace plotwave::platform
