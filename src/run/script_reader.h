#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/lines.h"

// Bytes of a script file to statements with their line numbers. The forms
// are the writer's own (script/lines); keywords are read in any case.
namespace lw::run {

struct Statement {
  lines::Form form = lines::Form::kSpacer;
  int line = 0;       // counted from 1
  std::string text;   // the quoted text, from the first double quote to the last
  std::string code;   // a download's protocol code, upper case: "XM"
  std::string label;  // the label defined, or the one jumped to, as written
  int seconds = 0;    // a time-out's seconds
  // What the script language takes as the text: it ends at the first double
  // quote, so a quote typed into a text cuts it short.
  std::string_view Typed() const { return std::string_view(text).substr(0, text.find('"')); }
  bool HasInnerQuote() const { return text.find('"') != std::string::npos; }
};

// A note about the file that does not stop it being read.
struct Warning {
  int line = 0;
  std::string text;
};

struct Script {
  std::string name;  // as the user gave it, for FILE:LINE messages
  std::vector<Statement> statements;
  std::vector<Warning> warnings;  // about the file's line ends
  // Label name in upper case (labels, as keywords, are read in any case) to
  // the index of its statement.
  std::map<std::string, size_t> labels;

  std::optional<size_t> Target(std::string_view label) const;
};

struct ReadResult {
  std::optional<Script> script;
  std::string error;  // "FILE:LINE: ..." when the file cannot be read as a script
};

inline constexpr std::uintmax_t kMaxScriptBytes = 1024 * 1024;
// How messages name the script read from standard input, given as "-".
inline constexpr std::string_view kStandardInputName = "(standard input)";

ReadResult ParseScript(std::string_view bytes, std::string_view name);
// Only a plain file is read (or standard input, for "-"): anything else at
// the name is refused at once with what it is.
ReadResult ReadScriptFile(const std::filesystem::path& path);

}  // namespace lw::run
