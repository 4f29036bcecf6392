// RGBA colour with float channels in [0, 1]; alpha 1 is opaque.
#pragma once

#include <cstdint>

namespace engine {

// Holds a colour as four floats and converts it to and from bytes. The constructors and the
// product do not clamp, so values outside [0, 1] survive until ToByte; Lerp clamps only its `t`.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }

  // 0xRRGGBBAA.
  static constexpr Color FromRgba32(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgba & 0xFF) / 255.0f};
  }
  // Channel as a byte, clamped.
  static constexpr uint8_t ToByte(float channel) {
    // Clamped before the cast, since converting a float outside the range of uint8_t is undefined.
    float c = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.5, cut to 255.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
  }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  // Linear interpolation per channel, t clamped to [0, 1].
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  // Multiplying by white changes nothing.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
