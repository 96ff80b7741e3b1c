/*
 * Turns the cell accesses counted by Video into time on the host before the screen is shown, a key
 * is read or a wait begins, and makes the date, time and upper-case texts.
 */
#include "platform/pc.h"

#include <cstdio>

namespace lw {

namespace {

// Each field keeps its last two digits (the year its last four), as the
// fixed-width texts have room for.
constexpr int kTwoDigits = 100;
constexpr int kFourDigits = 10000;
// The longest text, with all three date fields negative, is 13 characters and its end byte.
constexpr size_t kTextRoom = 16;

}  // namespace

char FoldChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::string DateText(const DateTime& when) {
  char text[kTextRoom];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", when.month % kTwoDigits, when.day % kTwoDigits,
                when.year % kFourDigits);
  return text;
}

std::string TimeText(const DateTime& when) {
  char text[kTextRoom];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour % kTwoDigits,
                when.minute % kTwoDigits, when.second % kTwoDigits);
  return text;
}

void Pc::ChargeAccesses() {
  uint64_t accesses = video.TakeAccesses();
  // 1000 accesses cost 63.556 ms; taking the count also clears it, so none is charged twice.
  if (accesses > 0) host_.Pace(kRetrace * static_cast<int64_t>(accesses));
}

void Pc::Pace() {
  // Passed on even at zero, unlike in ChargeAccesses, since the call itself is the animation step.
  uint64_t accesses = video.TakeAccesses();
  host_.Pace(kRetrace * static_cast<int64_t>(accesses));
}

void Pc::Show() {
  ChargeAccesses();
  host_.Show();
}

bool Pc::WaitForKey(std::chrono::milliseconds timeout) {
  ChargeAccesses();
  return host_.KeyWaiting(timeout);
}

Key Pc::ReadKey() {
  ChargeAccesses();
  return host_.ReadKey();
}

void Pc::Wait(std::chrono::nanoseconds duration) {
  ChargeAccesses();
  host_.Wait(duration);
}

}  // namespace lw
