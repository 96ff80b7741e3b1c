#pragma once

namespace lw {

// The program holds a board password in its memory. Called first thing, in
// every mode, so that a crash or a quit signal leaves no core file with the
// password in it, and no other process of the same user may read the
// program's memory (ptrace, /proc/PID/mem).
void KeepMemoryPrivate();

// On Windows, a drive without its disk would stop the program with the
// system's own "No Disk" box; called first thing, so that such a failure
// comes back to the program as its error code instead. Nothing elsewhere.
void ReportDeviceErrorsAsCodes();

// A file-size limit (ulimit -f) fails the write (EFBIG) instead of killing
// the program: SIGXFSZ is ignored, unless something has already taken it
// over (the terminal host answers it itself). Nothing on Windows.
void FailWritesPastTheFileSizeLimit();

}  // namespace lw
