// Decoding and rasterising of sprite pictures through SDL2_image.
#include "engine/graphics/image_source.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <regex>

#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "engine/graphics/display.h"

namespace engine {
namespace {

// Turns picture files held in memory into SDL surfaces in the drawing format. The ImageSource
// constructor decides between SVG and raster data and finds the natural size, from the <svg> tag
// or by decoding once. Rasterise relies on that decision and, for SVG, falls back to that size
// when asked for none. Surfaces it returns belong to the caller.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads a length attribute such as "540", "540px" or "12.5"; relative units ("%", "em") and
// missing attributes give 0.
double ParseLength(const std::string& tag, const char* attribute) {
  // The whitespace required before the name keeps "stroke-width" from being taken for "width".
  const std::regex re(std::string("\\s") + attribute +
                      "\\s*=\\s*[\"']\\s*([0-9.]+)\\s*(px)?\\s*[\"']");
  std::smatch m;
  if (!std::regex_search(tag, m, re)) return 0;
  return std::strtod(m[1].str().c_str(), nullptr);
}

// Takes over `surface`: it is returned as it is or freed after conversion, so callers must use
// only the result. That is null for null input or a failed conversion.
SDL_Surface* ToDrawingFormat(SDL_Surface* surface) {
  if (surface == nullptr || surface->format->format == kSurfaceFormat) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kSurfaceFormat, 0);
  SDL_FreeSurface(surface);
  return converted;
}

}  // namespace

PixelSize ParseSvgSize(const std::string& svgText) {
  const auto start = svgText.find("<svg");
  if (start == std::string::npos) return {};
  const auto end = svgText.find('>', start);
  if (end == std::string::npos) return {};
  const std::string tag = svgText.substr(start, end - start);
  double w = ParseLength(tag, "width");
  double h = ParseLength(tag, "height");
  // One unusable side is enough to take both from the viewBox: width="100%" with viewBox="0 0 24
  // 48" gives 24 x 48.
  if (w <= 0 || h <= 0) {
    const std::regex viewBox(
        "viewBox\\s*=\\s*[\"']\\s*[-0-9.]+[\\s,]+[-0-9.]+[\\s,]+([0-9.]+)[\\s,]+([0-9.]+)\\s*[\"'"
        "]");
    std::smatch m;
    if (!std::regex_search(tag, m, viewBox)) return {};
    w = std::strtod(m[1].str().c_str(), nullptr);
    h = std::strtod(m[2].str().c_str(), nullptr);
  }
  if (w < 1 || h < 1) return {};
  // Adding 0.5 before the cast rounds to the nearest pixel: 12.5 becomes 13, 12.4 becomes 12.
  return {static_cast<int>(w + 0.5), static_cast<int>(h + 0.5)};
}

ImageSource::ImageSource(std::string name, std::string bytes)
    : name_(std::move(name)), bytes_(std::move(bytes)) {
  vector_ = EndsWith(name_, ".svg") || bytes_.substr(0, 512).find("<svg") != std::string::npos;
  if (vector_) {
    natural_ = ParseSvgSize(bytes_);
    if (natural_.width == 0) LogWarning("Graphics: SVG without a readable size: " + name_);
    return;
  }
  // Raster formats carry their size in the header; decoding once is the portable way to read it.
  if (SDL_Surface* s = Rasterise({})) {
    natural_ = {s->w, s->h};
    SDL_FreeSurface(s);
  }
}

SDL_Surface* ImageSource::Rasterise(PixelSize size) const {
  // SDL reads `bytes_` in place without copying. Both branches below close the stream: the SVG
  // loader leaves that to us, while the 1 passed to IMG_Load_RW makes it do so itself.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  if (rw == nullptr) return nullptr;
  SDL_Surface* surface = nullptr;
  if (vector_) {
    const PixelSize target = size.width > 0 && size.height > 0 ? size : natural_;
    surface = IMG_LoadSizedSVG_RW(rw, target.width, target.height);
    SDL_RWclose(rw);
  } else {
    surface = IMG_Load_RW(rw, 1);
  }
  if (surface == nullptr) {
    LogError("Graphics: cannot decode picture " + name_ + ": " + IMG_GetError());
    return nullptr;
  }
  return ToDrawingFormat(surface);
}

// Splits at the first lower-case "x", so "540x960" gives 540 and 960, while "540" or "0x960" gives
// nothing.
std::optional<PixelSize> ParsePixelSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseWholeNumber<int>(text.substr(0, x));
  const auto height = ParseWholeNumber<int>(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
  return PixelSize{*width, *height};
}

}  // namespace engine
