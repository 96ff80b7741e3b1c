/*
 * Runs a call on the screen over a live network line, from checking the options to the verdict and
 * exit status. Prepare does the checks that need no connection and returns nothing on the first
 * fault. Run then connects, wraps the line in a LiveLink, hands it to RunOnline with the Pc, and
 * turns the CallEnd it gets back into a verdict. LiveLink adapts the line to what the screen
 * expects, and it shares the terminal host with the Pc so that one wait covers both keys and the
 * board.
 */
#include "online/screen_call_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "call/live_call.h"
#include "call/live_line.h"
#include "call/protocol_letter.h"
#include "call/signals.h"
#include "dryrun/dry_run.h"
#include "dryrun/report.h"
#include "online/online_call.h"
#include "run/verdict.h"

namespace lw::online {

namespace {

// A file written as the call goes, each piece written through at once.
class FdText : public TextOut {
 public:
  // Takes over the descriptor, which the destructor closes; copying is deleted because two owners
  // would close it twice.
  explicit FdText(int fd) : fd_(fd) {}
  ~FdText() override { close(fd_); }
  FdText(const FdText&) = delete;
  FdText& operator=(const FdText&) = delete;
  bool Write(std::string_view text) override {
    // A write may take only part of the text, so the rest goes round again. On false, the pieces
    // already written stay in the file.
    while (!text.empty()) {
      const ssize_t put = write(fd_, text.data(), text.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
  }

 private:
  int fd_;
};

// Never through a link: a capture name typed on the screen must not write
// to wherever a link left in its place points.
std::unique_ptr<TextOut> OpenText(const std::string& name, bool append, std::string& why) {
  const int fd =
      open(name.c_str(),
           O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0) {
    why = name + (errno == ELOOP ? ": is a symbolic link, not followed"
                                 : ": " + std::string(std::strerror(errno)));
    return nullptr;
  }
  return std::make_unique<FdText>(fd);
}

// A letter that names no protocol falls back to the first in the table, so the reference is always
// valid.
const lines::ProtocolCode& CodeOf(char letter) {
  const lines::ProtocolCode* protocol = lines::ProtocolLettered(letter);
  return protocol != nullptr ? *protocol : lines::kProtocols[0];
}

}  // namespace

LiveLink::LiveLink(call::LiveLine& line, LiveHost& host) : line_(line), host_(host) {}

run::Line& LiveLink::ScriptLine() { return line_; }
bool LiveLink::Up() const { return line_.Carrier(); }
bool LiveLink::BoardHungUp() const { return line_.facts().boardHungUp; }
std::string LiveLink::Take() { return line_.TakeNow(); }
void LiveLink::Type(std::string_view bytes) { line_.Send(bytes); }
void LiveLink::HangUp() { line_.HangUp(); }

bool LiveLink::Await(Host& host, std::chrono::milliseconds timeout, bool board) {
  // Passing -1 watches no descriptor besides the keys. The watch is dropped again after the wait,
  // so that the board cannot cut short a later wait that did not ask for it.
  host_.WatchAlso(board ? line_.Fd() : -1);
  const bool key = host.KeyWaiting(timeout);
  host_.WatchAlso(-1);
  return key;
}

LiveLink::Transferred LiveLink::Receive(char letter, const std::string& file, const Progress& progress) {
  line_.OnProgress(progress);
  std::vector<run::Arrival> taken;
  const run::TransferResult result = line_.ReceiveFile(CodeOf(letter), file, taken);
  // The callback draws in the transfer window, which the screen closes once this returns, so the
  // line must not keep it.
  line_.OnProgress({});
  Transferred done;
  done.done = result.received;
  done.bytes = result.bytes;
  // When several files were saved, only the first one's name is reported; with none, the name
  // asked for stands.
  done.file = result.saved.empty() ? file : result.saved.front().name;
  done.why = result.why;
  for (const run::Arrival& arrival : taken) {
    if (arrival.kind != run::Arrival::kNote) done.text += arrival.text;
  }
  return done;
}

LiveLink::Transferred LiveLink::Send(char letter, const std::string& path, const Progress& progress) {
  Transferred done;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    done.why = path + ": " + std::strerror(errno);
    return done;
  }
  // The whole file is read into memory before the transfer starts.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  done.file = std::filesystem::path(path).filename().string();
  line_.OnProgress(progress);
  const run::TransferResult result =
      line_.SendFile(call::ProtocolOfLetter(letter), done.file, std::move(content));
  line_.OnProgress({});
  done.done = result.received;
  done.bytes = result.bytes;
  done.why = result.why;
  return done;
}

void LiveLink::OnScriptProgress(Progress progress) { line_.OnProgress(std::move(progress)); }

std::unique_ptr<TextOut> LiveLink::OpenText(const std::string& name, bool append,
                                            std::string& why) {
  // The qualifier is needed: a plain OpenText here would find this member and call itself without
  // end.
  return online::OpenText(name, append, why);
}

std::optional<ScreenCall> ScreenCall::Prepare(const ScreenCallOptions& options, std::ostream& err) {
  ScreenCall call;
  call.options_ = options;
  call.address_ = call::ParseCallAddress(options.address);
  if (!call.address_) {
    err << "logwright: " << options.address
        << " is no HOST[:PORT], telnet://HOST[:PORT] or raw://HOST:PORT address\n";
    return std::nullopt;
  }
  if (std::optional<std::string> fault = call::DownloadsFault(options.downloads)) {
    err << "logwright: the downloads directory " << options.downloads.string() << ' ' << *fault
        << '\n';
    return std::nullopt;
  }
  if (!options.file.empty()) {
    run::ReadResult read = run::ReadScriptFile(options.file);
    if (!read.script) {
      err << "logwright: " << read.error << '\n';
      return std::nullopt;
    }
    call.script_ = std::move(read.script);
    if (!options.quiet) {
      dryrun::PrintWarnings(err, call.script_->name, dryrun::ScriptWarnings(*call.script_), "");
    }
  }
  // Opened last because opening truncates: an address, directory or script fault above leaves an
  // earlier transcript as it was.
  if (!options.transcript.empty()) {
    std::string why;
    call.transcript_ = online::OpenText(options.transcript, false, why);
    if (!call.transcript_) {
      err << "logwright: the transcript " << why << '\n';
      return std::nullopt;
    }
  }
  return call;
}

ScreenCallEnd ScreenCall::Run(LiveHost& host) {
  ScreenCallEnd end;
  // The terminal host answers the signals that end the program; the line
  // needs none of its own.
  call::SignalWatch signals({});
  call::LiveLine line(*address_, options_.downloads, signals, nullptr);
  try {
    line.Connect();
  } catch (const call::NoConnection& failure) {
    // Status 3 sets a call that never connected apart from one whose verdict failed, which gives
    // 1. No verdict is written to the transcript.
    end.status = 3;
    end.message = std::string("no connection: ") + failure.what();
    return end;
  }
  LiveLink link(line, host);
  Pc pc(host);
  CallSettings settings;
  settings.address = address_->Shown();
  // A copy, since the report below still needs script_ after the screen has gone.
  settings.script = script_;
  settings.showPassword = options_.showPassword;
  settings.transcript = transcript_.get();
  settings.readScript = [](const std::string& name, std::string& why) {
    run::ReadResult read = run::ReadScriptFile(name);
    if (!read.script) why = read.error;
    return read.script;
  };
  CallEnd call = RunOnline(pc, link, std::move(settings));
  line.Close();

  run::Verdict verdict;
  // Only the prepared script decides the verdict. It plays before the keyboard is the caller's, so
  // its run is at the front; scripts run later by Alt-G are not judged.
  const ScriptRun* first = script_ && !call.scripts.empty() ? &call.scripts.front() : nullptr;
  // A signal ended the call: it hung up there, and a script still playing
  // did not get to its end.
  const std::string signal = call.endingSignal ? call::SignalWatch::Name(call.endingSignal) : "";
  const std::string ended = signal.empty() ? HowItEnded(call) : "hung up on " + signal;
  if (first != nullptr) {
    dryrun::Report report =
        call::LiveReport(*script_, *address_, first->play, first->events, line.facts());
    verdict = report.verdict;
    // The length of the whole call, time at the keyboard included: a script done after 40 seconds
    // in a call of 300 gives 300.
    verdict.length = call.length;
    if (first->stopped) verdict.achieved.push_back("the script stopped by Escape");
    // What the call came to after the script, by hand.
    std::erase(verdict.achieved, "still on line when the script ended");
    std::erase(verdict.achieved, "hung up");
    std::erase(verdict.achieved, "the board hung up");
    // The ending is left out only when the script itself hung up, no signal came and the line's
    // endedBy is empty.
    if (!signal.empty() || !line.facts().endedBy.empty() || !first->play.hungUp) {
      verdict.achieved.push_back(ended);
    }
    if (first->endedAtLine > 0) {
      run::Failure failure;
      failure.line = first->endedAtLine;
      failure.why = "the caller ended the call with " + signal;
      failure.at = call.length;
      verdict.passed = false;
      verdict.failure = failure;
    }
  } else {
    // With no prepared script there is nothing to fail, so the call passes even when a signal
    // ended it.
    verdict.passed = true;
    verdict.length = call.length;
    verdict.achieved.push_back(ended);
  }
  end.verdict = run::VerdictLine(verdict, run::PasswordShown(options_.showPassword));
  end.status = verdict.passed ? 0 : 1;
  if (transcript_) transcript_->Write(end.verdict + "\n");
  end.signal = call.endingSignal;
  return end;
}

}  // namespace lw::online
