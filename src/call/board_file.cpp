#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "call/transfer.h"

namespace lw::call {

namespace {

constexpr std::size_t kBoardFileSize = 61'440;

// A small generator of our own, seeded from the file's name, so that every
// file the practice board sends is the same on each call and a receiver's
// result can be checked against this function.
class Xorshift {
 public:
  explicit Xorshift(std::string_view seed) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : seed) h = (h ^ c) * 1099511628211ull;
    state_ = h | 1;
  }
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 32);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t state_;
};

}  // namespace

// The binary form is 240 shuffles of all 256 byte values, so that each value
// (NUL, CR, Ctrl-Z, 0xFF, the protocol's own SOH, EOT, ACK, NAK, CAN) comes
// 240 times, in no order a receiver could get right by luck.
//
// An ASCII transfer ends at the first Ctrl-Z and a text file knows no NULs,
// so that form is a DOS text instead: 768 lines of 78 printable characters
// (blank to tilde, chosen at random) each ended by CR LF, again 61,440 bytes.
std::string BoardFile(std::string_view name, Protocol protocol) {
  Xorshift random(name);
  std::string content;
  content.reserve(kBoardFileSize);
  if (protocol == Protocol::kAscii) {
    constexpr std::size_t kLine = 80;
    while (content.size() < kBoardFileSize) {
      for (std::size_t i = 0; i + 2 < kLine; ++i)
        content.push_back(static_cast<char>(' ' + random.Below('~' - ' ' + 1)));
      content += "\r\n";
    }
    return content;
  }
  std::string values(256, '\0');
  for (int v = 0; v < 256; ++v) values[static_cast<std::size_t>(v)] = static_cast<char>(v);
  while (content.size() < kBoardFileSize) {
    for (std::uint32_t i = 255; i > 0; --i) std::swap(values[i], values[random.Below(i + 1)]);
    content += values;
  }
  return content;
}

}  // namespace lw::call
