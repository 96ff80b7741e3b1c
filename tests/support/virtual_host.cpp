/*
 * Plays disk, keyboard and clock in memory, so that a run is repeatable and takes no real time.
 * MemoryFileSystem puts each creation through Check, then hands out a MemoryOutFile that writes
 * back into its maps and must not outlive it. VirtualHost moves its one clock through Advance and
 * takes keys from the front of a queue. Attach must come before calls that run a callback, since
 * these receive the attached screen.
 */
#include "support/virtual_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"

namespace lw::test {

// ---- files ----

// A whole file keeps its lines to itself until it is closed. A failed write
// adds nothing: the file stays at its last whole line, as on the real disk.
class MemoryOutFile : public OutFile {
 public:
  MemoryOutFile(MemoryFileSystem& fs, std::string name, bool whole)
      : fs_(fs), name_(std::move(name)), whole_(whole) {
    ++fs_.openFiles_;
  }
  // A whole file destroyed without Close loses its pending lines, and an older file of that name
  // stays as it was.
  ~MemoryOutFile() override {
    if (open_) --fs_.openFiles_;
  }
  void WriteLine(std::string_view text) override {
    if (!open_) throw RuntimeError(code::kOtherError, 0);
    // Looked up at every write, so a failure set or cleared midway affects a file already open.
    // The key is the name with forward slashes. With goodLines 2, lines one and two succeed and
    // the third throws.
    auto failure = fs_.writeFailures_.find(name_);
    if (failure != fs_.writeFailures_.end() && lines_ >= failure->second.goodLines) {
      throw RuntimeError(WriteErrorCode(failure->second.errnoValue), 0);
    }
    (whole_ ? pending_ : fs_.files_[name_]) += std::string(text) + "\r\n";
    ++lines_;
  }
  void Close() override {
    if (!open_) return;
    // Done before the failure check: a close that throws still counts as closed, and a second
    // Close does nothing.
    open_ = false;
    --fs_.openFiles_;
    auto failure = fs_.closeFailures_.find(name_);
    if (failure != fs_.closeFailures_.end()) {
      throw RuntimeError(WriteErrorCode(failure->second), 0);
    }
    // Reached only without a failure, so a failed close leaves the old contents in place.
    if (whole_) fs_.files_[name_] = pending_;
  }

 private:
  MemoryFileSystem& fs_;
  std::string name_;
  bool whole_;
  std::string pending_;
  int lines_ = 0;
  bool open_ = true;
};

std::unique_ptr<OutFile> MemoryFileSystem::Create(const std::string& name) {
  std::string disk = Check(name);
  // The old contents go at once, before the first line is written; CreateWhole leaves them alone.
  files_[disk].clear();
  return std::make_unique<MemoryOutFile>(*this, disk, false);
}

std::unique_ptr<OutFile> MemoryFileSystem::CreateWhole(const std::string& name) {
  return std::make_unique<MemoryOutFile>(*this, Check(name), true);
}

std::string MemoryFileSystem::Check(const std::string& typed) {
  // A backslash separates directories, as the real file layer reads a DOS path.
  std::string name = typed;
  std::replace(name.begin(), name.end(), '\\', '/');
  // The file's own entry is tried before the empty key, which stands for any name, so its errno
  // wins.
  for (const std::string& key : {name, std::string()}) {
    auto failure = createFailures_.find(key);
    if (failure != createFailures_.end()) throw RuntimeError(CreateErrorCode(failure->second), 0);
  }
  // Like a Linux disk: a component over 255 bytes is too long, and every
  // directory on the way must exist.
  size_t start = 0;
  // For `a/b/c` this looks up `a`, then `a/b`, so each level must have been added by its full
  // path. A leading slash gives an empty directory name, which is skipped.
  for (;;) {
    size_t slash = name.find('/', start);
    size_t end = slash == std::string::npos ? name.size() : slash;
    if (end - start > 255) throw RuntimeError(CreateErrorCode(ENAMETOOLONG), 0);
    if (slash == std::string::npos) break;
    std::string dir = name.substr(0, slash);
    if (!dir.empty() &&
        std::find(directories_.begin(), directories_.end(), dir) == directories_.end()) {
      throw RuntimeError(CreateErrorCode(ENOENT), 0);
    }
    start = slash + 1;
  }
  if (name.empty() || name.back() == '/') throw RuntimeError(CreateErrorCode(EISDIR), 0);
  // Counts only creations that passed all the checks above.
  ++creations_[name];
  return name;
}

void MemoryFileSystem::FailCreate(const std::string& name, int errnoValue) {
  createFailures_[name] = errnoValue;
}
void MemoryFileSystem::FailWriteAfter(const std::string& name, int goodLines, int errnoValue) {
  writeFailures_[name] = {goodLines, errnoValue};
}
void MemoryFileSystem::FailClose(const std::string& name, int errnoValue) {
  closeFailures_[name] = errnoValue;
}
void MemoryFileSystem::ClearFailures() {
  createFailures_.clear();
  writeFailures_.clear();
  closeFailures_.clear();
}

std::string MemoryFileSystem::Contents(const std::string& name) const {
  auto file = files_.find(name);
  return file == files_.end() ? std::string() : file->second;
}

std::vector<std::string> MemoryFileSystem::Lines(const std::string& name) const {
  std::vector<std::string> lines;
  std::string bytes = Contents(name);
  size_t start = 0;
  // The final CR LF adds no empty line, and an empty file gives no lines.
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << name << ": last line has no CR LF: " << bytes.substr(start);
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

int MemoryFileSystem::Creations(const std::string& name) const {
  auto count = creations_.find(name);
  return count == creations_.end() ? 0 : count->second;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

// ---- keys and time ----

void VirtualHost::Type(std::string_view text) {
  // The cast keeps bytes above 127 from becoming negative keys.
  for (char c : text) Press(static_cast<unsigned char>(c));
}
void VirtualHost::Press(Key key) {
  keys_.push_back({key, nanoseconds(0)});
}
void VirtualHost::PressAt(nanoseconds at, Key key) {
  // The queue is not sorted by time: a key queued behind a later one cannot be read before it.
  keys_.push_back({key, at});
}
void VirtualHost::TypeAt(nanoseconds at, std::string_view text) {
  for (char c : text) PressAt(at, static_cast<unsigned char>(c));
}

void VirtualHost::Attach(const Video& video, const Console& console) {
  video_ = &video;
  console_ = &console;
}

void VirtualHost::Advance(nanoseconds by) {
  now_ += by;
  // Landing exactly on the limit is still allowed.
  if (now_ > limit) throw TooMuchTime();
}

bool VirtualHost::KeyWaiting(milliseconds timeout) {
  if (onKeyTest) onKeyTest(*video_, timeout);
  if (keys_.empty()) throw KeysRanDry();
  // A zero timeout still costs a millisecond when no key is there, so a polling loop reaches the
  // next key or the limit.
  nanoseconds step = std::max<nanoseconds>(timeout, milliseconds(1));
  const Scripted& next = keys_.front();
  if (next.at <= now_) return true;
  // The clock stops at the key's arrival, not at the end of the timeout. With a timeout of 1 s, a
  // key due in 300 ms moves it 300 ms and gives true; one due in 2 s moves it 1 s and gives false.
  // The key stays queued.
  if (next.at <= now_ + step) {
    Advance(next.at - now_);
    return true;
  }
  Advance(step);
  return false;
}

Key VirtualHost::ReadKey() {
  if (keys_.empty()) throw KeysRanDry();
  // A key not yet due is waited for, so beforeKey sees the clock at its arrival.
  if (keys_.front().at > now_) Advance(keys_.front().at - now_);
  if (beforeKey) beforeKey(*video_, *console_);
  Key key = keys_.front().key;
  keys_.pop_front();
  events.push_back({Event::kKeyRead, now_, nanoseconds(0), key});
  return key;
}

void VirtualHost::Wait(nanoseconds duration) {
  if (onWait) onWait(*video_, *console_, duration);
  // Recorded before the clock moves, so `at` is the start, and the event is kept even if Advance
  // throws.
  events.push_back({Event::kWait, now_, duration, 0});
  Advance(duration);
}

void VirtualHost::Pace(nanoseconds duration) {
  events.push_back({Event::kPace, now_, duration, 0});
  Advance(duration);
  // Called after the step, so it gets the end time, while the event holds the start.
  if (onPace) onPace(*video_, now_);
}

DateTime VirtualHost::Now() {
  using namespace std::chrono;
  // Calendar arithmetic carries into the next day, month or year: from 17:05:09 on 14 March, seven
  // hours lead to 00:05:09 on the 15th. Parts of a second are dropped.
  sys_days startDay = year_month_day{year{start.year}, month{static_cast<unsigned>(start.month)},
                                     day{static_cast<unsigned>(start.day)}};
  auto moment = startDay + hours(start.hour) + minutes(start.minute) + seconds(start.second) +
                duration_cast<seconds>(now_);
  sys_days today = floor<days>(moment);
  year_month_day date{today};
  hh_mm_ss clock{moment - today};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(clock.hours().count()),
          static_cast<int>(clock.minutes().count()),
          static_cast<int>(clock.seconds().count())};
}

// The virtual clock starts on a whole second.
milliseconds VirtualHost::UntilNextSecond() {
  // Exactly on a second this is a full second, never zero.
  nanoseconds left = seconds(1) - now_ % seconds(1);
  // Rounded up so that the wait reaches the change: 599.5 ms becomes 600, where 599 would stop
  // short.
  return std::chrono::ceil<milliseconds>(left);
}

void VirtualHost::Tone(int hz, int ticks) {
  // Dividing by 18.2 gives fractional seconds: 9 ticks last about 0.49 s.
  auto duration =
      std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(ticks / 18.2));
  events.push_back({Event::kTone, now_, duration, hz});
  Advance(duration);
}

std::vector<VirtualHost::Event> VirtualHost::Events(Event::Kind kind) const {
  std::vector<Event> chosen;
  for (const Event& event : events) {
    if (event.kind == kind) chosen.push_back(event);
  }
  return chosen;
}

int VirtualHost::CountWaits(nanoseconds duration) const {
  int count = 0;
  for (const Event& event : events) {
    // Only an exact match counts: two waits of 500 ms are not one of 1 s, and paces are left out.
    if (event.kind == Event::kWait && event.duration == duration) ++count;
  }
  return count;
}

}  // namespace lw::test
