// "Uninstall Varnolt" driven through the automation front end on a temporary
// startup volume, as a person would run it.
#include "platform/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/ProgramUnderTest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using platform::testing::TempFolder;
using testsupport::ProgramUnderTest;

// Builds an alert as the automation front end reports it; every alert these tests expect has an
// empty informative text.
json alertOf(const std::string& title, const std::string& message, const std::vector<std::string>& buttons) {
  return json{
      {"kind", "alert"}, {"title", title}, {"message", message}, {"informative", ""}, {"buttons", buttons}};
}

// Alerts are compared as whole JSON values, so the title, message, buttons and button order must
// all match.
const json kConfirmation =
    alertOf("Uninstalling Varnolt", "Are you sure you want to uninstall Varnolt? (version 4.7.4 and earlier)",
            {"Uninstall", "Cancel"});
const json kComplete = alertOf("Uninstallation Complete", "Varnolt was successfully uninstalled.", {"OK"});
const json kNothingFound = alertOf(
    "No Installation Found", "No components of Varnolt appear to be installed on your computer.", {"OK"});

// Every path below the folder (links not followed), relative to it, sorted.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  // With the error_code overloads, a folder that cannot be opened gives an empty list instead of
  // throwing.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Relative paths make the result independent of where the temporary folder lives.
    paths.push_back(std::filesystem::relative(it->path(), folder).string());
  }
  // Sorted because directory iteration order is unspecified, and comparisons must not depend on
  // it.
  std::sort(paths.begin(), paths.end());
  return paths;
}

class UninstallerTest : public ::testing::Test {
 protected:
  UninstallerTest() {
    // A request written after the program quit must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // homeFolder() depends on the volume root. The root is set only long enough to learn where
    // home lies inside the temporary volume, then restored; the program gets its volume from
    // --volume instead.
    platform::setVolumeRoot(volume_.path());
    home_ = std::filesystem::relative(platform::homeFolder().POSIXPath(), volume_.path()).string();
    platform::setVolumeRoot("/");
  }

  // Tests call start() only after laying out the volume, so the program sees the finished layout.
  void start() { program_.emplace(UNINSTALLER_PATH, std::vector<std::string>{"--volume", volume_.path()}); }

  json ok(json request) {
    json answer = program_->request(std::move(request));
    // Every request helper goes through here, so a refused request fails the test and prints the
    // full answer.
    EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
    return answer;
  }
  // The alert currently showing, as the program describes it.
  json shownAlert() { return ok({{"op", "alert"}})["alert"]; }
  void press(const std::string& button) { ok({{"op", "answer"}, {"button", button}}); }
  // What the program did since the last look, as "kind" or "alert:<title>".
  std::vector<std::string> journal() {
    std::vector<std::string> entries;
    const json answer = ok({{"op", "journal"}});
    for (const json& entry : answer["entries"]) {
      const std::string kind = entry["kind"];
      entries.push_back(kind == "alert" ? "alert:" + entry["details"]["title"].get<std::string>() : kind);
    }
    return entries;
  }
  // Answers the confirmation with "Uninstall" and returns the closing alert.
  json uninstall() {
    EXPECT_EQ(shownAlert(), kConfirmation);
    // Each look drains the journal, so this first look sees only the launch beep and the
    // confirmation.
    EXPECT_EQ(journal(), (std::vector<std::string>{"beep", "alert:Uninstalling Varnolt"}));
    press("Uninstall");
    json closing = shownAlert();
    // The expected title is taken from the closing alert itself, so this check holds for both the
    // complete and the nothing-found endings.
    EXPECT_EQ(journal(), (std::vector<std::string>{"beep", "alert:" + closing.value("title", "")}));
    press("OK");
    // The program must exit with status 0 once the closing alert is dismissed.
    EXPECT_EQ(program_->finish(), 0);
    return closing;
  }

  // Relative to the volume, like every path given to volume_.
  std::string settingsFile() const { return home_ + "/Library/Preferences/Varnolt Preferences"; }

  // Varnolt as three versions left it, with everything else the user has
  // beside it, the login item and the keychain among them.
  void installWithNeighbours() {
    // Three installed generations: a bundle with a nested agent, and two older plain folders.
    volume_.write("Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt", "binary");
    volume_.write(
        "Applications/Varnolt 4.7.4.app/Contents/Resources/VRN Schedule 4.7.4.app/Contents/MacOS/VRN "
        "Schedule",
        "agent");
    volume_.write("Applications/Varnolt 4.7.4.app/Contents/Info.plist", "<plist/>");
    volume_.write("Applications/Varnolt 3.1/Varnolt", "binary");
    volume_.write("Applications/Varnolt 1.0/Varnolt", "binary");
    volume_.write("Library/Application Support/Halcyne/VRN/VRN Last Optimize", "old");
    volume_.write("Library/Receipts/Varnolt.pkg/Contents/Archive.bom", "bom");
    volume_.write(settingsFile(), "settings");

    // From here on come neighbours that share a folder or a name prefix with listed paths, and all
    // of them must survive.
    volume_.write("Applications/Uninstall Varnolt", "this program");
    volume_.write("Applications/Varnolt 4.7.4 Read Me.rtf", "read me");
    volume_.write("Applications/Varnolt 5.0.app/Contents/MacOS/Varnolt", "a later version");
    volume_.write("Applications/Other.app/Contents/MacOS/Other", "another program");
    volume_.write("Library/Application Support/Halcyne/VRN2/keep", "keep");
    volume_.write("Library/Receipts/Other.pkg/Contents/Archive.bom", "keep");
    volume_.write(home_ + "/Library/Preferences/loginwindow.plist", "login items");
    volume_.write(home_ + "/Library/Preferences/VRN Last Optimize", "last run");
    volume_.write(home_ + "/Library/Keychains/login.keychain.json", "{}");
  }

  TempFolder volume_;
  std::string home_;  // relative to the volume
  // Empty until start(), so the program launches only after the test has prepared the volume.
  std::optional<ProgramUnderTest> program_;
};

TEST_F(UninstallerTest, FindsNoInstallationOnAnEmptyVolume) {
  // Only the folders the program looks in exist, so comparing the trees shows that nothing is
  // created or removed.
  volume_.makeFolder("Applications");
  volume_.makeFolder(home_ + "/Library/Preferences");
  const std::vector<std::string> before = treeOf(volume_.path());
  start();
  EXPECT_EQ(uninstall(), kNothingFound);
  EXPECT_EQ(treeOf(volume_.path()), before);
}

TEST_F(UninstallerTest, RemovesOnlyTheSettingsFileWhenThatIsAllThereIs) {
  volume_.write(settingsFile(), "settings");
  start();
  EXPECT_EQ(uninstall(), kComplete);
  EXPECT_FALSE(platform::FolderItem(volume_.path(settingsFile())).Exists());
  // The preferences folder stays; only the file inside it goes.
  EXPECT_TRUE(platform::FolderItem(volume_.path(home_ + "/Library/Preferences")).Directory());
}

TEST_F(UninstallerTest, RemovesAnInstalledCopyAndNothingElse) {
  installWithNeighbours();
  start();
  EXPECT_EQ(uninstall(), kComplete);

  const std::string preferences = home_ + "/Library/Preferences";
  // These are the neighbours plus every folder that held a removed item: Applications, Halcyne and
  // Receipts stay even when they lose entries.
  std::vector<std::string> expected = {
      "Applications",
      "Applications/Other.app",
      "Applications/Other.app/Contents",
      "Applications/Other.app/Contents/MacOS",
      "Applications/Other.app/Contents/MacOS/Other",
      "Applications/Uninstall Varnolt",
      "Applications/Varnolt 4.7.4 Read Me.rtf",
      "Applications/Varnolt 5.0.app",
      "Applications/Varnolt 5.0.app/Contents",
      "Applications/Varnolt 5.0.app/Contents/MacOS",
      "Applications/Varnolt 5.0.app/Contents/MacOS/Varnolt",
      "Library",
      "Library/Application Support",
      "Library/Application Support/Halcyne",
      "Library/Application Support/Halcyne/VRN2",
      "Library/Application Support/Halcyne/VRN2/keep",
      "Library/Receipts",
      "Library/Receipts/Other.pkg",
      "Library/Receipts/Other.pkg/Contents",
      "Library/Receipts/Other.pkg/Contents/Archive.bom",
      "Users",
      home_,
      home_ + "/Library",
      home_ + "/Library/Keychains",
      home_ + "/Library/Keychains/login.keychain.json",
      preferences,
      preferences + "/VRN Last Optimize",
      preferences + "/loginwindow.plist",
  };
  // Sorted to match treeOf, since home_ falls among the fixed entries by its own name.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(treeOf(volume_.path()), expected);
}

TEST_F(UninstallerTest, CancelLeavesEverythingAndShowsNothingMore) {
  installWithNeighbours();
  const std::vector<std::string> before = treeOf(volume_.path());
  start();
  EXPECT_EQ(shownAlert(), kConfirmation);
  press("Cancel");
  // No other alert shows, and the program quits by itself: a request that
  // reaches it in its last round is answered, the next one no more.
  bool ended = false;
  for (int attempt = 0; attempt < 2 && !ended; ++attempt) {
    const json answer = program_->request({{"op", "alert"}});
    // A failed request means the program has gone; the SIGPIPE setting in the constructor keeps
    // that write from ending the test.
    ended = !answer.value("ok", false);
    if (!ended) {
      // While the program still answers, no alert may be showing.
      EXPECT_TRUE(answer["alert"].is_null()) << answer.dump();
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(program_->finish(), 0);
  EXPECT_EQ(treeOf(volume_.path()), before);
}

TEST_F(UninstallerTest, EndingTheProgramAtTheConfirmationRemovesNothing) {
  installWithNeighbours();
  const std::vector<std::string> before = treeOf(volume_.path());
  start();
  EXPECT_EQ(shownAlert(), kConfirmation);
  // Ending the program while the confirmation is up must leave the tree as it was, so nothing is
  // removed before an answer.
  EXPECT_EQ(program_->finish(), 0);
  EXPECT_EQ(treeOf(volume_.path()), before);
}

TEST_F(UninstallerTest, ALinkAtAListedPathGoesAsALinkAndWhatItPointsToStays) {
  TempFolder outside;
  outside.write("Precious/Contents/MacOS/Varnolt", "not ours to remove");
  outside.write("Precious/Documents/letter.txt", "precious");
  outside.write("Support/data", "precious");
  outside.write("settings", "precious");
  const std::vector<std::string> outsideBefore = treeOf(outside.path());

  volume_.makeFolder("Applications");
  volume_.makeFolder("Library/Application Support/Halcyne");
  volume_.makeFolder(home_ + "/Library/Preferences");
  volume_.write("Applications/Varnolt 4.6.app/Contents/MacOS/Varnolt", "binary");
  // Each link sits at a listed path, or inside a listed bundle, and points outside the volume; two
  // of the links share one target.
  const std::pair<std::string, std::string> links[] = {
      {"Applications/Varnolt 4.7.4.app", outside.path("Precious")},
      {"Applications/Varnolt 1.0", outside.path("Precious")},
      {"Applications/Varnolt 4.6.app/Contents/Documents", outside.path("Precious/Documents")},
      {"Library/Application Support/Halcyne/VRN", outside.path("Support")},
      {settingsFile(), outside.path("settings")},
  };
  for (const auto& [link, target] : links)
    ASSERT_EQ(symlink(target.c_str(), volume_.path(link).c_str()), 0) << link;

  start();
  EXPECT_EQ(uninstall(), kComplete);
  // Nothing outside the volume changes, so the links were removed as links, not followed.
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
  EXPECT_EQ(platform::readFile(outside.path("Precious/Documents/letter.txt")), "precious");
  for (const auto& [link, target] : links)
    EXPECT_FALSE(platform::FolderItem(volume_.path(link)).Exists()) << link;
  // The bundle holding the inner link goes as a whole, while the folder that link pointed to
  // stays.
  EXPECT_FALSE(platform::FolderItem(volume_.path("Applications/Varnolt 4.6.app")).Exists());
}

}  // namespace
