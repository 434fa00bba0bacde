// The settings reader fuzz target's seed corpus, run through the same
// harness by the normal builds, so that every compiler and sanitizer build
// reads those files too.
#include "fuzz/SettingsReaderHarness.h"

#include "platform/Files.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

class SettingsCorpusTest : public platform::testing::ManualLoopTest {};

TEST_F(SettingsCorpusTest, EverySeedIsReadByEveryReader) {
  platform::testing::TempFolder volume;
  fuzzing::SettingsReaderHarness harness(volume.path());
  std::map<std::string, fuzzing::ReaderResults> results;
  for (const auto& entry : std::filesystem::directory_iterator(SETTINGS_CORPUS_DIR)) {
    const std::optional<std::string> bytes = platform::readFile(entry.path().string());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    results[entry.path().filename().string()] = harness.run(*bytes);
  }
  ASSERT_GE(results.size(), 5U);
  EXPECT_EQ(results["main-4.7.4"].mainVersion, "4.7.4");
  EXPECT_EQ(results["agent-4.7.4"].agentOldSch, "weekly");
  EXPECT_EQ(results["older-3.1-with-password"].mainVersion, "3.1");
  EXPECT_EQ(results["cut-inside-version"].mainVersion, "");
  // A length byte of 255 reads on past the slot, over the fields behind it.
  EXPECT_EQ(results["texts-past-their-slots"].agentOldSch.size(), 255U);
}

}  // namespace
