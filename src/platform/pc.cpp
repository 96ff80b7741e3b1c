/*
 * Passes screen, key and waiting requests to the host, first charging the time that direct cell
 * accesses cost. Paying before a wait or key read keeps drawing time from being lost; 1000
 * accesses cost 63.556 ms.
 */
#include "platform/pc.h"

#include <cstdio>

namespace lw {

char FoldChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::string DateText(const DateTime& when) {
  // The remainders bound the width: even -99--99--9999 takes 13 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", when.month % 100, when.day % 100,
                when.year % 10000);
  return text;
}

std::string TimeText(const DateTime& when) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour % 100, when.minute % 100,
                when.second % 100);
  return text;
}

void Pc::ChargeAccesses() {
  uint64_t accesses = video.TakeAccesses();
  if (accesses > 0) host_.Pace(kRetrace * static_cast<int64_t>(accesses));
}

void Pc::Pace() {
  uint64_t accesses = video.TakeAccesses();
  // Unlike ChargeAccesses, this calls the host for a count of zero too, so a step that drew
  // nothing still reaches it.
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
