// Text to pixels with SDL2_ttf: fonts by pixel size, line breaking, alignment and an outline
// drawn with TTF_SetFontOutline. Pictures carry their colours (tinting at draw time would take
// the software renderer's slow path); opacity is left to the renderer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's own font, read from its data like every other resource ("fonts/text.ttf" or
// ".otf"). A phone package carries it in its archive; the build's archive has the default font.
inline constexpr const char* kGameFontResource = "fonts/text";

// The platform's font, used when the game's data carries no font (package fonts-dejavu-core).
inline constexpr const char* kDefaultFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The platform font file texts are drawn with when the data has no font: the last value given to
// SetFontFile, else the environment variable PRISMDROP_FONT, else kDefaultFontFile.
std::string FontFile();
void SetFontFile(std::string path);

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int pixelSize = 32;  // em size in pixels
  int outline = 0;     // outline width in pixels; 0 draws none
  int wrapWidth = 0;   // lines are broken at spaces to fit this many pixels; 0 never breaks
  TextAlign align = TextAlign::Center;
  uint32_t fillRgb = 0xFFFFFF;     // 0xRRGGBB of the letters
  uint32_t outlineRgb = 0xFFFFFF;  // 0xRRGGBB of the outline
  auto operator<=>(const TextStyle&) const = default;
};

// A rasterised text: `fill` and `outline` (null without outline) are surfaces of the same size
// in the style's colours; the fill sits inside the outline. Owns its surfaces.
struct TextBitmap {
  SDL_Surface* fill = nullptr;
  SDL_Surface* outline = nullptr;
  int width = 0;
  int height = 0;

  TextBitmap() = default;
  TextBitmap(TextBitmap&& other) noexcept;
  TextBitmap& operator=(TextBitmap&& other) noexcept;
  TextBitmap(const TextBitmap&) = delete;
  TextBitmap& operator=(const TextBitmap&) = delete;
  ~TextBitmap();
};

class FontLibrary {
 public:
  explicit FontLibrary(std::string fontFile = FontFile());
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The font at `pixelSize` with `outline` pixels of outline; null (logged once) when the font
  // cannot be opened. The data's font (kGameFontResource) wins over `fontFile`.
  TTF_Font* Get(int pixelSize, int outline = 0);

  // Lines of `text` for `style`: explicit line breaks are kept and, with a wrap width, lines are
  // broken at spaces (a single word wider than the width stays whole).
  std::vector<std::string> BreakLines(const std::string& text, const TextStyle& style);

  // Width and height in pixels that `text` takes in `style`, outline included.
  std::pair<int, int> Measure(const std::string& text, const TextStyle& style);

  // The text as pictures; an empty bitmap for empty text or a missing font.
  TextBitmap Rasterise(const std::string& text, const TextStyle& style);

 private:
  TTF_Font* Open(int pixelSize);

  std::string fontFile_;
  std::optional<std::string> dataFont_;  // the data's font file, read at the first Get
  bool lookedForDataFont_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  bool reportedMissing_ = false;
};

}  // namespace engine
