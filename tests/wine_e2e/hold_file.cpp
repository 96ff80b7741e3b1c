// Another program holding a file for a while, as a virus scanner or a
// search indexer holds a file it looks at: open for reading and shared with
// no one. hold_file NAME MARKER MILLISECONDS makes MARKER once it holds NAME,
// and lets NAME go after MILLISECONDS. Built for Windows; run under wine.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE marker = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  Sleep(static_cast<DWORD>(std::atoi(argv[3])));
  CloseHandle(held);
  return 0;
}
