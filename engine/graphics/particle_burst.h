// A simple burst of particles: `count` particles fly out from the object in random directions,
// fall with gravity, shrink and fade over their lifetime. Particles live in world space, so
// moving the object after the burst does not drag them along.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/colored.h"
#include "engine/graphics/renderer2d.h"
#include "engine/graphics/sprite.h"

namespace engine {

class ParticleBurst : public Renderer2D, public Colored {
 public:
  int count = 12;
  float lifetime = 0.6f;        // seconds of scaled time
  float speed = 3.0f;           // world units per second at launch
  float speedVariation = 0.5f;  // each particle's speed lies in speed * (1 +- variation)
  float gravity = 6.0f;         // world units per second squared, downward
  float startSize = 0.25f;      // world units
  float endSize = 0.0f;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  // Picture of each particle; without one particles are plain squares.
  Sprite sprite;
  bool playOnEnable = true;
  // Destroys the object once the burst is over.
  bool destroyWhenDone = false;

  // Starts a new burst (particles of an earlier one keep flying).
  void Play();
  int aliveCount() const { return static_cast<int>(particles_.size()); }
  bool isPlaying() const { return !particles_.empty(); }

  // The start colour (the Animator drives it through this).
  Color color() const override { return startColor; }
  void color(Color value) override { startColor = value; }

  void Draw(DrawContext& ctx) override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float rotation = 0;
  };
  float NextUnit();  // [0, 1)
  std::vector<Particle> particles_;
  bool played_ = false;
  uint64_t rng_ = 0;
};

}  // namespace engine
