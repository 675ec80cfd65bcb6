#include "platform/render/RenderMath.h"

#include <algorithm>

namespace plotwave::platform {

Bounds Bounds::FromMinMax(Vector3 min, Vector3 max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void Bounds::Encapsulate(Vector3 p) {
    Vector3 lo = Min(), hi = Max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    *this = FromMinMax(lo, hi);
}

Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local) {
    Vector3 lo = local.Min(), hi = local.Max();
    Bounds out{matrix.MultiplyPoint(lo), {}};
    for (int i = 1; i < 8; ++i) {
        Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        out.Encapsulate(matrix.MultiplyPoint(corner));
    }
    return out;
}

Matrix4x4 FlatOrtho(float left, float right, float bottom, float top) {
    Matrix4x4 r = Matrix4x4::Ortho(left, right, bottom, top, -1, 1);
    r(2, 2) = 0;
    r(2, 3) = 0;
    return r;
}

}  // namespace plotwave::platform
