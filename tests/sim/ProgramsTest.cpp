// The programs on the simulated Mac, driven through their automation front
// end from outside the sandbox: they find the system without --volume and
// act on the volume only.
#include "tests/sim/SimFixture.h"
#include "tests/support/ProgramUnderTest.h"

#include <chrono>
#include <thread>

namespace simtest {
namespace {

using testsupport::ProgramUnderTest;

// Executable path inside the simulated volume; each test launches it through automationLauncher,
// so it runs inside the sandbox.
constexpr const char* kVarnolt = "/Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt";

class ProgramsTest : public SimTest {
 protected:
  // A missing windows array or a window without a name counts as no match instead of throwing,
  // because value supplies defaults.
  static bool hasWindow(const nlohmann::json& answer, const std::string& name) {
    for (const auto& window : answer.value("windows", nlohmann::json::array())) {
      if (window.value("name", "") == name) return true;
    }
    return false;
  }
  /// Asks for the windows until one of that name shows (the check runs on
  /// real time).
  static bool waitForWindow(ProgramUnderTest& program, const std::string& name) {
    // 300 attempts with 100 ms sleeps give at least 30 s of waiting on top of the requests
    // themselves.
    for (int attempt = 0; attempt < 300; ++attempt) {
      if (hasWindow(program.request({{"op", "windows"}}, 60000), name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(ProgramsTest, VarnoltStartsOnTheSystemItFindsAndSavesItsSettingsThere) {
  const std::string volume = makeVolume({}, true);
  // The launcher runs the program inside the volume's sandbox with --automation, and each request
  // then sends it one JSON operation.
  ProgramUnderTest varnolt(automationLauncher({"run", volume, "--", kVarnolt, "--automation"}), {});
  const nlohmann::json windows = varnolt.request({{"op", "windows"}}, 60000);
  ASSERT_TRUE(windows.value("ok", false)) << windows.dump();
  EXPECT_TRUE(hasWindow(windows, "mainWnd")) << windows.dump();
  const nlohmann::json quit = varnolt.request({{"op", "menu"}, {"item", "fileQuit"}}, 60000);
  EXPECT_TRUE(quit.value("ok", false)) << quit.dump();
  // After the quit menu item, the program must exit with status 0.
  EXPECT_EQ(varnolt.finish(60000), 0);
  // Quitting writes the settings file into the simulated user's Preferences, and the test checks
  // it through the host path.
  EXPECT_TRUE(platform::FolderItem(volume + "/Users/alice/Library/Preferences/Varnolt Preferences").Exists());
  // Its console lines go to alice's console log on the simulated volume.
  EXPECT_NE(readInVolume(volume, "/Library/Logs/Console/501/console.log").find("Keychain"),
            std::string::npos);
}

TEST_F(ProgramsTest, AuthenticationChecksThePasswordWithTheSystemsLogin) {
  // This volume gets a login password that differs from the first password tried below, so that
  // first try must fail.
  const std::string volume = makeVolume({"--password", "Open sesame"}, true);
  ProgramUnderTest varnolt(automationLauncher({"run", volume, "--", kVarnolt, "--automation"}), {});
  const auto tryPassword = [&](const std::string& password) {
    varnolt.request({{"op", "setText"}, {"window", "passWnd"}, {"control", "pass"}, {"text", password}},
                    60000);
    varnolt.request({{"op", "click"}, {"window", "passWnd"}, {"control", "ok"}}, 60000);
  };
  // A first start shows the FileVault warning in front of the main window.
  ASSERT_TRUE(waitForWindow(varnolt, "fileVaultWarningWnd"));
  varnolt.request({{"op", "key"}, {"window", "fileVaultWarningWnd"}, {"key", "return"}}, 60000);
  // Pressing in the lock area brings up the password window that tryPassword fills in and
  // confirms.
  varnolt.request({{"op", "mouse"}, {"window", "mainWnd"}, {"control", "lockCanvas"}, {"event", "down"}},
                  60000);

  tryPassword("alice");
  // A wrong password opens an error window, which is dismissed with return before the second try.
  ASSERT_TRUE(waitForWindow(varnolt, "passErrorWnd"));
  varnolt.request({{"op", "key"}, {"window", "passErrorWnd"}, {"key", "return"}}, 60000);

  tryPassword("Open sesame");
  // The status text offering un-authentication is the sign that the check passed. The program
  // itself waits up to 30000 ms for it, inside the 60000 ms request.
  const nlohmann::json unlocked = varnolt.request({{"op", "waitText"},
                                                   {"window", "mainWnd"},
                                                   {"control", "passStat"},
                                                   {"contains", "un-authenticate"},
                                                   {"timeoutMs", 30000}},
                                                  60000);
  EXPECT_TRUE(unlocked.value("ok", false)) << unlocked.dump();
  EXPECT_EQ(varnolt.finish(60000), 0);
  // The privilege set-up after the check ran its chmods through sudo.
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/Library/Preferences"), 0774u);
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/Library/Application Support"), 0774u);
}

TEST_F(ProgramsTest, ARepairRunsTheSystemsToolWithThePasswordAndFixesTheVolume) {
  // Without --password, the password typed below is accepted, unlike in the test above.
  const std::string volume = makeVolume({}, true);
  const std::string broken = volume + "/Applications/Utilities";
  // The mode lacks group write, and the repair is expected to raise it to 0775.
  ASSERT_EQ(platform::testing::permissionsOf(broken), 0755u) << "the new volume has this mode off";
  ProgramUnderTest varnolt(automationLauncher({"run", volume, "--", kVarnolt, "--automation"}), {});
  ASSERT_TRUE(waitForWindow(varnolt, "fileVaultWarningWnd"));
  varnolt.request({{"op", "key"}, {"window", "fileVaultWarningWnd"}, {"key", "return"}}, 60000);
  varnolt.request({{"op", "mouse"}, {"window", "mainWnd"}, {"control", "lockCanvas"}, {"event", "down"}}, 60000);
  varnolt.request({{"op", "setText"}, {"window", "passWnd"}, {"control", "pass"}, {"text", "alice"}}, 60000);
  varnolt.request({{"op", "click"}, {"window", "passWnd"}, {"control", "ok"}}, 60000);
  ASSERT_TRUE(varnolt
                  .request({{"op", "waitText"}, {"window", "mainWnd"}, {"control", "passStat"},
                            {"contains", "un-authenticate"}, {"timeoutMs", 30000}},
                           60000)
                  .value("ok", false));
  // The repair button lives on the Permissions page, so that page is shown before the click.
  varnolt.request({{"op", "tab"}, {"window", "mainWnd"}, {"control", "TabPanel1"}, {"page", "Permissions"}}, 60000);
  ASSERT_TRUE(varnolt.request({{"op", "click"}, {"window", "mainWnd"}, {"control", "permButton"}}, 60000)
                  .value("ok", false));
  // The request bound of 90000 is longer than the program's own 60000 ms wait, so the program's
  // answer comes first and can be dumped.
  const nlohmann::json done = varnolt.request({{"op", "waitText"},
                                               {"window", "mainWnd"},
                                               {"control", "permOutput"},
                                               {"contains", "Permissions repaired."},
                                               {"timeoutMs", 60000}},
                                              90000);
  EXPECT_TRUE(done.value("ok", false)) << done.dump();
  const std::string output =
      varnolt.request({{"op", "control"}, {"window", "mainWnd"}, {"control", "permOutput"}}, 60000)["control"]["text"];
  // The log must name the folder whose mode was off, and afterwards the button must read Repair
  // again.
  EXPECT_NE(output.find("Permissions differ on ./Applications/Utilities"), std::string::npos) << output;
  EXPECT_EQ(varnolt.request({{"op", "control"}, {"window", "mainWnd"}, {"control", "permButton"}}, 60000)
                ["control"]["caption"],
            "Repair");
  varnolt.request({{"op", "menu"}, {"item", "fileQuit"}}, 60000);
  EXPECT_EQ(varnolt.finish(60000), 0);
  // Group write was added by the tool, which ran through sudo with the typed password.
  EXPECT_EQ(platform::testing::permissionsOf(broken), 0775u);
  // The password typed went through sudo, never into the console log.
  EXPECT_EQ(readInVolume(volume, "/Library/Logs/Console/501/console.log").find("alice'"), std::string::npos);
}

TEST_F(ProgramsTest, TheUninstallerRemovesTheInstalledCopy) {
  const std::string volume = makeVolume({}, true);
  // The uninstaller talks through alerts: an alert request returns the alert now shown, and answer
  // presses one of its buttons by title.
  ProgramUnderTest uninstaller(
      automationLauncher({"run", volume, "--", "/Applications/Uninstall Varnolt", "--automation"}), {});
  const nlohmann::json asked = uninstaller.request({{"op", "alert"}}, 60000);
  // The JSON pointer reads alert.title, and an empty string stands in when it is missing.
  ASSERT_EQ(asked.value("/alert/title"_json_pointer, ""), "Uninstalling Varnolt") << asked.dump();
  ASSERT_TRUE(uninstaller.request({{"op", "answer"}, {"button", "Uninstall"}}, 60000).value("ok", false));
  const nlohmann::json done = uninstaller.request({{"op", "alert"}}, 60000);
  EXPECT_EQ(done.value("/alert/title"_json_pointer, ""), "Uninstallation Complete") << done.dump();
  uninstaller.request({{"op", "answer"}, {"button", "OK"}}, 60000);
  EXPECT_EQ(uninstaller.finish(60000), 0);
  EXPECT_FALSE(platform::FolderItem(volume + "/Applications/Varnolt 4.7.4.app").Exists());
  EXPECT_FALSE(platform::FolderItem(volume + "/Library/Receipts/Varnolt.pkg").Exists());
  // The installed application and its receipt are gone while an unrelated application remains, so
  // only what was installed is removed.
  EXPECT_TRUE(platform::FolderItem(volume + "/Applications/Safari.app").Exists());
}

TEST_F(ProgramsTest, LoginStartsTheLoginItemsInsideTheSimulatedSystem) {
  const std::string volume = makeVolume({}, true);
  // The probe records its user, working folder, argument count and host name, to show how login
  // starts it.
  writeInVolume(volume, "/Applications/Probe.app/Contents/MacOS/Probe",
                "#!/bin/sh\necho \"$(whoami) $(pwd) $# $(hostname)\" > /Users/alice/probe.out\n", 0755);
  // Registered the way Varnolt registers its agent.
  const RunResult added =
      runCommand(insideLine(volume, {"/Applications/Varnolt 4.7.4.app/Contents/Resources/autolaunchedit",
                                     "add", "/Applications/Probe.app"}));
  ASSERT_EQ(added.status, 0) << added.output;
  // The item is registered inside the sandbox; vrnsim login, run from the host, then starts the
  // registered items.
  const RunResult login = runCommand(commandLine({VRNSIM_PATH, "login", volume}));
  EXPECT_EQ(login.status, 0) << login.output;
  // The probe ran as the simulated user, in that user's home, with no arguments, on the host named
  // mac.
  EXPECT_EQ(readInVolume(volume, "/Users/alice/probe.out"), "alice /Users/alice 0 mac\n");
  // vrnsim state lists each registered item indented by two spaces, one per line.
  EXPECT_NE(
      runCommand(commandLine({VRNSIM_PATH, "state", volume})).output.find("  /Applications/Probe.app\n"),
      std::string::npos);
}

TEST_F(ProgramsTest, LoginCanHandTheFirstItemToAutomation) {
  const std::string volume = makeVolume({}, true);
  const RunResult added =
      runCommand(insideLine(volume, {"/Applications/Varnolt 4.7.4.app/Contents/Resources/autolaunchedit",
                                     "add", "/Applications/Varnolt 4.7.4.app"}));
  ASSERT_EQ(added.status, 0) << added.output;
  // With --automation, login hands the first registered item, here the main application, to
  // ProgramUnderTest, which then drives it like a launched program.
  ProgramUnderTest item(automationLauncher({"login", volume, "--automation"}), {});
  const nlohmann::json windows = item.request({{"op", "windows"}}, 60000);
  EXPECT_TRUE(hasWindow(windows, "mainWnd")) << windows.dump();
  EXPECT_EQ(item.finish(60000), 0);
}

}  // namespace
}  // namespace simtest
