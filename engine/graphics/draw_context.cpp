// Drawing of transformed rectangles with SDL_RenderCopyExF and SDL_RenderGeometry.
#include "engine/graphics/draw_context.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/camera.h"

namespace engine {

// Records textured and plain rectangles as commands, then replays them to SDL in the order they
// were drawn. DrawSprite fetches a texture from the cache and passes it to DrawTexture, which
// culls and converts to SDL's y-down coordinates; FillRect stores four converted corners instead.
// Commands hold bare texture pointers, so the textures must live until Flush. Flush empties the
// list, so signature and drawCalls have to be read before it.
SDL_Color ToSdlColor(Color c) {
  return {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)};
}

DrawContext::DrawContext(SDL_Renderer* renderer, PixelSize surface, TextureCache* textures,
                         TextCache* texts, const Camera* camera)
    : renderer_(renderer), surface_(surface), textures_(textures), texts_(texts), camera_(camera) {
  if (camera_ != nullptr) worldToView_ = camera_->worldToViewMatrix(surface_);
}

PixelSize DrawContext::CoveredPixels(const Affine2D& localToView, const Rect& local) {
  const Vector2 s = localToView.Scale();
  const int w = static_cast<int>(std::lround(std::fabs(s.x * local.width)));
  const int h = static_cast<int>(std::lround(std::fabs(s.y * local.height)));
  return {std::max(1, w), std::max(1, h)};
}

void DrawContext::DrawSprite(const std::string& path, const Affine2D& localToView,
                             const Rect& local, Color color, bool flipX, bool flipY, UvRect uv) {
  if (color.a <= 0 || local.width == 0 || local.height == 0) return;
  // A cut-out (uv smaller than 1) still needs the whole picture at the full covered scale.
  PixelSize covered = CoveredPixels(localToView, local);
  // A quarter-wide cut-out covering 50 pixels asks for a picture 200 pixels wide. The test against
  // 0 keeps the division defined.
  if (uv.width > 0 && uv.width < 1) covered.width = static_cast<int>(covered.width / uv.width);
  if (uv.height > 0 && uv.height < 1) covered.height = static_cast<int>(covered.height / uv.height);
  SDL_Texture* texture = textures_->Get(path, covered);
  if (texture == nullptr) return;
  int w = 0;
  int h = 0;
  // The source rectangle is cut in the texture's own pixels, so its real size is queried rather
  // than assumed to equal `covered`.
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  DrawTexture(texture, {w, h}, localToView, local, color, flipX, flipY, uv);
}

void DrawContext::DrawTexture(SDL_Texture* texture, PixelSize size, const Affine2D& localToView,
                              const Rect& local, Color color, bool flipX, bool flipY, UvRect uv) {
  if (texture == nullptr || color.a <= 0 || uv.width <= 0 || uv.height <= 0) return;
  const Vector2 scale = localToView.Scale();
  // Only the centre goes through the matrix; size and angle are taken separately, because SDL
  // turns a copy about the centre of its destination rectangle.
  const Vector2 centre = localToView.TransformPoint(local.center());
  const float w = std::fabs(scale.x * local.width);
  const float h = std::fabs(scale.y * local.height);
  if (w < 0.01f || h < 0.01f) return;
  // Cull what lies wholly outside the surface (the bounding circle is enough).
  const float radius = 0.5f * std::sqrt(w * w + h * h);
  // The radius is half the diagonal, so it holds at any angle: a 60 x 80 rectangle never reaches
  // further than 50 pixels from its centre.
  if (centre.x + radius < 0 || centre.x - radius > static_cast<float>(surface_.width) ||
      centre.y + radius < 0 || centre.y - radius > static_cast<float>(surface_.height)) {
    return;
  }
  // Negative scales flip the picture; a negative local size does too.
  if ((scale.x * local.width) < 0) flipX = !flipX;
  // Toggling instead of setting lets a mirrored matrix cancel a flip the caller asked for.
  if ((scale.y * local.height) < 0) flipY = !flipY;
  // SDL wants the top-left corner with y down: on a surface 100 high, a centre at y = 30 and a
  // height of 20 give a top of 100 - 30 - 10 = 60.
  const SDL_FRect dst{centre.x - w * 0.5f,
                      static_cast<float>(surface_.height) - centre.y - h * 0.5f, w, h};
  // Fractions become texture pixels: u = 0.75 and width 0.25 of a 200-pixel texture select 50
  // pixels from x = 150. Narrow cuts keep at least one pixel.
  const SDL_Rect src{
      static_cast<int>(std::lround(uv.u * static_cast<float>(size.width))),
      static_cast<int>(std::lround(uv.v * static_cast<float>(size.height))),
      std::max(1, static_cast<int>(std::lround(uv.width * static_cast<float>(size.width)))),
      std::max(1, static_cast<int>(std::lround(uv.height * static_cast<float>(size.height))))};
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // View angles run counter-clockwise with y up; SDL's run clockwise with y down.
  const double angle = -static_cast<double>(localToView.RotationDegrees());
  const bool whole = uv.u == 0 && uv.v == 0 && uv.width == 1 && uv.height == 1;
  Command command{};
  command.texture = texture;
  command.dst = dst;
  command.src = src;
  command.whole = whole;
  // Tiny angles become exactly 0 because CoversSurface and Flush compare with 0 to choose the
  // cheaper paths.
  command.angle = std::fabs(angle) < 0.01 ? 0.0 : angle;
  command.flip = flip;
  command.color = ToSdlColor(color);
  commands_.push_back(command);
}

void DrawContext::FillRect(const Affine2D& localToView, const Rect& local, Color color) {
  if (color.a <= 0) return;
  const SDL_Color c = ToSdlColor(color);
  const float height = static_cast<float>(surface_.height);
  const Vector2 corners[4] = {{local.xMin(), local.yMin()},
                              {local.xMax(), local.yMin()},
                              {local.xMax(), local.yMax()},
                              {local.xMin(), local.yMax()}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    const Vector2 p = localToView.TransformPoint(corners[i]);
    // Each corner passes through the whole matrix, so rotation and mirroring need no angle or flip
    // here; only y is reversed.
    vertices[i] = SDL_Vertex{{p.x, height - p.y}, c, {0, 0}};
  }
  Command command{};
  command.texture = nullptr;
  command.color = c;
  std::copy(vertices, vertices + 4, command.quad);
  commands_.push_back(command);
}

namespace {
// FNV-1a over raw bytes.
void Mix(uint64_t& h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}
}  // namespace

uint64_t DrawContext::signature() const {
  uint64_t h = 14695981039346656037ull;
  // The surface size counts too, so the same draws on a resized surface give another signature.
  Mix(h, &surface_, sizeof surface_);
  for (const Command& c : commands_) {
    // Fields are mixed one by one, since hashing the whole struct would take in padding bytes with
    // no defined value. A texture counts by its address, not its pixels.
    Mix(h, &c.texture, sizeof c.texture);
    Mix(h, &c.color, sizeof c.color);
    if (c.texture == nullptr) {
      // The positions are enough for a quad: its vertices all carry the command colour mixed in
      // above.
      for (const SDL_Vertex& v : c.quad) Mix(h, &v.position, sizeof v.position);
      continue;
    }
    Mix(h, &c.dst, sizeof c.dst);
    Mix(h, &c.src, sizeof c.src);
    Mix(h, &c.whole, sizeof c.whole);
    Mix(h, &c.angle, sizeof c.angle);
    Mix(h, &c.flip, sizeof c.flip);
  }
  return h;
}

bool DrawContext::CoversSurface(const Command& c) const {
  // Each condition rules out a way for the old frame to show through: bare corners after a turn,
  // blending, or an edge falling short of the surface.
  return c.texture != nullptr && c.angle == 0 && c.color.a == 255 && c.whole &&
         IsOpaqueTexture(c.texture) && c.dst.x <= 0 && c.dst.y <= 0 &&
         c.dst.x + c.dst.w >= static_cast<float>(surface_.width) &&
         c.dst.y + c.dst.h >= static_cast<float>(surface_.height);
}

void DrawContext::Flush(SDL_Color background) {
  if (commands_.empty() || !CoversSurface(commands_.front())) {
    // The background's own alpha is ignored; the clear is always opaque.
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
  for (const Command& c : commands_) {
    if (c.texture == nullptr) {
      SDL_RenderGeometry(renderer_, nullptr, c.quad, 4, kQuadIndices, 6);
      continue;
    }
    // Colour and alpha modulation stay on the texture between copies, so they are set for every
    // command; otherwise a shared texture would keep the previous tint.
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
    // At full alpha an opaque picture can overwrite what is below without blending. The mode also
    // stays on the texture, so a faded draw has to switch blending back on.
    if (IsOpaqueTexture(c.texture)) {
      SDL_SetTextureBlendMode(c.texture,
                              c.color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    const SDL_Rect* src = c.whole ? nullptr : &c.src;
    if (c.angle != 0) {
      DrawRotated(c);
    } else if (c.flip == 0) {
      SDL_Rect exact;
      if (PixelExact(c, &exact)) {
        SDL_RenderCopy(renderer_, c.texture, src, &exact);
      } else {
        SDL_RenderCopyF(renderer_, c.texture, src, &c.dst);
      }
    } else {
      // Flipped pictures take this call even when unrotated, as the plain copies have no flip
      // argument.
      SDL_RenderCopyExF(renderer_, c.texture, src, &c.dst, 0.0, nullptr,
                        static_cast<SDL_RendererFlip>(c.flip));
    }
  }
  commands_.clear();
}

bool DrawContext::PixelExact(const Command& c, SDL_Rect* out) {
  // A picture rasterised for the size it is drawn at differs from its rectangle by rounding
  // alone; drawing it at its own size on whole pixels is a plain copy instead of a resampling
  // (several times cheaper in the software renderer, and sharper).
  if (c.src.w <= 0 || c.src.h <= 0) return false;
  // Up to one pixel of difference per axis counts as rounding: 100.5 wide for a 100-pixel source
  // qualifies, 102 does not.
  if (std::fabs(c.dst.w - static_cast<float>(c.src.w)) > 1.0f ||
      std::fabs(c.dst.h - static_cast<float>(c.src.h)) > 1.0f) {
    return false;
  }
  // Centring spreads the difference over both sides: x = 10 and width 100.5 have their centre at
  // 60.25, so a 100-pixel source starts at 10.25, rounded to 10.
  const float cx = c.dst.x + c.dst.w * 0.5f;
  const float cy = c.dst.y + c.dst.h * 0.5f;
  *out = {static_cast<int>(std::lround(cx - static_cast<float>(c.src.w) * 0.5f)),
          static_cast<int>(std::lround(cy - static_cast<float>(c.src.h) * 0.5f)), c.src.w, c.src.h};
  return true;
}

void DrawContext::DrawRotated(const Command& c) {
  // The software renderer would build a new rotated picture for every rotated copy; a picture
  // baked once per angle step and copied as it is costs a plain blend instead.
  const int w = std::max(1, static_cast<int>(std::lround(c.dst.w)));
  const int h = std::max(1, static_cast<int>(std::lround(c.dst.h)));
  PixelSize baked;
  if (SDL_Texture* t = textures_->Rotated(c.texture, c.src, {w, h}, c.angle, c.flip, &baked)) {
    // Flush set the tint on the source texture, not on this baked one, so it is applied again.
    SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(t, c.color.a);
    const float cx = c.dst.x + c.dst.w * 0.5f;
    const float cy = c.dst.y + c.dst.h * 0.5f;
    // The baked picture has its own size, so it is placed around the centre of the unrotated
    // rectangle, not at its corner.
    const SDL_Rect dst{static_cast<int>(std::lround(cx - static_cast<float>(baked.width) * 0.5f)),
                       static_cast<int>(std::lround(cy - static_cast<float>(baked.height) * 0.5f)),
                       baked.width, baked.height};
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
    return;
  }
  // Without a baked picture SDL does the turning, using the tint and blend mode Flush has already
  // set on the source.
  SDL_RenderCopyExF(renderer_, c.texture, c.whole ? nullptr : &c.src, &c.dst, c.angle, nullptr,
                    static_cast<SDL_RendererFlip>(c.flip));
}

}  // namespace engine
