// A small synthesiser that turns a sound recipe (JSON data) into mono 16-bit PCM samples.
// Pure: no audio device, no files, no game knowledge. The recipe format is documented in
// assets/sounds/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The outcome of rendering one recipe. On success `error` is empty and `samples` holds the clip;
// on a bad recipe `samples` is empty and `error` names the offending field, for example
// "voices[2].attack: must be a number >= 0".
struct SynthResult {
  std::vector<int16_t> samples;  // mono, at the requested sample rate
  bool loop = false;             // true for music recipes: the last sample runs into the first
  std::string error;

  bool ok() const { return error.empty(); }
};

// Highest sample magnitude a rendered clip reaches: louder mixes are scaled down to it, so a
// recipe can never clip (about -0.5 dBFS).
inline constexpr int kSynthPeakLimit = 31000;

// Longest clip a recipe may describe, in seconds; guards against runaway allocations from a bad
// recipe.
inline constexpr double kSynthMaxSeconds = 120.0;

// Renders a recipe. A recipe with "voices" is a sound effect, one with "tracks" is a looping
// music piece. `sampleRate` must lie in 8000 ... 192000 Hz. The same recipe and rate always give
// the same samples (noise is seeded from the recipe).
SynthResult SynthesizeClip(const nlohmann::json& recipe, int sampleRate);

// Frequency in Hz of a pitch name such as "A4" (440 Hz), "C#5" or "Bb3"; octaves -1 ... 9.
// Returns a negative value for a name that is not a pitch.
double PitchFrequency(const std::string& name);

}  // namespace engine
