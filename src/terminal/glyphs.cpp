#include "terminal/glyphs.h"

#include <string_view>

#include "platform/key.h"
#include "platform/video.h"

namespace lw {

namespace {

// Codes 0-31, then 127-255 (32-126 are themselves).
constexpr std::string_view kLow = " oo****.#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHigh =
    "^"                                 // 127 the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 128-159 letters and currencies
    "aiounNao?--//!<>"                  // 160-175
    ".:#|++++++|+++++"                  // 176-191 shades, lines
    "++++-++++++++=++"                  // 192-207
    "+++++++++++#####"                  // 208-223 lines, blocks
    "aBGpEsutOOOd8oen"                  // 224-239 Greek and maths
    "=+><()/~o..vn2# ";                 // 240-255

static_assert(kLow.size() == kFirstPrintable && kHigh.size() == 129);

// UTF-8: the lead byte's marks for two, three and four bytes, then six bits
// in each continuation byte.
constexpr unsigned kTwoByteLead = 0xC0;
constexpr unsigned kThreeByteLead = 0xE0;
constexpr unsigned kFourByteLead = 0xF0;
constexpr unsigned kContinuation = 0x80;
constexpr unsigned kSixBits = 0x3F;
constexpr unsigned kBitsPerContinuation = 6;
// The first code points that need two, three and four bytes.
constexpr unsigned kFirstOfTwo = 0x80;
constexpr unsigned kFirstOfThree = 0x800;
constexpr unsigned kFirstOfFour = 0x10000;

}  // namespace

char AsciiLookAlike(int code) {
  code &= Video::kByte;
  if (code < kFirstPrintable) return kLow[static_cast<unsigned>(code)];
  if (code <= kLastPrintable) return static_cast<char>(code);
  return kHigh[static_cast<unsigned>(code - (kLastPrintable + 1))];
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](unsigned bits) { out.push_back(static_cast<char>(bits)); };
  auto cp = static_cast<unsigned>(codePoint);
  // The six bits of the continuation byte `fromEnd` places before the last.
  auto continuation = [cp](unsigned fromEnd) {
    return kContinuation | ((cp >> (kBitsPerContinuation * fromEnd)) & kSixBits);
  };
  if (cp < kFirstOfTwo) {
    put(cp);
  } else if (cp < kFirstOfThree) {
    put(kTwoByteLead | (cp >> kBitsPerContinuation));
    put(continuation(0));
  } else if (cp < kFirstOfFour) {
    put(kThreeByteLead | (cp >> (2 * kBitsPerContinuation)));
    put(continuation(1));
    put(continuation(0));
  } else {
    put(kFourByteLead | (cp >> (3 * kBitsPerContinuation)));
    put(continuation(2));
    put(continuation(1));
    put(continuation(0));
  }
}

}  // namespace lw
