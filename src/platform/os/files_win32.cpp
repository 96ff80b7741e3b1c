#include "platform/os/files_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <sddl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/errors.h"

namespace lw {

namespace {

struct ErrorRow {
  DWORD error;
  int code;
};

// Windows kept the DOS error numbers, so the monitor's table is followed
// number for number; the device errors are those DOS reported through its
// critical-error handler.
constexpr ErrorRow kErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, code::kIllegalFileName},
    {ERROR_PATH_NOT_FOUND, code::kPathNotFound},
    {ERROR_INVALID_DRIVE, code::kIllegalFileName},
    {ERROR_NO_MORE_FILES, code::kIllegalFileName},
    {ERROR_INVALID_NAME, code::kIllegalFileName},
    {ERROR_FILENAME_EXCED_RANGE, code::kIllegalFileName},
    {ERROR_ACCESS_DENIED, code::kAccessDenied},
    {ERROR_SHARING_VIOLATION, code::kAccessDenied},
    {ERROR_CURRENT_DIRECTORY, code::kAccessDenied},
    {ERROR_NOT_SAME_DEVICE, code::kNotSameDevice},
    {ERROR_TOO_MANY_OPEN_FILES, code::kTooManyFiles},
    {ERROR_NOT_ENOUGH_MEMORY, code::kNotEnoughMemory},
    {ERROR_DISK_FULL, code::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, code::kDiskFull},
    {ERROR_WRITE_PROTECT, code::kWriteProtected},
    {ERROR_NOT_READY, code::kDriveNotReady},
    {ERROR_CRC, code::kDeviceError},
    {ERROR_SEEK, code::kDeviceError},
    {ERROR_NOT_DOS_DISK, code::kDeviceError},
    {ERROR_SECTOR_NOT_FOUND, code::kDeviceError},
    {ERROR_WRITE_FAULT, code::kDeviceError},
    {ERROR_READ_FAULT, code::kDeviceError},
    {ERROR_BAD_UNIT, code::kDeviceFailure},
    {ERROR_GEN_FAILURE, code::kDeviceFailure},
    {ERROR_OUT_OF_PAPER, code::kOutOfPaper},
};

}  // namespace

int Win32ErrorCode(unsigned long error) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.error == error) return row.code;
  }
  return code::kOtherError;
}

bool RefusedAsLink(unsigned long reparseTag) {
  return reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

namespace {

[[noreturn]] void Fail(DWORD error) {
  throw RuntimeError(Win32ErrorCode(error), 0);
}

[[noreturn]] void FailWithLastError() {
  Fail(GetLastError());
}

// The typed name is in the PC's code page; the disk wants UTF-16.
std::wstring WideName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw RuntimeError(code::kIllegalFileName, 0);
  }
  int size = MultiByteToWideChar(kPcCodePage, MB_ERR_INVALID_CHARS, name.data(),
                                 static_cast<int>(name.size()), nullptr, 0);
  if (size <= 0) throw RuntimeError(code::kIllegalFileName, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(kPcCodePage, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                      wide.data(), size);
  // No Windows file system holds a name longer than this; the system's own
  // answer for one differs with the length of the path around it.
  constexpr size_t kLongestName = 255;
  size_t start = 0;
  for (;;) {
    size_t end = wide.find_first_of(L"\\/", start);
    size_t length = (end == std::wstring::npos ? wide.size() : end) - start;
    if (length > kLongestName) throw RuntimeError(code::kIllegalFileName, 0);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return wide;
}

// An access list that admits the current user only and takes nothing from the
// directory above: the Windows form of mode 0600.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) FailWithLastError();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    BOOL ok = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    DWORD error = GetLastError();
    CloseHandle(token);
    if (!ok) Fail(error);
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;

    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(aclSize);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      FailWithLastError();
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  SECURITY_DESCRIPTOR* descriptor() { return &descriptor_; }

 private:
  std::vector<BYTE> user_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

std::string OwnerOnlyAccessText() {
  OwnerOnly security;
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(
          security.descriptor(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    FailWithLastError();
  }
  std::string result = text;
  LocalFree(text);
  return result;
}

namespace {

// What stands at the name may be written over only when it is nothing or a
// plain file that its owner may write. A link or junction is never followed,
// a directory or device never opened, a read-only file left as it is. Other
// reparse points (a sync client's placeholders, deduplicated files) are the
// files they stand for.
void RefuseAnythingButAFile(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return;
    Fail(error);
  }
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
  if ((attributes & kNotAFile) != 0) throw RuntimeError(code::kAccessDenied, 0);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return;
  // The point itself, not what it leads to.
  HANDLE point = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (point == INVALID_HANDLE_VALUE) FailWithLastError();
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BOOL known = GetFileInformationByHandleEx(point, FileAttributeTagInfo, &tag, sizeof tag);
  DWORD error = GetLastError();
  CloseHandle(point);
  // A point that does not say what it is is not written over.
  if (!known) Fail(error);
  if (RefusedAsLink(tag.ReparseTag)) throw RuntimeError(code::kAccessDenied, 0);
}

// Another program that has the name open for a moment: an antivirus scanner,
// the search indexer or a sync client looking at a file just written. A
// rename over a file that is open anywhere is denied, not refused for
// sharing; and a file deleted while open stays, denying everything, until
// its last holder closes it.
bool HeldOrBeingDeleted(const std::wstring& name) {
  HANDLE probe = CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return true;
  // The system's own status tells a deletion under way from a denial.
  using LastStatus = LONG(NTAPI*)();
  constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);
  static const auto lastStatus = reinterpret_cast<LastStatus>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
  return error == ERROR_ACCESS_DENIED && lastStatus != nullptr &&
         lastStatus() == kStatusDeletePending;
}

// How long a file may be held before its holder counts as an error.
constexpr std::chrono::seconds kHeldAtMost{2};
constexpr std::chrono::milliseconds kLookAgainAfter{50};

// Runs `attempt` (true when it succeeded, else with the system's error set)
// until it succeeds, again while it fails only because someone else holds
// `name` for a moment, for up to two seconds; then its error is the error.
template <typename Attempt>
void WhileHeld(const std::wstring& name, Attempt attempt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point giveUp = Clock::now() + kHeldAtMost;
  for (;;) {
    if (attempt()) return;
    DWORD error = GetLastError();
    bool passing = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                   (error == ERROR_ACCESS_DENIED && HeldOrBeingDeleted(name));
    Clock::time_point now = Clock::now();
    if (!passing || now >= giveUp) Fail(error);
    std::this_thread::sleep_for(std::min<Clock::duration>(kLookAgainAfter, giveUp - now));
  }
}

// The temporary files made and not yet at their names. An ending that
// leaves no time to unwind (Ctrl-C, the window closed) removes them from the
// console's control handler, on a thread of its own; the list is never
// destroyed, so that it is there whenever the handler comes.
struct PendingFiles {
  std::mutex lock;
  std::vector<std::wstring> names;
};

PendingFiles& Pending() {
  static auto* pending = new PendingFiles;
  return *pending;
}

void Remember(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(Pending().lock);
  Pending().names.push_back(name);
}

void Forget(const std::wstring& name) {
  PendingFiles& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  auto found = std::find(pending.names.begin(), pending.names.end(), name);
  if (found != pending.names.end()) pending.names.erase(found);
}

// Deletes a temporary file, again while another program (a scanner looking
// at a new file) holds it without letting it be deleted, for up to two
// seconds, as creating and renaming wait. A file that stays is left; its
// name says what it is.
void Delete(const std::wstring& name) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point giveUp = Clock::now() + kHeldAtMost;
  for (;;) {
    if (DeleteFileW(name.c_str())) return;
    DWORD error = GetLastError();
    bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    Clock::time_point now = Clock::now();
    if (!held || now >= giveUp) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLookAgainAfter, giveUp - now));
  }
}

void RemoveTemporary(const std::wstring& name) {
  Delete(name);
  Forget(name);
}

// The directory part of a name, separator included: "C:\TELIX\" of
// "C:\TELIX\MYBOARD.SCR", "C:" of "C:MYBOARD.SCR", nothing of "MYBOARD.SCR".
std::wstring DirectoryOf(const std::wstring& name) {
  size_t cut = name.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? std::wstring() : name.substr(0, cut + 1);
}

// A new file of our own, under a name no one else uses, in the directory the
// file will finally stand in, so that moving it there is a rename.
struct NewFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
};

// Temporary names tried before giving up, and the room for one ("LW", the
// process in hex, a 16-bit serial in hex, ".TMP").
constexpr unsigned kTries = 100;
constexpr size_t kLeafRoom = 32;
constexpr unsigned kSerialBits = 0xFFFF;

NewFile CreateTemporaryBeside(const std::wstring& name) {
  OwnerOnly security;
  std::wstring directory = DirectoryOf(name);
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  for (unsigned attempt = 0; attempt < kTries; ++attempt) {
    std::array<wchar_t, kLeafRoom> leaf{};
    std::swprintf(leaf.data(), leaf.size(), L"LW%lX%X.TMP", GetCurrentProcessId(),
                  (static_cast<unsigned>(now.QuadPart) + attempt) & kSerialBits);
    NewFile file;
    file.name = directory + leaf.data();
    bool taken = false;
    WhileHeld(file.name, [&] {
      // The share mode lets the file be renamed while it is open, and read.
      file.handle =
          CreateFileW(file.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file.handle != INVALID_HANDLE_VALUE) return true;
      DWORD error = GetLastError();
      taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      return taken;
    });
    if (!taken) {
      Remember(file.name);
      return file;
    }
  }
  Fail(ERROR_FILE_EXISTS);
}

// Puts the new file at the name, over an old file if there is one.
void MoveInto(const std::wstring& from, const std::wstring& to) {
  WhileHeld(to, [&] {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

// Whether `name` still leads to the file open as `handle`; if it does not,
// the code of what happened: 76 when its directory is gone, 75 when the name
// was taken away or by something else.
int NameLost(HANDLE handle, const std::wstring& name) {
  BY_HANDLE_FILE_INFORMATION written{};
  if (!GetFileInformationByHandle(handle, &written)) return 0;
  // Its attributes only: that shares with every other opening, ours too.
  HANDLE named = CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION there{};
    // Wine gives no volume serial number for some handles (0); the file
    // index alone then tells.
    bool same = GetFileInformationByHandle(named, &there) &&
                (there.dwVolumeSerialNumber == written.dwVolumeSerialNumber ||
                 there.dwVolumeSerialNumber == 0 || written.dwVolumeSerialNumber == 0) &&
                there.nFileIndexHigh == written.nFileIndexHigh &&
                there.nFileIndexLow == written.nFileIndexLow;
    CloseHandle(named);
    if (same) return 0;
  }
  std::wstring directory = DirectoryOf(name);
  DWORD attributes = GetFileAttributesW(directory.empty() ? L"." : directory.c_str());
  bool gone = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return gone ? code::kPathNotFound : code::kAccessDenied;
}

// When a new file takes its name: a script at once, so that its lines are
// there as they are written; the error report, a whole file, only when Close
// puts it there, so that it replaces the old report whole or not at all.
enum class TakesName { kAtOnce, kWhenClosed };

class Win32OutFile : public OutFile {
 public:
  // A whole file stays under its temporary name until Close puts it at `finalName`.
  Win32OutFile(NewFile file, std::wstring finalName, TakesName takesName)
      : file_(std::move(file)),
        finalName_(std::move(finalName)),
        whole_(takesName == TakesName::kWhenClosed) {}
  ~Win32OutFile() override {
    if (file_.handle == INVALID_HANDLE_VALUE) return;
    CloseHandle(file_.handle);
    if (whole_) RemoveTemporary(file_.name);
  }
  Win32OutFile(const Win32OutFile&) = delete;
  Win32OutFile& operator=(const Win32OutFile&) = delete;

  void WriteLine(std::string_view text) override {
    if (file_.handle == INVALID_HANDLE_VALUE) throw RuntimeError(code::kOtherError, 0);
    std::string line(text);
    line += "\r\n";
    DWORD written = 0;
    BOOL ok =
        WriteFile(file_.handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (ok && written == line.size()) {
      length_ += written;
      return;
    }
    DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
    failed_ = true;
    // The file holds whole lines only: what part of this one got there goes.
    LARGE_INTEGER back{};
    back.QuadPart = length_;
    if (SetFilePointerEx(file_.handle, back, nullptr, FILE_BEGIN)) SetEndOfFile(file_.handle);
    Fail(error);
  }

  // Every line is flushed to the disk before the file counts as closed. A
  // script at its name must still be there: one whose directory was removed
  // or whose name was taken by something else meanwhile is lost, and the
  // caller has to be told.
  void Close() override {
    if (file_.handle == INVALID_HANDLE_VALUE) return;
    HANDLE handle = file_.handle;
    file_.handle = INVALID_HANDLE_VALUE;
    DWORD error = FlushFileBuffers(handle) ? ERROR_SUCCESS : GetLastError();
    int lost = error == ERROR_SUCCESS && !whole_ ? NameLost(handle, finalName_) : 0;
    if (!CloseHandle(handle) && error == ERROR_SUCCESS) error = GetLastError();
    if (error != ERROR_SUCCESS) {
      if (whole_) RemoveTemporary(file_.name);
      Fail(error);
    }
    if (lost != 0) throw RuntimeError(lost, 0);
    if (!whole_) return;
    // A report that could not be written in full does not replace the old one.
    if (failed_) {
      RemoveTemporary(file_.name);
      return;
    }
    try {
      MoveInto(file_.name, finalName_);
    } catch (...) {
      RemoveTemporary(file_.name);
      throw;
    }
    Forget(file_.name);
  }

 private:
  NewFile file_;
  std::wstring finalName_;
  bool whole_;
  bool failed_ = false;
  LONGLONG length_ = 0;
};

// A drive letter that names no drive is an invalid drive, as DOS said, not
// a missing directory. A drive without its disk is there: it answers not
// ready.
void RefuseMissingDrive(const std::wstring& name) {
  if (name.size() < 2 || name[1] != L':') return;
  wchar_t letter = name[0];
  if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) return;
  std::wstring root = name.substr(0, 2) + L"\\";
  if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) Fail(ERROR_INVALID_DRIVE);
}

std::unique_ptr<OutFile> Open(const std::string& name, TakesName takesName) {
  std::wstring wide = WideName(name);
  RefuseMissingDrive(wide);
  RefuseAnythingButAFile(wide);
  NewFile file = CreateTemporaryBeside(wide);
  if (takesName == TakesName::kAtOnce) {
    try {
      MoveInto(file.name, wide);
    } catch (...) {
      CloseHandle(file.handle);
      RemoveTemporary(file.name);
      throw;
    }
    Forget(file.name);
  }
  return std::make_unique<Win32OutFile>(std::move(file), std::move(wide), takesName);
}

}  // namespace

void RemovePendingTemporaries() {
  PendingFiles& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  for (const std::wstring& name : pending.names) Delete(name);
  pending.names.clear();
}

std::unique_ptr<OutFile> Win32FileSystem::Create(const std::string& name) {
  return Open(name, TakesName::kAtOnce);
}

std::unique_ptr<OutFile> Win32FileSystem::CreateWhole(const std::string& name) {
  return Open(name, TakesName::kWhenClosed);
}

}  // namespace lw
