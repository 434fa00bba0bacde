// The whole way of a scheduled task on the simulated Mac: the main
// application authenticates, ticks a scheduled task and quits (which writes
// the settings, the keychain item and the agent's login item); the agent,
// started later, finds the run due, runs it with the stored password, and
// records it.
#include "tests/sim/SimFixture.h"
#include "tests/support/ProgramUnderTest.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace simtest {
namespace {

using nlohmann::json;
using testsupport::ProgramUnderTest;

constexpr const char* kVarnolt = "/Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt";
constexpr const char* kAgent =
    "/Applications/Varnolt 4.7.4.app/Contents/Resources/VRN Schedule 4.7.4.app/Contents/MacOS/VRN Schedule";

class ScheduledRunTest : public SimTest {
 protected:
  static bool ok(const json& answer) { return answer.value("ok", false); }
  static json waitText(ProgramUnderTest& program, const std::string& window, const std::string& control,
                       const std::string& text) {
    return program.request({{"op", "waitText"}, {"window", window}, {"control", control}, {"contains", text},
                            {"timeoutMs", 60000}},
                           90000);
  }
  static bool waitForWindow(ProgramUnderTest& program, const std::string& name) {
    for (int attempt = 0; attempt < 300; ++attempt) {
      for (const auto& window : program.request({{"op", "windows"}}, 60000).value("windows", json::array())) {
        if (window.value("name", "") == name) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  /// Local date and time, days from now, as the programs' --clock option takes it.
  static std::string localDate(int daysFromNow, const char* time) {
    const std::time_t then = std::time(nullptr) + static_cast<std::time_t>(daysFromNow) * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text) + " " + time;
  }
  static int byteAt(const std::string& file, std::size_t offset) {
    return offset < file.size() ? static_cast<unsigned char>(file[offset]) : -1;
  }
};

TEST_F(ScheduledRunTest, TheAgentRunsWhatTheMainApplicationScheduled) {
  const std::string volume = makeVolume({}, true);
  {
    ProgramUnderTest varnolt(automationLauncher({"run", volume, "--", kVarnolt, "--automation"}), {});
    ASSERT_TRUE(waitForWindow(varnolt, "fileVaultWarningWnd"));
    varnolt.request({{"op", "key"}, {"window", "fileVaultWarningWnd"}, {"key", "return"}}, 60000);
    varnolt.request({{"op", "mouse"}, {"window", "mainWnd"}, {"control", "lockCanvas"}, {"event", "down"}}, 60000);
    varnolt.request({{"op", "setText"}, {"window", "passWnd"}, {"control", "pass"}, {"text", "alice"}}, 60000);
    varnolt.request({{"op", "click"}, {"window", "passWnd"}, {"control", "ok"}}, 60000);
    ASSERT_TRUE(ok(waitText(varnolt, "mainWnd", "passStat", "un-authenticate")));
    varnolt.request({{"op", "tab"}, {"window", "mainWnd"}, {"control", "TabPanel1"}, {"page", "Schedule"}}, 60000);
    ASSERT_TRUE(ok(varnolt.request({{"op", "click"}, {"window", "mainWnd"}, {"control", "schedulePerm"}}, 60000)));
    ASSERT_TRUE(ok(varnolt.request({{"op", "choose"}, {"window", "mainWnd"}, {"control", "interval"}, {"text", "Weekly"}},
                                   60000)));
    ASSERT_TRUE(ok(varnolt.request({{"op", "menu"}, {"item", "fileQuit"}}, 60000)));
    EXPECT_EQ(varnolt.finish(60000), 0);
  }
  // The agent is a login item of alice now.
  EXPECT_NE(readInVolume(volume, "/Users/alice/Library/Preferences/loginwindow.plist")
                .find("Resources/VRN Schedule 4.7.4.app</string>"),
            std::string::npos);

  // Eight days later the weekly run is due.
  ProgramUnderTest agent(
      automationLauncher({"run", volume, "--", kAgent, "--automation", "--clock", "manual", localDate(8, "10:00:00")}),
      {});
  ASSERT_TRUE(ok(agent.request({{"op", "advance"}, {"ms", 30000}}, 60000)));
  ASSERT_TRUE(waitForWindow(agent, "mainWnd")) << "the run window counts down";
  ASSERT_TRUE(ok(agent.request({{"op", "click"}, {"window", "mainWnd"}, {"control", "continue"}}, 60000)));
  const json done = waitText(agent, "mainWnd", "StaticText2", "Schedule Complete!");
  EXPECT_TRUE(ok(done)) << done.dump();
  agent.request({{"op", "click"}, {"window", "mainWnd"}, {"control", "continue"}}, 60000);  // Close
  agent.request({{"op", "menu"}, {"item", "fileQuit"}}, 60000);
  EXPECT_EQ(agent.finish(60000), 0);

  // The repair ran with the stored password, and the run was recorded.
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/Applications/Utilities"), 0775u);
  const std::string settings = readInVolume(volume, "/Users/alice/Library/Preferences/Varnolt Preferences");
  EXPECT_EQ(settings.size(), 921U) << "written by the agent";
  EXPECT_EQ(byteAt(settings, 280), 1) << "a task run has completed";
  EXPECT_EQ(byteAt(settings, 910), 1) << "the repair stays scheduled";
  EXPECT_NE(readInVolume(volume, "/Library/Logs/Console/501/console.log").find("PERMISSIONS"), std::string::npos);
}

}  // namespace
}  // namespace simtest
