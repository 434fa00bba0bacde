// TempFolder: a fresh host folder for one test, removed with everything in it.
// TempVolumeTest: a fixture whose startup volume is such a folder.
#pragma once

#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::testing {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/varnolt-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // A test may have taken permissions away; give them back so that
    // everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string path(const std::string& relative) const { return path_ + "/" + relative; }

  /// Writes a file (and its folders) below the folder; returns its path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  void makeFolder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

 private:
  std::string path_;
};

/// Permission bits of a path (without following a final symbolic link).
inline mode_t permissionsOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return static_cast<mode_t>(-1);
  return info.st_mode & 07777;
}

class TempVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override { setVolumeRoot(volume_.path()); }
  void TearDown() override { setVolumeRoot("/"); }

  TempFolder volume_;
};

}  // namespace platform::testing
