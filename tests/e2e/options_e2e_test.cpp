// The command line of the built program: each option, an unknown one and a
// stray argument, with the stream each answer goes to and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_run.h"

namespace lw::e2e {
namespace {

constexpr std::string_view kUsageStart = "Usage: logwright\n";

TEST(OptionsE2e, EachOptionAnswersOnItsStreamWithItsStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output ("" for nothing)
    std::string err;  // the start of standard error
    bool usageOnErr;
  };
  const Case cases[] = {
      {{"--help"}, 0, std::string(kUsageStart), "", false},
      {{"--version"}, 0, "logwright 3.00\n", "", false},
      {{"--bogus"}, 2, "", "", true},
      {{"stray"}, 2, "", "logwright: unexpected argument 'stray'\n", true},
      {{"--all-boards"},
       2,
       "",
       "logwright: --board, --all-boards and --show-password go with --dry-run\n",
       true},
      {{"--show-password"}, 2, "", "", true},
      {{"--dry-run"}, 2, "", "", true},
      {{"--dry-run", "NONE.SCR", "more"}, 2, "", "logwright: unexpected argument 'more'\n", true},
      {{"--dry-run", "/nonexistent/NONE.SCR"},
       2,
       "",
       "logwright: /nonexistent/NONE.SCR: no such file\n",
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {LOGWRIGHT_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, c.status);
    if (c.out.empty()) {
      EXPECT_EQ(result.output, "");
    } else {
      EXPECT_EQ(result.output.substr(0, c.out.size()), c.out) << result.output;
    }
    EXPECT_EQ(result.errors.substr(0, c.err.size()), c.err) << result.errors;
    EXPECT_EQ(result.errors.find(kUsageStart) != std::string::npos, c.usageOnErr) << result.errors;
  }
}

TEST(OptionsE2e, TheHelpNamesEveryOption) {
  CommandResult help = RunCommand({LOGWRIGHT_BINARY, "--help"});
  for (const char* option : {"--dry-run FILE.SCR", "--board TRAIT=VALUE", "--all-boards",
                             "--show-password", "--help", "--version"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  CommandResult unknown = RunCommand({LOGWRIGHT_BINARY, "--bogus"});
  EXPECT_NE(unknown.errors.find("'--bogus'"), std::string::npos) << unknown.errors;
}

}  // namespace
}  // namespace lw::e2e
