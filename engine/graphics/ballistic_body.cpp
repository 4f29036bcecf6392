// Ballistic motion: explicit Euler steps at the fixed step length.
#include "engine/graphics/ballistic_body.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

void BallisticBody::AddImpulse(Vector2 impulse) {
  // The floor on mass avoids division by zero; a mass of 0 or below counts as 1e-6.
  velocity += impulse / (mass > 1e-6f ? mass : 1e-6f);
}

void BallisticBody::FixedUpdate() {
  if (!simulated) return;
  const float dt = Time::fixedDeltaTime();
  // Velocity changes before position, so the first step from rest already moves: at dt 0.02, vy
  // becomes -0.1962 and y drops 0.003924.
  velocity.y += kGravity * gravityScale * dt;
  Transform& t = transform();
  const Vector3 p = t.position();
  t.position({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
  if (angularVelocity != 0) t.rotation(t.rotation() + angularVelocity * dt);
}

}  // namespace engine
