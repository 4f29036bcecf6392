// SDL2_ttf text rasterising: line breaking and composing lines into one white picture.
#include "engine/graphics/text_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/graphics/display.h"

namespace engine {
namespace {

// Turns text into pictures: picks a font file, opens it per size and outline, breaks the text into
// lines, measures them and merges each line into a canvas. Rasterise drives the other steps, and
// Measure uses the same line breaks, so canvas and lines agree. Lines are rendered in white and
// only their alpha is used, since the canvas already holds the style's colour. Opened fonts stay
// with the library until it is destroyed.
std::string& FontFileOverride() {
  static std::string path;
  return path;
}

// A transparent surface of colour `rgb` (the colour under zero alpha keeps filtered edges from
// darkening); lines are merged into its alpha.
SDL_Surface* MakeCanvas(int w, int h, uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kSurfaceFormat);
  if (s != nullptr) {
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0));
  }
  return s;
}

// Copies the coverage of a rendered line into `dst` at (x, y), keeping the larger alpha where
// lines overlap, so neighbouring lines' outlines merge instead of cutting into each other.
void MergeCoverage(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  const SDL_PixelFormat* sf = src->format;
  const SDL_PixelFormat* df = dst->format;
  for (int row = 0; row < src->h; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= dst->h) continue;
    // Pitch counts bytes, so the row offset is applied before the cast. The cast needs both
    // surfaces to have 32-bit pixels.
    const auto* in =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + row * src->pitch);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int col = 0; col < src->w; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= dst->w) continue;
      // Each surface's alpha is read through its own mask and shift, so the two may order their
      // channels differently.
      const Uint32 a = (in[col] & sf->Amask) >> sf->Ashift;
      const Uint32 have = (out[dx] & df->Amask) >> df->Ashift;
      // Only the alpha bits change. Over an alpha of 200, an incoming 90 is dropped and an
      // incoming 230 replaces it.
      if (a > have) out[dx] = (out[dx] & ~df->Amask) | (a << df->Ashift);
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
}

SDL_Surface* RenderLine(TTF_Font* font, const std::string& line) {
  if (font == nullptr || line.empty()) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (s == nullptr) LogWarning(std::string("Graphics: cannot draw text: ") + TTF_GetError());
  return s;
}

int LineWidth(TTF_Font* font, const std::string& line) {
  int w = 0;
  int h = 0;
  // Empty lines and failed measurements count as zero wide.
  if (font == nullptr || line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

std::string FontFile() {
  if (!FontFileOverride().empty()) return FontFileOverride();
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("PRISMDROP_FONT"); env != nullptr && *env != '\0') return env;
  return kDefaultFontFile;
}

void SetFontFile(std::string path) {
  FontFileOverride() = std::move(path);
}

TextBitmap::TextBitmap(TextBitmap&& other) noexcept
    : fill(other.fill), outline(other.outline), width(other.width), height(other.height) {
  // Both objects would otherwise free the same surfaces.
  other.fill = other.outline = nullptr;
}

TextBitmap& TextBitmap::operator=(TextBitmap&& other) noexcept {
  if (this != &other) {
    SDL_FreeSurface(fill);
    SDL_FreeSurface(outline);
    fill = other.fill;
    outline = other.outline;
    width = other.width;
    height = other.height;
    other.fill = other.outline = nullptr;
  }
  return *this;
}

TextBitmap::~TextBitmap() {
  SDL_FreeSurface(fill);
  SDL_FreeSurface(outline);
}

FontLibrary::FontLibrary(std::string fontFile) : fontFile_(std::move(fontFile)) {
  // A further library finds SDL_ttf running and does not start it again.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    LogError(std::string("Graphics: cannot start SDL_ttf: ") + TTF_GetError());
  }
}

FontLibrary::~FontLibrary() {
  // This runs before the members are destroyed, so the fonts close while the bytes in dataFont_
  // still exist.
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Get(int pixelSize, int outline) {
  // Clamping comes before the key is made, so sizes 0 and 1 share one font, and 5000 becomes 1000.
  pixelSize = std::clamp(pixelSize, 1, 1000);
  outline = std::clamp(outline, 0, 100);
  const auto key = std::make_pair(pixelSize, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = Open(pixelSize);
  if (font == nullptr) {
    // Failures are not stored in fonts_: each later call tries to open the font again, but only
    // the first failure is logged.
    if (!reportedMissing_) {
      const std::string where = dataFont_ ? Resources::Describe(kGameFontResource) : fontFile_;
      LogError("Graphics: cannot open font " + where + ": " + TTF_GetError());
    }
    reportedMissing_ = true;
    return nullptr;
  }
  // The outline is a setting of the font object itself, so each outline width needs its own opened
  // font and is part of the key.
  TTF_SetFontOutline(font, outline);
  fonts_.emplace(key, font);
  return font;
}

TTF_Font* FontLibrary::Open(int pixelSize) {
  if (!lookedForDataFont_) {
    // Set before loading, so data without a font is searched only once.
    lookedForDataFont_ = true;
    if (auto file = Resources::LoadFile(kGameFontResource, {".ttf", ".otf"}))
      dataFont_ = std::move(file->bytes);
  }
  if (!dataFont_) return TTF_OpenFont(fontFile_.c_str(), pixelSize);  // the platform's font
  // The font reads its bytes while drawing, so they stay in dataFont_ as long as fonts are open.
  SDL_RWops* bytes = SDL_RWFromConstMem(dataFont_->data(), static_cast<int>(dataFont_->size()));
  // The 1 makes SDL_ttf close the stream; the bytes behind it still belong to dataFont_.
  return TTF_OpenFontRW(bytes, 1, pixelSize);
}

std::vector<std::string> FontLibrary::BreakLines(const std::string& text, const TextStyle& style) {
  std::vector<std::string> lines;
  TTF_Font* font = Get(style.pixelSize);
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    if (style.wrapWidth <= 0 || font == nullptr) {
      lines.push_back(paragraph);
      continue;
    }
    std::istringstream words(paragraph);
    std::string word;
    std::string line;
    // Reading word by word drops leading spaces and joins words with single ones, so "a   b"
    // becomes "a b". Unwrapped paragraphs keep their spacing.
    while (words >> word) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      // The width compared leaves out the outline, so a wrapped picture can be up to two outline
      // widths wider than wrapWidth. A first word is accepted unmeasured, which keeps an overlong
      // word whole.
      if (!line.empty() && LineWidth(font, candidate) > style.wrapWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    // A blank paragraph has no words and adds an empty line here, which keeps its height.
    lines.push_back(line);
  }
  // getline reports nothing after a final line break, so "a\n" needs its second, empty line added
  // here.
  if (!text.empty() && text.back() == '\n') lines.emplace_back();
  return lines;
}

std::pair<int, int> FontLibrary::Measure(const std::string& text, const TextStyle& style) {
  TTF_Font* font = Get(style.pixelSize);
  if (font == nullptr || text.empty()) return {0, 0};
  const std::vector<std::string> lines = BreakLines(text, style);
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, LineWidth(font, line));
  const int o = style.outline;
  // Non-empty text has at least one line, so the subtraction cannot wrap. Three lines with a skip
  // of 24 and a height of 23 take 2 * 24 + 23 = 71 pixels.
  const int height =
      static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
  return {width + 2 * o, height + 2 * o};
}

TextBitmap FontLibrary::Rasterise(const std::string& text, const TextStyle& style) {
  TTF_Font* fillFont = Get(style.pixelSize);
  TTF_Font* outlineFont = style.outline > 0 ? Get(style.pixelSize, style.outline) : nullptr;
  TextBitmap bitmap;
  if (fillFont == nullptr || text.empty()) return bitmap;
  const std::vector<std::string> lines = BreakLines(text, style);
  const auto [width, height] = Measure(text, style);
  if (width <= 0 || height <= 0) return bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.fill = MakeCanvas(width, height, style.fillRgb);
  if (outlineFont != nullptr) bitmap.outline = MakeCanvas(width, height, style.outlineRgb);
  // Returning a fresh bitmap reports zero size, and the abandoned one frees an outline canvas
  // already made.
  if (bitmap.fill == nullptr) return TextBitmap{};
  const int o = style.outline;
  const int inner = width - 2 * o;
  const int skip = TTF_FontLineSkip(fillFont);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = LineWidth(fillFont, lines[i]);
    int x = 0;
    if (style.align == TextAlign::Center) x = (inner - w) / 2;
    if (style.align == TextAlign::Right) x = inner - w;
    const int y = static_cast<int>(i) * skip;
    if (SDL_Surface* line = RenderLine(fillFont, lines[i])) {
      // The outline font's picture has extra room of o pixels on each side, so the fill moves in
      // by o to sit in its middle: with x = 20 and o = 3, fill at 23 and outline at 20.
      MergeCoverage(line, bitmap.fill, x + o, y + o);
      SDL_FreeSurface(line);
    }
    if (bitmap.outline != nullptr) {
      if (SDL_Surface* line = RenderLine(outlineFont, lines[i])) {
        MergeCoverage(line, bitmap.outline, x, y);
        SDL_FreeSurface(line);
      }
    }
  }
  return bitmap;
}

}  // namespace engine
