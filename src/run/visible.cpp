#include "run/visible.h"

#include "platform/cp437.h"

namespace lw::run {

namespace {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The controls that a caller's terminal acts on instead of showing them.
// The other codes below 32, and 127, are glyphs on the PC's screen, and are
// shown as those.
const char* ControlName(unsigned char c) {
  switch (c) {
    case 0:
      return "NUL";
    case 7:
      return "BEL";
    case 8:
      return "BS";
    case 9:
      return "TAB";
    case 11:
      return "VT";
    case 12:
      return "FF";
    case 27:
      return "ESC";
    default:
      return nullptr;
  }
}

// The end of an escape sequence that starts at `at` (ESC [, its parameter
// and intermediate bytes, one final byte), or `at` when it is none.
size_t SequenceEnd(std::string_view bytes, size_t at) {
  if (at + 1 >= bytes.size() || bytes[at] != '\x1b' || bytes[at + 1] != '[') return at;
  size_t end = at + 2;
  while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
  if (end < bytes.size() && bytes[end] >= 0x40 && bytes[end] <= 0x7E) return end + 1;
  return at;
}

}  // namespace

std::string Visible(std::string_view bytes, Colours colours) {
  std::string shown;
  bool lineEnd = false;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == '\r' || c == '\n') {
      lineEnd = !shown.empty();
      continue;
    }
    if (lineEnd) shown += " / ";
    lineEnd = false;
    if (const size_t end = SequenceEnd(bytes, at); end != at) {
      if (colours == Colours::kNoted || bytes[end - 1] != 'm') {
        shown += "<ESC" + std::string(bytes.substr(at + 1, end - at - 1)) + ">";
      }
      at = end - 1;
    } else if (const char* name = ControlName(c)) {
      shown += std::string("<") + name + ">";
    } else {
      AppendUtf8(shown, Cp437ToUnicode()[c]);
    }
  }
  return shown;
}

std::string Count(long number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return number < 0 ? "-" + digits : digits;
}

}  // namespace lw::run
