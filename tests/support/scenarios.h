/*
 * Builds the expected results of whole program runs out of small reusable pieces. Helper functions
 * each return one stretch of script lines, Concat joins them in order, and Scenarios() sets the
 * joined list beside the keys that should produce it. Nothing is shared between calls: the table
 * is built afresh each time. The pieces in a row must follow the order in which its keys answer
 * the questions.
 */
#pragma once

// The scenario table: whole runs of the program, each an answer set as keys
// and the script it must write. The script tests check the bytes; the dry
// run plays each script on the board its answers describe.

#include <initializer_list>
#include <string>
#include <vector>

#include "support/worked_example.h"

namespace lw::test {

using Lines = std::vector<std::string>;

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The third line is a single space, not an empty line. `timeout 180 failed` names the label that
// Closing() supplies.
inline Lines Notes() {
  return {test::FirstNoteLine(), test::SecondNoteLine(), " ", "timeout 180 failed"};
}
// Kept apart from Notes() because `ONLog` goes between the two when the call log is on, as in the
// LOGOFF row.
inline Lines Banner() {
  return {"CLEAR", test::BannerMessageLine()};
}
inline Lines Closing() {
  return {"stop", " ", "failed:", "message \"Logon Failed\""};
}

// Rows expecting these lines type just `nn`; a quick log-on takes a third key, for the news.
inline Lines NoGraphics() {
  return {"waitfor \"o?\"", "send \"N |\""};
}
// The log-on lines of Ann Lee, password pw, after the graphics send line.
inline Lines AnnLee() {
  // Typed as `Ann`, `Lee` and `pw`; the script has them in capitals.
  return {"waitfor \"ame\"", "send \"ANN LEE |\"", "waitfor \"ord\"", "send \"PW |\""};
}
// Belongs to the answer `n`. The SECURE row answers `y` and leaves these two lines out.
inline Lines NoSecurityMessage() {
  return {"waitfor \"tinue\"", "send \"|\""};
}
// Ends at the command prompt, so download lines, custom pairs or `G |` can follow directly.
inline Lines NoScans() {
  return {"waitfor \"es?\"", "send \"N |\"", "waitfor \"ommand?\""};
}

// The log-on most scenarios share, from the graphics question to the first
// command prompt.
inline Lines PlainLogOn() {
  return Concat({NoGraphics(), AnnLee(), NoSecurityMessage(), NoScans()});
}

struct Scenario {
  const char* name;
  std::string keys;
  // The typed name keeps its case and gains `.SCR`: `allno` gives `allno.SCR`.
  std::string file;
  Lines lines;
  // One entry for each downloaded file, numbered from 1, and empty for a run without downloads.
  std::vector<std::string> counts;
  // True just for the rows whose keys switch the call log on; their keys then hold one more answer
  // after the hang-up question.
  bool logOffAsked;
};

inline std::vector<Scenario> Scenarios() {
  std::string elevenKeys;
  Lines elevenPairs;
  // Pair 1 types `Menu 1?`, Enter, `r1`, Enter, then `yy`: keep this pair, enter another. Pair 11
  // ends in `yn`, which stops the questions.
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

  // After the password, the usual `n`, `nn`, `n`, `n`, `n` answers security message, mail scan,
  // new files, download, custom commands and hang-up, and what remains is for the closing prompt.
  // A missing or extra key shifts each later answer to the wrong question. Download names come out
  // in capitals (`Two.Arc` as `TWO.ARC`), while custom pairs keep their case.
  return {
      {"the worked example's 36 lines",
       std::string(kWorkedExampleKeys),
       std::string(kWorkedExampleFile),
       WorkedExampleLines(),
       {" 1 "},
       true},

      {"no everywhere",
       plain("allno") + "nn" + annLee + "n" + "nn" + "n" + "n" + "n" + "x",
       "allno.SCR",
       Concat({Notes(), Banner(), PlainLogOn(), Closing()}),
       {},
       false},

      {"a multilingual board",
       "LANG\r"
       "nnn "
       "y"
       "nn" +
           annLee + "n" + "nn" + "n" + "n" + "n" + "\r",
       "LANG.SCR",
       Concat({Notes(), Banner(), {"waitfor \"hange\"", "send \"|\""}, PlainLogOn(), Closing()}),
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
       Concat({Notes(), Banner(), NoGraphics(), AnnLee(), NoScans(), Closing()}),
       {},
       false},

      {"three downloads by Ymodem",
       plain("THREE") + "nn" + annLee + "n" + "nn" + "y" + "y" + "one.zip\ry" + "Two.Arc\rY" +
           "3\rn" + "n" + "n" + "\r",
       "THREE.SCR",
       Concat({Notes(),
               Banner(),
               PlainLogOn(),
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
       Concat({Notes(), Banner(), PlainLogOn(), elevenPairs, Closing()}),
       {},
       false},

      {"a pair dropped at the process question",
       plain("DROP") + "nn" + annLee + "n" + "nn" + "n" + "y" + "Kept\rk\ryy" + "Dropped\rd\rn" +
           "y" + "\r",
       "DROP.SCR",
       Concat({Notes(),
               Banner(),
               PlainLogOn(),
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
       Concat({Notes(), {"ONLog \"ZELKCALL.LOG\""}, Banner(), PlainLogOn(), {"OffLog"}, Closing()}),
       {},
       true},

      {"no log-off question with the log off",
       plain("NOLOG") + "nn" + annLee + "n" + "nn" + "n" + "n" + "y" + "n",
       "NOLOG.SCR",
       Concat({Notes(), Banner(), PlainLogOn(), {"send \"G |\"", "HangUp"}, Closing()}),
       {},
       false},
  };
}

}  // namespace lw::test
