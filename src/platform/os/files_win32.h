#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace lw {

// Files on a Windows disk, relative to the current directory, with DOS names
// (`C:\TELIX\MYBOARD.SCR`). Nothing but a regular file at the name is ever
// written; an old one is replaced by a new file, not emptied. A file that
// another program holds for a moment is waited for, two seconds at most.
// Script files hold a password, so every new file's access list admits the
// user who runs the program and no one else.
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  std::unique_ptr<OutFile> CreateWhole(const std::string& name) override;
};

// Removes the temporary files of the files being made that are not yet at
// their names. For an ending that leaves no time to unwind: the console's
// control handler calls it, on a thread of its own, before the process ends.
void RemovePendingTemporaries();

// A Windows error number (GetLastError) as the program's code.
int Win32ErrorCode(unsigned long error);

// Whether a reparse point with this tag is a link, which is never written
// through: a symbolic link or a mount point (a junction).
bool RefusedAsLink(unsigned long reparseTag);

// The access list every new file gets, in the system's text form (SDDL).
std::string OwnerOnlyAccessText();

}  // namespace lw
