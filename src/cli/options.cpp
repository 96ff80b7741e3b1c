#include "cli/options.h"

#include <array>

#include "board/traits.h"
#include "platform/product.h"

namespace lw::cli {

namespace {

constexpr unsigned Bit(Mode mode) {
  return 1u << static_cast<unsigned>(mode);
}

// A mode of its own: the option that asks for it and the operands it takes.
struct ModeEntry {
  Mode mode;
  std::string_view option;  // "" for the mode without an option
  size_t operands;
  std::string_view missing;  // the fault when its operand is missing
  size_t mostOperands = operands;  // more than `operands` when the last may be left out
};
constexpr ModeEntry kModes[] = {
    {Mode::kQuestionnaire, "", 0, ""},
    {Mode::kHelp, "help", 0, ""},
    {Mode::kVersion, "version", 0, ""},
    {Mode::kDryRun, "dry-run", 1,
     "--dry-run needs a script file (FILE.SCR, or - for standard input)"},
    // A call on the screen may be made by hand; in batch it needs a script.
    {Mode::kCall, "call", 0, "", 1},
    {Mode::kServeBoard, "serve-board", 0, ""},
};

const ModeEntry& EntryOf(Mode mode) {
  for (const ModeEntry& entry : kModes) {
    if (entry.mode == mode) return entry;
  }
  return kModes[0];
}

struct OptionEntry {
  std::string_view name;        // the long form, without its "--"
  char letter;                  // the short form, 0 for none
  std::string_view value;       // what its value is, as the fault names it; "" for none
  std::optional<Mode> selects;  // the mode it asks for, if it is a mode's option
  unsigned goesWith;            // else the modes it sets up
  // Keeps the value, or marks the flag; for a mode's option, at once, for
  // the others once the mode is known.
  void (*apply)(Invocation&, std::string_view value);
};

constexpr OptionEntry kOptions[] = {
    {"help", 'h', "", Mode::kHelp, 0, nullptr},
    {"version", 'V', "", Mode::kVersion, 0, nullptr},
    {"dry-run", 0, "", Mode::kDryRun, 0, nullptr},
    {"board", 0, "TRAIT=VALUE,...", std::nullopt, Bit(Mode::kDryRun) | Bit(Mode::kServeBoard),
     [](Invocation& in, std::string_view value) { in.dryRun.boards.emplace_back(value); }},
    {"all-boards", 0, "", std::nullopt, Bit(Mode::kDryRun),
     [](Invocation& in, std::string_view) { in.dryRun.allBoards = true; }},
    {"show-password", 0, "", std::nullopt, Bit(Mode::kDryRun) | Bit(Mode::kCall),
     [](Invocation& in, std::string_view) { in.dryRun.showPassword = true; }},
    {"quiet", 'q', "", std::nullopt, Bit(Mode::kDryRun) | Bit(Mode::kCall),
     [](Invocation& in, std::string_view) { in.dryRun.quiet = true; }},
    // The two live modes take their address as the option's value.
    {"call", 0, "HOST[:PORT]", Mode::kCall, Bit(Mode::kCall),
     [](Invocation& in, std::string_view value) { in.live.address = std::string(value); }},
    {"serve-board", 0, "[HOST:]PORT", Mode::kServeBoard, Bit(Mode::kServeBoard),
     [](Invocation& in, std::string_view value) { in.live.address = std::string(value); }},
    {"downloads", 0, "DIR", std::nullopt, Bit(Mode::kCall),
     [](Invocation& in, std::string_view value) { in.live.downloads = std::string(value); }},
    {"transcript", 0, "FILE", std::nullopt, Bit(Mode::kCall),
     [](Invocation& in, std::string_view value) { in.live.transcript = std::string(value); }},
    {"batch", 0, "", std::nullopt, Bit(Mode::kCall),
     [](Invocation& in, std::string_view) { in.live.batch = true; }},
};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The long option a word names: the whole name, or a start that fits only
// one, as getopt has always taken them.
const OptionEntry* LongOption(std::string_view name, std::string& fault) {
  const OptionEntry* found = nullptr;
  int fits = 0;
  for (const OptionEntry& option : kOptions) {
    if (option.name == name) return &option;
    if (option.name.starts_with(name)) {
      found = &option;
      ++fits;
    }
  }
  if (fits == 1 && !name.empty()) return found;
  fault = (fits > 1 && !name.empty() ? "ambiguous option " : "unknown option ") +
          Quoted("--" + std::string(name));
  return nullptr;
}

const OptionEntry* ShortOption(char letter, std::string& fault) {
  for (const OptionEntry& option : kOptions) {
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  fault = "unknown option " + Quoted(std::string("-") + letter);
  return nullptr;
}

std::string ModesOf(unsigned goesWith) {
  std::string names;
  for (const ModeEntry& mode : kModes) {
    if ((goesWith & Bit(mode.mode)) == 0 || mode.option.empty()) continue;
    if (!names.empty()) names += " or ";
    names += "--" + std::string(mode.option);
  }
  return names;
}

// Words of the help's text filled into lines that start with `indent` and
// fit `width` columns.
std::string Filled(const std::vector<std::string>& words, size_t indent, size_t width) {
  std::string text;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      text += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) text += std::string(indent, ' ') + line + "\n";
  return text;
}

// What a long and a short option start with.
constexpr std::string_view kLongDashes = "--";
constexpr std::string_view kShortDash = "-";

// An option as given on the line, with its value.
struct Given {
  const OptionEntry* option;
  std::string_view value;
};

// A long option, its value after "=" or in the next word, which `i` then
// moves past.
std::optional<Given> LongGiven(const std::vector<std::string_view>& args, size_t& i,
                               std::string& fault) {
  const std::string_view body = args[i].substr(kLongDashes.size());
  const size_t equals = body.find('=');
  const OptionEntry* option = LongOption(body.substr(0, equals), fault);
  if (option == nullptr) return std::nullopt;
  const std::string dashed = std::string(kLongDashes) + std::string(option->name);
  if (option->value.empty() && equals != std::string_view::npos) {
    fault = "option " + Quoted(dashed) + " takes no value";
    return std::nullopt;
  }
  std::string_view value;
  if (!option->value.empty()) {
    if (equals != std::string_view::npos) {
      value = body.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      fault = "option " + Quoted(dashed) + " needs a value, " + std::string(option->value);
      return std::nullopt;
    }
  }
  return Given{option, value};
}

// Short options may stand together: "-hV".
bool ShortGiven(std::string_view arg, std::vector<Given>& here, std::string& fault) {
  for (char letter : arg.substr(kShortDash.size())) {
    const OptionEntry* option = ShortOption(letter, fault);
    if (option == nullptr) return false;
    here.push_back({option, ""});
  }
  return true;
}

enum class Next { kReadOn, kAnswerNow, kFault };

// A mode's option sets the mode at once; the others are kept in `given`
// until the mode is known.
Next TakeModes(const std::vector<Given>& here, Invocation& invocation, std::vector<Given>& given,
               std::string& fault) {
  for (const Given& one : here) {
    if (!one.option->selects || one.option->apply != nullptr) given.push_back(one);
    if (!one.option->selects) continue;
    const Mode mode = *one.option->selects;
    // Help and the version answer at once, whatever else the line holds.
    if (mode == Mode::kHelp || mode == Mode::kVersion) {
      invocation.mode = mode;
      return Next::kAnswerNow;
    }
    if (invocation.mode != Mode::kQuestionnaire && invocation.mode != mode) {
      fault = "--" + std::string(EntryOf(invocation.mode).option) + " and --" +
              std::string(one.option->name) + " cannot go together";
      return Next::kFault;
    }
    invocation.mode = mode;
    // A mode's own value ("--call HOST") is its to keep.
    if (one.option->apply != nullptr) one.option->apply(invocation, one.value);
  }
  return Next::kReadOn;
}

// Once the mode is known: the options kept for it, then its operands.
bool Complete(Invocation& invocation, const std::vector<Given>& given,
              const std::vector<std::string_view>& operands, std::string& fault) {
  for (const Given& one : given) {
    if ((one.option->goesWith & Bit(invocation.mode)) == 0) {
      fault = "--" + std::string(one.option->name) + " goes with " + ModesOf(one.option->goesWith);
      return false;
    }
    one.option->apply(invocation, one.value);
  }
  const ModeEntry& mode = EntryOf(invocation.mode);
  if (operands.size() < mode.operands) {
    fault = std::string(mode.missing);
    return false;
  }
  if (operands.size() > mode.mostOperands) {
    fault = "unexpected argument " + Quoted(operands[mode.mostOperands]);
    return false;
  }
  if (invocation.mode == Mode::kDryRun) invocation.dryRun.file = std::string(operands[0]);
  if (invocation.mode == Mode::kCall) {
    if (!operands.empty()) invocation.live.file = std::string(operands[0]);
    if (invocation.live.batch && invocation.live.file.empty()) {
      fault = std::string(kBatchNeedsScript);
      return false;
    }
  }
  return true;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  ParsedCommandLine parsed;
  Invocation invocation;
  std::vector<std::string_view> operands;
  std::vector<Given> given;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "-" is the standard input's name, and after "--" every word is an
    // operand, even one that starts with a minus.
    if (optionsEnd || arg == kShortDash || !arg.starts_with(kShortDash)) {
      operands.push_back(arg);
      continue;
    }
    if (arg == kLongDashes) {
      optionsEnd = true;
      continue;
    }
    std::vector<Given> here;
    if (arg.starts_with(kLongDashes)) {
      std::optional<Given> option = LongGiven(args, i, parsed.fault);
      if (!option) return parsed;
      here.push_back(*option);
    } else if (!ShortGiven(arg, here, parsed.fault)) {
      return parsed;
    }
    const Next next = TakeModes(here, invocation, given, parsed.fault);
    if (next == Next::kFault) return parsed;
    if (next == Next::kAnswerNow) {
      parsed.invocation = std::move(invocation);
      return parsed;
    }
  }
  if (Complete(invocation, given, operands, parsed.fault))
    parsed.invocation = std::move(invocation);
  return parsed;
}

std::string HelpText(bool liveModes) {
  constexpr size_t kDescribed = 24;  // where the options' descriptions start
  constexpr size_t kWidth = 79;
  std::vector<std::string> traits;
  for (const board::TraitEntry& trait : board::kTraitTable) {
    traits.push_back(std::string(trait.name) + "=" + std::string(trait.values) + ",");
  }
  if (!traits.empty()) traits.back().pop_back();
  std::string help =
      "Usage: logwright\n"
      "       logwright --dry-run FILE.SCR [--board TRAIT=VALUE,...] [--all-boards]\n"
      "                 [--show-password] [-q]\n";
  if (liveModes) {
    help +=
        "       logwright --call HOST[:PORT] [FILE.SCR] [--downloads DIR]\n"
        "                 [--transcript FILE] [--batch] [--show-password] [-q]\n"
        "       logwright --serve-board [HOST:]PORT [--board TRAIT=VALUE,...]\n";
  }
  help +=
      "       logwright --help | --version\n"
      "\n"
      "With no arguments, asks the questions of a log-on script on the full screen\n"
      "and writes the script.\n"
      "\n"
      "  --dry-run FILE.SCR    play the script against a modelled board and print the\n"
      "                        call as a transcript and a verdict; - as FILE.SCR\n"
      "                        reads the script from standard input\n"
      "  --board TRAIT=VALUE   set up the board otherwise than the script says:\n" +
      Filled(traits, kDescribed, kWidth) +
      "  --all-boards          play the script on every set-up and print a table\n"
      "  --show-password       show the password in the transcript\n"
      "  -q, --quiet           leave out the warnings and notes about the script\n";
  if (liveModes) {
    help +=
        "  --call HOST[:PORT]    call a real board over telnet (port 23 unless given):\n"
        "                        on a terminal its screen, the script playing on it,\n"
        "                        then the keyboard yours (Alt-Z lists the keys);\n"
        "                        raw://HOST:PORT for a board's raw TCP port, no telnet\n"
        "  --downloads DIR       where the call's downloads go (the current directory)\n"
        "  --transcript FILE     write the call's transcript and verdict to FILE\n"
        "  --batch               no screen: play FILE.SCR and print the call as the dry\n"
        "                        run does, hanging up when the script ends\n"
        "  --serve-board [HOST:]PORT\n"
        "                        serve the modelled board over telnet, on 127.0.0.1\n"
        "                        unless a host is given, until interrupted\n";
  }
  help +=
      "  -h, --help            show this help\n"
      "  -V, --version         show the version\n";
  return help;
}

// As GNU programs print it: the version, the copyright and the licence.
std::string VersionText() {
  return std::string("logwright 3.00\n") + "Copyright (C) 2026 " + product::kAuthorName +
         "\n"
         "License MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n";
}

std::string UsageError(std::string_view fault) {
  return "logwright: " + std::string(fault) + "\nTry 'logwright --help'.\n";
}

}  // namespace lw::cli
