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
#include "support/screen_reader.h"
#include "support/virtual_host.h"
#include "support/worked_example.h"

namespace lw {
namespace {

using test::RowText;
using test::TextAt;
using Lines = std::vector<std::string>;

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

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Lines Notes() {
  return {test::FirstNoteLine(), test::SecondNoteLine(), " ", "timeout 180 failed"};
}
Lines Banner() {
  return {"CLEAR", test::BannerMessageLine()};
}
Lines Closing() {
  return {"stop", " ", "failed:", "message \"Logon Failed\""};
}

// The log-on lines of Ann Lee, password pw, after the graphics send line.
Lines AnnLee() {
  return {"waitfor \"ame\"", "send \"ANN LEE |\"", "waitfor \"ord\"", "send \"PW |\""};
}
Lines NoSecurityMessage() {
  return {"waitfor \"tinue\"", "send \"|\""};
}
Lines NoScans() {
  return {"waitfor \"es?\"", "send \"N |\"", "waitfor \"ommand?\""};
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

struct Scenario {
  const char* name;
  std::string keys;
  std::string file;
  Lines lines;
  std::vector<std::string> counts;
  bool logOffAsked;
};

std::vector<Scenario> Scenarios() {
  std::string elevenKeys;
  Lines elevenPairs;
  for (int pair = 1; pair <= 11; ++pair) {
    std::string n = std::to_string(pair);
    elevenKeys += "Menu " + n + "?\r" + "r" + n + "\ry" + (pair < 11 ? "y" : "n");
    elevenPairs.push_back("waitfor \"Menu " + n + "?\"");
    elevenPairs.push_back("send \"r" + n + " |\"");
  }
  // Keys before the log-on: file name, no stand-alone, log off, no alarm,
  // "Hit a key.", not multilingual.
  auto plain = [](const std::string& name) { return name + "\r" + "nnn " + "n"; };
  const std::string annLee = "Ann\rLee\rpw\r";

  return {
      {"the worked example's 36 lines",
       std::string(test::kWorkedExampleKeys),
       std::string(test::kWorkedExampleFile),
       test::WorkedExampleLines(),
       {" 1 "},
       true},

      {"no everywhere",
       plain("allno") + "nn" + annLee + "n" + "nn" + "n" + "n" + "n" + "x",
       "allno.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               Closing()}),
       {},
       false},

      {"a multilingual board",
       "LANG\r"
       "nnn "
       "y"
       "nn" +
           annLee + "n" + "nn" + "n" + "n" + "n" + "\r",
       "LANG.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"hange\"", "send \"|\""},
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               Closing()}),
       {},
       false},

      {"quick log-on without skipping the news",
       plain("QUICK") + "YYN" + annLee + "n" + "nn" + "n" + "n" + "n" + "q",
       "QUICK.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"Y Q |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               Closing()}),
       {},
       false},

      {"a security message, then the summary",
       plain("SECURE") + "nn" + annLee + "y" + "nn" + "n" + "n" + "n" + "? ",
       "SECURE.SCR",
       Concat(
           {Notes(), Banner(), {"waitfor \"o?\"", "send \"N |\""}, AnnLee(), NoScans(), Closing()}),
       {},
       false},

      {"three downloads by Ymodem",
       plain("THREE") + "nn" + annLee + "n" + "nn" + "y" + "y" + "one.zip\ry" + "Two.Arc\rY" +
           "3\rn" + "n" + "n" + "\r",
       "THREE.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               {"send \"d ONE.ZIP Y |\"", "Download YM \"ONE.ZIP\"", "waitfor \"tinue\"",
                "send \"|\"", "waitfor \"ommand?\"", "send \"d TWO.ARC Y |\"",
                "Download YM \"TWO.ARC\"", "waitfor \"tinue\"", "send \"|\"", "waitfor \"ommand?\"",
                "send \"d 3 Y |\"", "Download YM \"3\"", "waitfor \"tinue\"", "send \"|\""},
               Closing()}),
       {" 1 ", " 2 ", " 3 "},
       false},

      {"eleven custom pairs",
       plain("PAIRS") + "nn" + annLee + "n" + "nn" + "n" + "y" + elevenKeys + "n" + "\r",
       "PAIRS.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               elevenPairs,
               Closing()}),
       {},
       false},

      {"a pair dropped at the process question",
       plain("DROP") + "nn" + annLee + "n" + "nn" + "n" + "y" + "Kept\rk\ryy" + "Dropped\rd\rn" +
           "y" + "\r",
       "DROP.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               {"waitfor \"Kept\"", "send \"k |\""},
               {"send \"G |\"", "HangUp"},
               Closing()}),
       {},
       false},

      {"no hang-up but the log switched off",
       "LOGOFF\r"
       "nyn "
       "n"
       "nn" +
           annLee + "n" + "nn" + "n" + "n" + "n" + "Y" + "\r",
       "LOGOFF.SCR",
       Concat({Notes(),
               {"ONLog \"ZELKCALL.LOG\""},
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               {"OffLog"},
               Closing()}),
       {},
       true},

      {"no log-off question with the log off",
       plain("NOLOG") + "nn" + annLee + "n" + "nn" + "n" + "n" + "y" + "n",
       "NOLOG.SCR",
       Concat({Notes(),
               Banner(),
               {"waitfor \"o?\"", "send \"N |\""},
               AnnLee(),
               NoSecurityMessage(),
               NoScans(),
               {"send \"G |\"", "HangUp"},
               Closing()}),
       {},
       false},
  };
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
