#include "call/live_line.h"

#include <algorithm>

#include "call/connection.h"
#include "call/download.h"
#include "call/progress.h"
#include "call/protocol_letter.h"
#include "run/interpreter.h"

namespace lw::call {

namespace {

using run::Arrival;

// One piece of the transcript holds at most this much.
constexpr size_t kPieceMost = 4096;
constexpr size_t kAskingMost = 60;

// How a control byte shows: ^X.
void AddShown(std::string& shown, char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127) {
    shown += '^';
    shown += static_cast<char>(u == 127 ? '?' : u + 64);
  } else {
    shown += c;
  }
}

bool Blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string Seconds(Micros span) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(span).count());
  return text;
}

}  // namespace

LiveLine::LiveLine(Address address, std::filesystem::path downloads, const SignalWatch& signals,
                   std::FILE* progress, std::unique_ptr<Edge> edge)
    : address_(std::move(address)),
      downloads_(std::move(downloads)),
      signals_(signals),
      progress_(progress),
      edge_(edge ? std::move(edge) : std::make_unique<SocketEdge>(kConnectTimeout, signals.Fd())) {}

Micros LiveLine::Now() const {
  return edge_->Now();
}

Micros LiveLine::At(Micros when) const {
  return std::min(when, std::chrono::duration_cast<Micros>(run::kMaxCall));
}

bool LiveLine::Carrier() const {
  return wire_ != nullptr && wire_->Open();
}

void LiveLine::Connect() {
  wire_ = edge_->Dial(address_);
  facts_.connected = true;
}

void LiveLine::Close() {
  if (Carrier()) wire_->Close();
}

void LiveLine::Dial(std::string_view entry) {
  if (Carrier() || facts_.connected) return;  // one call a run, as a modem line takes one
  Connect();
  const bool raw = address_.framing == Address::Framing::kRaw;
  Note("(entry " + std::string(entry) + " stands for " + (raw ? "raw TCP " : "telnet ") +
       address_.Shown() + ": connected)");
}

void LiveLine::HangUp() {
  if (!Carrier()) return;
  wire_->Close();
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
  if (Carrier()) wire_->Close();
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
  if (wire_ == nullptr || !wire_->PeerClosed()) return;
  facts_.boardHungUp = true;
  wire_->Close();
  Note("(the board closed the connection)");
}

void LiveLine::Send(std::string_view bytes) {
  if (Interrupted() || !Carrier()) return;
  wire_->Send(bytes);
}

std::string LiveLine::Take(bool inTransfer) {
  std::string data = wire_->TakeData();
  if (tap_ && !data.empty()) tap_(data, inTransfer);
  return data;
}

void LiveLine::Follow(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!Blank(screenLine_)) lastLine_ = screenLine_;
      screenLine_.clear();
    } else if (c == '\b') {
      if (!screenLine_.empty()) screenLine_.pop_back();
    } else {
      AddShown(screenLine_, c);
    }
  }
  // Only the end of a long line can be shown.
  if (screenLine_.size() > 4 * kAskingMost) {
    screenLine_.erase(0, screenLine_.size() - 2 * kAskingMost);
  }
}

std::string LiveLine::Shorten(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') {
      if (leftOut_ > 0) {
        shown += " ... (" + std::to_string(leftOut_) + " more bytes of this line)";
        leftOut_ = 0;
      }
      shownRun_ = 0;
      shown += c;
    } else if (shownRun_ < kShownLineMost) {
      ++shownRun_;
      shown += c;
    } else {
      ++leftOut_;
    }
  }
  return shown;
}

Arrival LiveLine::TextArrival(std::string text) {
  Follow(text);
  Arrival arrival;
  arrival.shown = Shorten(text);
  arrival.text = std::move(text);
  arrival.at = Now();
  return arrival;
}

std::optional<Arrival> LiveLine::NextNote() {
  if (notes_.empty()) return std::nullopt;
  Arrival note = std::move(notes_.front());
  notes_.pop_front();
  return note;
}

std::optional<Arrival> LiveLine::Receive(Micros deadline) {
  Interrupted();
  // Once the wait is over only what came already is handed on, however
  // much more is coming.
  const bool due = Now() >= deadline;
  if (notes_.empty() && buffer_.empty() && Carrier() && !due) {
    const Wire::Woke woke = wire_->Wait(At(deadline));
    if (woke == Wire::Woke::kWake) Interrupted();
  }
  // What the wire has read already is handed on, due or not; only a wait
  // that is not over reads more.
  if (wire_ != nullptr) buffer_ += Take(false);
  if (!notes_.empty() && buffer_.empty()) return NextNote();
  if (buffer_.empty()) {
    NoteBoardClosed();
    if (notes_.empty() && leftOut_ > 0) {
      // The wait is over in the middle of a long line: how much of it the
      // transcript left out so far.
      Note("(" + std::to_string(std::exchange(leftOut_, 0)) + " more bytes of the line above)");
    }
    return NextNote();
  }
  // More of the same piece may be on its way: take it until the board is
  // quiet, the piece is long or the wait is over.
  while (Carrier() && buffer_.size() < kPieceMost && !due) {
    const Micros quiet = std::min(Now() + std::chrono::duration_cast<Micros>(kQuiet), At(deadline));
    if (wire_->Wait(quiet) != Wire::Woke::kData) break;
    buffer_ += Take(false);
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

run::TransferResult LiveLine::ReceiveFile(const lines::ProtocolCode& protocol,
                                          std::string_view file, std::vector<Arrival>& taken) {
  if (Interrupted() || !Carrier()) return {false, 0, "the line was down"};
  std::unique_ptr<Download> receiver =
      MakeDownload(ProtocolOfLetter(protocol.letter), downloads_, file);
  const Micros began = Now();
  const bool telnetBefore = TelnetSeen() || address_.framing == Address::Framing::kRaw;
  Progress progress(progress_, std::string(file));
  std::string foreign;
  long long foreignLeftOut = 0;
  const auto keep = [&](std::string more) {
    const size_t room = kForeignMost - std::min(kForeignMost, foreign.size());
    foreign.append(more, 0, std::min(room, more.size()));
    foreignLeftOut += static_cast<long long>(more.size() - std::min(room, more.size()));
  };
  bool cameDuring = false, cancelled = false;
  receiver->Start(Now());
  // What came before the transfer started is the protocol's to look at.
  std::string bytes = std::exchange(buffer_, {});
  for (;;) {
    if (!bytes.empty()) {
      // A transfer may end inside what came: what follows its end is the
      // board's text again.
      size_t from = 0;
      while (from < bytes.size() && !receiver->Finished()) {
        size_t end = bytes.find_first_of(receiver->EndMarks(), from);
        end = end == std::string::npos ? bytes.size() : end + 1;
        receiver->Feed(std::string_view(bytes).substr(from, end - from), Now());
        from = end;
      }
      if (from < bytes.size()) buffer_ = bytes.substr(from) + buffer_;
      bytes.clear();
    }
    if (!receiver->Finished() && receiver->Deadline() <= Now()) receiver->Tick(Now());
    keep(receiver->TakeForeign());
    if (std::string out = receiver->TakeOutput(); !out.empty() && Carrier()) {
      wire_->Send(out);
    }
    // The line names the file as it will be on the disk, once one has begun.
    if (!receiver->Current().empty()) {
      progress.Rename(receiver->Current());
      progress.Update(receiver->Bytes(), receiver->Size());
      if (onProgress_) onProgress_(receiver->Current(), receiver->Bytes(), receiver->Size());
    }
    if (receiver->Finished()) break;
    cancelled = true;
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
    cancelled = false;
    const Wire::Woke woke = wire_->Wait(At(std::min(receiver->Deadline(), run::kMaxCall)));
    if (woke == Wire::Woke::kData) bytes = Take(true);
    cameDuring = cameDuring || !bytes.empty();
  }
  progress.End();
  // The board's cancel or goodbye may still be on its way: give it to the
  // receiver's last output before the line is read as text again.
  if (std::string out = receiver->TakeOutput(); !out.empty() && Carrier()) wire_->Send(out);
  keep(receiver->TakeForeign());
  if (foreignLeftOut > 0) {
    foreign += "\r\n... (" + std::to_string(foreignLeftOut) + " more bytes of the board's text)";
  }
  if (!foreign.empty()) {
    Arrival arrival = TextArrival(std::move(foreign));
    taken.push_back(std::move(arrival));
  }
  run::TransferResult result;
  for (const Download::Saved& saved : receiver->Files()) {
    result.saved.push_back({saved.name, saved.bytes, saved.namedBySender});
    result.bytes += static_cast<long>(saved.bytes);
  }
  if (!result.saved.empty()) {
    std::string names;
    for (const run::SavedFile& saved : result.saved)
      names += (names.empty() ? "" : ", ") + (downloads_ / saved.name).string();
    std::string note = "(" + std::to_string(result.bytes) + " bytes in " + Seconds(Now() - began) +
                       ", saved as " + names;
    if (result.saved.size() == 1 && result.saved.front().name != file && protocol.letter != 'Y')
      note += ": " + std::string(file) + " was there already";
    Arrival saved;
    saved.kind = Arrival::kNote;
    saved.shown = note + ")";
    saved.at = Now();
    taken.push_back(std::move(saved));
  }
  result.received = receiver->Succeeded();
  if (!result.received) {
    result.why = receiver->Why();
    // A board on a raw TCP port sends its 0xFF bytes and its CR NUL as
    // they are, and telnet eats them: the blocks come in spoilt.
    if (!telnetBefore && cameDuring && !cancelled && !receiver->StoreFailed()) {
      result.why += " (the board sent nothing of telnet's: it may not speak telnet; try raw://" +
                    address_.Shown() + ")";
    }
    if (receiver->Unsaved() != file) result.failed = receiver->Unsaved();
  }
  return result;
}

int LiveLine::Fd() const {
  return wire_ != nullptr && wire_->Open() ? wire_->Fd() : -1;
}

std::string LiveLine::TakeNow() {
  Interrupted();
  if (Carrier()) wire_->Wait(Now());
  if (wire_ != nullptr) buffer_ += Take(false);
  if (buffer_.empty()) {
    NoteBoardClosed();
    return "";
  }
  Follow(buffer_);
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
    if (std::string out = sender->TakeOutput(); !out.empty() && Carrier()) wire_->Send(out);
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
    if (wire_->Wait(At(std::min(sender->Deadline(), run::kMaxCall))) == Wire::Woke::kData) {
      bytes = Take(true);
    }
  }
  if (std::string out = sender->TakeOutput(); !out.empty() && Carrier()) wire_->Send(out);
  // What the board showed meanwhile is its text again.
  buffer_ = sender->TakeForeign() + buffer_;
  if (!sender->Succeeded()) return {false, 0, sender->Why()};
  return {true, static_cast<long>(sender->Bytes()), ""};
}

std::string LiveLine::Asking() const {
  if (!facts_.endedBy.empty()) return "the caller ended the call with " + facts_.endedBy;
  if (facts_.boardHungUp) return "the board had closed the connection";
  if (!Carrier()) return "the line was down";
  std::string last = Blank(screenLine_) ? lastLine_ : screenLine_;
  while (!last.empty() && last.back() == ' ') last.pop_back();
  if (last.empty()) return "the board had shown nothing";
  if (last.size() > kAskingMost) last = "..." + last.substr(last.size() - kAskingMost + 3);
  return "the board was showing \"" + last + "\"";
}

}  // namespace lw::call
