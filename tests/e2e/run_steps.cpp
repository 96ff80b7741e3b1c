/*
 * Builds expected texts and takes apart what a run leaves on screen and on disk. WellFormedScript
 * relies on SplitCrLf for its lines, and QuitFromTitle drives a live run to its end.
 */
#include "e2e/run_steps.h"

#include "script/lines.h"
#include "support/worked_example.h"

namespace lw::e2e {

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Trimmed(std::string row) {
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

CrLfLines SplitCrLf(const std::string& bytes) {
  CrLfLines split;
  size_t start = 0;
  // A lone CR or LF does not cut: "a\r\nb\nc" gives the line "a" and the rest "b\nc".
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    split.lines.push_back(bytes.substr(start, end - start));
  }
  split.rest = bytes.substr(start);
  return split;
}

std::string WorkedExampleBytes(size_t count) {
  std::string bytes;
  std::vector<std::string> lines = test::WorkedExampleLines();
  for (size_t i = 0; i < count && i < lines.size(); ++i) bytes += lines[i] + "\r\n";
  return bytes;
}

::testing::AssertionResult WellFormedScript(const std::string& bytes) {
  // Empty input passes, having neither lines nor a rest.
  CrLfLines split = SplitCrLf(bytes);
  if (!split.rest.empty()) {
    return ::testing::AssertionFailure() << "bytes after the last CR LF: \"" << split.rest << '"';
  }
  for (size_t i = 0; i < split.lines.size(); ++i) {
    if (!lines::IsScriptLine(split.lines[i])) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " is no script line: \"" << split.lines[i] << '"';
    }
  }
  return ::testing::AssertionSuccess();
}

void QuitFromTitle(TmuxRun& run) {
  run.Press("Enter");
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(run.WaitForText(kQuitOrResume)) << run.Screen();
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Stderr(), "");
}

}  // namespace lw::e2e
