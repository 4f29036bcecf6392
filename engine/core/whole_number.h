// Reading a whole number from text (command lines, data files, labels): the text must be exactly
// the number in decimal, with a leading '-' only for signed types (no spaces, no '+'), and the
// number must fit the type.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace engine {

template <class T>
std::optional<T> ParseWholeNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace engine
