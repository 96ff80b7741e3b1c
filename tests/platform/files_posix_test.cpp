/*
 * Exercises PosixFileSystem on real files and devices, checking the bytes, rights and error codes
 * that come out. Refusals arrive as RuntimeError, and its numeric code is what the tests compare.
 * The writing tests take a handle from Create and send lines through it; those that check final
 * contents or rights close it first. Symbolic links in the temporary directory lead to devices, so
 * device behaviour is reached through an ordinary-looking name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

int CreateCode(const std::string& name) {
  PosixFileSystem files;
  try {
    files.Create(name);
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

TEST(PosixFiles, CreationFailuresCarryTheirCodes) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  // An absent parent directory gives 76, a 304-character name or an empty one gives 53, and a
  // directory standing at the name gives 75.
  EXPECT_EQ(CreateCode(dir.File("missing/NAME.SCR")), 76);
  EXPECT_EQ(CreateCode(dir.File(std::string(300, 'N') + ".SCR")), 53);
  EXPECT_EQ(CreateCode(dir.File("sub")), 75);
  EXPECT_EQ(CreateCode(""), 53);
}

TEST(PosixFiles, WritesWholeLinesWithCrLfAndOwnerOnlyRights) {
  test::TempDir dir;
  std::string name = dir.File("BOARD.SCR");
  {
    // An older file with wider rights is replaced and narrowed.
    FILE* old = std::fopen(name.c_str(), "w");
    std::fputs("old contents that must go\n", old);
    std::fclose(old);
    ::chmod(name.c_str(), 0644);
  }
  PosixFileSystem files;
  auto file = files.Create(name);
  file->WriteLine("timeout 180 failed");
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n");
  file->WriteLine(" ");
  file->Close();
  // A second Close must do nothing: no exception and no extra bytes.
  file->Close();
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n \r\n");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(PosixFiles, LeavesTheRightsOfADeviceAlone) {
  test::TempDir dir;
  struct stat before {};
  ASSERT_EQ(::stat("/dev/null", &before), 0);
  std::filesystem::create_symlink("/dev/null", dir.path() / "NULL.SCR");
  PosixFileSystem files;
  auto file = files.Create(dir.File("NULL.SCR"));
  file->WriteLine("x");
  file->Close();
  struct stat after {};
  ASSERT_EQ(::stat("/dev/null", &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST(PosixFiles, AFullDiskIsCode61) {
  // Writes to this device fail with ENOSPC, but not every system has it.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  test::TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir.path() / "FULL.SCR");
  PosixFileSystem files;
  auto file = files.Create(dir.File("FULL.SCR"));
  try {
    file->WriteLine("timeout 180 failed");
    FAIL() << "the write to a full disk succeeded";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 61);
  }
}

}  // namespace
}  // namespace lw
