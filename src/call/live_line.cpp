#include "call/live_line.h"

#include <algorithm>

#include "call/progress.h"
#include "call/protocol_letter.h"
#include "call/transfer.h"
#include "run/interpreter.h"

namespace lw::call {

namespace {

using run::Arrival;

// One piece of the transcript holds at most this much.
constexpr size_t kPieceMost = 4096;
constexpr size_t kAskingMost = 60;
// ASCII has no blocks to tell the file from the board's text before it: the
// file starts after the board's line that tells the caller to start (a board
// of the family says "Sending File(s) - Start your download ..."), or at the
// beginning when no such line comes in the first few lines.
constexpr std::string_view kAsciiStarts = "Start your download";
constexpr size_t kAsciiPreambleMost = 1024;

// The last line of text that shows anything, with control bytes as ^X, for
// saying what the board was showing.
std::string LastLine(std::string_view text) {
  size_t end = text.size();
  for (;;) {
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) {
      --end;
    }
    if (end == 0) return "";
    const size_t start = text.find_last_of("\r\n", end - 1);
    std::string_view line = text.substr(start == std::string_view::npos ? 0 : start + 1,
                                        end - (start == std::string_view::npos ? 0 : start + 1));
    std::string shown;
    for (char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u == 127) {
        shown += '^';
        shown += static_cast<char>(u == 127 ? '?' : u + 64);
      } else {
        shown += c;
      }
    }
    if (shown.size() > kAskingMost) shown = "..." + shown.substr(shown.size() - kAskingMost + 3);
    return shown;
  }
}

std::string Seconds(Clock::duration span) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(span).count());
  return text;
}

}  // namespace

LiveLine::LiveLine(Address address, std::filesystem::path downloads, const SignalWatch& signals,
                   std::FILE* progress)
    : address_(std::move(address)),
      downloads_(std::move(downloads)),
      signals_(signals),
      progress_(progress),
      start_(Clock::now()) {}

Micros LiveLine::Now() const {
  return std::chrono::duration_cast<Micros>(Clock::now() - start_);
}

Clock::time_point LiveLine::At(Micros when) const {
  return start_ + std::min(when, std::chrono::duration_cast<Micros>(run::kMaxCall));
}

bool LiveLine::Carrier() const {
  return connection_ != nullptr && connection_->Open();
}

void LiveLine::Connect() {
  Connection::Dialled dialled = Connection::Dial(address_, kConnectTimeout, signals_.Fd());
  if (!dialled.connection) throw NoConnection(dialled.why);
  connection_ = std::move(dialled.connection);
  facts_.connected = true;
}

void LiveLine::Close() {
  if (Carrier()) connection_->Close();
}

void LiveLine::Dial(std::string_view entry) {
  if (Carrier() || facts_.connected) return;  // one call a run, as a modem line takes one
  Connect();
  Note("(entry " + std::string(entry) + " stands for telnet " + address_.Shown() + ": connected)");
}

void LiveLine::HangUp() {
  if (!Carrier()) return;
  connection_->Close();
  facts_.callerHungUp = true;
}

// A signal ends the call where it stands: the line is dropped and every
// wait after it finds nothing.
bool LiveLine::Interrupted() {
  if (signals_.Caught() == 0) return false;
  if (facts_.endedBy.empty()) {
    facts_.endedBy = SignalWatch::Name(signals_.Caught());
    EndCall("(" + facts_.endedBy + ": the caller hangs up)");
  }
  return true;
}

void LiveLine::EndCall(std::string why) {
  if (Carrier()) connection_->Close();
  Note(std::move(why));
}

void LiveLine::Note(std::string text) {
  Arrival note;
  note.kind = Arrival::kNote;
  note.shown = std::move(text);
  note.at = Now();
  notes_.push_back(std::move(note));
}

void LiveLine::NoteBoardClosed() {
  if (facts_.boardHungUp || facts_.callerHungUp || !facts_.endedBy.empty()) return;
  if (connection_ == nullptr || !connection_->PeerClosed()) return;
  facts_.boardHungUp = true;
  connection_->Close();
  Note("(the board closed the connection)");
}

void LiveLine::Send(std::string_view bytes) {
  if (Interrupted() || !Carrier()) return;
  connection_->Send(bytes);
}

Arrival LiveLine::TextArrival(std::string text) {
  const std::string last = LastLine(text);
  if (!last.empty()) lastLine_ = last;
  Arrival arrival;
  arrival.text = text;
  arrival.shown = std::move(text);
  arrival.at = Now();
  return arrival;
}

std::optional<Arrival> LiveLine::Receive(Micros deadline) {
  Interrupted();
  if (notes_.empty() && buffer_.empty() && Carrier()) {
    const Connection::Woke woke = connection_->Wait(At(deadline));
    if (woke == Connection::Woke::kWake) Interrupted();
  }
  if (connection_ != nullptr) buffer_ += connection_->TakeData();
  if (!notes_.empty() && buffer_.empty()) {
    Arrival note = std::move(notes_.front());
    notes_.pop_front();
    return note;
  }
  if (buffer_.empty()) {
    NoteBoardClosed();
    if (notes_.empty()) return std::nullopt;
    Arrival note = std::move(notes_.front());
    notes_.pop_front();
    return note;
  }
  // More of the same piece may be on its way: take it until the board is
  // quiet, the piece is long or the wait is over.
  while (Carrier() && buffer_.size() < kPieceMost) {
    const Clock::time_point quiet = std::min(Clock::now() + kQuiet, At(deadline));
    if (connection_->Wait(quiet) != Connection::Woke::kData) break;
    buffer_ += connection_->TakeData();
  }
  // A prompt stands on its own after the lines before it, so that the
  // transcript shows it whole.
  size_t cut = std::min(buffer_.size(), kPieceMost);
  const size_t lastEnd = buffer_.find_last_of('\n', cut - 1);
  const bool linesBefore =
      lastEnd != std::string::npos && buffer_.find_first_not_of("\r\n ") < lastEnd;
  if (linesBefore && lastEnd + 1 < cut) cut = lastEnd + 1;
  std::string piece = buffer_.substr(0, cut);
  buffer_.erase(0, cut);
  return TextArrival(std::move(piece));
}

run::TransferResult LiveLine::ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                                       std::vector<Arrival>& taken) {
  if (Interrupted() || !Carrier()) return {false, 0, "the line was down"};
  std::unique_ptr<Transfer> receiver =
      MakeReceiver(ProtocolOfLetter(protocol.letter), downloads_, file);
  const Clock::time_point began = Clock::now();
  Progress progress(progress_, std::string(file));
  std::string foreign;
  receiver->Start(Now());
  // What came before the transfer started is the protocol's to look at.
  std::string bytes = std::exchange(buffer_, {});
  bool preamble = protocol.letter == 'A';
  std::string held;
  for (;;) {
    if (preamble && !bytes.empty()) {
      held += std::exchange(bytes, {});
      const size_t marker = held.find(kAsciiStarts);
      const size_t end = marker == std::string::npos ? marker : held.find('\n', marker);
      if (end != std::string::npos) {
        foreign += held.substr(0, end + 1);
        bytes = held.substr(end + 1);
        preamble = false;
      } else if (marker == std::string::npos && held.size() > kAsciiPreambleMost) {
        bytes = std::exchange(held, {});
        preamble = false;
      }
    }
    if (!bytes.empty()) {
      // A transfer may end inside what came (at ASCII's Ctrl-Z, Xmodem's
      // EOT): what follows its end is the board's text again.
      size_t from = 0;
      while (from < bytes.size() && !receiver->Finished()) {
        size_t end = bytes.find_first_of("\x04\x1a", from);
        end = end == std::string::npos ? bytes.size() : end + 1;
        receiver->Feed(std::string_view(bytes).substr(from, end - from), Now());
        from = end;
      }
      if (from < bytes.size()) buffer_ = bytes.substr(from) + buffer_;
      bytes.clear();
    }
    if (!receiver->Finished() && receiver->Deadline() <= Now()) receiver->Tick(Now());
    foreign += receiver->TakeForeign();
    if (std::string out = receiver->TakeOutput(); !out.empty() && Carrier()) {
      connection_->Send(out);
    }
    progress.Update(receiver->Bytes(), receiver->Size());
    if (onProgress_) {
      const std::string named = receiver->SavedAs();
      onProgress_(named.empty() ? std::string(file) : named, receiver->Bytes(), receiver->Size());
    }
    if (receiver->Finished()) break;
    if (Interrupted()) {
      receiver->Cancel("the caller ended the call with " + facts_.endedBy);
      continue;
    }
    if (!Carrier()) {
      receiver->Cancel("the board closed the connection");
      continue;
    }
    if (Now() >= run::kMaxCall) {
      receiver->Cancel("the call had run two hours");
      continue;
    }
    const Connection::Woke woke =
        connection_->Wait(At(std::min(receiver->Deadline(), run::kMaxCall)));
    if (woke == Connection::Woke::kData) bytes = connection_->TakeData();
  }
  progress.End();
  if (preamble) foreign += held;
  // The board's cancel or goodbye may still be on its way: give it to the
  // receiver's last output before the line is read as text again.
  if (std::string out = receiver->TakeOutput(); !out.empty() && Carrier()) connection_->Send(out);
  foreign += receiver->TakeForeign();
  if (!foreign.empty()) {
    Arrival arrival = TextArrival(std::move(foreign));
    taken.push_back(std::move(arrival));
  }
  if (!receiver->Succeeded()) return {false, 0, receiver->Why()};
  const std::string savedAs = receiver->SavedAs();
  std::string note = "(" + std::to_string(receiver->Bytes()) + " bytes in " +
                     Seconds(Clock::now() - began) + ", saved as " +
                     (downloads_ / savedAs).string();
  if (savedAs != file && protocol.letter != 'Y')
    note += ": " + std::string(file) + " was there already";
  Arrival saved;
  saved.kind = Arrival::kNote;
  saved.shown = note + ")";
  saved.at = Now();
  taken.push_back(std::move(saved));
  return {true, static_cast<long>(receiver->Bytes()), "", savedAs};
}

int LiveLine::Fd() const {
  return connection_ != nullptr ? connection_->Fd() : -1;
}

std::string LiveLine::TakeNow() {
  Interrupted();
  if (Carrier()) connection_->Wait(Clock::now());
  if (connection_ != nullptr) buffer_ += connection_->TakeData();
  if (buffer_.empty()) {
    NoteBoardClosed();
    return "";
  }
  const std::string last = LastLine(buffer_);
  if (!last.empty()) lastLine_ = last;
  return std::exchange(buffer_, {});
}

run::TransferResult LiveLine::SendFile(Protocol protocol, std::string name, std::string content) {
  if (Interrupted() || !Carrier()) return {false, 0, "the line was down"};
  std::unique_ptr<Transfer> sender = MakeSender(protocol, name, std::move(content));
  sender->Start(Now());
  std::string bytes = std::exchange(buffer_, {});
  for (;;) {
    if (!bytes.empty()) sender->Feed(std::exchange(bytes, {}), Now());
    if (!sender->Finished() && sender->Deadline() <= Now()) sender->Tick(Now());
    if (std::string out = sender->TakeOutput(); !out.empty() && Carrier()) connection_->Send(out);
    if (onProgress_) onProgress_(name, sender->Bytes(), sender->Size());
    if (sender->Finished()) break;
    if (Interrupted()) {
      sender->Cancel("the caller ended the call with " + facts_.endedBy);
      continue;
    }
    if (!Carrier()) {
      sender->Cancel("the board closed the connection");
      continue;
    }
    const Connection::Woke woke =
        connection_->Wait(At(std::min(sender->Deadline(), run::kMaxCall)));
    if (woke == Connection::Woke::kData) bytes = connection_->TakeData();
  }
  if (std::string out = sender->TakeOutput(); !out.empty() && Carrier()) connection_->Send(out);
  // What the board showed meanwhile is its text again.
  buffer_ = sender->TakeForeign() + buffer_;
  if (!sender->Succeeded()) return {false, 0, sender->Why()};
  return {true, static_cast<long>(sender->Bytes()), ""};
}

std::string LiveLine::Asking() const {
  if (!facts_.endedBy.empty()) return "the caller ended the call with " + facts_.endedBy;
  if (facts_.boardHungUp) return "the board had closed the connection";
  if (!Carrier()) return "the line was down";
  if (lastLine_.empty()) return "the board had shown nothing";
  return "the board was showing \"" + lastLine_ + "\"";
}

}  // namespace lw::call
