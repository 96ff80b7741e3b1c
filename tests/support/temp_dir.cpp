/*
 * Makes a uniquely named directory for a test and deletes it again, with a separate way of
 * claiming the name on Windows.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lw::test {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp there: a random name, taken only if no one has it yet.
  std::random_device random;
  std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "logwright-%06x", digits(random));
    std::filesystem::path candidate = std::filesystem::temp_directory_path() / leaf;
    // Returns false when the directory already exists, so a name in use leads to another attempt.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "logwright-XXXXXX").string();
  // Writes the chosen name over the X's in place, hence the modifiable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal needs the owner's rights on the directory, which a test may have taken away. The
  // error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Read(const std::string& name) const {
  // Binary mode keeps CR LF as written.
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace lw::test
