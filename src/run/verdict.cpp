/*
 * Turns the outcome of a call into one line of report text. VerdictLine starts from `passed`, adds
 * the parts of the Verdict that are filled in, and sends the finished line through Visible, so
 * line ends and control bytes inside a quoted text cannot break it up. Why picks between the plain
 * and the masked reason for the first failure.
 */
#include "run/verdict.h"

#include <cstdio>

#include "run/visible.h"

namespace lw::run {

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += ", ";
    joined += item;
  }
  return joined;
}

std::string CallTime(Micros at) {
  // Fractions of a second are dropped, and minutes run on past the hour: 7,200 s gives "120:00".
  long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(at).count());
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

const std::string& MaskedWhy(const Failure& failure) {
  // The reference points into `failure`, so it must not outlive it.
  return failure.masked.empty() ? failure.why : failure.masked;
}

namespace {

// Why a call failed, as the report may show it.
const std::string& Why(const Failure& failure, Password password) {
  return password == Password::kShown ? failure.why : MaskedWhy(failure);
}

}  // namespace

std::string VerdictLine(const Verdict& verdict, Password password) {
  std::string line = "verdict: ";
  if (verdict.passed) {
    line += "the call ends normally after " + CallTime(verdict.length);
    if (!verdict.achieved.empty()) line += ": " + Joined(verdict.achieved);
    if (!verdict.missed.empty()) line += "; " + Joined(verdict.missed);
    if (!verdict.remark.empty()) line += " (" + verdict.remark + ")";
    return Visible(line);
  }
  // A verdict that did not pass must have `failure` set, as it is read here without a test.
  const Failure& failure = *verdict.failure;
  // When more followed the failure, each part says when it came.
  const bool more = failure.laterTimeouts > 0 || !failure.end.empty();
  line += "fails at line " + std::to_string(failure.line) + " after " + CallTime(verdict.length) +
          ": " + (more ? "at " + CallTime(failure.at) + " " : "") + Why(failure, password);
  if (!failure.jumpedTo.empty()) line += "; the script then jumped to " + failure.jumpedTo + ":";
  if (failure.laterTimeouts > 0) {
    line += "; " +
            (failure.laterTimeouts == 1 ? std::string("one more wait")
                                        : Count(failure.laterTimeouts) + " more waits") +
            " timed out, the last at " + CallTime(failure.lastTimeoutAt) + " on line " +
            std::to_string(failure.lastTimeoutLine) + ": " + failure.lastTimeoutWhy;
  }
  if (!failure.end.empty()) line += "; in the end " + failure.end;
  std::vector<std::string> done = verdict.achieved;
  if (!done.empty() || !verdict.missed.empty()) {
    // With only misses to tell, this reads "Before that: nothing; GAME.ZIP not received".
    line += ". Before that: " + (done.empty() ? std::string("nothing") : Joined(done));
    if (!verdict.missed.empty()) line += "; " + Joined(verdict.missed);
  }
  return Visible(line);
}

}  // namespace lw::run
