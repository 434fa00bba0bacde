// The Varnolt program as built: where it lies, and its start-up driven
// through the automation front end on a temporary startup volume.
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testsupport::ProgramUnderTest;

class VarnoltProgramTest : public ::testing::Test {
 protected:
  // Writes the SystemVersion.plist that the tests vary to steer the program's operating-system
  // check; it holds only a ProductVersion key. The version is spliced into the XML unescaped, so
  // it must not contain markup characters.
  void setSystemVersion(const std::string& version) const {
    volume_.write("System/Library/CoreServices/SystemVersion.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>ProductVersion</key>\n\t<string>" +
                      version + "</string>\n</dict>\n</plist>\n");
  }
  // Points the program at the temporary volume and puts its clock on manual at a fixed moment, so
  // time moves only when a test advances it.
  std::vector<std::string> arguments() const {
    return {"--volume", volume_.path(), "--clock", "manual", "2004-02-06", "10:00:00"};
  }
  // Fetches the program's recorded side effects and flattens each one to "kind:text"; an entry
  // with empty text, such as a beep, comes out as "beep:".
  static std::vector<std::string> journal(ProgramUnderTest& program) {
    std::vector<std::string> entries;
    const json answer = program.request({{"op", "journal"}});
    for (const json& entry : answer["entries"])
      entries.push_back(entry["kind"].get<std::string>() + ":" + entry["text"].get<std::string>());
    return entries;
  }

  // Each test gets its own folder; its path is both the --volume argument and the root that the
  // relative paths below are written under.
  platform::testing::TempFolder volume_;
};

// The executable must sit in Contents/MacOS of the bundle, and applicationFolderOf must return the
// folder that holds the bundle, not the MacOS folder inside it.
TEST_F(VarnoltProgramTest, TheProgramLiesInItsBundleBesideItsResourcesFolder) {
  const platform::FolderItem program(VARNOLT_PATH);
  ASSERT_TRUE(program.Exists());
  EXPECT_EQ(program.Parent().POSIXPath(), std::string(VARNOLT_BUNDLE_DIR) + "/Contents/MacOS");
  EXPECT_EQ(platform::FolderItem(VARNOLT_BUNDLE_DIR).Name(), "Varnolt 4.7.4.app");
  EXPECT_TRUE(platform::FolderItem(VARNOLT_BUNDLE_DIR).Child("Contents").Child("Resources").Directory());
  EXPECT_EQ(platform::applicationFolderOf(program), platform::FolderItem(VARNOLT_BUNDLE_DIR).Parent());
}

// 10.1.5 is below the required 10.2, so the only thing on screen is an OK alert. The journal
// records a beep before the message, and answering the alert ends the program with status 0.
TEST_F(VarnoltProgramTest, OnMacOSX101ThePersonIsToldAndTheProgramEnds) {
  setSystemVersion("10.1.5");
  ProgramUnderTest program(VARNOLT_PATH, arguments());
  const json alert = program.request({{"op", "alert"}})["alert"];
  // ASSERT rather than EXPECT: with no pending alert the field is not an object, and the checks
  // that index into it would mean nothing.
  ASSERT_TRUE(alert.is_object()) << alert.dump();
  EXPECT_EQ(alert["message"], "Sorry, Varnolt requires Mac OS 10.2 or later.");
  EXPECT_EQ(alert["buttons"], json{"OK"});
  EXPECT_EQ(journal(program),
            (std::vector<std::string>{"beep:", "message:Sorry, Varnolt requires Mac OS 10.2 or later."}));

  // No button is named; the alert offers only OK.
  program.request({{"op", "answer"}});
  EXPECT_EQ(program.finish(), 0);
}

// A folder created where the settings file belongs makes it unreadable as a file. The message
// joins its two sentences with a carriage return.
TEST_F(VarnoltProgramTest, AnUnreadableSettingsFileIsReportedWithTheSupportPageAndTheProgramEnds) {
  setSystemVersion("10.4.11");
  const std::string home = "Users/" + platform::userName(true);
  volume_.makeFolder(home + "/Library/Preferences/Varnolt Preferences");
  ProgramUnderTest program(VARNOLT_PATH, arguments());
  const json alert = program.request({{"op", "alert"}})["alert"];
  ASSERT_TRUE(alert.is_object()) << alert.dump();
  EXPECT_EQ(
      alert["message"],
      "Something has gone wrong!  Here's a code: 1003\rPlease check http://www.halcyne.com/support/ for "
      "assistance.  Sorry about that.");
  program.request({{"op", "answer"}});
  EXPECT_EQ(program.finish(), 0);
}

// The preferences folder exists but holds no settings file, so this is a first start.
TEST_F(VarnoltProgramTest, OpensTheMainWindowAndQuitWritesTheSettings) {
  setSystemVersion("10.4.11");
  const std::string preferences = "Users/" + platform::userName(true) + "/Library/Preferences";
  volume_.makeFolder(preferences);
  ProgramUnderTest program(VARNOLT_PATH, arguments());

  // A first start warns about FileVault in front of the main window.
  const json windows = program.request({{"op", "windows"}})["windows"];
  // The warning is listed first and the main window second, and the main window takes no input
  // while the warning is up.
  ASSERT_EQ(windows.size(), 2U) << windows.dump();
  EXPECT_EQ(windows[0]["name"], "fileVaultWarningWnd");
  EXPECT_EQ(windows[1]["name"], "mainWnd");
  EXPECT_FALSE(windows[1]["acceptsInput"].get<bool>()) << "behind the modal warning";
  EXPECT_TRUE(program.request({{"op", "key"}, {"window", "fileVaultWarningWnd"}, {"key", "return"}})
                  .value("ok", false));
  const json dump = program.request({{"op", "dump"}, {"window", "mainWnd"}});
  EXPECT_EQ(dump["controls"].size(), 87U) << "every control, shell session and timer of the window";
  const json tab = program.request({{"op", "control"}, {"window", "mainWnd"}, {"control", "TabPanel1"}});
  EXPECT_EQ(tab["control"]["pages"], (json{"Optimize", "Prebindings", "Maintenance", "Permissions", "Cache",
                                           "Internet", "Memory", "Schedule"}));

  // A person goes to the Schedule tab and opens the Preferences.
  EXPECT_TRUE(
      program.request({{"op", "tab"}, {"window", "mainWnd"}, {"control", "TabPanel1"}, {"page", "Schedule"}})
          .value("ok", false));
  EXPECT_TRUE(program.request({{"op", "menu"}, {"item", "filePrefs"}}).value("ok", false));
  // The default of true means a reply that lacks an ok field also fails this check, not only an
  // explicit refusal.
  EXPECT_FALSE(
      program.request({{"op", "click"}, {"window", "mainWnd"}, {"control", "scheduleOpt"}}).value("ok", true))
      << "the main window is behind its sheet";
  EXPECT_TRUE(program.request({{"op", "key"}, {"window", "prefsWnd"}, {"key", "escape"}}).value("ok", false));

  // Nothing is written before quitting; the file appears only after Quit and a clean exit.
  EXPECT_FALSE(platform::FolderItem(volume_.path(preferences + "/Varnolt Preferences")).Exists());
  EXPECT_TRUE(program.request({{"op", "menu"}, {"item", "fileQuit"}}).value("ok", false));
  EXPECT_EQ(program.finish(), 0);
  const auto written = platform::readFile(volume_.path(preferences + "/Varnolt Preferences"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->size(), 930U);
  // The literal is split so the hex escape stops after 05; written as one piece, the 4 that
  // follows would be read as part of the escape.
  EXPECT_EQ(written->substr(590, 6), std::string("\x05"
                                                 "4.7.4"));
}

}  // namespace
