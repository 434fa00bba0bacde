// SettingsReaderHarness: runs every reader of the settings file over one
// input, as the fuzz target and the corpus test do. It lays out a private
// startup volume whose user has a Preferences folder and a keychain holding
// the password (so every reader reads the whole record and none writes) and
// whose console log cannot be created (so a long run leaves no growing log
// behind), and makes it the startup volume.
#pragma once

#include <string>
#include <string_view>

namespace fuzzing {

/// What the readers made of one input, for checks that need more than "no
/// crash".
struct ReaderResults {
  bool mainRead = false;  // the main application's reader did not ask to quit
  std::string mainVersion;
  std::string agentOldSch;  // as the agent's re-read without dates found it
};

class SettingsReaderHarness {
 public:
  /// volume: an empty host folder that becomes the startup volume.
  explicit SettingsReaderHarness(const std::string& volume);
  ~SettingsReaderHarness();
  SettingsReaderHarness(const SettingsReaderHarness&) = delete;
  SettingsReaderHarness& operator=(const SettingsReaderHarness&) = delete;

  /// Makes bytes the settings file and reads it with each reader.
  ReaderResults run(std::string_view bytes);
};

}  // namespace fuzzing
