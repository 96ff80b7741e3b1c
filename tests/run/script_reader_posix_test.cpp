// The reader against what a POSIX system can put at a name: a FIFO with and
// without a writer, a device, links that loop or lead nowhere, an empty file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "run/script_reader.h"
#include "support/temp_dir.h"

namespace lw::run {
namespace {

// Reads `name` on a thread of its own: a read that blocks fails the test
// instead of hanging it, and is freed by a writer that comes and goes.
ReadResult ReadWithoutBlocking(const std::filesystem::path& name) {
  std::future<ReadResult> read =
      std::async(std::launch::async, [&] { return ReadScriptFile(name); });
  if (read.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << name << " blocked the reader";
    close(open(name.c_str(), O_WRONLY | O_NONBLOCK));
  }
  return read.get();
}

TEST(ScriptReader, WhatIsNoPlainFileIsRefusedAtOnceWithWhatItIs) {
  test::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "FIFO.SCR";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("LOOP2.SCR", dir.path() / "LOOP1.SCR");
  std::filesystem::create_symlink("LOOP1.SCR", dir.path() / "LOOP2.SCR");
  std::filesystem::create_symlink("GONE.SCR", dir.path() / "DANGLING.SCR");
  { std::ofstream empty(dir.path() / "EMPTY.SCR"); }
  const std::filesystem::path socketName = dir.path() / "SOCK.SCR";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketName.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketName.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string kFifo =
      "a FIFO (named pipe), not a script file; a script from a pipe is read with -";
  struct Case {
    std::filesystem::path name;
    std::string error;  // after the name and ": "
  };
  const Case cases[] = {
      {fifo, kFifo},
      {"/dev/null", "a device, not a script file"},
      {socketName, "a socket, not a script file"},
      {dir.path() / "LOOP1.SCR", "symbolic links that lead round in a loop"},
      {dir.path() / "DANGLING.SCR", "a symbolic link to a file that does not exist"},
      {dir.path() / "EMPTY.SCR" / "X.SCR", "a part of the path is a file, not a directory"},
      {dir.path() / "EMPTY.SCR", "no statements: not a script"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWithoutBlocking(c.name).error, c.name.string() + ": " + c.error);
  }
  // A writer at the other end changes nothing.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(ReadWithoutBlocking(fifo).error, fifo.string() + ": " + kFifo);
  close(writer);
  close(listener);
}

}  // namespace
}  // namespace lw::run
