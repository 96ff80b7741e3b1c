/*
 * Carries a receiver's file events into a store, so that what comes over the line ends up as saved
 * files. Start, Feed, Tick and Cancel each let the receiver act first and then run Apply, which
 * empties the event queue before they return. When the store refuses something, the reason is kept
 * in failure_, the receiver is cancelled and later events no longer write.
 */
#include "call/download.h"

#include "platform/os/posix_calls.h"

namespace lw::call {

Download::Download(std::unique_ptr<Transfer> receiver, std::unique_ptr<DownloadStore> store,
                   std::string scriptName)
    : receiver_(std::move(receiver)),
      store_(std::move(store)),
      script_name_(std::move(scriptName)) {}

void Download::Start(Micros now) {
  receiver_->Start(now);
  Apply();
}

void Download::Feed(std::string_view bytes, Micros now) {
  receiver_->Feed(bytes, now);
  Apply();
}

void Download::Tick(Micros now) {
  receiver_->Tick(now);
  Apply();
}

void Download::Cancel(std::string why) {
  receiver_->Cancel(std::move(why));
  Apply();
}

std::string Download::SavedAs() const {
  std::string names;
  for (const Saved& file : saved_) names += (names.empty() ? "" : ", ") + file.name;
  return names;
}

void Download::Refuse(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  receiver_->Cancel(why);
}

// Hands each event to the store, until the receiver has none left: a refusal
// cancels the receiver, whose own refusal of the file follows.
void Download::Apply() {
  for (std::vector<FileEvent> events = receiver_->TakeEvents(); !events.empty();
       events = receiver_->TakeEvents()) {
    for (FileEvent& event : events) {
      // Tested before failure_, because the receiver's refusal that follows a cancel must still
      // reach Drop.
      if (event.kind == FileEvent::kRefused) {
        store_->Drop();
        continue;
      }
      // The batch in hand may hold more events after a refusal: with data, data, end and the first
      // write refused, the other two do nothing.
      if (!failure_.empty()) continue;
      switch (event.kind) {
        case FileEvent::kBegins: {
          const bool named = !event.name.empty();
          named_by_sender_ = named;
          // Xmodem, for one, sends no file name; the script's name then stands in, and the store
          // is told which of the two it got.
          const std::string& name = named ? event.name : script_name_;
          // A refused name is never shown: it may hold anything.
          if (!store_->Begin(name, named ? NamedBy::kSender : NamedBy::kScript, event.size)) {
            Refuse(store_->Why());
          } else {
            current_ = store_->Name();
            unsaved_ = store_->Asked();
          }
          break;
        }
        case FileEvent::kData:
          if (!store_->Write(event.bytes)) Refuse(store_->Why());
          break;
        case FileEvent::kEnds: {
          // Taken before Finish, so the count is that of the file as written, whatever finishing
          // does to the store.
          const long long bytes = store_->Bytes();
          if (!store_->Finish()) {
            Refuse(store_->Why());
            break;
          }
          saved_.push_back({store_->SavedAs(), bytes, named_by_sender_});
          // The name it was saved under replaces the one noted at the start.
          current_ = store_->SavedAs();
          unsaved_.clear();
          break;
        }
        case FileEvent::kRefused:
          break;
      }
    }
  }
}

std::unique_ptr<Download> MakeDownload(Protocol protocol, const std::filesystem::path& downloads,
                                       std::string_view scriptFileName) {
  return MakeDownload(protocol, downloads, scriptFileName, PosixCalls::System());
}

std::unique_ptr<Download> MakeDownload(Protocol protocol, const std::filesystem::path& downloads,
                                       std::string_view scriptFileName, PosixCalls& calls) {
  return std::make_unique<Download>(MakeReceiver(protocol),
                                    std::make_unique<DownloadStore>(downloads, calls),
                                    std::string(scriptFileName));
}

}  // namespace lw::call
