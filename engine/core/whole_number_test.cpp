// Whole numbers and pixel sizes read from text: the whole text is the value, and it must fit.
#include "engine/core/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/image_source.h"

namespace {

// Checks both text parsers against accepted and refused input, where a refusal is an empty
// optional. The cases sit on the edges: stray spaces, signs, trailing characters, and the largest
// int next to the first number beyond it.
TEST(WholeNumberTest, TheWholeTextMustBeANumberThatFits) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {"0", 0},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"+1", std::nullopt},
      {"1x", std::nullopt},
      {"abc", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::ParseWholeNumber<int>(c.text), c.expected) << c.text;
  EXPECT_EQ(engine::ParseWholeNumber<uint32_t>("-1"), std::nullopt) << "no sign for unsigned";
  EXPECT_EQ(engine::ParseWholeNumber<uint64_t>("18446744073709551615"), UINT64_MAX);
}

TEST(WholeNumberTest, PixelSizesAreWidthTimesHeight) {
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(engine::ParsePixelSize("540x960"), (engine::PixelSize{540, 960}));
  // Also refused are a zero or negative side and a capital X.
  for (const char* bad : {"", "540", "x960", "540x", "0x960", "540x-1", "540X960", "5 x 9"})
    EXPECT_EQ(engine::ParsePixelSize(bad), std::nullopt) << bad;
}

}  // namespace
