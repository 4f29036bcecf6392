// 2-D affine matrix (rotation about the view axis, scale, translation) used for world matrices.
#pragma once

#include <cmath>

#include "engine/core/vector.h"

namespace engine {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). Depth (z) is carried beside it: world z is the
// sum of local z values along the parent chain, used only for ordering.
struct Affine2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  static Affine2D Identity() { return {}; }
  // Scale, then rotate by `degrees` counter-clockwise, then translate.
  static Affine2D TRS(Vector2 translation, float degrees, Vector2 scale) {
    float rad = degrees * 0.01745329252f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
  }

  Vector2 TransformPoint(Vector2 p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  Vector2 TransformVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  float Determinant() const { return a * d - b * c; }
  // Inverse; a singular matrix (zero scale) gives the identity so callers never divide by zero.
  Affine2D Inverse() const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return {};
    float inv = 1.0f / det;
    Affine2D r{d * inv, -b * inv, -c * inv, a * inv, 0.0f, 0.0f};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  // This * o: applies o first, then this.
  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Rotation in degrees of the x axis after this matrix.
  float RotationDegrees() const { return std::atan2(b, a) * 57.2957795131f; }
  Vector2 Scale() const {
    float sx = std::sqrt(a * a + b * b);
    float sy = std::sqrt(c * c + d * d);
    if (Determinant() < 0.0f) sy = -sy;
    return {sx, sy};
  }
};

}  // namespace engine
