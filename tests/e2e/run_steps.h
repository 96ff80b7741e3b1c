#pragma once

// What the end-to-end runs share: the texts that tell where a run stands, the
// shortest road out, and the reading of the files a run leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_run.h"

namespace lw::e2e {

// The banner's notice line: the program is up and reading keys.
inline constexpr std::string_view kBannerUp = "Log-on Scripts for Telix 2.12";
inline constexpr std::string_view kTitleText = "LOGWRIGHT (ZELV) VERSION 3.00";
inline constexpr std::string_view kNamePrompt = "SCRIPT FILENAME? ";
inline constexpr std::string_view kQuitOrResume =
    "Press ESCape to Quit, or any other key to resume.";
inline constexpr std::string_view kGraphicsPrompt = "Ansi Graphics?         <y/n>:";

// The worked example's keys up to the graphics question of the log-on: by then
// the header, the dialling lines, the banner message and the wait for the
// graphics prompt are on disk (the first 11 lines of the worked example).
inline constexpr std::string_view kKeysToGraphics = "MYBOARD\ry12\ryn n";
inline constexpr size_t kLinesBeforeGraphics = 11;
// The worked example's keys up to and with its password.
inline constexpr std::string_view kKeysToPassword = "MYBOARD\ry12\ryn nyyyJohn\rSmith\rsecret\r";

// The banner lasts ten seconds, the error monitor about eight more.
inline constexpr auto kPastBanner = 40s;

std::string Repeat(std::string_view piece, int times);
// A row without the blanks the pane keeps on its right.
std::string Trimmed(std::string row);

// A file's bytes cut at each CR LF; `rest` holds what follows the last one.
struct CrLfLines {
  std::vector<std::string> lines;
  std::string rest;
};
CrLfLines SplitCrLf(const std::string& bytes);
// The lines of the worked example's file, each with its CR LF, the first `count` of them.
std::string WorkedExampleBytes(size_t count);

// Every line of a script file ends with CR LF and has one of the script's line forms.
::testing::AssertionResult WellFormedScript(const std::string& bytes);

// From the title screen (or on its way) to the program's end by the shortest
// road: Enter leaves the name empty, Escape quits. The program must exit with
// status 0 and give the terminal back as it found it.
void QuitFromTitle(TmuxRun& run);

}  // namespace lw::e2e
