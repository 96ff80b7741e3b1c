#include "script/lines.h"

namespace lw::lines {

namespace {

std::string Quoted(std::string_view keyword, std::string_view text) {
  std::string line(keyword);
  line += " \"";
  line += text;
  line += '"';
  return line;
}

bool Printable(std::string_view text) {
  for (char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

// keyword, a blank, a double quote, printable text, a double quote at the very end.
bool IsQuoted(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size() + 3) return false;
  if (line.substr(0, keyword.size()) != keyword) return false;
  if (line.substr(keyword.size(), 2) != " \"" || line.back() != '"') return false;
  return Printable(line.substr(keyword.size() + 2, line.size() - keyword.size() - 3));
}

}  // namespace

std::string Note(std::string_view text) {
  return ". " + std::string(text);
}
std::string Spacer() {
  return " ";
}
std::string Timeout() {
  return "timeout 180 failed";
}
std::string Clear() {
  return "CLEAR";
}
std::string BannerMessage(std::string_view text) {
  return Quoted("Message", text);
}
std::string FailureMessage() {
  return Quoted("message", "Logon Failed");
}
std::string Wait(std::string_view text) {
  return Quoted("waitfor", text);
}
std::string Send(std::string_view text) {
  return Quoted("send", text);
}
std::string Download(std::string_view protocolCode, std::string_view fileName) {
  return Quoted("Download " + std::string(protocolCode), fileName);
}
std::string Dial(std::string_view entry) {
  return Quoted("Dial", entry);
}
std::string OnlineJump() {
  return "IfOnline GO";
}
std::string Label(std::string_view name) {
  return std::string(name) + ":";
}
std::string CallLog() {
  return Quoted("ONLog", "ZELKCALL.LOG");
}
std::string Alarm() {
  return "ALARM";
}
std::string HangUp() {
  return "HangUp";
}
std::string LogOff() {
  return "OffLog";
}
std::string Stop() {
  return "stop";
}

bool IsScriptLine(std::string_view line) {
  static constexpr std::string_view kFixed[] = {" ",           "timeout 180 failed",
                                                "CLEAR",       "message \"Logon Failed\"",
                                                "IfOnline GO", "GO:",
                                                "failed:",     "ONLog \"ZELKCALL.LOG\"",
                                                "ALARM",       "HangUp",
                                                "OffLog",      "stop"};
  for (std::string_view fixed : kFixed) {
    if (line == fixed) return true;
  }
  if (line.size() >= 2 && line.substr(0, 2) == ". ") return Printable(line);
  for (std::string_view keyword : {"Message", "waitfor", "send", "Dial"}) {
    if (IsQuoted(line, keyword)) return true;
  }
  for (std::string_view keyword : {"Download YM", "Download XM", "Download AS"}) {
    if (IsQuoted(line, keyword)) return true;
  }
  return false;
}

}  // namespace lw::lines
