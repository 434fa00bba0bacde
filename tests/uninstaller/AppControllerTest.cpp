/*
 * Drives the uninstaller's controller from launch to quit in a manually pumped event loop. The
 * volume root is pointed at a temporary folder, and a scripted headless presenter answers the
 * alerts. Each removal the controller attempts passes through a recording wrapper, so tests can
 * compare the ordered paths it tried and their results. The journal, enabled only for the test,
 * records the beeps, alerts and quit in order. SetUp and TearDown set and restore the volume root,
 * presenter and journal, so every test starts from the same global state.
 */
#include "uninstaller/AppController.h"

#include "uninstaller/Application.h"

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Every removal in the order the uninstaller tries it.
const std::vector<std::string> kEveryRemoval = {
    "/Applications/Varnolt 1.0",
    "/Applications/Varnolt 1.0.1",
    "/Applications/Varnolt 1.1",
    "/Applications/Varnolt 2.0",
    "/Applications/Varnolt 2.1",
    "/Applications/Varnolt 3.0",
    "/Applications/Varnolt 3.1",
    "/Applications/Varnolt 3.1.1",
    "/Applications/Varnolt 3.1.2",
    "/Applications/Varnolt 3.1.3",
    "/Applications/Varnolt 3.1.4",
    "/Applications/Varnolt 4.0",
    "/Applications/Varnolt 4.0.1",
    "/Applications/Varnolt 4.0.2",
    "/Applications/Varnolt 4.0.3",
    "/Applications/Varnolt 4.0.4",
    "/Applications/Varnolt 4.0.5",
    "/Applications/Varnolt 4.0.6",
    "/Applications/Varnolt 4.1",
    "/Applications/Varnolt 4.5",
    "/Applications/Varnolt 4.5.1",
    "/Applications/Varnolt 4.5.2",
    "/Applications/Varnolt 4.5.3",
    "/Applications/Varnolt 4.5.4",
    "/Applications/Varnolt 4.6",
    "/Applications/Varnolt 4.6.1",
    "/Applications/Varnolt 4.6.2",
    "/Applications/Varnolt 4.7",
    "/Applications/Varnolt 4.7.1",
    "/Applications/Varnolt 4.7.2",
    "/Applications/Varnolt 4.7.3",
    "/Applications/Varnolt 4.7.4",
    "/Applications/Varnolt 1.0",
    "/Applications/Varnolt 1.0.1",
    "/Applications/Varnolt 1.1",
    "/Applications/Varnolt 2.0.app",
    "/Applications/Varnolt 2.1.app",
    "/Applications/Varnolt 3.0.app",
    "/Applications/Varnolt 3.1.app",
    "/Applications/Varnolt 3.1.1.app",
    "/Applications/Varnolt 3.1.2.app",
    "/Applications/Varnolt 3.1.3.app",
    "/Applications/Varnolt 3.1.4.app",
    "/Applications/Varnolt 4.0.app",
    "/Applications/Varnolt 4.0.1.app",
    "/Applications/Varnolt 4.0.2.app",
    "/Applications/Varnolt 4.0.3.app",
    "/Applications/Varnolt 4.0.4.app",
    "/Applications/Varnolt 4.0.5.app",
    "/Applications/Varnolt 4.0.6.app",
    "/Applications/Varnolt 4.1.app",
    "/Applications/Varnolt 4.5.app",
    "/Applications/Varnolt 4.5.1.app",
    "/Applications/Varnolt 4.5.2.app",
    "/Applications/Varnolt 4.5.3.app",
    "/Applications/Varnolt 4.5.4.app",
    "/Applications/Varnolt 4.6.app",
    "/Applications/Varnolt 4.6.1.app",
    "/Applications/Varnolt 4.6.2.app",
    "/Applications/Varnolt 4.7.app",
    "/Applications/Varnolt 4.7.1.app",
    "/Applications/Varnolt 4.7.2.app",
    "/Applications/Varnolt 4.7.3.app",
    "/Applications/Varnolt 4.7.4.app",
    "/Library/Application Support/Halcyne/VRN",
    "~/Library/Preferences/Varnolt Preferences",
    "/Library/Receipts/Varnolt.pkg",
};

// One attempted removal: the path as named() renders it, and what the remover returned for it.
struct Removal {
  std::string path;
  bool removed = false;
};

// The uninstaller run from launch to quit with a controller whose removals
// are recorded, on a temporary startup volume, answering alerts from a script.
class AppControllerTest : public platform::testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // From here on, volume paths resolve under the temporary folder; TearDown points them back at
    // "/".
    platform::setVolumeRoot(volume_.path());
    platform::Journal::instance().setEnabled(true);
    // Clearing after enabling drops entries left by earlier tests, so journal() sees only this
    // run.
    platform::Journal::instance().clear();
  }
  void TearDown() override {
    // The presenter is global, and dropping it keeps one test's scripted answers from reaching the
    // next.
    platform::setPresenter(nullptr);
    platform::Journal::instance().clear();
    platform::Journal::instance().setEnabled(false);
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }

  // The path as the uninstaller names it: on the startup volume, or in "~".
  static std::string named(const platform::FolderItem& item) {
    const std::string& path = item.POSIXPath();
    const std::string home = platform::homeFolder().POSIXPath();
    // Home is tried before the volume root. With home /tmp/v/Users/u and root /tmp/v,
    // /tmp/v/Users/u/Library/X becomes ~/Library/X, not /Users/u/Library/X. The trailing "/" keeps
    // a sibling such as /tmp/v2 from matching.
    if (path.starts_with(home + "/")) return "~" + path.substr(home.size());
    const std::string& root = platform::volumeRoot();
    if (path.starts_with(root + "/")) return path.substr(root.size());
    return path;
  }

  // Runs the program's launch with the answers to its alerts; every removal
  // goes to remove and is recorded with its result.
  std::vector<Removal> launch(const std::vector<int>& answers, AppController::Remover remove) {
    auto presenter = std::make_unique<platform::HeadlessPresenter>();
    // Answers are used in order, one per alert; the tests pass 0 to confirm and 1 to cancel the
    // confirmation.
    for (const int answer : answers) presenter->scriptAnswer(answer);
    platform::setPresenter(std::move(presenter));

    std::vector<Removal> removals;
    // The result is recorded after remove runs, so the list holds exactly what the controller was
    // told.
    auto recording = [&](const platform::FolderItem& item) {
      const bool removed = remove(item);
      removals.push_back(Removal{named(item), removed});
      return removed;
    };
    Application application(std::make_unique<AppController>(recording));
    // The tests expect Open to run the whole program, so that by its return every scripted alert
    // has been answered.
    application.Open();
    EXPECT_TRUE(application.quitting());
    return removals;
  }

  // Journal entries as "kind" or "alert:<title>".
  static std::vector<std::string> journal() {
    std::vector<std::string> entries;
    for (const platform::JournalEntry& entry : platform::Journal::instance().drain()) {
      // at() throws when an alert entry has no title, which fails the test instead of reading an
      // empty title.
      entries.push_back(entry.kind == "alert" ? "alert:" + entry.details.at("title") : entry.kind);
    }
    return entries;
  }

  platform::testing::TempFolder volume_;
};

TEST_F(AppControllerTest, TriesEveryApplicationPathInOrderThenTheOtherComponents) {
  volume_.write("Applications/Varnolt 1.0/Varnolt", "an early version");
  // One answer for the confirmation and one for the closing alert; removeTree really deletes on
  // the temporary volume.
  const std::vector<Removal> removals = launch({0, 0}, platform::removeTree);

  std::vector<std::string> tried;
  std::vector<std::string> removed;
  for (const Removal& removal : removals) {
    tried.push_back(removal.path);
    if (removal.removed) removed.push_back(removal.path);
  }
  // The whole attempted sequence matches although only one path exists, so the controller tries
  // every path whatever it finds.
  EXPECT_EQ(tried, kEveryRemoval);
  // The second attempt at the early version finds nothing, and does no harm.
  EXPECT_THAT(removed, ElementsAre("/Applications/Varnolt 1.0"));
  EXPECT_FALSE(platform::volumeItem("/Applications/Varnolt 1.0").Exists());
  // The parent folder survives: only the listed entries are removed.
  EXPECT_TRUE(platform::volumeItem("/Applications").Directory());
  EXPECT_THAT(journal(), ElementsAre("beep", "alert:Uninstalling Varnolt", "beep",
                                     "alert:Uninstallation Complete", "quit"));
}

TEST_F(AppControllerTest, AnyOneComponentFoundMakesTheUninstallationComplete) {
  struct Case {
    const char* label;
    std::set<std::string> present;
    const char* closingAlert;
  };
  const Case cases[] = {
      {"nothing", {}, "alert:No Installation Found"},
      {"the first version", {"/Applications/Varnolt 1.0"}, "alert:Uninstallation Complete"},
      {"the last folder", {"/Applications/Varnolt 4.7.4"}, "alert:Uninstallation Complete"},
      {"the last bundle", {"/Applications/Varnolt 4.7.4.app"}, "alert:Uninstallation Complete"},
      {"the support folder", {"/Library/Application Support/Halcyne/VRN"}, "alert:Uninstallation Complete"},
      {"the settings", {"~/Library/Preferences/Varnolt Preferences"}, "alert:Uninstallation Complete"},
      {"the receipt", {"/Library/Receipts/Varnolt.pkg"}, "alert:Uninstallation Complete"},
      {"everything", {kEveryRemoval.begin(), kEveryRemoval.end()}, "alert:Uninstallation Complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh loop: the previous run quit its own.
    platform::EventLoop::reset();
    // Success is reported only for the paths in this case's set, so no files are needed; named()
    // turns the item back into its listed form for the lookup.
    const auto remove = [&](const platform::FolderItem& item) { return c.present.contains(named(item)); };
    // Every case still tries every path; only the closing alert depends on whether any removal
    // reported success.
    EXPECT_EQ(launch({0, 0}, remove).size(), kEveryRemoval.size());
    EXPECT_THAT(journal(), ElementsAre("beep", "alert:Uninstalling Varnolt", "beep", c.closingAlert, "quit"));
  }
}

TEST_F(AppControllerTest, CancelQuitsWithoutTryingAnyRemoval) {
  // Answer 1 picks the confirmation's second button. The remover would claim success for anything,
  // so an empty list shows it was never called.
  const std::vector<Removal> removals = launch({1}, [](const platform::FolderItem&) { return true; });
  EXPECT_TRUE(removals.empty());
  EXPECT_THAT(journal(), ElementsAre("beep", "alert:Uninstalling Varnolt", "quit"));
}

}  // namespace
