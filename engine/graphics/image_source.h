// Picture data as read from a file (SVG or a raster format) and its rasterising to SDL surfaces.
// SVG pictures are rasterised at the pixel size they are drawn, raster pictures are decoded once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

// Pixel size of a picture; for SVG the size its outer <svg> element declares.
struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// A size written "WxH" ("540x960"), both sides whole numbers above 0; nothing otherwise.
std::optional<PixelSize> ParsePixelSize(std::string_view text);

class ImageSource {
 public:
  // `bytes` is the whole file; `name` is used in log lines and to tell SVG from other formats
  // (by the ".svg" extension, or by an "<svg" element in the first bytes).
  ImageSource(std::string name, std::string bytes);

  const std::string& name() const { return name_; }
  bool isVector() const { return vector_; }
  // The picture's natural size; {0, 0} when the data is unreadable.
  PixelSize naturalSize() const { return natural_; }

  // A new 32-bit surface (kSurfaceFormat, with alpha) holding the picture at `size` pixels (vector
  // pictures are drawn at that size, raster pictures are decoded at their own size and left for the
  // renderer to scale). Returns null and logs on undecodable data. The caller frees the surface.
  SDL_Surface* Rasterise(PixelSize size) const;

 private:
  std::string name_;
  std::string bytes_;
  bool vector_ = false;
  PixelSize natural_;
};

// The width and height an SVG document declares (width/height attributes in px, or the viewBox
// when they are missing or relative). {0, 0} when neither can be read.
PixelSize ParseSvgSize(const std::string& svgText);

}  // namespace engine
