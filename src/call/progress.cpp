/*
 * Keeps one status line on a stream, redrawn in place with carriage returns. Update throttles by
 * time, gets the text from Line and remembers its width. End blanks that many columns, and width
 * zero means nothing is showing.
 */
#include "call/progress.h"

#include <algorithm>

namespace lw::call {

namespace {

constexpr auto kEvery = std::chrono::milliseconds(100);
constexpr size_t kWidest = 79;

std::string Grouped(long long value) {
  std::string digits = std::to_string(value);
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567, then
  // 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string Rate(double perSecond) {
  char text[32];
  if (perSecond >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f MB/s", perSecond / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f kB/s", perSecond / 1e3);
  }
  return text;
}

}  // namespace

Progress::Progress(std::FILE* out, std::string file)
    : out_(out), file_(std::move(file)), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  End();
}

std::string Progress::Line(const std::string& file, long long bytes, std::optional<long long> size,
                           std::chrono::steady_clock::duration took) {
  const double seconds = std::chrono::duration<double>(took).count();
  const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
  std::string line = file + "  " + Grouped(bytes);
  if (size) line += " of " + Grouped(*size);
  line += " bytes  " + Rate(rate);
  // A zero rate would divide by zero, and a count past the size would give negative time. With
  // 150,000 bytes left at 2,000 a second, 75 seconds shows as 1:15.
  if (size && rate > 0 && *size >= bytes) {
    const long long left = static_cast<long long>(static_cast<double>(*size - bytes) / rate + 0.5);
    line += "  " + std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") +
            std::to_string(left % 60) + " left";
  }
  if (line.size() > kWidest) line.resize(kWidest);
  return line;
}

void Progress::Update(long long bytes, std::optional<long long> size) {
  if (out_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  // Width zero lets the first draw through at once.
  if (width_ != 0 && now - shown_ < kEvery) return;
  shown_ = now;
  std::string line = Line(file_, bytes, size, now - start_);
  const size_t width = line.size();
  // Spaces cover the tail of a longer previous line: 36 columns after 40 get four.
  line.resize(std::max(width_, width), ' ');
  width_ = width;
  std::fprintf(out_, "\r%s", line.c_str());
  std::fflush(out_);
}

void Progress::End() {
  // The destructor may call this again after an explicit End; the zero width makes that a no-op.
  if (out_ == nullptr || width_ == 0) return;
  std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(out_);
  width_ = 0;
}

}  // namespace lw::call
