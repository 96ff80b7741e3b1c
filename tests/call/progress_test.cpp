// The download's progress line: what it says and that it goes at the end.
#include "call/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lw::call {
namespace {

using namespace std::chrono_literals;

// 30,720 bytes in 2 s are 15,360 a second, shown as 15.4 kB with a kB of 1000 bytes; the other
// 30,720 need 2 s more. Without a size, or before the first byte, there is no time left to show.
TEST(Progress, SaysBytesRateAndTimeLeftWhenTheSizeIsKnown) {
  EXPECT_EQ(Progress::Line("GAME.ZIP", 30720, 61440, 2s),
            "GAME.ZIP  30,720 of 61,440 bytes  15.4 kB/s  0:02 left");
  EXPECT_EQ(Progress::Line("GAME.ZIP", 1'500'000, std::nullopt, 1s),
            "GAME.ZIP  1,500,000 bytes  1.5 MB/s");
  EXPECT_EQ(Progress::Line("GAME.ZIP", 0, 61440, 0s), "GAME.ZIP  0 of 61,440 bytes  0.0 kB/s");
  EXPECT_EQ(Progress::Line(std::string(100, 'N'), 1, 2, 1s).size(), 79u)
      << "one line of the terminal";
}

TEST(Progress, RewritesItsLineInPlaceAtMostTenTimesASecondAndWipesIt) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The inner block matters: the destructor wipes the line, and that must be in the file before
    // it is read back.
    Progress progress(out, "GAME.ZIP");
    for (int i = 1; i <= 1000; ++i) progress.Update(i * 61, 61440);
  }
  std::rewind(out);
  std::string written;
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  // An update writes one CR before its text; the wipe writes one before its blanks and one after.
  // The count of three relies on the loop finishing within 100 ms.
  const size_t lines = std::count(written.begin(), written.end(), '\r');
  EXPECT_EQ(lines, 3u) << "the first update, none within 100 ms, and the wipe at the end: "
                       << written;
  EXPECT_EQ(written.back(), '\r');
  EXPECT_EQ(written.find('\n'), std::string::npos);
  // Starts before the final CR, so it finds the one that opens the wipe.
  const size_t wipe = written.rfind('\r', written.size() - 2);
  EXPECT_EQ(written.substr(wipe + 1, written.size() - wipe - 2).find_first_not_of(' '),
            std::string::npos)
      << "blanks over the line, then back to its start";

  // Once the file has its name on the disk, the line shows that one.
  out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    Progress renamed(out, "GAME.ZIP");
    renamed.Rename("GAME-1.ZIP");
    renamed.Update(1, 2);
  }
  std::rewind(out);
  written.clear();
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(written.rfind("\rGAME-1.ZIP  1 of 2 bytes", 0), 0u) << written;

  Progress nowhere(nullptr, "GAME.ZIP");
  nowhere.Update(1, 2);  // no terminal: nothing to write, nothing to crash on
}

}  // namespace
}  // namespace lw::call
