// MainWindowFixture: the main application on the manual clock (Friday
// 6 February 2004, 10:00), with a temporary startup volume, an application
// object as a first start leaves it, scripted shell sessions and the journal.
// Each test opens the main window itself.
#pragma once

#include "app/App.h"
#include "platform/Files.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "schedule/Schedule.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class MainWindowFixture : public platform::testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    platform::setVolumeRoot(volume_.path());
    app_ = std::make_unique<App>();
    app_->bundleName = "Varnolt 4.7.4.app";
    app_->version = "4.7.4";
    app_->optType = "man";
    app_->oldSch = "firstrun";
    app_->nextDate = platform::Date(2004, 2, 6, 3, 0, 0);
    app_->lastOpt = schedule::neverRun();
  }
  void TearDown() override {
    app_.reset();
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }
  void setSystem(const std::string& version) {
    volume_.write("System/Library/CoreServices/SystemVersion.plist",
                  "<plist version=\"1.0\"><dict><key>ProductVersion</key><string>" + version +
                      "</string></dict></plist>");
  }
  /// The runs of the login-item tool, in order.
  std::vector<std::string> loginToolRuns() const {
    std::vector<std::string> runs;
    for (const std::string& command : shells_.commands()) {
      if (command.find("/autolaunchedit ") != std::string::npos) runs.push_back(command);
    }
    return runs;
  }

  platform::testing::JournalRecorder journal_;
  platform::testing::TempFolder volume_;
  platform::testing::FakeShellScript shells_;
  std::unique_ptr<App> app_;
};

}  // namespace testsupport
