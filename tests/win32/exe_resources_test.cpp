// The built logwright.exe, read back as the system reads it: the version
// information its Properties page shows, the manifest the system takes when it
// starts the program, and the console subsystem in its header.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lw {
namespace {

// Binary mode keeps the bytes as they are in the file. One that can't be opened gives an empty
// vector, which the caller's size check reports.
std::vector<char> Bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Widens byte by byte without decoding, so the text must be ASCII.
std::wstring Wide(const char* text) {
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

TEST(ExeResources, TheVersionInformationNamesTheProductAndItsLicence) {
  std::wstring exe = Wide(LOGWRIGHT_EXE);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information in " << LOGWRIGHT_EXE;
  // VerQueryValueW hands out pointers into this buffer, so it has to outlive fixed and the lookups
  // below.
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major version and the low word the minor, so this is 3.0, in step with
  // the "3.00" strings below.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00030000u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // A missing field comes back as "(none)", so it shows as a mismatch under its own name and the
  // other fields are still checked.
  auto text = [&](const wchar_t* field) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars)) {
      return std::wstring(L"(none)");
    }
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"ProductName"), L"Logwright");
  EXPECT_EQ(text(L"FileVersion"), L"3.00");
  EXPECT_EQ(text(L"ProductVersion"), L"3.00");
  EXPECT_EQ(text(L"OriginalFilename"), L"logwright.exe");
  EXPECT_NE(text(L"FileDescription").find(L"Telix 2.12"), std::wstring::npos);

  // The copyright line of the licence, as it stands there.
  std::ifstream license(LOGWRIGHT_LICENSE);
  std::string copyright;
  for (std::string line; std::getline(license, line);) {
    // rfind from position 0 matches only at the start of the line, so the word inside a sentence
    // doesn't count. A licence that can't be read leaves the string empty and fails below.
    if (line.rfind("Copyright ", 0) == 0) {
      copyright = line;
      break;
    }
  }
  ASSERT_FALSE(copyright.empty());
  EXPECT_EQ(text(L"LegalCopyright"), Wide(copyright.c_str()));
}

TEST(ExeResources, TheManifestAsksForLongPathsAndNamesTheWindowsVersions) {
  std::wstring exe = Wide(LOGWRIGHT_EXE);
  // Mapped as data only, so none of the program's code runs.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << GetLastError();
  // The one the system reads when it starts an exe.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  // The copy has to come before FreeLibrary, which takes the mapped resource away. Its size is
  // passed because the resource need not end in a zero.
  std::string manifest(data, SizeofResource(module, found));
  FreeLibrary(module);

  // Compared as exact text: another order of attributes or other quotes would fail even if the
  // meaning were the same.
  const char* wanted[] = {
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
      "</longPathAware>",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
  };
  for (const char* text : wanted) EXPECT_NE(manifest.find(text), std::string::npos) << text;
}

TEST(ExeResources, TheExeIsAConsoleProgram) {
  std::vector<char> exe = Bytes(LOGWRIGHT_EXE);
  ASSERT_GT(exe.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos{};
  std::memcpy(&dos, exe.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  // e_lfanew is the file offset of the NT headers; the check keeps the copy below inside the bytes
  // read.
  ASSERT_GT(exe.size(), static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 nt{};
  // Copied, not cast, because that offset in a char buffer need not suit the struct's alignment.
  std::memcpy(&nt, exe.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

}  // namespace
}  // namespace lw
