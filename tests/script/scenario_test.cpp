// Whole runs of the program, from the file-name prompt to the closing prompt,
// each checked against the script it must write byte for byte.
#include <gtest/gtest.h>

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "driver/main_cycle.h"
#include "platform/pc.h"
#include "screen/window_text.h"
#include "script/lines.h"
#include "support/scenarios.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"
#include "support/worked_example.h"

namespace lw {
namespace {

using test::Lines;
using test::RowText;
using test::Scenario;
using test::Scenarios;
using test::TextAt;

// Every script, whatever was answered: known line forms only, each ending in
// CR LF, the last one too, and no byte outside them.
void ExpectWellFormedScript(const std::string& bytes) {
  ASSERT_FALSE(bytes.empty());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the last line has no CR LF";
  size_t start = 0;
  int number = 1;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray CR or LF in line " << number;
    EXPECT_TRUE(lines::IsScriptLine(line)) << "line " << number << ": " << line;
    start = end + 2;
    ++number;
  }
}

std::string Joined(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

Lines SplitLines(const std::string& bytes) {
  Lines lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What one run left behind and what it showed at the moments that matter.
struct Outcome {
  std::string bytes;
  std::vector<std::string> counts;  // the count of each file screen, as shown
  bool logOffAsked = false;
  bool closedAtPrompt = false;
  std::string createdShown;  // the name after "ZELV Created: " at the closing prompt
  size_t keysLeft = 0;
};

Outcome RunProgram(std::string_view keys, const std::string& file) {
  test::VirtualHost host;
  host.Type(keys);
  Outcome out;
  bool atPrompt = false;
  host.beforeKey = [&](const Video& v, const Console& console) {
    if (console.row() == 3 && console.col() == 19 && TextAt(v, 1, 1, 19) == "Files Downloading: ") {
      out.counts.push_back(TextAt(v, 1, 20, 3));
      EXPECT_EQ(v.AttrAt(1, 21), ColorAttr(30, 0)) << "the count blinks in yellow";
    }
    if (TextAt(v, 15, 1, 13) == "Turn Log: OFF") out.logOffAsked = true;
    if (!atPrompt && console.row() >= 2 &&
        RowText(v, console.row() - 1).rfind("Press Any key to Continue, or  <?>", 0) == 0) {
      atPrompt = true;
      out.closedAtPrompt = host.files.OpenFiles() == 0;
      std::string created = RowText(v, console.row() - 4);
      size_t at = created.find("ZELV Created: ");
      if (at != std::string::npos) {
        created = created.substr(at + 14);
        out.createdShown = created.substr(0, created.find(' '));
      }
    }
  };
  try {
    RunResult result = RunLogwright(host);
    EXPECT_EQ(result.exitStatus, 0) << result.message;
  } catch (const std::exception& error) {
    // Still compare the file: it shows how far the run came.
    ADD_FAILURE() << "the run stopped: " << error.what();
  }
  out.bytes = host.files.Contents(file);
  out.keysLeft = host.KeysLeft();
  return out;
}

TEST(Scenarios, EachRunWritesItsScriptByteForByte) {
  ASSERT_EQ(test::WorkedExampleLines().size(), 36u);
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    Outcome out = RunProgram(scenario.keys, scenario.file);
    EXPECT_EQ(SplitLines(out.bytes), scenario.lines);
    EXPECT_EQ(out.bytes, Joined(scenario.lines));
    ExpectWellFormedScript(out.bytes);
    EXPECT_EQ(out.counts, scenario.counts);
    EXPECT_EQ(out.logOffAsked, scenario.logOffAsked);
    EXPECT_TRUE(out.closedAtPrompt) << "the script is closed before the closing prompt";
    std::string base = scenario.file.substr(0, scenario.file.size() - 4);
    EXPECT_EQ(out.createdShown, Fold(base) + ".SCR");
    EXPECT_EQ(out.keysLeft, 0u) << "every scripted key was read";
  }
}

}  // namespace
}  // namespace lw
