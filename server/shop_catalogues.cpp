// The built-in catalogue and catalogue files.
#include "server/shop_catalogues.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace prismdrop::server {

// The text of the game's assets/shop_catalogue.json, generated into the build.
extern const char* const kBuiltInShopCatalogueText;

namespace {

ShopCatalogue ParseOrThrow(std::string_view text, const std::string& source) {
  ShopCatalogueParse parsed = ParseShopCatalogue(text);
  if (!parsed.catalogue) throw std::runtime_error(source + ": " + parsed.error);
  return std::move(*parsed.catalogue);
}

}  // namespace

const ShopCatalogue& BuiltInShopCatalogue() {
  // Parsed on the first call and shared afterwards; the language makes this initialisation safe
  // between threads. If parsing throws, the next call tries again.
  static const ShopCatalogue catalogue =
      ParseOrThrow(kBuiltInShopCatalogueText, "the built-in shop catalogue");
  return catalogue;
}

ShopCatalogue LoadShopCatalogue(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("shop catalogue " + path + ": cannot be read");
  std::stringstream text;
  text << file.rdbuf();
  // ParseOrThrow takes a view of this temporary string, which lives until the full expression ends
  // and so outlasts the parsing.
  return ParseOrThrow(text.str(), "shop catalogue " + path);
}

}  // namespace prismdrop::server
