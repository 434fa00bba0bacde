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
  void setSystemVersion(const std::string& version) const {
    volume_.write("System/Library/CoreServices/SystemVersion.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>ProductVersion</key>\n\t<string>" +
                      version + "</string>\n</dict>\n</plist>\n");
  }
  std::vector<std::string> arguments() const {
    return {"--volume", volume_.path(), "--clock", "manual", "2004-02-06", "10:00:00"};
  }
  static std::vector<std::string> journal(ProgramUnderTest& program) {
    std::vector<std::string> entries;
    const json answer = program.request({{"op", "journal"}});
    for (const json& entry : answer["entries"])
      entries.push_back(entry["kind"].get<std::string>() + ":" + entry["text"].get<std::string>());
    return entries;
  }

  platform::testing::TempFolder volume_;
};

TEST_F(VarnoltProgramTest, TheProgramLiesInItsBundleBesideItsResourcesFolder) {
  const platform::FolderItem program(VARNOLT_PATH);
  ASSERT_TRUE(program.Exists());
  EXPECT_EQ(program.Parent().POSIXPath(), std::string(VARNOLT_BUNDLE_DIR) + "/Contents/MacOS");
  EXPECT_EQ(platform::FolderItem(VARNOLT_BUNDLE_DIR).Name(), "Varnolt 4.7.4.app");
  EXPECT_TRUE(platform::FolderItem(VARNOLT_BUNDLE_DIR).Child("Contents").Child("Resources").Directory());
  EXPECT_EQ(platform::applicationFolderOf(program), platform::FolderItem(VARNOLT_BUNDLE_DIR).Parent());
}

TEST_F(VarnoltProgramTest, OnMacOSX101ThePersonIsToldAndTheProgramEnds) {
  setSystemVersion("10.1.5");
  ProgramUnderTest program(VARNOLT_PATH, arguments());
  const json alert = program.request({{"op", "alert"}})["alert"];
  ASSERT_TRUE(alert.is_object()) << alert.dump();
  EXPECT_EQ(alert["message"], "Sorry, Varnolt requires Mac OS 10.2 or later.");
  EXPECT_EQ(alert["buttons"], json{"OK"});
  EXPECT_EQ(journal(program),
            (std::vector<std::string>{"beep:", "message:Sorry, Varnolt requires Mac OS 10.2 or later."}));

  program.request({{"op", "answer"}});
  EXPECT_EQ(program.finish(), 0);
}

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

}  // namespace
