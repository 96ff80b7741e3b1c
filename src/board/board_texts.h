#pragma once

#include <string>
#include <string_view>

#include "ansi/sgr.h"

// Everything the modelled board shows, in one place, as a screen keeps its
// texts: the prompts as boards of the PCBoard family word them (the board
// adds the question mark and the blank), and the model's own notes, which
// stand in parentheses because no board shows them.
namespace lw::board::texts {

inline constexpr std::string_view kLanguagesHeading = "Operational Languages Available:";
inline constexpr std::string_view kLanguageNames[] = {"English", "Deutsch",  "Francais",
                                                      "Espanol", "Italiano", "Nederlands",
                                                      "Svenska", "Norsk",    "Dansk"};
inline constexpr std::string_view kLanguagePrompt = "Enter Language # to use (Enter)=no change? ";
inline constexpr std::string_view kGraphicsPrompt = "Do you want graphics (Enter)=no? ";
inline constexpr std::string_view kFirstNamePrompt = "What is your first name? ";
inline constexpr std::string_view kLastNamePrompt = "What is your last name? ";
inline constexpr std::string_view kNameConfirmPrompt = "Is this correct? ";
inline constexpr std::string_view kPasswordPrompt = "Password (Dots will echo)? ";
// With graphics on, the field in brackets and the cursor moved back into it.
inline constexpr std::string_view kPasswordField = "(            )\x1b[13D";
inline constexpr std::string_view kPressEnter = "Press (Enter) to continue? ";
inline constexpr std::string_view kBulletinScan = "Scanning for new bulletins...";
inline constexpr std::string_view kMailScanPrompt =
    "Scan Message Base Since `Last Read' (Enter)=yes? ";
inline constexpr std::string_view kMailScanning = "Scanning for new mail...";
inline constexpr std::string_view kMailAborts = "(Ctrl-K) or (Ctrl-X) Aborts, (Ctrl-S) Suspends.";
inline std::string CommandPrompt(int minutesLeft) {
  return "(" + std::to_string(minutesLeft) + " min. left) Main Board Command? ";
}
inline constexpr std::string_view kDatePrompt = "Date as (mmddyy) to search from (Enter)=";
inline constexpr std::string_view kDirectoryPrompt = "Files: (1-12), (A), (U), (Enter)=none? ";
inline std::string MorePrompt(int minutesLeft) {
  return "(" + std::to_string(minutesLeft) + " min left), (H)elp, More? ";
}
inline constexpr std::string_view kDownloadNamePrompt =
    "Enter the filename to Download (Enter)=none? ";
inline std::string Checking(std::string_view firstName) {
  return "Checking file transfer request.  Please wait, " + std::string(firstName) + " ...";
}
inline constexpr std::string_view kProtocolPrompt =
    "Protocol Type for Transfer, (Enter) or (N)=abort? ";
inline constexpr std::string_view kDownloadGoPrompt =
    "(G)oodbye after Download, (A)bort Download (Enter)=continue? ";
inline constexpr std::string_view kSending = "Sending File(s) - Start your download ...";
inline std::string TransferSuccessful(std::string_view firstName) {
  return "Transfer Successful, " + std::string(firstName) + ".";
}
inline constexpr std::string_view kLogoffPrompt = "Proceed with logoff? ";
inline std::string MinutesUsed(int minutes) {
  return "Minutes Used: " + std::to_string(minutes);
}
inline std::string ThanksForCalling(std::string_view firstName) {
  return "Thanks for calling, " + std::string(firstName) + "!";
}

// The board's colours, sent only to a caller who answered the graphics
// question Y: its questions bright yellow, then bright white for what the
// caller types; headings bright green; its notices, and the minutes left that
// a prompt counts, bright cyan; the frame of its welcome screen bright blue.
namespace colours {
inline constexpr std::string_view kQuestion = ansi::sgr::kBrightYellow;
inline constexpr std::string_view kInput = ansi::sgr::kBrightWhite;
inline constexpr std::string_view kHeading = ansi::sgr::kBrightGreen;
inline constexpr std::string_view kNotice = ansi::sgr::kBrightCyan;
inline constexpr std::string_view kFrame = ansi::sgr::kBrightBlue;
// What the caller's screen is left in when the board hangs up.
inline constexpr std::string_view kPlain = ansi::sgr::kPlain;
}  // namespace colours

// The sysop's own display files: the model cannot know what they hold, so
// they reach the caller as so many bytes that no wait can match.
inline constexpr std::string_view kWelcomeFile = "[the welcome screen]";
inline constexpr std::string_view kNewsFile = "[the news file]";
inline constexpr std::string_view kLogonFile = "[a security or news file]";
inline constexpr std::string_view kConferenceTable = "[the table of conferences]";
inline std::string Listing(int files, std::string_view directory) {
  return "[" + std::to_string(files) + " new files in directory " + std::string(directory) + "]";
}

// What a sysop's security, news and mail-scan displays may hold, as the
// sources warn: words and questions a short wait text matches too early.
inline constexpr std::string_view kDisplayWords[] = {"game", "record", "words", "yes?",
                                                     "Conference Command?"};
inline std::string Holding(std::string_view what) {
  std::string holding(what.substr(0, what.size() - 1));
  holding += ", holding";
  for (std::string_view word : kDisplayWords) holding += " \"" + std::string(word) + "\"";
  return holding + "]";
}

// Words and prompts found elsewhere on boards of this kind, where a short
// wait text matches too early.
inline constexpr std::string_view kCommonWords[] = {
    "game", "same", "record", "words", "yes?", "Conference Command?", "names"};

// The model's notes.
inline constexpr std::string_view kConnected = "(connected at 2,400 bit/s)";
inline constexpr std::string_view kCallerHangsUp = "(the caller hangs up)";
inline constexpr std::string_view kBoardHangsUp = "(the board hangs up)";
inline constexpr std::string_view kKeyboardTimeout = "(no key for 5 minutes: the board hangs up)";
inline constexpr std::string_view kNoReceiver =
    "(no receiver started within 90 s: the transfer fails)";
inline constexpr std::string_view kTypedIntoTransfer = "(the sender takes the typed line as noise)";
inline std::string Transferring(std::string_view file, std::string_view protocol, long bytes) {
  return "(sends " + std::string(file) + " with " + std::string(protocol) + ", " +
         std::to_string(bytes) + " bytes)";
}

}  // namespace lw::board::texts
