#include "script/lines.h"

#include "platform/key.h"

namespace lw::lines {

namespace {

// A quoted text follows its keyword after a blank and a double quote.
constexpr std::string_view kOpenQuote = " \"";
// A note: a full stop and a blank, then any printable text.
constexpr std::string_view kNoteStart = ". ";

std::string_view Keyword(Form form) {
  return ShapeOf(form).keyword;
}

std::string Quoted(std::string_view keyword, std::string_view text) {
  std::string line(keyword);
  line += kOpenQuote;
  line += text;
  line += '"';
  return line;
}

std::string Bare(Form form) {
  return std::string(Keyword(form));
}

bool Printable(std::string_view text) {
  for (char c : text) {
    if (!IsPrintable(c)) return false;
  }
  return true;
}

// keyword, a blank, a double quote, printable text, a double quote at the very end.
bool IsQuoted(std::string_view line, std::string_view keyword) {
  const size_t textStart = keyword.size() + kOpenQuote.size();
  if (line.size() < textStart + 1) return false;
  if (line.substr(0, keyword.size()) != keyword) return false;
  if (line.substr(keyword.size(), kOpenQuote.size()) != kOpenQuote || line.back() != '"') {
    return false;
  }
  return Printable(line.substr(textStart, line.size() - textStart - 1));
}

}  // namespace

const FormShape& ShapeOf(Form form) {
  for (const FormShape& entry : kForms) {
    if (entry.form == form) return entry;
  }
  // Reached only for a value with no row in kForms, which then gets the note's row.
  return kForms[0];
}

std::string Note(std::string_view text) {
  return Bare(Form::kNote) + " " + std::string(text);
}
std::string Spacer() {
  return " ";
}
std::string Timeout() {
  return Bare(Form::kTimeout) + " " + std::to_string(kTimeoutSeconds) + " " +
         std::string(kFailedLabel);
}
std::string Clear() {
  return Bare(Form::kClear);
}
std::string BannerMessage(std::string_view text) {
  return Quoted(Keyword(Form::kBannerMessage), text);
}
std::string FailureMessage() {
  return Quoted(Keyword(Form::kFailureMessage), kFailureText);
}
std::string Wait(std::string_view text) {
  return Quoted(Keyword(Form::kWait), text);
}
std::string Send(std::string_view text) {
  return Quoted(Keyword(Form::kSend), text);
}
std::string Download(std::string_view protocolCode, std::string_view fileName) {
  return Quoted(Bare(Form::kDownload) + " " + std::string(protocolCode), fileName);
}
std::string Dial(std::string_view entry) {
  return Quoted(Keyword(Form::kDial), entry);
}
std::string OnlineJump() {
  return Bare(Form::kOnlineJump) + " " + std::string(kOnlineLabel);
}
std::string Label(std::string_view name) {
  return std::string(name) + ":";
}
std::string CallLog() {
  return Quoted(Keyword(Form::kCallLog), kCallLogFile);
}
std::string Alarm() {
  return Bare(Form::kAlarm);
}
std::string HangUp() {
  return Bare(Form::kHangUp);
}
std::string LogOff() {
  return Bare(Form::kLogOff);
}
std::string Stop() {
  return Bare(Form::kStop);
}

bool IsScriptLine(std::string_view line) {
  const std::string fixed[] = {Spacer(),
                               Timeout(),
                               Clear(),
                               FailureMessage(),
                               OnlineJump(),
                               Label(kOnlineLabel),
                               Label(kFailedLabel),
                               CallLog(),
                               Alarm(),
                               HangUp(),
                               LogOff(),
                               Stop()};
  for (const std::string& form : fixed) {
    if (line == form) return true;
  }
  if (line.starts_with(kNoteStart)) return Printable(line);
  for (Form form : {Form::kBannerMessage, Form::kWait, Form::kSend, Form::kDial}) {
    if (IsQuoted(line, Keyword(form))) return true;
  }
  for (const ProtocolCode& protocol : kProtocols) {
    if (IsQuoted(line, Bare(Form::kDownload) + " " + std::string(protocol.code))) return true;
  }
  return false;
}

}  // namespace lw::lines
