// Baking and keeping rotated copies of pictures.
#include "engine/graphics/rotated_pictures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Resamples pictures at rounded angles and keeps the results as textures. Keep stores the pixels
// under their texture, Get finds or bakes a copy under a key that starts with that texture, and
// Forget removes both. The angle is rounded to a step that depends on the drawn size, so nearby
// angles share a copy. Get stamps a copy with the current frame number and EndFrame advances that
// number and evicts by it, so EndFrame belongs once at the end of each frame.
constexpr double kPi = 3.14159265358979323846;

// Angle step in degrees for a picture of `size`: its corners move by about half a pixel.
double AngleStep(PixelSize size) {
  const double radius = 0.5 * std::hypot(size.width, size.height);
  // Half a pixel of arc at the corner is 0.5 / radius radians. A 20 x 10 picture has radius 11.18,
  // which gives about 2.56 degrees, clamped to 2 below.
  const double step = (0.5 / std::max(radius, 1.0)) * 180.0 / kPi;
  // The upper limit keeps small pictures from turning in coarse jumps; the lower one, reached at a
  // radius of about 286 px, caps a full turn at 3600 steps.
  return std::clamp(step, 0.1, 2.0);
}

// Weighting by alpha keeps the colour stored in transparent pixels from tinting the edges when
// texels are averaged.
struct Texel {
  float a = 0, r = 0, g = 0, b = 0;  // colours weighted by alpha
};

// Outside `part` the texel is transparent, so edges fade out and neighbouring pictures on the same
// surface do not bleed in.
Texel Fetch(const SDL_Surface* s, const SDL_Rect& part, int x, int y) {
  if (x < part.x || y < part.y || x >= part.x + part.w || y >= part.y + part.h) return {};
  const Uint32 p =
      reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  const float a = static_cast<float>(p >> 24);
  return {a, a * static_cast<float>((p >> 16) & 0xFF), a * static_cast<float>((p >> 8) & 0xFF),
          a * static_cast<float>(p & 0xFF)};
}

}  // namespace

// Goes over the output pixels and maps each back into the source, which leaves no holes as pushing
// source pixels forward would. The caller owns the returned surface.
SDL_Surface* BakeRotated(SDL_Surface* source, const SDL_Rect& part, PixelSize size, double degrees,
                         int flip) {
  const double radians = degrees * kPi / 180.0;
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  const double w = size.width;
  const double h = size.height;
  // The epsilon keeps rounding noise (cos 90° is not quite 0) from adding a column.
  const int bw = static_cast<int>(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-6)) + 2;
  // A 20 x 10 picture at 90 degrees has bounds of 10 x 20; the 2 added to each makes 12 x 22, a
  // pixel of margin per side for the soft edge.
  const int bh = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-6)) + 2;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;
  SDL_LockSurface(source);
  const float scaleX = static_cast<float>(part.w) / static_cast<float>(w);
  const float scaleY = static_cast<float>(part.h) / static_cast<float>(h);
  for (int oy = 0; oy < bh; ++oy) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + oy * out->pitch);
    // Offsets run from the output's centre to the pixel's centre, hence the 0.5, so the picture
    // turns about its middle.
    const double dy = oy + 0.5 - bh * 0.5;
    for (int ox = 0; ox < bw; ++ox) {
      const double dx = ox + 0.5 - bw * 0.5;
      // Undo the turn (clockwise on a y-down surface), then the flip.
      double x = dx * cs + dy * sn + w * 0.5;
      double y = -dx * sn + dy * cs + h * 0.5;
      if ((flip & SDL_FLIP_HORIZONTAL) != 0) x = w - x;
      if ((flip & SDL_FLIP_VERTICAL) != 0) y = h - y;
      // Texel 0 has its centre at 0.5, so 0.5 comes off to get an index. Unturned and at equal
      // size, output column 1 gives exactly 0 and copies source column 0 unblurred.
      const float sx = static_cast<float>(part.x) + static_cast<float>(x) * scaleX - 0.5f;
      const float sy = static_cast<float>(part.y) + static_cast<float>(y) * scaleY - 0.5f;
      // A plain cast would round towards zero: -0.3 must give texel -1 and a weight of 0.7 for
      // texel 0.
      const int x0 = static_cast<int>(std::floor(sx));
      const int y0 = static_cast<int>(std::floor(sy));
      const float fx = sx - static_cast<float>(x0);
      const float fy = sy - static_cast<float>(y0);
      const Texel t[4] = {Fetch(source, part, x0, y0), Fetch(source, part, x0 + 1, y0),
                          Fetch(source, part, x0, y0 + 1), Fetch(source, part, x0 + 1, y0 + 1)};
      const float k[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      Texel m;
      for (int i = 0; i < 4; ++i) {
        m.a += k[i] * t[i].a;
        m.r += k[i] * t[i].r;
        m.g += k[i] * t[i].g;
        m.b += k[i] * t[i].b;
      }
      // Such an alpha rounds to 0 anyway, and leaving here avoids dividing by zero below.
      if (m.a < 0.5f) {
        row[ox] = 0;
        continue;
      }
      // Takes the alpha weight out again. Half opaque red and half transparent gives m.a = 127.5
      // and still a red of 255, not a darkened one.
      auto channel = [&m](float v) {
        return static_cast<Uint32>(std::clamp(std::lround(v / m.a), 0L, 255L));
      };
      row[ox] = (static_cast<Uint32>(std::lround(m.a)) << 24) | (channel(m.r) << 16) |
                (channel(m.g) << 8) | channel(m.b);
    }
  }
  SDL_UnlockSurface(source);
  return out;
}

// The renderer must still exist here, since SDL destroys a renderer's textures along with it.
RotatedPictures::~RotatedPictures() {
  for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
  for (auto& [texture, surface] : sources_) SDL_FreeSurface(surface);
}

void RotatedPictures::Keep(SDL_Texture* texture, SDL_Surface* surface) {
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (copy == nullptr) return;  // rotated draws of it fall back to the renderer's own
  // A texture kept twice would otherwise leak its first surface.
  if (auto it = sources_.find(texture); it != sources_.end()) SDL_FreeSurface(it->second);
  sources_[texture] = copy;
}

// The pointer serves as a key here. A new texture may get the same address later, and would then
// find old copies if they stayed.
void RotatedPictures::Forget(SDL_Texture* texture) {
  if (auto it = sources_.find(texture); it != sources_.end()) {
    SDL_FreeSurface(it->second);
    sources_.erase(it);
  }
  // Keys compare by texture first, so this smallest key for the texture leads lower_bound to its
  // first copy; the rest follow directly after it.
  const Key from{texture,   INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                 INT32_MIN, INT32_MIN, INT32_MIN, LONG_MIN};
  for (auto it = copies_.lower_bound(from);
       it != copies_.end() && std::get<0>(it->first) == texture;) {
    // Taken before Drop, because erasing from a map invalidates just the erased iterator.
    auto next = std::next(it);
    Drop(it);
    it = next;
  }
}

void RotatedPictures::Drop(std::map<Key, Copy>::iterator it) {
  SDL_DestroyTexture(it->second.texture);
  copies_.erase(it);
}

SDL_Texture* RotatedPictures::Get(SDL_Texture* texture, const SDL_Rect& part, PixelSize size,
                                  double degrees, int flip, PixelSize* baked) {
  auto source = sources_.find(texture);
  if (source == sources_.end()) return nullptr;
  const double step = AngleStep(size);
  // With a step of 2 degrees, 10 and 10.05 both fall in bucket 5, while 30 falls in bucket 15.
  const long bucket = std::lround(degrees / step);
  const Key key{texture, part.x, part.y, part.w, part.h, size.width, size.height, flip, bucket};
  auto it = copies_.find(key);
  if (it == copies_.end()) {
    // Baked at the bucket's own angle, so the copy does not depend on which angle asked for it
    // first.
    SDL_Surface* surface =
        BakeRotated(source->second, part, size, static_cast<double>(bucket) * step, flip);
    if (surface == nullptr) return nullptr;
    SDL_Texture* made = SDL_CreateTextureFromSurface(renderer_, surface);
    const PixelSize madeSize{surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (made == nullptr) {
      LogError("Graphics: cannot create a rotated texture: ", SDL_GetError());
      return nullptr;
    }
    // Without blending, the transparent corners of the bounds would overwrite what is behind them.
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    ++bakeCount_;
    it = copies_.emplace(key, Copy{made, madeSize, frame_}).first;
  }
  // Marks a reused copy as drawn too, which keeps EndFrame from dropping it. The texture stays
  // owned by the cache.
  it->second.lastFrame = frame_;
  *baked = it->second.size;
  return it->second.texture;
}

void RotatedPictures::EndFrame() {
  ++frame_;
  for (auto it = copies_.begin(); it != copies_.end();) {
    auto next = std::next(it);
    // The counter has already advanced, so a copy drawn in this frame has an idle count of 1. It
    // goes once the count reaches 121.
    if (frame_ - it->second.lastFrame > kIdleFrames) Drop(it);
    it = next;
  }
  if (copies_.size() <= kMaxCopies) return;
  std::vector<std::pair<uint64_t, Key>> byAge;
  for (const auto& [key, copy] : copies_) byAge.emplace_back(copy.lastFrame, key);
  // Pairs sort by last frame first, so the copies idle longest come first and are dropped until
  // the limit holds.
  std::sort(byAge.begin(), byAge.end());
  for (size_t i = 0; copies_.size() > kMaxCopies && i < byAge.size(); ++i) {
    Drop(copies_.find(byAge[i].second));
  }
}

}  // namespace engine
