// Particle bursts. Randomness comes from the burst's own generator so effects never shift the
// game's seeded random stream.
#include "engine/graphics/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/graphics/draw_context.h"

namespace engine {
namespace {
// Simulates short-lived particles that fly out from the object's position. OnEnable seeds the
// burst's generator, Play adds particles, Update ages and moves them, and Draw derives size and
// colour from age alone.
uint64_t NextSeed() {
  static uint64_t counter = 0x9E3779B97F4A7C15ull;
  counter += 0x9E3779B97F4A7C15ull;
  return counter;
}
}  // namespace

float ParticleBurst::NextUnit() {
  // splitmix64
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleBurst::OnEnable() {
  // Zero means not seeded yet; enabling again continues the same stream.
  if (rng_ == 0) rng_ = NextSeed();
  if (playOnEnable) Play();
}

void ParticleBurst::Play() {
  played_ = true;
  const Vector2 origin = transform().position().xy();
  for (int i = 0; i < std::max(0, count); ++i) {
    const float angle = NextUnit() * 6.2831853f;
    // Speed 4 with variation 0.5 gives 2 up to 6.
    const float v = speed * (1.0f + speedVariation * (2.0f * NextUnit() - 1.0f));
    particles_.push_back(
        {origin, {std::cos(angle) * v, std::sin(angle) * v}, 0, NextUnit() * 360.0f});
  }
}

void ParticleBurst::Update() {
  const float dt = Time::deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
  // `played_` keeps a burst that is still waiting for its first Play from destroying its object.
  if (destroyWhenDone && played_ && particles_.empty()) Destroy(&gameObject());
}

void ParticleBurst::Draw(DrawContext& ctx) {
  for (const Particle& p : particles_) {
    // Without a positive lifetime the end look is used, which avoids dividing by zero.
    const float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
    const float size = startSize + (endSize - startSize) * t;
    if (size <= 0) continue;
    const Color c = Color::Lerp(startColor, endColor, t);
    const Affine2D m = ctx.worldToView() * Affine2D::TRS(p.position, p.rotation, {1, 1});
    const Rect local{-size * 0.5f, -size * 0.5f, size, size};
    if (sprite.empty()) {
      ctx.FillRect(m, local, c);
    } else {
      ctx.DrawSprite(sprite.path, m, local, c);
    }
  }
}

}  // namespace engine
