// A library the end-to-end runs preload into the program (LD_PRELOAD): with
// LOGWRIGHT_QUICK_CLOCK=N in its environment, every clock of the process runs
// N times as fast as the real one and every wait for a time lasts N times
// less, so that the banner's ten seconds pass in one at 10. With
// LOGWRIGHT_QUICK_CLOCK_FOR=S as well, only the first S seconds of the
// program's time pass so; after them its clocks run on at the real pace. The
// program knows nothing of it; it reads its clocks and waits as ever.
//
// The clocks: clock_gettime on the wall clock and the steady clocks (which
// std::chrono reads), gettimeofday and time. The waits: poll and ppoll (the
// hosts' and the line's), nanosleep and clock_nanosleep (std::this_thread),
// a deadline on a quick clock made a real one. Other waits, and the kernel's
// timers (timer_settime), keep the real clock: they only take longer.
//
// Debian 12's libfaketime does much the same from outside, but it leaves a
// ppoll of less than a second at its real length (every wait of the banner)
// and a shared memory object behind each process that a signal ends.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

using Nanos = std::int64_t;
constexpr Nanos kSecond = 1'000'000'000;
// Longer waits are cut to this, which no run lasts, to keep the sums in range.
constexpr Nanos kLongestWait = kSecond * 100'000'000;

Nanos ToNanos(const timespec& t) {
  return static_cast<Nanos>(t.tv_sec) * kSecond + t.tv_nsec;
}

timespec ToTimespec(Nanos n) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(n / kSecond);
  t.tv_nsec = static_cast<long>(n % kSecond);
  return t;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Real {
  int (*clockGettime)(clockid_t, timespec*) = Next<decltype(clockGettime)>("clock_gettime");
  int (*poll)(pollfd*, nfds_t, int) = Next<decltype(poll)>("poll");
  int (*ppoll)(pollfd*, nfds_t, const timespec*, const sigset_t*) =
      Next<decltype(ppoll)>("ppoll");
  int (*nanosleep)(const timespec*, timespec*) = Next<decltype(nanosleep)>("nanosleep");
  int (*clockNanosleep)(clockid_t, int, const timespec*, timespec*) =
      Next<decltype(clockNanosleep)>("clock_nanosleep");
};

const Real& real() {
  static const Real functions;
  return functions;
}

// How the clocks run: `speed` times as fast as the real ones for the first
// `quickFor` of their time, then at the real pace. A speed of 1 leaves them be.
struct Pace {
  Nanos speed = 1;
  Nanos quickFor = kSecond * 1'000'000'000;  // for ever, near enough
  Pace() {
    const char* speedText = std::getenv("LOGWRIGHT_QUICK_CLOCK");
    const long n = speedText != nullptr ? std::strtol(speedText, nullptr, 10) : 1;
    if (n > 1) speed = n;
    if (const char* forText = std::getenv("LOGWRIGHT_QUICK_CLOCK_FOR")) {
      const long seconds = std::strtol(forText, nullptr, 10);
      if (seconds >= 0) quickFor = seconds * kSecond;
    }
    quickFor -= quickFor % speed;
  }
};

const Pace& pace() {
  static const Pace taken;
  return taken;
}

// The time a quick clock has gone on since its start after `real` of real time.
Nanos QuickElapsed(Nanos real) {
  const Pace& p = pace();
  if (real <= 0) return real;
  const Nanos turn = p.quickFor / p.speed;
  return real < turn ? real * p.speed : p.quickFor + (real - turn);
}

// The real time after which a quick clock shows `quick` since its start, rounded up.
Nanos RealElapsed(Nanos quick) {
  const Pace& p = pace();
  if (quick <= 0) return quick;
  return quick < p.quickFor ? (quick + p.speed - 1) / p.speed
                            : p.quickFor / p.speed + (quick - p.quickFor);
}

// The clocks that run quick, each from where it stood when the process began.
constexpr clockid_t kQuickClocks[] = {CLOCK_REALTIME,        CLOCK_MONOTONIC,
                                      CLOCK_MONOTONIC_RAW,   CLOCK_REALTIME_COARSE,
                                      CLOCK_MONOTONIC_COARSE, CLOCK_BOOTTIME};
constexpr int kClockSlots = 8;

struct Starts {
  Nanos at[kClockSlots] = {};
  bool quick[kClockSlots] = {};
  Starts() {
    for (clockid_t clock : kQuickClocks) {
      timespec now{};
      if (clock < kClockSlots && real().clockGettime(clock, &now) == 0) {
        at[clock] = ToNanos(now);
        quick[clock] = true;
      }
    }
  }
};

const Starts& starts() {
  static const Starts taken;
  return taken;
}

bool Quick(clockid_t clock) {
  return pace().speed > 1 && clock >= 0 && clock < kClockSlots && starts().quick[clock];
}

Nanos QuickTime(clockid_t clock, Nanos realTime) {
  const Nanos start = starts().at[clock];
  return start + QuickElapsed(realTime - start);
}

// The real time at which a quick clock shows `quickTime`.
Nanos RealTime(clockid_t clock, Nanos quickTime) {
  const Nanos start = starts().at[clock];
  return start + RealElapsed(quickTime - start);
}

Nanos RealNow() {
  timespec now{};
  real().clockGettime(CLOCK_MONOTONIC, &now);
  return ToNanos(now) - starts().at[CLOCK_MONOTONIC];
}

// A wait of `quickLength` from now, on the real clock: never none for some.
Nanos RealLength(Nanos quickLength) {
  if (pace().speed == 1 || quickLength <= 0) return quickLength;
  quickLength = std::min(quickLength, kLongestWait);
  const Nanos now = RealNow();
  const Nanos length = RealElapsed(QuickElapsed(now) + quickLength) - now;
  return length > 0 ? length : 1;
}

// What is left of a wait cut short, `realLeft` on the real clock, on the quick one.
Nanos QuickLength(Nanos realLeft) {
  if (pace().speed == 1 || realLeft <= 0) return realLeft;
  const Nanos now = RealNow();
  return QuickElapsed(now + realLeft) - QuickElapsed(now);
}

// Taken when the library is loaded, before the program reads a clock.
[[maybe_unused]] const bool kStarted = (starts(), true);

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* now) noexcept {
  const int result = real().clockGettime(clock, now);
  if (result == 0 && Quick(clock)) *now = ToTimespec(QuickTime(clock, ToNanos(*now)));
  return result;
}

int gettimeofday(timeval* now, void*) noexcept {
  timespec precise{};
  if (clock_gettime(CLOCK_REALTIME, &precise) != 0) return -1;
  now->tv_sec = precise.tv_sec;
  now->tv_usec = precise.tv_nsec / 1000;
  return 0;
}

time_t time(time_t* into) noexcept {
  timespec precise{};
  if (clock_gettime(CLOCK_REALTIME, &precise) != 0) return static_cast<time_t>(-1);
  if (into != nullptr) *into = precise.tv_sec;
  return precise.tv_sec;
}

int poll(pollfd* fds, nfds_t count, int milliseconds) {
  if (milliseconds > 0) {
    const Nanos length = RealLength(Nanos{milliseconds} * 1'000'000);
    milliseconds = static_cast<int>((length + 999'999) / 1'000'000);
  }
  return real().poll(fds, count, milliseconds);
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  if (timeout == nullptr) return real().ppoll(fds, count, timeout, mask);
  const timespec shorter = ToTimespec(RealLength(ToNanos(*timeout)));
  return real().ppoll(fds, count, &shorter, mask);
}

int nanosleep(const timespec* length, timespec* left) {
  const timespec shorter = ToTimespec(RealLength(ToNanos(*length)));
  const int result = real().nanosleep(&shorter, left);
  if (result != 0 && errno == EINTR && left != nullptr) {
    *left = ToTimespec(QuickLength(ToNanos(*left)));
  }
  return result;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* when, timespec* left) {
  if (!Quick(clock)) return real().clockNanosleep(clock, flags, when, left);
  if ((flags & TIMER_ABSTIME) != 0) {
    const timespec at = ToTimespec(RealTime(clock, ToNanos(*when)));
    return real().clockNanosleep(clock, flags, &at, left);
  }
  const timespec shorter = ToTimespec(RealLength(ToNanos(*when)));
  const int result = real().clockNanosleep(clock, flags, &shorter, left);
  if (result == EINTR && left != nullptr) *left = ToTimespec(QuickLength(ToNanos(*left)));
  return result;
}

}  // extern "C"
