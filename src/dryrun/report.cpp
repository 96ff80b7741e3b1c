#include "dryrun/report.h"

#include <algorithm>
#include <cstdio>

namespace lw::dryrun {

namespace {

constexpr size_t kShownMost = 100;

// No manual text of the script language is at hand: the dry run says which
// reading of it it plays.
constexpr const char* kReading =
    "reading: a wait matches what arrived since the previous match, letters as they are; "
    "a time-out jumps; \"|\" is Enter; Download receives only while the board sends that file "
    "with that protocol\n";

// Text from the board as one transcript line: line ends become " / ",
// control characters show as ^X, and long output is cut.
std::string Printable(std::string_view text) {
  std::string shown;
  bool lineEnd = false;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') {
      lineEnd = !shown.empty();
      continue;
    }
    if (lineEnd) shown += " / ";
    lineEnd = false;
    if (u < 32 || u == 127) {
      shown += '^';
      shown += static_cast<char>(u == 127 ? '?' : u + 64);
    } else {
      shown += c;
    }
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  if (shown.size() > kShownMost) shown = shown.substr(0, kShownMost - 3) + "...";
  return shown;
}

std::string Who(const Event& event) {
  std::string who = event.line == 0 ? "board" : "line " + std::to_string(event.line);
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
      return "waits time out after " + event.text;
    case Event::kDial:
      return "dials entry " + event.text;
    case Event::kOnline:
    case Event::kCaller:
      return event.text;
    case Event::kWait:
      return "waits for " + event.text;
    case Event::kMatched:
      return "matched " + event.text;
    case Event::kTimedOut:
      return event.text;
    case Event::kJump:
      return "jumps to " + event.text;
    case Event::kSend:
      return "sends " + Quote(sent);
    case Event::kDownload:
      return "receives " + event.text;
    case Event::kReceived:
      return "received " + event.text;
    case Event::kNotReceived:
      return "not received: " + event.text;
    case Event::kHangUp:
      return "hangs up";
    case Event::kStop:
      return "stop: the script ends";
  }
  return event.text;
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
    return line;
  }
  const Failure& failure = *verdict.failure;
  line += "fails at line " + std::to_string(failure.line) + " after " + CallTime(verdict.length) +
          ": " + failure.why;
  if (!failure.jumpedTo.empty()) line += "; the script then jumped to " + failure.jumpedTo + ":";
  std::vector<std::string> done = verdict.achieved;
  if (!done.empty() || !verdict.missed.empty()) {
    line += ". Before that: " + (done.empty() ? std::string("nothing") : Joined(done));
    if (!verdict.missed.empty()) line += "; " + Joined(verdict.missed);
  }
  return line;
}

void PrintReport(std::ostream& out, const Report& report, bool showPassword) {
  if (report.heading.empty()) {
    out << "Dry run of " << report.file << " on a modelled board of the PCBoard family\n";
    out << "board: " << Describe(report.traits) << '\n';
    out << kReading;
  }
  for (const std::string& line : report.heading) out << line << '\n';
  for (const Warning& warning : report.warnings) {
    out << report.file << ':' << warning.line << ": warning: " << warning.text << '\n';
  }
  for (const Event& event : report.events) {
    out << CallTime(event.at) << "  " << Who(event) << ' ' << What(event, showPassword) << '\n';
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
    out << file << ':' << warning.line << ": warning: " << warning.text << '\n';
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
    out << row << '\n';
  }
  out << "* the board the script's own answers describe\n";
}

}  // namespace lw::dryrun
