#include "dryrun/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"

namespace lw::dryrun {

namespace {

constexpr size_t kShownMost = 100;

// No manual text of the script language is at hand: the dry run says which
// reading of it it plays.
constexpr const char* kReading =
    "reading: a wait matches what arrived since the previous match, letters as they are; "
    "a time-out jumps; \"|\" is Enter; Download receives only while the board sends that file "
    "with that protocol\n";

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

// Text from the board as one transcript line: made visible, without the
// blanks at its end, and cut when long (counted in characters, so that no
// character is cut in two).
std::string Printable(std::string_view text) {
  std::string shown = Visible(text);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  std::vector<size_t> starts;  // where each character begins
  for (size_t at = 0; at < shown.size(); ++at) {
    if ((static_cast<unsigned char>(shown[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  if (starts.size() > kShownMost) shown = shown.substr(0, starts[kShownMost - 3]) + "...";
  return shown;
}

std::string Who(const Event& event) {
  std::string who = event.kind == Event::kRepeat ? ""
                    : event.line == 0            ? "board"
                                                 : "line " + std::to_string(event.line);
  who.resize(std::max<size_t>(who.size(), 8), ' ');
  return who;
}

std::string What(const Event& event, bool showPassword) {
  const std::string& sent = !showPassword && !event.masked.empty() ? event.masked : event.text;
  switch (event.kind) {
    case Event::kBoard:
    case Event::kDisplay:
    case Event::kNote:
      return Printable(event.text);
    case Event::kReceiver:
      return Printable(event.text) + "   [taken by the receiver]";
    case Event::kTimeout:
      return "waits time out after " + Visible(event.text);
    case Event::kDial:
      return "dials entry " + Visible(event.text);
    case Event::kOnline:
    case Event::kCaller:
    case Event::kTimedOut:
      return Visible(event.text);
    case Event::kWait:
      return "waits for " + Visible(event.text);
    case Event::kMatched:
      return "matched " + Visible(event.text);
    case Event::kJump:
      return "jumps to " + Visible(event.text);
    case Event::kSend:
      return "sends " + Quote(Visible(sent));
    case Event::kEcho:
      return "echoes " + Quote(Printable(sent));
    case Event::kDownload:
      return "receives " + Visible(event.text);
    case Event::kReceived:
      return "received " + Visible(event.text);
    case Event::kNotReceived:
      return "not received: " + Visible(event.text);
    case Event::kHangUp:
      return "hangs up";
    case Event::kStop:
      return "stop: the script ends";
    case Event::kRepeat:
      break;
  }
  return Visible(event.text);
}

// How often a folded event happened.
std::string Repeated(const Event& event) {
  if (event.times <= 1) return "";
  std::string repeated = " (repeated " + Count(event.times) + " times";
  if (CallTime(event.lastAt) != CallTime(event.at)) repeated += ", to " + CallTime(event.lastAt);
  return repeated + ")";
}

bool Shown(const Event& event) {
  return event.kind != Event::kEcho || event.matchedOn;
}

std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

}  // namespace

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

std::string Visible(std::string_view bytes) {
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
      shown += "<ESC" + std::string(bytes.substr(at + 1, end - at - 1)) + ">";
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

std::string CallTime(Micros at) {
  long seconds = static_cast<long>(at.count() / 1000000);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

std::string VerdictLine(const Verdict& verdict) {
  std::string line = "verdict: ";
  if (verdict.passed) {
    line += "the call ends normally after " + CallTime(verdict.length);
    if (!verdict.achieved.empty()) line += ": " + Joined(verdict.achieved);
    if (!verdict.missed.empty()) line += "; " + Joined(verdict.missed);
    if (!verdict.remark.empty()) line += " (" + verdict.remark + ")";
    return Visible(line);
  }
  const Failure& failure = *verdict.failure;
  // When more followed the failure, each part says when it came.
  const bool more = failure.laterTimeouts > 0 || !failure.end.empty();
  line += "fails at line " + std::to_string(failure.line) + " after " + CallTime(verdict.length) +
          ": " + (more ? "at " + CallTime(failure.at) + " " : "") + failure.why;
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
    line += ". Before that: " + (done.empty() ? std::string("nothing") : Joined(done));
    if (!verdict.missed.empty()) line += "; " + Joined(verdict.missed);
  }
  return Visible(line);
}

void PrintReport(std::ostream& out, const Report& report, bool showPassword) {
  if (report.heading.empty()) {
    out << "Dry run of " << report.file << " on a modelled board of the PCBoard family\n";
    out << "board: " << Describe(report.traits) << '\n';
    out << kReading;
  }
  for (const std::string& line : report.heading) out << line << '\n';
  for (const Warning& warning : report.warnings) {
    out << report.file << ':' << warning.line << ": warning: " << Visible(warning.text) << '\n';
  }
  const std::vector<Event>& events = report.events;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& event = events[i];
    if (!Shown(event)) continue;
    std::string what;
    if (event.kind == Event::kRepeat) {
      // The lines it stands for are those shown of the events it repeats.
      const size_t first = i - std::min<size_t>(i, static_cast<size_t>(event.cycle));
      const long lines = std::count_if(events.begin() + static_cast<long>(first),
                                       events.begin() + static_cast<long>(i), Shown);
      what = "(the " + Count(lines) + " lines above again, " + Count(event.times) +
             (event.times == 1 ? " time more" : " times more") + ", to " + CallTime(event.lastAt) +
             ")";
    } else {
      what = What(event, showPassword) + Repeated(event);
    }
    out << CallTime(event.at) << "  " << Who(event) << ' ' << what << '\n';
  }
  out << VerdictLine(report.verdict) << '\n';
}

void PrintBoardTable(std::ostream& out, const std::string& file,
                     const std::vector<Warning>& warnings, const std::vector<Report>& runs) {
  const long passed =
      std::count_if(runs.begin(), runs.end(), [](const Report& run) { return run.verdict.passed; });
  out << "Dry run of " << file << " on " << runs.size()
      << " set-ups of a modelled board: passes on " << passed << ", fails on "
      << runs.size() - static_cast<size_t>(passed) << '\n';
  for (const Warning& warning : warnings) {
    out << file << ':' << warning.line << ": warning: " << Visible(warning.text) << '\n';
  }
  std::vector<size_t> widths;
  std::string heading = "  ";
  for (std::string_view name : kVariedTraits) {
    widths.push_back(name.size() + 2);
    heading += Padded(std::string(name), widths.back());
  }
  out << heading << "result\n";
  bool own = true;
  for (const Report& run : runs) {
    std::string row = own ? "* " : "  ";
    own = false;
    for (size_t i = 0; i < std::size(kVariedTraits); ++i) {
      row += Padded(TraitValue(run.traits, kVariedTraits[i]), widths[i]);
    }
    const Verdict& verdict = run.verdict;
    if (verdict.passed) {
      row += "passes, " + CallTime(verdict.length);
      if (!verdict.remark.empty()) row += " (" + verdict.remark + ")";
    } else {
      row += "fails at line " + std::to_string(verdict.failure->line) + ": " + verdict.failure->why;
    }
    out << Visible(row) << '\n';
  }
  out << "* the board the script's own answers describe\n";
}

}  // namespace lw::dryrun
