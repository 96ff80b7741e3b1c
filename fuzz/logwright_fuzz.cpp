// The whole program under libFuzzer: the input becomes keys (and a few file
// failures), the real main cycle runs on the virtual host until the keys run
// out, and then everything it left behind is checked.
//
// Input layout:
//   byte 0   file failures: bits 0-1 the errno of a script-file failure,
//            bits 2-3 its kind (none, create, write, close), bit 4 on every
//            script creation (else only on the 1st, 3rd, ...), bits 5-6 the
//            kind of a failure of the error report file, bit 7 its errno
//   byte 1   lines written before a write failure: bits 0-5 for the script,
//            bits 6-7 for the report file
//   the rest one key per byte; 0xE0 starts an extended key as on the PC:
//            0xE0 0xE0 is the character 0xE0, 0xE0 0x4B Left Arrow,
//            0xE0 n (n 1-15) a pause of n tenths of a second before the
//            next key, any other 0xE0 n some other extended key.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "driver/main_cycle.h"
#include "platform/files.h"
#include "platform/key.h"
#include "screen/windows.h"
#include "script/lines.h"
#include "support/virtual_host.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A finding: libFuzzer reports the crash with the input that caused it.
[[noreturn]] void Fail() {
  __builtin_trap();
}
void Check(bool holds) {
  if (!holds) Fail();
}

enum class FaultKind { kNone, kCreate, kWrite, kClose };

struct Fault {
  FaultKind kind = FaultKind::kNone;
  int errnoValue = 0;
  int goodLines = 0;
};

struct Plan {
  Fault script;
  bool everyScript = false;
  Fault report;
};

Plan DecodePlan(uint8_t flags, uint8_t lines) {
  static constexpr int kScriptErrnos[] = {ENOSPC, EACCES, ENOENT, ENAMETOOLONG};
  Plan plan;
  plan.script.errnoValue = kScriptErrnos[flags & 3];
  plan.script.kind = static_cast<FaultKind>((flags >> 2) & 3);
  plan.script.goodLines = lines & 63;
  plan.everyScript = (flags & 0x10) != 0;
  plan.report.kind = static_cast<FaultKind>((flags >> 5) & 3);
  plan.report.errnoValue = (flags & 0x80) != 0 ? EACCES : ENOSPC;
  plan.report.goodLines = lines >> 6;
  return plan;
}

constexpr std::string_view kReportName = "ZELK30.ERR";

// Sets the planned failure on each file just before the memory disk creates it.
class FaultyFiles : public lw::FileSystem {
 public:
  FaultyFiles(lw::test::MemoryFileSystem& disk, const Plan& plan) : disk_(disk), plan_(plan) {}

  std::unique_ptr<lw::OutFile> Create(const std::string& name) override {
    disk_.ClearFailures();
    if (name == kReportName) {
      Arm(name, plan_.report);
    } else if (plan_.everyScript || scriptCreations_ % 2 == 0) {
      Arm(name, plan_.script);
    }
    if (name != kReportName) ++scriptCreations_;
    return disk_.Create(name);
  }
  // The memory disk makes a whole file as any other; the planned failures
  // reach it the same way.
  std::unique_ptr<lw::OutFile> CreateWhole(const std::string& name) override {
    return Create(name);
  }

 private:
  void Arm(const std::string& name, const Fault& fault) {
    switch (fault.kind) {
      case FaultKind::kNone:
        break;
      case FaultKind::kCreate:
        disk_.FailCreate(name, fault.errnoValue);
        break;
      case FaultKind::kWrite:
        disk_.FailWriteAfter(name, fault.goodLines, fault.errnoValue);
        break;
      case FaultKind::kClose:
        disk_.FailClose(name, fault.errnoValue);
        break;
    }
  }

  lw::test::MemoryFileSystem& disk_;
  const Plan& plan_;
  int scriptCreations_ = 0;
};

struct Typed {
  lw::Key key;
  nanoseconds pause;
};

// The virtual host, handing over each key only when the program looks for
// one, so that a pause runs from that moment; and counting the work done.
class FuzzHost : public lw::test::VirtualHost {
 public:
  FuzzHost(std::deque<Typed> keys, const Plan& plan)
      : typed_(std::move(keys)), disk_(files, plan) {}

  bool KeyWaiting(milliseconds timeout) override {
    ++keyTests;
    Feed();
    return VirtualHost::KeyWaiting(timeout);
  }
  lw::Key ReadKey() override {
    ++keyReads;
    Feed();
    return VirtualHost::ReadKey();
  }
  void Wait(nanoseconds duration) override {
    ++waits;
    VirtualHost::Wait(duration);
  }
  void Pace(nanoseconds duration) override {
    ++paces;
    VirtualHost::Pace(duration);
  }
  lw::FileSystem& Files() override { return disk_; }

  long keyTests = 0;
  long keyReads = 0;
  long waits = 0;
  long paces = 0;

 private:
  void Feed() {
    if (KeysLeft() > 0 || typed_.empty()) return;
    const Typed next = typed_.front();
    typed_.pop_front();
    PressAt(Elapsed() + next.pause, next.key);
  }

  std::deque<Typed> typed_;
  FaultyFiles disk_;
};

std::deque<Typed> DecodeKeys(const uint8_t* data, size_t size, nanoseconds& pauses) {
  std::deque<Typed> keys;
  nanoseconds pause{0};
  for (size_t i = 0; i < size; ++i) {
    int byte = data[i];
    if (byte != 0xE0) {
      keys.push_back({byte, pause});
      pause = nanoseconds(0);
      continue;
    }
    if (++i == size) break;
    int next = data[i];
    if (next == 0xE0) {
      keys.push_back({0xE0, pause});
    } else if (next == 0x4B) {
      keys.push_back({lw::kLeftArrow, pause});
    } else if (next >= 1 && next <= 15) {
      pause += milliseconds(100) * next;
      pauses += milliseconds(100) * next;
      continue;
    } else {
      keys.push_back({lw::kOtherKey, pause});
    }
    pause = nanoseconds(0);
  }
  return keys;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every script is whole lines of the script's own forms, each ending in CR LF.
void CheckScript(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    Check(end != std::string_view::npos);
    Check(lw::lines::IsScriptLine(bytes.substr(start, end - start)));
    start = end + 2;
  }
}

int CountLines(std::string_view bytes) {
  int lines = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    Check(end != std::string_view::npos);
    ++lines;
    start = end + 2;
  }
  return lines;
}

// The saved area of a level: the window and its shadow.
int SavedCells(const lw::WindowStack& w, int level) {
  int rows = w.height[level];
  int cols = w.width[level];
  if (w.shadow[level] == 1 || w.shadow[level] == 2) {
    rows += 1;
    cols += 2;
  }
  return rows * cols;
}

void CheckWindows(const lw::WindowStack& w) {
  Check(w.windowCount >= 0 && w.windowCount <= 29);
  Check(w.saveStart[1] == 0);
  for (int level = 1; level <= w.windowCount; ++level) {
    int cells = SavedCells(w, level);
    Check(cells > 0);
    Check(w.saveStart[level] + cells <= lw::WindowStack::kLastCell + 1);
    Check(w.saveStart[level + 1] == w.saveStart[level] + 2 * cells + 1);
  }
}

// With LOGWRIGHT_FUZZ_SHOW set, each run says how it went: handy when a
// finding is replayed by hand.
void Show(const FuzzHost& host, bool ended, const lw::RunResult& result,
          const lw::WindowStack& windows) {
  if (std::getenv("LOGWRIGHT_FUZZ_SHOW") == nullptr) return;
  std::fprintf(stderr,
               "%s at %.3f s virtual: exit %d %s; %ld key reads, %ld key tests, %ld waits, "
               "%ld paces; %d windows open\n",
               ended ? "ended" : "ran dry", std::chrono::duration<double>(host.Elapsed()).count(),
               result.exitStatus, result.message.c_str(), host.keyReads, host.keyTests, host.waits,
               host.paces, windows.windowCount);
  for (const std::string& name : host.files.Names()) {
    std::fprintf(stderr, "  %s: %d lines\n", name.c_str(), CountLines(host.files.Contents(name)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Plan plan = DecodePlan(data[0], data[1]);
  nanoseconds pauses{0};
  std::deque<Typed> keys = DecodeKeys(data + 2, size - 2, pauses);
  const long keyCount = static_cast<long>(keys.size());

  FuzzHost host(std::move(keys), plan);
  host.files.AddDirectory("..");
  host.files.AddDirectory("A");
  // The banner, the closing screens and every pause, and then no key may
  // cost more than the slowest screen: the error monitor's tones, dots and
  // waits take under 8 seconds.
  host.limit = seconds(40) + pauses + seconds(15) * keyCount;

  auto windows = std::make_unique<lw::WindowStack>();
  bool ended = false;
  lw::RunResult result;
  try {
    result = lw::RunLogwright(host, *windows);
    ended = true;
  } catch (const lw::test::KeysRanDry&) {
    // The normal end of a fuzz run: the program wanted one key more.
  } catch (const lw::test::TooMuchTime&) {
    Fail();
  }

  Show(host, ended, result, *windows);

  // Work is bounded by the keys: a key test runs a millisecond of virtual
  // time when no key is there, so pauses allow one test a millisecond.
  const long pauseMs = std::chrono::duration_cast<milliseconds>(pauses).count();
  Check(host.keyReads <= keyCount + 1);
  Check(host.keyTests <= 16 * (keyCount + 1) + pauseMs + 16);
  Check(host.waits <= 64 * (keyCount + 1));
  Check(host.paces <= 512 * (keyCount + 1) + host.keyTests + host.waits);

  if (ended && plan.report.kind == FaultKind::kNone) Check(result.exitStatus == 0);
  if (result.exitStatus != 0) Check(!result.message.empty());

  Check(host.files.OpenFiles() == 0);
  for (const std::string& name : host.files.Names()) {
    std::string bytes = host.files.Contents(name);
    if (EndsWith(name, ".SCR")) {
      CheckScript(bytes);
    } else {
      // Nothing but scripts and the error report is ever written.
      Check(name == kReportName);
      if (plan.report.kind == FaultKind::kNone) Check(CountLines(bytes) == 11);
    }
  }
  CheckWindows(*windows);
  return 0;
}
