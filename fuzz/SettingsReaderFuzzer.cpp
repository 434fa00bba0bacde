// libFuzzer target: any bytes as the settings file, read by every reader.
// The sanitizers catch a read out of bounds or undefined behaviour; the
// harness aborts when a readable file is refused.
#include "fuzz/SettingsReaderHarness.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::string& volumePath() {
  static std::string path;
  return path;
}

std::unique_ptr<fuzzing::SettingsReaderHarness>& harness() {
  static std::unique_ptr<fuzzing::SettingsReaderHarness> instance;
  return instance;
}

void removeVolume() {
  harness().reset();
  std::error_code ignored;
  if (!volumePath().empty()) std::filesystem::remove_all(volumePath(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/varnolt-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  volumePath() = pattern;
  harness() = std::make_unique<fuzzing::SettingsReaderHarness>(pattern);
  std::atexit(removeVolume);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  harness()->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
