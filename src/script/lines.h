#pragma once

#include <string>
#include <string_view>

// Every line form of a Telix script, built whole. The table of forms says
// once what each line is made of; the writer below and the dry run's reader
// both take it from there.
namespace lw::lines {

enum class Form {
  kNote,
  kSpacer,
  kTimeout,
  kClear,
  kBannerMessage,
  kFailureMessage,
  kWait,
  kSend,
  kDownload,
  kDial,
  kOnlineJump,
  kLabel,
  kCallLog,
  kAlarm,
  kHangUp,
  kLogOff,
  kStop,
};

// What stands after a form's keyword.
enum class Follows {
  kNothing,            // CLEAR
  kBlank,              // the spacer: one blank and nothing else
  kFreeText,           // ". text"
  kQuoted,             // a blank, then "text"
  kProtocolAndQuoted,  // a blank, a protocol code, a blank, then "file"
  kSecondsAndLabel,    // timeout 180 failed
  kLabelName,          // IfOnline GO
  kColon,              // a label: the name, then a colon (no keyword)
};

struct FormShape {
  Form form;
  std::string_view keyword;  // exactly as written; empty for the spacer and labels
  Follows follows;
};

inline constexpr FormShape kForms[] = {
    {Form::kNote, ".", Follows::kFreeText},
    {Form::kSpacer, "", Follows::kBlank},
    {Form::kTimeout, "timeout", Follows::kSecondsAndLabel},
    {Form::kClear, "CLEAR", Follows::kNothing},
    {Form::kBannerMessage, "Message", Follows::kQuoted},
    {Form::kFailureMessage, "message", Follows::kQuoted},
    {Form::kWait, "waitfor", Follows::kQuoted},
    {Form::kSend, "send", Follows::kQuoted},
    {Form::kDownload, "Download", Follows::kProtocolAndQuoted},
    {Form::kDial, "Dial", Follows::kQuoted},
    {Form::kOnlineJump, "IfOnline", Follows::kLabelName},
    {Form::kLabel, "", Follows::kColon},
    {Form::kCallLog, "ONLog", Follows::kQuoted},
    {Form::kAlarm, "ALARM", Follows::kNothing},
    {Form::kHangUp, "HangUp", Follows::kNothing},
    {Form::kLogOff, "OffLog", Follows::kNothing},
    {Form::kStop, "stop", Follows::kNothing},
};

const FormShape& ShapeOf(Form form);

// The protocol codes a download line names, and the letter the board's D
// command takes for each.
struct ProtocolCode {
  std::string_view code;  // "XM"
  char letter;            // 'X'
  std::string_view name;  // "Xmodem"
};
inline constexpr ProtocolCode kProtocols[] = {
    {"XM", 'X', "Xmodem"},
    {"YM", 'Y', "Ymodem"},
    {"AS", 'A', "ASCII"},
};
// The protocol the board's D command takes `letter` for; null for none.
inline constexpr const ProtocolCode* ProtocolLettered(char letter) {
  for (const ProtocolCode& protocol : kProtocols) {
    if (protocol.letter == letter) return &protocol;
  }
  return nullptr;
}

// The fixed pieces of the fixed lines.
inline constexpr int kTimeoutSeconds = 180;
inline constexpr std::string_view kFailedLabel = "failed";
inline constexpr std::string_view kOnlineLabel = "GO";
inline constexpr std::string_view kCallLogFile = "ZELKCALL.LOG";
inline constexpr std::string_view kFailureText = "Logon Failed";

std::string Note(std::string_view text);           // ". text"
std::string Spacer();                              // " "
std::string Timeout();                             // timeout 180 failed
std::string Clear();                               // CLEAR
std::string BannerMessage(std::string_view text);  // Message "text"
std::string FailureMessage();                      // message "Logon Failed"
std::string Wait(std::string_view text);           // waitfor "text"
std::string Send(std::string_view text);           // send "text"
std::string Download(std::string_view protocolCode, std::string_view fileName);
std::string Dial(std::string_view entry);  // Dial "entry"
std::string OnlineJump();                  // IfOnline GO
std::string Label(std::string_view name);  // GO:  failed:
std::string CallLog();                     // ONLog "ZELKCALL.LOG"
std::string Alarm();                       // ALARM
std::string HangUp();                      // HangUp
std::string LogOff();                      // OffLog
std::string Stop();                        // stop

// True when the line (without its CR LF) is one of the forms above, with
// texts of printable characters only.
bool IsScriptLine(std::string_view line);

}  // namespace lw::lines
