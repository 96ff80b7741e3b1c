#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/key.h"
#include "platform/video.h"

namespace lw::test {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Thrown when the program wants a key and the script has none left: tests
// never hang.
struct KeysRanDry : std::runtime_error {
  KeysRanDry() : std::runtime_error("the scripted keyboard ran dry") {}
};
// Thrown when a run passes the host's limit of virtual time.
struct TooMuchTime : std::runtime_error {
  TooMuchTime() : std::runtime_error("the run took longer than its virtual-time limit") {}
};

// Files in memory, with failures injected by errno. Names behave like a
// Linux disk with only the directories added here: "a/b" (or "a\\b", as a DOS
// user types it) needs directory "a", and the file is then "a/b". A whole
// file appears, or replaces the old one, only when it closes without failure.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  std::unique_ptr<OutFile> CreateWhole(const std::string& name) override;

  void AddDirectory(const std::string& name) { directories_.push_back(name); }
  // Creating `name` (any name when empty) fails with the errno.
  void FailCreate(const std::string& name, int errnoValue);
  // Writing to `name` fails with the errno once `goodLines` lines are written.
  void FailWriteAfter(const std::string& name, int goodLines, int errnoValue);
  void FailClose(const std::string& name, int errnoValue);
  void ClearFailures();

  bool Exists(const std::string& name) const { return files_.count(name) != 0; }
  // The file's bytes; empty when it does not exist.
  std::string Contents(const std::string& name) const;
  // The file's lines without their CR LF; fails the test when a line lacks one.
  std::vector<std::string> Lines(const std::string& name) const;
  // How many times `name` was created.
  int Creations(const std::string& name) const;
  // Files that are still open.
  int OpenFiles() const { return openFiles_; }
  std::vector<std::string> Names() const;

 private:
  friend class MemoryOutFile;
  // The name on this disk, once the creation's failures are passed.
  std::string Check(const std::string& typed);
  struct Failure {
    int goodLines = -1;
    int errnoValue = 0;
  };
  std::map<std::string, std::string> files_;
  std::map<std::string, int> creations_;
  std::map<std::string, int> createFailures_;
  std::map<std::string, Failure> writeFailures_;
  std::map<std::string, int> closeFailures_;
  std::vector<std::string> directories_;
  int openFiles_ = 0;
};

// Scripted keys on a virtual clock. Waits return at once and move the clock
// on; a key test moves it on by at least a millisecond, so polling loops end.
class VirtualHost : public Host {
 public:
  struct Event {
    enum Kind { kWait, kPace, kTone, kKeyRead } kind;
    nanoseconds at;        // when it began
    nanoseconds duration;  // waits, paces, tones
    int value = 0;         // the key read, or the tone's frequency
  };

  VirtualHost() = default;

  // Keys available at once, in order.
  void Type(std::string_view text);
  void Press(Key key);
  // A key that arrives at a virtual moment, counted from the start.
  void PressAt(nanoseconds at, Key key);
  void TypeAt(nanoseconds at, std::string_view text);
  size_t KeysLeft() const { return keys_.size(); }

  nanoseconds Elapsed() const { return now_; }
  DateTime start{1988, 3, 14, 17, 5, 9};
  std::vector<Event> events;
  // How many times the screen was shown outside the blocking calls.
  int shows = 0;
  MemoryFileSystem files;
  // Beyond this much virtual time the run is stopped with TooMuchTime.
  nanoseconds limit = std::chrono::hours(24);
  // Called each time the screen is shown by Pace (one step of drawing).
  std::function<void(const Video&, nanoseconds)> onPace;
  // Called at every key read, before the key is taken: the place for a test
  // to look at the screen as the user would see it.
  std::function<void(const Video&, const Console&)> beforeKey;
  // Called at every timed wait and every key test, before the time passes:
  // the screen as the user sees it during a pause or the title's clock.
  std::function<void(const Video&, const Console&, nanoseconds)> onWait;
  std::function<void(const Video&, milliseconds)> onKeyTest;

  const Video& video() const { return *video_; }
  const Console& console() const { return *console_; }

  // The events of one kind.
  std::vector<Event> Events(Event::Kind kind) const;
  // The sum of all waits of a given length, in order: handy to see 1 s waits.
  int CountWaits(nanoseconds duration) const;

  // Host
  void Attach(const Video& video, const Console& console) override;
  bool KeyWaiting(milliseconds timeout) override;
  Key ReadKey() override;
  void Wait(nanoseconds duration) override;
  void Pace(nanoseconds duration) override;
  void Show() override { ++shows; }
  DateTime Now() override;
  milliseconds UntilNextSecond() override;
  void Tone(int hz, int ticks) override;
  FileSystem& Files() override { return files; }

 private:
  struct Scripted {
    Key key;
    nanoseconds at;
  };
  void Advance(nanoseconds by);

  std::deque<Scripted> keys_;
  nanoseconds now_{0};
  const Video* video_ = nullptr;
  const Console* console_ = nullptr;
};

// Keys for the line editor and the extended keys, as a scripted text:
// "\r" is Enter, "\x1b" Escape, "\b" Backspace.
inline constexpr char kEnterKey[] = "\r";

}  // namespace lw::test
