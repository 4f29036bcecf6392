// Colliders and the point query.
#include "engine/graphics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {
// Registers enabled colliders and answers which of them contain a world point. Each shape does its
// own test in OverlapPoint; OverlapPointAll gathers the hits and orders them by depth, and
// Physics2D::OverlapPoint takes the first.
std::vector<Collider2D*>& Enabled() {
  static std::vector<Collider2D*> colliders;
  return colliders;
}
}  // namespace

void Collider2D::OnEnable() {
  Enabled().push_back(this);
}
void Collider2D::OnDisable() {
  std::erase(Enabled(), this);
}

Vector2 Collider2D::ToShape(Vector2 world) const {
  return transform().worldToLocalMatrix().TransformPoint(world) - offset;
}

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
  // A collapsed transform (a zero scale, say) has no inverse, which ToShape needs.
  if (std::fabs(transform().localToWorldMatrix().Determinant()) < 1e-12f) return false;
  const Vector2 p = ToShape(world);
  return std::fabs(p.x) <= std::fabs(size.x) * 0.5f && std::fabs(p.y) <= std::fabs(size.y) * 0.5f;
}

bool CircleCollider2D::OverlapPoint(Vector2 world) const {
  const Vector2 scale = transform().lossyScale();
  // The shape stays a circle under uneven scale: radius 0.5 at scale (2, 1) reaches 1 unit in all
  // directions.
  const float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
  if (s < 1e-6f) return false;
  const Vector3 centre = transform().TransformPoint(Vector3(offset));
  return Vector2::Distance(world, centre.xy()) <= radius * s;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point) {
  std::vector<Collider2D*> hits;
  const auto& all = Enabled();
  // Walking backwards puts the last enabled first, and the stable sort below keeps that order
  // among equal z.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->OverlapPoint(point)) hits.push_back(*it);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Collider2D* a, const Collider2D* b) {
    return a->transform().position().z < b->transform().position().z;
  });
  return hits;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
  std::vector<Collider2D*> hits = OverlapPointAll(point);
  return hits.empty() ? nullptr : hits.front();
}

}  // namespace engine
