// A minimal ballistic body for flying debris: gravity and impulses move it every fixed step.
// There are no collisions.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class BallisticBody : public Component {
 public:
  // World gravity in units per second squared (down).
  static constexpr float kGravity = -9.81f;

  Vector2 velocity;              // world units per second
  float angularVelocity = 0.0f;  // degrees per second, counter-clockwise
  float gravityScale = 1.0f;
  float mass = 1.0f;  // an impulse changes velocity by impulse / mass
  // Off: the body stands still and ignores impulses' motion until switched on again.
  bool simulated = true;

  void AddImpulse(Vector2 impulse);
  void AddTorqueImpulse(float degreesPerSecond) { angularVelocity += degreesPerSecond; }

 protected:
  void FixedUpdate() override;
};

}  // namespace engine
