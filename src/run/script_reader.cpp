/*
 * Turns the bytes of a script, from a file or standard input, into a list of statements and an
 * index of its labels, or into one error text. ParseScript has ReadStatements cut the bytes into
 * lines and give each to a LineParser, then IndexLabels collects the labels and JumpsLand checks
 * the jumps against them. That order matters, because a jump may name a label further down. The
 * first error ends the reading, and the script reaches the result only when every check has
 * passed.
 */
#include "run/script_reader.h"

#include <algorithm>

#include "run/tokens.h"
#include "run/visible.h"
#include "platform/os/small_file.h"

namespace lw::run {

namespace {

using lines::Follows;
using lines::Form;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}
// Only spaces and tabs go, not a CR, which ReadStatements deals with before a line is parsed. The
// result is a view into the caller's bytes, so it lasts only as long as they do.
std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// A digit may come first: "2nd_try" is a label name, while "a-b" and the empty text are not.
bool IsLabelName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// The first word and what follows it.
std::string_view FirstWord(std::string_view text) {
  // A quote ends the word as a blank does, so XM"GAME.ZIP" still splits into XM and the quoted
  // name.
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end]) && text[end] != '"') ++end;
  return text.substr(0, end);
}

// A time-out's seconds: up to six digits, more than any call lasts and
// short of an int's end.
constexpr size_t kMostSecondsDigits = 6;

bool IsSeconds(std::string_view digits) {
  // A sign is no digit, so "-5" is refused; "0" passes.
  if (digits.empty() || digits.size() > kMostSecondsDigits) return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The form whose keyword the word is, in any case; none for an unknown word.
const lines::FormShape* ShapeOf(std::string_view word) {
  for (const lines::FormShape& candidate : lines::kForms) {
    // Forms without a keyword, and the one whose keyword is a dot, are passed over: Parse tells
    // blank lines, notes and labels by their shape before it looks up a word.
    if (!candidate.keyword.empty() && candidate.keyword != "." &&
        SameFolded(candidate.keyword, word)) {
      // The pointer leads into the table itself, so the loop variable must stay a reference; the
      // address of a copy would dangle.
      return &candidate;
    }
  }
  return nullptr;
}

// Reads one line of a script. The name and number serve the error prefix, and the number also goes
// into the statement.
class LineParser {
 public:
  LineParser(std::string_view name, int number) : name_(name), number_(number) {}

  // The statement, or an error in `error`.
  std::optional<Statement> Parse(std::string_view line, std::string& error) {
    Statement st;
    st.line = number_;
    std::string_view body = Trim(line);
    if (body.empty()) {
      st.form = Form::kSpacer;
      return st;
    }
    // Tested before labels and keywords, so that ".again:" is a note and defines no label.
    if (body.front() == '.') {
      st.form = Form::kNote;
      st.text = std::string(TrimLeft(body.substr(1)));
      return st;
    }
    std::string_view word = FirstWord(body);
    std::string_view rest = TrimLeft(body.substr(word.size()));
    // A label stands alone on its line. A bare ":" or "again: x" goes on to the keyword lookup
    // instead.
    if (rest.empty() && word.size() > 1 && word.back() == ':') return Label(word, st, error);
    const lines::FormShape* shape = ShapeOf(word);
    if (shape == nullptr) return Fail(error, "unknown statement \"" + Visible(word) + "\"");
    st.form = shape->form;
    if (!Operands(shape->follows, std::string(word), rest, st, error)) return std::nullopt;
    return st;
  }

 private:
  std::optional<Statement> Label(std::string_view word, Statement& st, std::string& error) {
    // The colon is dropped because jumps name the label without it: "again:" is kept as "again".
    std::string_view labelName = word.substr(0, word.size() - 1);
    if (!IsLabelName(labelName)) return Fail(error, "\"" + Visible(word) + "\" is no label name");
    st.form = Form::kLabel;
    st.label = std::string(labelName);
    return st;
  }

  // What follows the keyword, into the statement; false with an error.
  bool Operands(Follows follows, const std::string& keyword, std::string_view rest, Statement& st,
                std::string& error) {
    switch (follows) {
      case Follows::kNothing:
        if (!rest.empty()) Fail(error, "\"" + keyword + "\" takes nothing after it");
        return rest.empty();
      case Follows::kQuoted:
        return Quoted(rest, keyword, st.text, error);
      case Follows::kProtocolAndQuoted:
        return ProtocolAndQuoted(keyword, rest, st, error);
      case Follows::kSecondsAndLabel:
        return SecondsAndLabel(keyword, rest, st, error);
      case Follows::kLabelName:
        if (!IsLabelName(rest)) {
          Fail(error, "\"" + keyword + "\" needs a label to jump to");
          return false;
        }
        st.label = std::string(rest);
        return true;
      // No operands are read for these, so a keyword that leads here is refused as unknown.
      case Follows::kBlank:
      case Follows::kFreeText:
      case Follows::kColon:
        break;
    }
    Fail(error, "unknown statement \"" + keyword + "\"");
    return false;
  }

  bool ProtocolAndQuoted(const std::string& keyword, std::string_view rest, Statement& st,
                         std::string& error) {
    std::string_view code = FirstWord(rest);
    for (const lines::ProtocolCode& protocol : lines::kProtocols) {
      // Stored as the table spells it, not as typed: the interpreter's Download compares codes
      // exactly and falls back to the first protocol when none matches.
      if (SameFolded(protocol.code, code)) st.code = std::string(protocol.code);
    }
    // Parse starts each line with a new Statement, so a code still empty means that nothing in the
    // table matched, or that nothing followed the keyword.
    if (st.code.empty()) {
      Fail(error,
           "\"" + keyword + "\" needs a protocol, XM, YM or AS, not \"" + Visible(code) + "\"");
      return false;
    }
    return Quoted(TrimLeft(rest.substr(code.size())), keyword, st.text, error);
  }

  bool SecondsAndLabel(const std::string& keyword, std::string_view rest, Statement& st,
                       std::string& error) {
    std::string_view digits = FirstWord(rest);
    // "30 again" gives 30 and "again". The blank between them is needed: "30again" is a single
    // word and fails as seconds.
    std::string_view labelName = Trim(rest.substr(digits.size()));
    if (!IsSeconds(digits) || !IsLabelName(labelName)) {
      Fail(error, "\"" + keyword + "\" needs seconds and a label, as in: " + lines::Timeout());
      return false;
    }
    // IsSeconds let through one to six digits, at most 999999, so stoi cannot throw here.
    st.seconds = std::stoi(std::string(digits));
    st.label = std::string(labelName);
    return true;
  }

  // Puts the place before the message and returns the empty statement, so that Parse and Label can
  // fail in one step; the operand readers ignore that value and return false themselves.
  std::optional<Statement> Fail(std::string& error, const std::string& what) {
    error = Where() + what;
    return std::nullopt;
  }
  bool Quoted(std::string_view rest, const std::string& keyword, std::string& text,
              std::string& error) {
    if (rest.empty() || rest.front() != '"') {
      Fail(error, "\"" + keyword + "\" needs a text in double quotes");
      return false;
    }
    // The last quote closes the text, so quotes inside it need no escape: "say "hi" now" keeps the
    // inner pair. With "GAME.ZIP" the close is at 9 and the eight characters from 1 are kept; ""
    // gives an empty text.
    size_t close = rest.rfind('"');
    // The last quote is also the first one: the text was opened and never closed.
    if (close == 0) {
      Fail(error, "the quoted text is not closed");
      return false;
    }
    if (!Trim(rest.substr(close + 1)).empty()) {
      Fail(error, "text after the closing quote: " + Visible(Trim(rest.substr(close + 1))));
      return false;
    }
    text = std::string(rest.substr(1, close - 1));
    return true;
  }
  std::string Where() const { return name_ + ":" + std::to_string(number_) + ": "; }

  std::string name_;
  int number_;
};

// Gives the reason only; ReadScriptFile puts the name before it. kRead is listed to complete the
// switch, and would come out as the general text at the end.
std::string WhyNotRead(const SmallFile& file) {
  switch (file.outcome) {
    case SmallFile::kRead:
      break;
    case SmallFile::kMissing:
      return "no such file";
    case SmallFile::kDanglingLink:
      return "a symbolic link to a file that does not exist";
    case SmallFile::kLinkLoop:
      return "symbolic links that lead round in a loop";
    case SmallFile::kNotADirectory:
      return "a part of the path is a file, not a directory";
    case SmallFile::kDirectory:
      return "a directory, not a script file";
    case SmallFile::kFifo:
      return "a FIFO (named pipe), not a script file; a script from a pipe is read with -";
    case SmallFile::kDevice:
      return "a device, not a script file";
    case SmallFile::kSocket:
      return "a socket, not a script file";
    case SmallFile::kTooLarge:
      return "larger than 1 MiB: not a script";
    case SmallFile::kFailed:
      return file.cause.empty() ? "not a plain file, not a script file"
                                : "cannot be read: " + file.cause;
  }
  return "cannot be read";
}

}  // namespace

// The index is that of the label's own statement. Folding here must match the folding in
// IndexLabels, or a jump to "Again" would miss "AGAIN:".
std::optional<size_t> Script::Target(std::string_view label) const {
  auto found = labels.find(Upper(label));
  if (found == labels.end()) return std::nullopt;
  return found->second;
}

namespace {

std::string At(const std::string& file, int line) {
  return file + ":" + std::to_string(line) + ": ";
}

// Each line of the file read as a statement, its line end checked; false
// with the error at the first line that is none.
bool ReadStatements(std::string_view bytes, const std::string& file, Script& script,
                    std::string& error) {
  int number = 0;
  int lfAlone = 0;
  int firstLfAlone = 0;
  size_t start = 0;
  // In "A", CR, LF, "B" the first LF is at 2, so the next line starts at 3 and runs to the end. A
  // file that ends in LF leaves no empty line behind it.
  while (start < bytes.size()) {
    ++number;
    size_t end = bytes.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = bytes.substr(start, last ? std::string_view::npos : end - start);
    start = last ? bytes.size() : end + 1;
    // No CR is removed from a last line without LF, so one that ends in CR is refused below, as is
    // a whole file with CR line ends, which arrives here as one line.
    if (last) {
      script.warnings.push_back({number, "the last line has no end (CR LF)"});
    } else if (line.empty() || line.back() != '\r') {
      if (lfAlone++ == 0) firstLfAlone = number;
    } else {
      // Just one CR belongs to the line end; a second before it stays and is refused below.
      line.remove_suffix(1);
    }
    if (line.find('\0') != std::string_view::npos) {
      error = At(file, number) + "a NUL byte: not a text file";
      return false;
    }
    // A CR left inside a line is a line end of its own: the file's lines end
    // in CR alone, which no line form allows.
    if (line.find('\r') != std::string_view::npos) {
      error = At(file, number) + "the line ends in CR alone, not CR LF";
      return false;
    }
    // The parser's error already names the file and line, so it is passed up unchanged.
    std::optional<Statement> statement = LineParser(file, number).Parse(line, error);
    if (!statement) return false;
    script.statements.push_back(std::move(*statement));
  }
  // Lines ending in LF alone are one warning, at the first of them.
  if (lfAlone > 0) {
    std::string text = "the line ends in LF alone, not CR LF";
    if (lfAlone > 1) text += " (and " + std::to_string(lfAlone - 1) + " more lines)";
    script.warnings.insert(script.warnings.begin(), {firstLfAlone, text});
  }
  return true;
}

// Also true with no statements at all, so an empty file is refused like one of notes and blank
// lines.
bool OnlyNotes(const Script& script) {
  return std::all_of(script.statements.begin(), script.statements.end(), [](const Statement& st) {
    return st.form == Form::kNote || st.form == Form::kSpacer;
  });
}

// Each label once, into the script's index of them.
bool IndexLabels(const std::string& file, Script& script, std::string& error) {
  for (size_t i = 0; i < script.statements.size(); ++i) {
    const Statement& st = script.statements[i];
    if (st.form != Form::kLabel) continue;
    // The index stays right only while no statement is inserted or removed afterwards. Names are
    // folded, so "Again:" and "AGAIN:" clash, and emplace keeps the first, whose line the error
    // then names.
    auto [at, added] = script.labels.emplace(Upper(st.label), i);
    if (!added) {
      error = At(file, st.line) + "label \"" + st.label + "\" is defined twice (first on line " +
              std::to_string(script.statements[at->second].line) + ")";
      return false;
    }
  }
  return true;
}

// The interpreter uses what Target returns without checking it, so a script with an undefined
// label must not get past here. A new form that jumps has to be added to this condition.
bool JumpsLand(const std::string& file, const Script& script, std::string& error) {
  for (const Statement& st : script.statements) {
    if ((st.form == Form::kTimeout || st.form == Form::kOnlineJump) && !script.Target(st.label)) {
      error = At(file, st.line) + "jump to label \"" + st.label + "\", which is not defined";
      return false;
    }
  }
  return true;
}

}  // namespace

ReadResult ParseScript(std::string_view bytes, std::string_view name) {
  ReadResult result;
  const std::string file(name);
  // Bytes may come straight from a caller, without the limit ReadScriptFile sets, so the size is
  // checked here too; exactly the limit still passes.
  if (bytes.size() > kMaxScriptBytes) {
    result.error = file + ": larger than 1 MiB: not a script";
    return result;
  }
  Script script;
  script.name = file;
  if (!ReadStatements(bytes, file, script, result.error)) return result;
  if (OnlyNotes(script)) {
    result.error = file + ": no statements: not a script";
    return result;
  }
  if (!IndexLabels(file, script, result.error) || !JumpsLand(file, script, result.error)) {
    return result;
  }
  result.script = std::move(script);
  return result;
}

ReadResult ReadScriptFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  // Only the bare "-" means standard input; a file of that name can be given as "./-".
  const bool standardInput = name == "-";
  const std::string shown = standardInput ? std::string(kStandardInputName) : name;
  SmallFile file =
      standardInput ? ReadStandardInput(kMaxScriptBytes) : ReadSmallFile(name, kMaxScriptBytes);
  if (file.outcome == SmallFile::kRead) return ParseScript(file.bytes, shown);
  ReadResult result;
  result.error = shown + ": " + WhyNotRead(file);
  return result;
}

}  // namespace lw::run
