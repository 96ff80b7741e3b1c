#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace lw {

// Where in the program a script-file failure arose: the number the error
// report shows after "at Line:".
namespace where {
inline constexpr int kCreate = 10;
inline constexpr int kHeader = 20;
inline constexpr int kTelixOptions = 30;
inline constexpr int kHeaderMessage = 40;
inline constexpr int kMultilingual = 50;
inline constexpr int kLogon = 60;
inline constexpr int kScans = 70;
inline constexpr int kDownloads = 80;
inline constexpr int kCustom = 90;
inline constexpr int kEnding = 100;
inline constexpr int kClosingLines = 110;
inline constexpr int kClose = 120;
inline constexpr int kErrorReport = 200;
}  // namespace where

// The one script file of a pass: created by the file-name prompt, written a
// whole line at a time, closed by the closing of the script.
class ScriptFile {
 public:
  // Replaces any file still open (its lines stay on disk).
  void Create(FileSystem& files, const std::string& name);
  void WriteLine(int location, std::string_view line);
  void Close();
  // Closes without raising: the abandoned file of an error or an end.
  void Abandon() noexcept;
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::unique_ptr<OutFile> file_;
};

}  // namespace lw
