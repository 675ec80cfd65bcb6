#pragma once
// Value types of the renderer on top of the core's vectors and matrices: colours, pixel sizes,
// rectangles and axis-aligned bounds. World units; y grows upwards.

#include "platform/core/Math.h"

namespace plotwave::platform {

// Linear RGBA in 0..1 (not clamped: tints may exceed 1 before the target clamps them).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
    friend bool operator==(Color, Color) = default;
    Vector4 ToVector4() const { return {r, g, b, a}; }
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
    Vector3 center;
    Vector3 extents;
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(Vector3 min, Vector3 max);
    bool Contains(Vector3 p) const;
    void Encapsulate(Vector3 p);
    friend bool operator==(Bounds, Bounds) = default;
};

// Transforms a box and returns the axis-aligned box around the result.
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local);

// Maps [left,right] x [bottom,top] to clip space and flattens z, so depth never clips a 2D draw.
Matrix4x4 FlatOrtho(float left, float right, float bottom, float top);

}  // namespace plotwave::platform
