/*
 * Owns the open script file and stamps each RuntimeError from its create, write and close calls
 * with a location, rethrowing the same exception object; Abandon swallows errors instead.
 */
#include "script/script_file.h"

#include "platform/errors.h"

namespace lw {

namespace {

template <typename Action>
void At(int location, Action&& action) {
  try {
    action();
  } catch (RuntimeError& error) {
    error.location = location;
    throw;
  }
}

}  // namespace

void ScriptFile::Create(FileSystem& files, const std::string& name) {
  Abandon();
  At(where::kCreate, [&] { file_ = files.Create(name); });
}

void ScriptFile::WriteLine(int location, std::string_view line) {
  if (!file_) throw RuntimeError(code::kOtherError, location);
  At(location, [&] { file_->WriteLine(line); });
}

void ScriptFile::Close() {
  if (!file_) return;
  // Moving the pointer out first leaves IsOpen false even when closing throws.
  auto file = std::move(file_);
  At(where::kClose, [&] { file->Close(); });
}

void ScriptFile::Abandon() noexcept {
  if (!file_) return;
  auto file = std::move(file_);
  try {
    file->Close();
  } catch (...) {
  }
}

}  // namespace lw
