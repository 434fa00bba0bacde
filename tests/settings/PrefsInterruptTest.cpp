// Writes that are interrupted or fail half-way: the settings file on disk is
// always a whole file, the old one or the new one.
#include "settings/Prefs.h"

#include "tests/support/SettingsVolume.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using settings::AgentSettings;
using settings::MainSettings;
using testsupport::SettingsVolumeTest;

class PrefsInterruptTest : public SettingsVolumeTest {
 protected:
  // Both records are set up so that the main and agent files differ in content as well as in
  // length; a non-empty adminPass keeps the keychain out of the writes.
  void SetUp() override {
    SettingsVolumeTest::SetUp();
    makePreferencesFolder();
    main_.newSch = "weekly";
    main_.optType = "auto";
    main_.NETmanUp = 48000;
    main_.adminPass = "keeps the keychain out of the writes";
    agent_.newSch = "monthly";
    agent_.optType = "man";
    agent_.NETmanUp = 65536;
  }
  // A missing file reads as empty text, which equals neither record, so a missing file also fails
  // the checks.
  static std::string fileBytes() {
    return platform::readFile(settings::prefsFile().POSIXPath()).value_or("");
  }

  MainSettings main_;
  AgentSettings agent_;
};

TEST_F(PrefsInterruptTest, AKillDuringAWriteLeavesTheOldOrTheNewFile) {
  ASSERT_TRUE(settings::writeAgentPrefs(agent_));
  const std::string agentFile = fileBytes();
  ASSERT_TRUE(settings::writeMainPrefs(main_, {}));
  const std::string mainFile = fileBytes();
  // The two whole files a reader may find are captured once; their sizes confirm which program
  // wrote each.
  ASSERT_EQ(mainFile.size(), 930U);
  ASSERT_EQ(agentFile.size(), 921U);

  // The seed is shown with any failure so that the pauses of a failing run can be repeated.
  std::random_device seed;
  const unsigned seedValue = seed();
  SCOPED_TRACE("random seed " + std::to_string(seedValue));
  std::mt19937 random(seedValue);
  std::uniform_int_distribution<int> pauseMicroseconds(0, 5000);
  for (int round = 0; round < 40; ++round) {
    // Each round forks a child that alternates the two programs' writes, and the parent kills it
    // after a random pause of up to 5 ms.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The two programs' writes, one after the other, until killed.
      for (int i = 0; i < 100000; ++i) {
        settings::writeMainPrefs(main_, {});
        settings::writeAgentPrefs(agent_);
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
    // SIGKILL cannot be caught or ignored, so the child stops wherever it is, possibly in the
    // middle of a write.
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);

    const std::string now = fileBytes();
    // Whatever moment the kill hit, the file must be exactly one of the two whole records.
    ASSERT_TRUE(now == mainFile || now == agentFile)
        << "round " << round << ": a file of " << now.size() << " bytes that is neither write";
  }
}

TEST_F(PrefsInterruptTest, AWriteThatFailsHalfWayLeavesThePreviousFileExactlyAsItWas) {
  ASSERT_TRUE(settings::writeAgentPrefs(agent_));
  const std::string before = fileBytes();

  // A child whose files may not grow past 100 bytes: the new file cannot be
  // written whole.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // With SIGXFSZ ignored, growing past the limit makes the write call fail instead of killing
    // the child, so writeMainPrefs returns and its result becomes the exit status: 0 when it
    // reported failure.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = settings::writeMainPrefs(main_, {});
    _exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer reported success";
  EXPECT_EQ(fileBytes(), before);
  // Only the settings file remains in the Preferences folder after the failed write.
  EXPECT_EQ(platform::preferencesFolder().Count(), 1) << "no temporary file is left behind";
}

}  // namespace
