#pragma once

#include <string>
#include <string_view>

// Every line form of a Telix script, built whole.
namespace lw::lines {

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
