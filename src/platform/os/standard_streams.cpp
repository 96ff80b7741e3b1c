/*
 * Prints through two C++ streams that pass their bytes on to the C library's stdout and stderr and
 * remember the first failure of each. Stream and buffer are built on first use and shared by all
 * callers. The fault query flushes both, so it covers only what was printed before it.
 */
#include "platform/os/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>

namespace lw {

namespace {

// A stream buffer that hands every write to a C stream and keeps the first
// failure's cause.
class CheckedBuffer : public std::streambuf {
 public:
  CheckedBuffer(std::FILE* file, const char* name) : file_(file), name_(name) {}

  std::optional<std::string> Fault() {
    // Bytes still held by the C stream may fail only when flushed, so the flag is read after this.
    sync();
    if (!failed_) return std::nullopt;
    std::string fault = std::string("cannot write to ") + name_;
    if (cause_ != 0) fault += std::string(": ") + std::strerror(cause_);
    return fault;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return Put(&byte, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return Put(bytes, static_cast<size_t>(count)) ? count : 0;
  }
  int sync() override {
    if (!failed_) {
      errno = 0;
      if (std::fflush(file_) != 0) Failed();
    }
    return failed_ ? -1 : 0;
  }

 private:
  bool Put(const char* bytes, size_t count) {
    // After one failure nothing more is written, so a later error cannot replace the first cause.
    if (failed_) return false;
    // Cleared so that a failure that sets no errno is reported without a cause, not with a stale
    // one.
    errno = 0;
    if (std::fwrite(bytes, 1, count, file_) != count) Failed();
    return !failed_;
  }
  void Failed() {
    failed_ = true;
    cause_ = errno;
  }

  std::FILE* file_;
  const char* name_;
  bool failed_ = false;
  int cause_ = 0;
};

CheckedBuffer& OutputBuffer() {
  static CheckedBuffer buffer(stdout, "standard output");
  return buffer;
}
CheckedBuffer& ErrorBuffer() {
  static CheckedBuffer buffer(stderr, "standard error");
  return buffer;
}

}  // namespace

std::ostream& PrintedOutput() {
  static std::ostream stream(&OutputBuffer());
  return stream;
}

std::ostream& PrintedErrors() {
  static std::ostream stream(&ErrorBuffer());
  return stream;
}

std::optional<std::string> StandardStreamsFault() {
  // Both are asked before either is chosen, so standard error is flushed even when standard output
  // has failed.
  std::optional<std::string> out = OutputBuffer().Fault();
  std::optional<std::string> err = ErrorBuffer().Fault();
  return out ? out : err;
}

}  // namespace lw
