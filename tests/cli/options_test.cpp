// The command line: operands anywhere among the options, each option only
// with its mode, and one fault named for each kind of wrong line.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lw::cli {
namespace {

// Takes the arguments as a braced list, without the program's name: an empty list stands for a
// bare call of the program.
ParsedCommandLine Parse(const std::vector<std::string_view>& args) {
  return ParseCommandLine(args);
}

// The file is whichever word is left once the options have taken theirs, so each row must give the
// same result wherever that word stands.
TEST(CommandLine, TheDryRunsFileStandsAnywhere) {
  struct Case {
    std::vector<std::string_view> args;
    std::string file;
    bool allBoards;
    std::vector<std::string> boards;
  };
  // Besides the order, the rows cover both ways to give a value, "--board X" and "--board=X",
  // which add to one list in the order typed. A lone "-" is an operand, not an option; after "--"
  // even "-F.SCR" is one. "--dry" and "--all" are accepted as shortened names.
  const Case cases[] = {
      {{"--dry-run", "F.SCR"}, "F.SCR", false, {}},
      {{"F.SCR", "--dry-run"}, "F.SCR", false, {}},
      {{"--dry-run", "--all-boards", "F.SCR"}, "F.SCR", true, {}},
      {{"--board", "languages=2", "--dry-run", "F.SCR", "--board=mail-pause=no"},
       "F.SCR",
       false,
       {"languages=2", "mail-pause=no"}},
      {{"--dry-run", "-"}, "-", false, {}},
      {{"--dry-run", "--", "-F.SCR"}, "-F.SCR", false, {}},
      {{"--dry", "F.SCR", "--all"}, "F.SCR", true, {}},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = Parse(c.args);
    SCOPED_TRACE(c.file);
    // Stops the test before the lines below read an invocation that is not there, and prints the
    // fault that was given instead.
    ASSERT_TRUE(parsed.invocation) << parsed.fault;
    EXPECT_EQ(parsed.invocation->mode, Mode::kDryRun);
    EXPECT_EQ(parsed.invocation->dryRun.file, c.file);
    EXPECT_EQ(parsed.invocation->dryRun.allBoards, c.allBoards);
    EXPECT_EQ(parsed.invocation->dryRun.boards, c.boards);
  }
  ParsedCommandLine shown = Parse({"--show-password", "--dry-run", "F.SCR"});
  ASSERT_TRUE(shown.invocation);
  EXPECT_TRUE(shown.invocation->dryRun.showPassword);
  EXPECT_FALSE(shown.invocation->dryRun.quiet);
}

// Quiet leaves out the warnings and notes in each mode that prints them.
TEST(CommandLine, QuietGoesWithTheModesThatWarn) {
  // The flag is tried before the mode, after the operand, between other options and shortened to
  // "--qu", since its mode may not be known yet when it is read.
  const std::vector<std::string_view> cases[] = {
      {"-q", "--dry-run", "F.SCR"},
      {"--dry-run", "F.SCR", "--quiet", "--all-boards"},
      {"--qu", "--dry-run", "F.SCR"},
      {"--call", "bbs", "F.SCR", "-q"},
  };
  for (const std::vector<std::string_view>& args : cases) {
    ParsedCommandLine parsed = Parse(args);
    ASSERT_TRUE(parsed.invocation) << parsed.fault;
    // Quiet is kept in dryRun even for the --call row; the live mode shares that field, as it does
    // showPassword.
    EXPECT_TRUE(parsed.invocation->dryRun.quiet) << args.front();
  }
}

// --call takes the word after it as its address, so in "F.SCR --call bbs.example.org:2323" the
// script is still the one operand. The address is kept as typed, its port not split off. Each
// further line checks what an option left out falls back to.
TEST(CommandLine, TheLiveModesTakeTheirAddressAsTheOptionsValue) {
  ParsedCommandLine call =
      Parse({"F.SCR", "--call", "bbs.example.org:2323", "--downloads=IN", "--show-password"});
  ASSERT_TRUE(call.invocation) << call.fault;
  EXPECT_EQ(call.invocation->mode, Mode::kCall);
  EXPECT_EQ(call.invocation->live.address, "bbs.example.org:2323");
  EXPECT_EQ(call.invocation->live.file, "F.SCR");
  EXPECT_EQ(call.invocation->live.downloads, "IN");
  EXPECT_TRUE(call.invocation->dryRun.showPassword);
  EXPECT_FALSE(call.invocation->live.batch);
  EXPECT_EQ(call.invocation->live.transcript, "");
  ParsedCommandLine plain = Parse({"--call", "bbs", "F.SCR"});
  ASSERT_TRUE(plain.invocation) << plain.fault;
  // Downloads go to the current directory unless the option names another.
  EXPECT_EQ(plain.invocation->live.downloads, ".");
  // By hand: no script at all.
  ParsedCommandLine byHand = Parse({"--call", "bbs:2323", "--transcript", "CALL.TXT"});
  ASSERT_TRUE(byHand.invocation) << byHand.fault;
  EXPECT_EQ(byHand.invocation->live.file, "");
  EXPECT_EQ(byHand.invocation->live.transcript, "CALL.TXT");
  // A batch call must have its script; the same line without F.SCR is among the faults further
  // down.
  ParsedCommandLine batch = Parse({"--batch", "--call", "bbs", "F.SCR"});
  ASSERT_TRUE(batch.invocation) << batch.fault;
  EXPECT_TRUE(batch.invocation->live.batch);
  EXPECT_EQ(batch.invocation->live.file, "F.SCR");

  // The brackets and colons of an IPv6 address come through untouched. The board's traits land in
  // dryRun.boards here too, the list the dry run uses.
  ParsedCommandLine serve = Parse({"--serve-board", "[::1]:2323", "--board", "languages=3"});
  ASSERT_TRUE(serve.invocation) << serve.fault;
  EXPECT_EQ(serve.invocation->mode, Mode::kServeBoard);
  EXPECT_EQ(serve.invocation->live.address, "[::1]:2323");
  EXPECT_EQ(serve.invocation->dryRun.boards, std::vector<std::string>{"languages=3"});
}

TEST(CommandLine, ModesWithoutOperands) {
  struct Case {
    std::vector<std::string_view> args;
    Mode mode;
  };
  // No arguments at all is a valid line and starts the questionnaire. Each long option and its
  // letter must give the same mode.
  const Case cases[] = {
      {{}, Mode::kQuestionnaire},
      {{"--help"}, Mode::kHelp},
      {{"-h"}, Mode::kHelp},
      {{"--version"}, Mode::kVersion},
      {{"-V"}, Mode::kVersion},
      // Help answers whatever else follows it.
      {{"--dry-run", "--help", "stray"}, Mode::kHelp},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = Parse(c.args);
    ASSERT_TRUE(parsed.invocation) << parsed.fault;
    EXPECT_EQ(parsed.invocation->mode, c.mode);
  }
}

// The fault is compared whole, so a change of wording in the parser has to be made here as well.
// An empty fault marks a line that must parse.
TEST(CommandLine, EachFaultInOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string fault;
  };
  // Letters behind one dash are read one by one: in "-hx" the h is known, yet the line fails and
  // names only '-x'. A fault gives the option's full name even when its letter was typed, as "-q"
  // is reported as --quiet. Where two modes meet, their clash is reported rather than the operand:
  // "--call bbs F.SCR --serve-board 23" does not complain of F.SCR.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--"}, ""},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--dry-run"}, "--dry-run needs a script file (FILE.SCR, or - for standard input)"},
      {{"--dry-run", "A.SCR", "B.SCR"}, "unexpected argument 'B.SCR'"},
      {{"--all-boards"}, "--all-boards goes with --dry-run"},
      {{"--show-password", "F.SCR"}, "--show-password goes with --dry-run or --call"},
      {{"--serve-board", "2323", "-q"}, "--quiet goes with --dry-run or --call"},
      {{"--dry-run", "F.SCR", "--quiet=yes"}, "option '--quiet' takes no value"},
      {{"--downloads", "D", "--dry-run", "F.SCR"}, "--downloads goes with --call"},
      {{"--call", "bbs", "--board", "languages=2", "F.SCR"},
       "--board goes with --dry-run or --serve-board"},
      {{"--call", "bbs", "--batch"}, "--call --batch needs a script file: HOST[:PORT] FILE.SCR"},
      {{"--call", "bbs", "A.SCR", "B.SCR"}, "unexpected argument 'B.SCR'"},
      {{"--batch", "--dry-run", "F.SCR"}, "--batch goes with --call"},
      {{"--dry-run", "F.SCR", "--transcript", "T"}, "--transcript goes with --call"},
      {{"--call", "bbs", "--transcript"}, "option '--transcript' needs a value, FILE"},
      {{"--call"}, "option '--call' needs a value, HOST[:PORT]"},
      {{"--serve-board", "2323", "F.SCR"}, "unexpected argument 'F.SCR'"},
      {{"--call", "bbs", "F.SCR", "--serve-board", "23"},
       "--call and --serve-board cannot go together"},
      {{"--dry-run", "F.SCR", "--board"}, "option '--board' needs a value, TRAIT=VALUE,..."},
      {{"--dry-run=F.SCR"}, "option '--dry-run' takes no value"},
      {{"--dry-run", "--all-boards=yes", "F.SCR"}, "option '--all-boards' takes no value"},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = Parse(c.args);
    SCOPED_TRACE(c.fault);
    // Only the lone "--" comes here: it ends the options and leaves no operand, so nothing is
    // wrong with it.
    if (c.fault.empty()) {
      EXPECT_TRUE(parsed.invocation) << parsed.fault;
      continue;
    }
    EXPECT_FALSE(parsed.invocation);
    EXPECT_EQ(parsed.fault, c.fault);
  }
  // The program's name, the hint and the line ends are added by UsageError alone, which is why the
  // faults above are bare text.
  EXPECT_EQ(UsageError("unknown option '--bogus'"),
            "logwright: unknown option '--bogus'\nTry 'logwright --help'.\n");
}

// Both forms of the help are checked, as each is put together from a different set of lines.
TEST(CommandLine, TheHelpFitsSeventyNineColumnsAndNamesEveryTrait) {
  for (bool liveModes : {true, false}) {
    const std::string help = HelpText(liveModes);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      // getline has dropped the line end, so the size is the line's width as long as the text is
      // plain ASCII.
      EXPECT_LE(line.size(), 79u) << line;
    }
    // A trait added to the table fails here until the help shows it. Its name, "=" and values must
    // stand unbroken on one line, because the search runs over the raw text.
    for (const board::TraitEntry& trait : board::kTraitTable) {
      EXPECT_NE(help.find(std::string(trait.name) + "=" + std::string(trait.values)),
                std::string::npos)
          << trait.name;
    }
    EXPECT_NE(help.find("--dry-run FILE.SCR"), std::string::npos);
  }
}

TEST(CommandLine, TheVersionNamesTheLicenceAsGnuProgramsDo) {
  // The text is compared in full, so a new version number or year has to be changed here too.
  EXPECT_EQ(VersionText(),
            "logwright 3.00\n"
            "Copyright (C) 2026 The Logwright Team\n"
            "License MIT <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n");
}

// A build without the live modes names none of their options.
TEST(CommandLine, TheHelpOfABuildWithoutTheLiveModesLeavesThemOut) {
  const std::string with = HelpText(true);
  const std::string without = HelpText(false);
  // Finding each option in the full help first shows that it is spelt as the help spells it;
  // otherwise a misspelt name would pass the second check for nothing.
  for (const char* option : {"--call", "--downloads", "--serve-board"}) {
    EXPECT_NE(with.find(option), std::string::npos) << option;
    EXPECT_EQ(without.find(option), std::string::npos) << option;
  }
  // These three lines must follow one another directly, which shows that no gap or stray line is
  // left where the live options were taken out.
  EXPECT_NE(without.find("--show-password       show the password in the transcript\n"
                         "  -q, --quiet           leave out the warnings and notes about the script\n"
                         "  -h, --help"),
            std::string::npos)
      << without;
}

}  // namespace
}  // namespace lw::cli
