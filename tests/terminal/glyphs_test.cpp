#include "terminal/glyphs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/cp437.h"

namespace lw {
namespace {

// The code page as data: byte, code point, name.
std::filesystem::path TablePath() {
  // The path starts from this source file's own, so the data directory must keep its place beside
  // this one.
  return std::filesystem::path(__FILE__).parent_path() / "../data/cp437.tsv";
}

TEST(Cp437, EveryCodeMatchesTheTableFile) {
  std::ifstream in(TablePath());
  ASSERT_TRUE(in) << "no code page table at " << TablePath();
  // Keyed by code, so a code listed twice counts once and the check for 256 entries fails.
  std::map<int, char32_t> listed;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int code = -1;
    std::string point;
    // Reading stops at white space, which leaves the name unread. A line without a code point
    // leaves the field empty, and the next check ends the test before stoul could throw.
    fields >> code >> point;
    ASSERT_EQ(point.substr(0, 2), "U+") << line;
    listed[code] = static_cast<char32_t>(std::stoul(point.substr(2), nullptr, 16));
  }
  ASSERT_EQ(listed.size(), 256u);
  for (const auto& [code, point] : listed) {
    EXPECT_EQ(Cp437ToUnicode()[static_cast<unsigned>(code)], point) << "code " << code;
  }
}

TEST(Cp437, TheCharactersTheScreensDrawWith) {
  struct Case {
    int code;
    char32_t point;
  };
  const Case cases[] = {
      {17, 0x25C4},   // left-pointing triangle
      {196, 0x2500},  // single horizontal line
      {177, 0x2592},  // medium shade
      {176, 0x2591}, {178, 0x2593}, {179, 0x2502}, {186, 0x2551}, {205, 0x2550},
      {213, 0x2552}, {181, 0x2561}, {198, 0x255E}, {184, 0x2555}, {212, 0x2558},
      {190, 0x255B}, {201, 0x2554}, {219, 0x2588}, {0, 0x0020},  // shown blank
      {127, 0x2302},                                             // the house
      {255, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode()[static_cast<unsigned>(c.code)], c.point) << "code " << c.code;
  }
}

TEST(AsciiLookAlike, EveryCodeHasAVisibleStandIn) {
  for (int code = 0; code < 256; ++code) {
    char c = AsciiLookAlike(code);
    if (code == 0 || code == 32 || code == 255) {
      EXPECT_EQ(c, ' ') << "code " << code;
    } else {
      EXPECT_TRUE(c > ' ' && c <= '~') << "code " << code << " gives " << int(c);
    }
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(c, code);
    }
  }
}

TEST(AsciiLookAlike, LinesKeepTheirDirection) {
  // Each line-drawing character by what its strokes do.
  const std::string vertical = "\xb3\xba";  // 179 186
  const std::string single = "\xc4";        // 196
  const std::string doubled = "\xcd";       // 205
  for (int code = 179; code <= 218; ++code) {
    char expected = '+';
    // The cast gives the code the same char value as the bytes in the strings above, whether char
    // is signed or not.
    auto ch = static_cast<char>(code);
    if (vertical.find(ch) != std::string::npos) expected = '|';
    if (single.find(ch) != std::string::npos) expected = '-';
    if (doubled.find(ch) != std::string::npos) expected = '=';
    // Corners and joints keep the '+': 213 and 181 do, while 205 between them gives '='.
    EXPECT_EQ(AsciiLookAlike(code), expected) << "code " << code;
  }
  EXPECT_EQ(AsciiLookAlike(17), '<');
  EXPECT_EQ(AsciiLookAlike(16), '>');
  // The three shades stay apart, lightest to darkest; the blocks are solid.
  EXPECT_EQ(std::string({AsciiLookAlike(176), AsciiLookAlike(177), AsciiLookAlike(178)}), ".:#");
  for (int code = 219; code <= 223; ++code) EXPECT_EQ(AsciiLookAlike(code), '#');
  EXPECT_EQ(AsciiLookAlike(130), 'e');  // é
  EXPECT_EQ(AsciiLookAlike(154), 'U');  // Ü
}

TEST(AppendUtf8, EncodesOneToFourBytes) {
  struct Case {
    char32_t point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0xE9, "\xc3\xa9"},
      {0x2550, "\xe2\x95\x90"},
      {0x1F600, "\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    // The leading x shows that the bytes are added and what was there stays. For 0xE9 the bits
    // split into 00011 and 101001, giving C3 A9.
    std::string out = "x";
    AppendUtf8(out, c.point);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.point);
  }
}

}  // namespace
}  // namespace lw
