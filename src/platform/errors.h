#pragma once

#include <stdexcept>
#include <string>

namespace lw {

// A run-time error: the program's error code and the number of the place
// that failed (0 where the place has no number).
struct RuntimeError : std::runtime_error {
  RuntimeError(int errorCode, int errorLocation)
      : std::runtime_error("run-time error " + std::to_string(errorCode)),
        code(errorCode),
        location(errorLocation) {}
  int code;
  int location;
};

// The exit status of a run that failed: a display too small or missing, an
// error while an earlier one was reported, a stop by an unexpected failure.
inline constexpr int kFailedStatus = 1;

// The main cycle's continuation points. Only the main cycle catches them.
struct RestartAtTitle {};
struct ResumeAtFileName {};
struct EndProgram {};

// Error codes of the error monitor's table.
namespace code {
inline constexpr int kNotEnoughMemory = 7;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kOtherError = 51;
inline constexpr int kIllegalFileName = 53;
inline constexpr int kDeviceFailure = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDriveNotReady = 71;
inline constexpr int kDeviceError = 72;
inline constexpr int kNotSameDevice = 74;
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace code

// The operating system's error numbers, turned into the program's codes.
int CreateErrorCode(int errnoValue);
int WriteErrorCode(int errnoValue);

}  // namespace lw
