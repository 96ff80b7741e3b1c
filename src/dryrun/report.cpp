/*
 * Turns the results of dry runs into text: the transcript of one call, the warnings about a
 * script, and a table that compares several boards. A transcript line is the call time, a padded
 * column for who acted, what happened, and how often it was repeated. PrintReport walks the events
 * in order, leaves out those that Shown rejects and ends with the verdict. PrintBoardTable makes
 * columns only for the traits that differ between its runs. The functions keep no state and write
 * only to the stream they are given.
 */
#include "dryrun/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lw::dryrun {

using run::Warning;
using run::Visible;
using run::Count;
using run::Event;
using run::Verdict;
using run::VerdictLine;
using run::CallTime;
using run::Quote;
using board::kVariedTraits;
using board::Describe;
using board::TraitValue;

namespace {

// The most characters of board text on one line, the cut mark included.
constexpr size_t kShownMost = 100;
constexpr std::string_view kCut = "...";
// The transcript's second column: "board", "line 14".
constexpr size_t kWhoWidth = 8;

// No manual text of the script language is at hand: the dry run says which
// reading of it it plays.
constexpr const char* kReading =
    "reading: a wait matches what arrived since the previous match, letters as they are; "
    "a time-out jumps; \"|\" is Enter; Download receives what the board sends with that "
    "protocol\n";

// Text from the board as one transcript line: made visible, without the
// blanks at its end, and cut when long (counted in characters, so that no
// character is cut in two).
std::string Printable(std::string_view text) {
  std::string shown = Visible(text, run::Colours::kLeftOut);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  std::vector<size_t> starts;  // where each character begins
  for (size_t at = 0; at < shown.size(); ++at) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so every other byte begins one.
    // With 101 characters, the text is cut where the 98th begins, which leaves 97 and the three
    // dots: 100 in all.
    if ((static_cast<unsigned char>(shown[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  if (starts.size() > kShownMost)
    shown = shown.substr(0, starts[kShownMost - kCut.size()]) + std::string(kCut);
  return shown;
}

std::string Who(const Event& event) {
  std::string who = event.kind == Event::kRepeat ? ""
                    : event.line == 0            ? "board"
                                                 : "line " + std::to_string(event.line);
  who.resize(std::max(who.size(), kWhoWidth), ' ');
  return who;
}

std::string What(const Event& event, run::Password password) {
  // The masked text stands in only when passwords are hidden and the event has one; matches, sends
  // and echoes are the cases that use it.
  const std::string& sent = password == run::Password::kHidden && !event.masked.empty() ? event.masked : event.text;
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
      return "matched " + Visible(sent);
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
  // The printed times are compared, not the exact ones, so a repeat within the same printed time
  // adds no end time.
  if (CallTime(event.lastAt) != CallTime(event.at)) repeated += ", to " + CallTime(event.lastAt);
  return repeated + ")";
}

// An echo is worth a line only when a wait matched on it. PrintReport also counts with this test,
// so the number in a repeat line agrees with the lines printed.
bool Shown(const Event& event) {
  return event.kind != Event::kEcho || event.matchedOn;
}

// The traits whose values differ between the set-ups played.
std::vector<std::string_view> Varied(const std::vector<Report>& runs) {
  std::vector<std::string_view> varied;
  for (std::string_view name : kVariedTraits) {
    for (const Report& run : runs) {
      // Comparing with the first run is enough: if any two runs differ, at least one differs from
      // the first. The break lists a trait once however many runs differ, and with no runs the
      // first is never touched.
      if (TraitValue(run.traits, name) != TraitValue(runs.front().traits, name)) {
        varied.push_back(name);
        break;
      }
    }
  }
  return varied;
}

// "; varying languages, ... and display-words"
std::string VaryingText(const std::vector<std::string_view>& varied) {
  std::string text;
  for (size_t i = 0; i < varied.size(); ++i) {
    // The first place is tested before the last, so a single trait reads "; varying languages"
    // without "and". With no traits the text stays empty.
    text += i == 0 ? "; varying " : i + 1 == varied.size() ? " and " : ", ";
    text += varied[i];
  }
  return text;
}

// Pads but never cuts: a text longer than the width is returned whole.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

}  // namespace

// Meant for events with a text of their own. PrintReport writes repeat events itself, because
// their line count depends on the events before them.
std::string EventLine(const Event& event, run::Password password) {
  if (!Shown(event)) return "";
  return CallTime(event.at) + "  " + Who(event) + ' ' + What(event, password) + Repeated(event);
}

void PrintReport(std::ostream& out, const Report& report, run::Password password) {
  // A heading replaces the whole introduction, the description of the board and the reading
  // included.
  if (report.heading.empty()) {
    out << "Dry run of " << report.file << " on a modelled board of the PCBoard family\n";
    out << "board: " << Describe(report.traits) << '\n';
    out << kReading;
  }
  for (const std::string& line : report.heading) out << line << '\n';
  const std::vector<Event>& events = report.events;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& event = events[i];
    if (!Shown(event)) continue;
    if (event.kind != Event::kRepeat) {
      out << EventLine(event, password) << '\n';
      continue;
    }
    // The lines it stands for are those shown of the events it repeats.
    const size_t first = i - std::min<size_t>(i, static_cast<size_t>(event.cycle));
    const long lines = std::count_if(events.begin() + static_cast<long>(first),
                                     events.begin() + static_cast<long>(i), Shown);
    const std::string what = "(the " + Count(lines) + " lines above again, " + Count(event.times) +
                             (event.times == 1 ? " time more" : " times more") + ", to " +
                             CallTime(event.lastAt) + ")";
    out << CallTime(event.at) << "  " << Who(event) << ' ' << what << '\n';
  }
  out << VerdictLine(report.verdict, password) << '\n';
}

void PrintWarnings(std::ostream& out, const std::string& file, const std::vector<Warning>& warnings,
                   const std::string& note) {
  for (const Warning& warning : warnings) {
    out << "logwright: " << file << ':' << warning.line << ": warning: " << Visible(warning.text)
        << '\n';
  }
  // The note concerns the script as a whole, so it has no line number and follows the warnings.
  if (!note.empty()) out << "logwright: " << file << ": note: " << note << '\n';
}

// Expects the script's own board as the first run, since the first row gets the star whatever its
// traits are.
void PrintBoardTable(std::ostream& out, const std::string& file, const std::vector<Report>& runs) {
  const long passed =
      std::count_if(runs.begin(), runs.end(), [](const Report& run) { return run.verdict.passed; });
  const std::vector<std::string_view> varied = Varied(runs);
  out << "Dry run of " << file << " on " << runs.size()
      << " set-ups of a modelled board: passes on " << passed << ", fails on "
      << runs.size() - static_cast<size_t>(passed) << VaryingText(varied) << '\n';
  std::vector<size_t> widths;
  std::string heading = "  ";
  for (std::string_view name : varied) {
    // Each column is as wide as its heading plus two blanks, so "languages" takes 11.
    widths.push_back(name.size() + 2);
    heading += Padded(std::string(name), widths.back());
  }
  out << heading << "result\n";
  bool own = true;
  for (const Report& run : runs) {
    std::string row = own ? "* " : "  ";
    own = false;
    for (size_t i = 0; i < varied.size(); ++i) {
      row += Padded(TraitValue(run.traits, varied[i]), widths[i]);
    }
    const Verdict& verdict = run.verdict;
    if (verdict.passed) {
      row += "passes, " + CallTime(verdict.length);
      if (!verdict.remark.empty()) row += " (" + verdict.remark + ")";
    } else {
      // A verdict that did not pass must carry a failure, which is read here without a check. The
      // table has no password setting; the reason is always taken from MaskedWhy.
      row += "fails at line " + std::to_string(verdict.failure->line) + ": " +
             MaskedWhy(*verdict.failure);
    }
    out << Visible(row) << '\n';
  }
  out << "* the board the script's own answers describe\n";
}

}  // namespace lw::dryrun
