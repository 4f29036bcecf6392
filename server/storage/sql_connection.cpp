// Reading result cells and checking texts before they reach a driver.
#include "server/storage/sql_connection.h"

#include <charconv>

namespace prismdrop::server {

// Names storage faults, converts result cells from text and checks texts before they are stored.
// Int and Text read the cells a driver has filled in, and CheckStorableText walks a text one UTF-8
// sequence at a time. Bad numbers and bad texts are both reported as StoreError.
const char* StoreFaultName(StoreFault fault) {
  switch (fault) {
    case StoreFault::kUnavailable:
      return "unavailable";
    case StoreFault::kCorrupt:
      return "corruption";
    case StoreFault::kReadOnly:
      return "read-only";
    case StoreFault::kDiskFull:
      return "disk full";
  }
  return "unavailable";
}

std::int64_t SqlResult::Int(std::size_t row, std::size_t column) const {
  const auto& cell = rows.at(row).at(column);
  if (!cell) throw StoreError("expected a number, got NULL");
  std::int64_t value = 0;
  const char* end = cell->data() + cell->size();
  auto [ptr, error] = std::from_chars(cell->data(), end, value);
  // The whole cell must be a number: from_chars reads 12 from "12a" but stops before the end, and
  // an empty cell gives an error code.
  if (error != std::errc() || ptr != end) {
    throw StoreError("expected a number, got '" + *cell + "'");
  }
  return value;
}

std::string SqlResult::Text(std::size_t row, std::size_t column) const {
  const auto& cell = rows.at(row).at(column);
  return cell ? *cell : std::string();
}

namespace {

// Length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not well formed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  // Plain char may be signed, so the byte is made unsigned before the comparisons below.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses codes written longer than needed, such as C0 80 for 0, along with surrogates and
  // values past the Unicode range.
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void CheckStorableText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\0') throw StoreError("text contains a NUL character");
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) throw StoreError("text is not valid UTF-8");
    at += length;
  }
}

}  // namespace prismdrop::server
