// The main application's start-up, run in-process on the manual clock with a
// temporary startup volume.
#include "app/App.h"
#include "app/mainWnd.h"

#include "platform/Application.h"
#include "platform/testing/FakeShell.h"
#include "settings/KeychainStore.h"
#include "tests/support/SettingsVolume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::Record;
using testsupport::SettingsVolumeTest;

// Each test starts on a temporary startup volume; the helpers write a SystemVersion.plist or a raw
// settings file onto it and read back the journal.
class AppTest : public SettingsVolumeTest {
 protected:
  /// The commands start-up ran: the login-item tool and the process check,
  /// without what the main window runs when it opens.
  static std::vector<std::string> startUpCommands(const platform::testing::FakeShellScript& shells) {
    std::vector<std::string> commands;
    for (const std::string& command : shells.commands()) {
      // Only autolaunchedit calls and the exact process check are kept; every other command is
      // dropped.
      if (command.find("/autolaunchedit ") != std::string::npos || command == "ps -ax | grep VRN") {
        commands.push_back(command);
      }
    }
    return commands;
  }
  void setSystemVersion(const std::string& version) const {
    volume_.write("System/Library/CoreServices/SystemVersion.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                  "<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>ProductName</key>\n\t<string>Mac OS X</string>\n"
                  "\t<key>ProductVersion</key>\n\t<string>" +
                      version + "</string>\n</dict>\n</plist>\n");
  }
  void writePrefsFile(const std::string& bytes) const {
    makePreferencesFolder();
    // The settings file's path lies on the volume, so stripping the volume's path and its slash
    // gives the relative path that write() takes.
    volume_.write(settings::prefsFile().POSIXPath().substr(volume_.path().size() + 1), bytes);
  }
  static std::string journalKinds() {
    std::string kinds;
    // Kinds are joined with a trailing space, hence comparisons such as "beep message quit ".
    for (const platform::JournalEntry& entry : platform::Journal::instance().entries())
      kinds += entry.kind + " ";
    return kinds;
  }
};

TEST_F(AppTest, OsVersionAndThe102TestFollowTheSystemsVersion) {
  struct Case {
    const char* productVersion;  // nullptr: no SystemVersion.plist
    const char* osVersion;
    bool is102;
  };
  const Case cases[] = {
      {nullptr, "???", false}, {"9.2.2", "???", false},  {"10.0", "10.0", false},  {"10.1.5", "10.1", false},
      {"10.2", "10.2", true},  {"10.2.8", "10.2", true}, {"10.3.9", "10.3", true}, {"10.4.11", "10.4", true},
      {"10.5", "10.4", true},  {"10.6.8", "10.4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productVersion != nullptr ? c.productVersion : "no SystemVersion.plist");
    // The no-plist case has to stay first, because later cases leave their plist on the volume.
    if (c.productVersion != nullptr) setSystemVersion(c.productVersion);
    EXPECT_EQ(osVersion(), c.osVersion);
    EXPECT_EQ(isMacOSX102(), c.is102);
  }
}

TEST_F(AppTest, BeforeMacOSX102StartUpBeepsSaysSoAndQuitsWithoutReadingTheSettings) {
  setSystemVersion("10.1.5");
  // A settings file that would stop start-up with its own message if read.
  makePreferencesFolder();
  // A folder at the settings file's path: reading it would end start-up with a message of its own
  // (code 1003 in a later test), so a single message shows the settings are never read.
  ASSERT_TRUE(platform::createFolders(settings::prefsFile().POSIXPath()));
  // Scripts the answer to the dialog that start-up shows.
  platform::headlessPresenter()->scriptAnswer(0);

  App app;
  app.Open();
  // The system check comes first: a beep, the message, then quit, with writePrefOK and bundleName
  // left unset.
  EXPECT_EQ(journalKinds(), "beep message quit ");
  EXPECT_THAT(journal("message"), ElementsAre("Sorry, Varnolt requires Mac OS 10.2 or later."));
  EXPECT_TRUE(app.quitting());
  EXPECT_FALSE(app.writePrefOK);
  EXPECT_EQ(app.bundleName, "");
}

TEST_F(AppTest, TheFirstLaunchAppliesEveryDefaultAndWritesNothing) {
  setSystemVersion("10.4.11");
  makePreferencesFolder();
  platform::testing::FakeShellScript shells;
  App app;
  app.Open();
  settle();

  EXPECT_FALSE(app.quitting());
  EXPECT_EQ(app.bundleName, "Varnolt 4.7.4.app");
  EXPECT_TRUE(app.writePrefOK);
  // firstRun is set because the preferences folder holds no settings file.
  EXPECT_TRUE(app.firstRun);
  EXPECT_EQ(app.version, "4.7.4");
  EXPECT_TRUE(app.showFileVaultWarning);
  EXPECT_EQ(app.priON, 0);
  EXPECT_EQ(app.priAuto, 1);
  for (const int level :
       {app.priWindowServer, app.priFinder, app.priDock, app.priMemoryManager, app.priUIServer})
    EXPECT_EQ(level, 4);
  EXPECT_EQ(app.NEToptType, 0);
  EXPECT_EQ(app.NEToptSpeed, 112);
  EXPECT_EQ(app.autoVersion, 1);
  EXPECT_EQ(app.NETmanRFC, 1);
  EXPECT_EQ(app.useSchedule, 0);
  EXPECT_EQ(app.NEToptOn, 0);
  EXPECT_FALSE(app.authenticated);
  // Defaults are applied in memory only; the file still does not exist afterwards.
  EXPECT_FALSE(settings::prefsFile().Exists());
  EXPECT_THAT(journal("message"), IsEmpty());
  // No feature needs the agent: only the process check runs.
  EXPECT_THAT(startUpCommands(shells), ElementsAre("ps -ax | grep VRN"));
}

// What migration sets, by the version found in the settings file. Each file
// holds values that no default has, so that a default applied shows.
TEST_F(AppTest, MigrationAppliesTheDefaultsEachEarlierVersionLacked) {
  struct Case {
    const char* version;
    const char* optType;
    int NEToptOn;
    bool priorityDefaults;
    bool internetDefaults;
    bool agentNeeded;
  };
  // 3.0 gets only the priority defaults; 3.1, 4.5.2 and 4.7.3 get none; empty, 2.1 and 4.7.5 get
  // both sets. The agent is needed exactly in the rows with optType auto or NEToptOn 1.
  const Case cases[] = {
      {"3.0", "auto", 0, true, false, true},   {"3.1", "man", 0, false, false, false},
      {"4.5.2", "man", 1, false, false, true}, {"4.7.3", "man", 0, false, false, false},
      {"", "man", 0, true, true, false},       {"2.1", "man", 0, true, true, false},
      {"4.7.5", "auto", 0, true, true, true},
  };
  setSystemVersion("10.4.11");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("version \"") + c.version + "\"");
    // optType, version and NEToptOn vary by case, and the other fields hold fixed non-default
    // values.
    writePrefsFile(Record(930)
                       .text(100, c.optType)
                       .text(590, c.version)
                       .byte(591 + std::string(c.version).size(), 0)
                       .longValue(600, c.NEToptOn)
                       .longValue(680, 3)
                       .byte(700, 1)
                       .byte(720, 1)
                       .byte(730, 2)
                       .byte(740, 2)
                       .byte(780, 2)
                       .bytes());
    App app;
    // Only readPrefs and migrateSettings run, without Open(), so version keeps the file's value.
    app.readPrefs();
    ASSERT_FALSE(app.firstRun);
    // migrateSettings answers whether the agent must be registered again.
    EXPECT_EQ(app.migrateSettings(), c.agentNeeded);

    EXPECT_TRUE(app.showFileVaultWarning);
    EXPECT_EQ(app.NETmanRFC, 1);
    const bool automatic = std::string(c.optType) == "auto";
    // An automatic optType turns on both useSchedule and schSys.
    EXPECT_EQ(app.useSchedule, automatic ? 1 : 0);
    EXPECT_EQ(app.schSys, automatic ? 1 : 0);
    EXPECT_EQ(app.priON, c.priorityDefaults ? 0 : 1);
    EXPECT_EQ(app.priAuto, c.priorityDefaults ? 1 : 2);
    EXPECT_EQ(app.priDock, c.priorityDefaults ? 4 : 2);
    EXPECT_EQ(app.priWindowServer, c.priorityDefaults ? 4 : 2);
    EXPECT_EQ(app.NEToptType, c.internetDefaults ? 0 : 1);
    EXPECT_EQ(app.NEToptSpeed, c.internetDefaults ? 112 : 3);
    EXPECT_EQ(app.autoVersion, c.internetDefaults ? 1 : 0);
    EXPECT_EQ(app.version, c.version) << "start-up sets the version after registering the agent";
  }
}

// Start-up as a whole: which versions are migrated, when the agent is
// registered again, and the process check that every migration runs.
TEST_F(AppTest, StartUpMigratesEarlierSettingsRegistersTheAgentWhenNeededAndChecksItsProcesses) {
  struct Case {
    const char* version;  // nullptr: no settings file
    const char* optType;
    int NEToptOn;
    bool migrated;
    bool agentRegistered;
  };
  const Case cases[] = {
      {nullptr, "", 0, true, false},    {"3.0", "auto", 0, true, true},     {"4.5.2", "man", 1, true, true},
      {"4.7.3", "man", 0, true, false}, {"4.7.4", "auto", 1, false, false},
  };
  // 10.3.9 passes the 10.2 check; removing the preferences folder in each case keeps any earlier
  // file from surviving.
  setSystemVersion("10.3.9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version != nullptr ? c.version : "no settings file");
    std::filesystem::remove_all(platform::preferencesFolder().POSIXPath());
    if (c.version != nullptr) {
      writePrefsFile(Record(930)
                         .text(100, c.optType)
                         .text(590, c.version)
                         .byte(591 + std::string(c.version).size(), 0)
                         .longValue(600, c.NEToptOn)
                         .byte(730, 2)
                         .byte(700, 1)
                         .bytes());
    }
    platform::testing::FakeShellScript shells;
    App app;
    app.Open();
    settle();

    // Whatever the file held, start-up ends with the running version, 4.7.4.
    EXPECT_EQ(app.version, "4.7.4");
    EXPECT_EQ(app.showFileVaultWarning, c.migrated);
    EXPECT_EQ(app.NETmanRFC, c.migrated ? 1 : 0);
    std::vector<std::string> commands = startUpCommands(shells);
    // Only a file already written by 4.7.4 skips migration, and with it even the process check.
    if (!c.migrated) {
      EXPECT_THAT(commands, IsEmpty());
      continue;
    }
    // In every migrated case the process check comes last.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "ps -ax | grep VRN");
    commands.pop_back();
    if (!c.agentRegistered) {
      EXPECT_THAT(commands, IsEmpty());
      continue;
    }
    // Registering the agent takes 29 autolaunchedit calls, the last one adding the VRN Schedule
    // bundle of this version.
    ASSERT_EQ(commands.size(), 29U);
    for (const std::string& command : commands) EXPECT_THAT(command, HasSubstr("/autolaunchedit "));
    EXPECT_THAT(commands.back(), HasSubstr(" add '"));
    EXPECT_THAT(commands.back(), EndsWith("/VRN Schedule 4.7.4.app'"));
  }
}

TEST_F(AppTest, ASettingsFileThatCannotBeOpenedEndsStartUpWithCode1003) {
  setSystemVersion("10.4.11");
  makePreferencesFolder();
  // The settings path is a folder, so opening it as a file fails.
  ASSERT_TRUE(platform::createFolders(settings::prefsFile().POSIXPath()));
  platform::headlessPresenter()->scriptAnswer(0);

  App app;
  app.Open();
  // Code 1003 is the failed open of the settings file.
  EXPECT_THAT(journal("message"),
              ElementsAre("Something has gone wrong!  Here's a code: 1003\rPlease check "
                          "http://www.halcyne.com/support/ for assistance.  Sorry about that."));
  EXPECT_TRUE(app.quitting());
  // The version stays empty because start-up stopped before setting it.
  EXPECT_FALSE(app.showFileVaultWarning) << "no migration after the failed read";
  EXPECT_EQ(app.version, "");
}

TEST_F(AppTest, StartUpTakesThePasswordFromTheKeychainAndTheWriterStoresTheWindowAndTheSettingsRead) {
  setSystemVersion("10.4.11");
  giveTheUserAKeychain();
  // Start-up reads this keychain item into keychainPass.
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  platform::testing::FakeShellScript shells;
  // The file stores weekly, version 4.7.4, so start-up does not migrate, and 48000 at offset 660,
  // which reads back as NETmanUp.
  writePrefsFile(Record(930)
                     .text(0, "weekly")
                     .doubleValue(450, 700)
                     .doubleValue(474, 30)
                     .text(590, "4.7.4")
                     .byte(596, 1)
                     .longValue(660, 48000)
                     .byte(700, 1)
                     .bytes());
  App app;
  app.Open();
  EXPECT_TRUE(app.authenticated);
  EXPECT_EQ(app.keychainPass, "secret");

  // The writer takes the interval from the main window's list, so the stored oldSch follows the
  // choice made here and not the weekly read.
  mainWnd::get().interval.ListIndex(2);  // "Monthly"
  app.writePrefs();
  settings::MainSettings read;
  ASSERT_TRUE(settings::readMainPrefs(read));
  EXPECT_EQ(read.oldSch, "monthly");
  // The main window's frame at the moment of writing, not the one read.
  EXPECT_EQ(read.mainX, 702);
  EXPECT_EQ(read.mainY, 423);
  EXPECT_EQ(read.mainT, 60);
  EXPECT_EQ(read.mainL, 40);
  EXPECT_EQ(read.NETmanUp, 48000);
  EXPECT_EQ(read.version, "4.7.4");
  // Writing leaves the keychain item as it was.
  EXPECT_EQ(storedPassword(), "secret");
}

TEST_F(AppTest, TheResourcesPathIsTheBundlesOrTheFixedOneUnderApplications) {
  platform::testing::TempFolder applications;
  applications.makeFolder("Varnolt 4.7.4.app/Contents/Resources");
  const platform::FolderItem folder(applications.path());

  // When the named bundle exists in the folder, its own Resources folder is used.
  EXPECT_EQ(resourcesPathIn(folder, "Varnolt 4.7.4.app", "4.7.4"),
            applications.path("Varnolt 4.7.4.app/Contents/Resources"));
  // The user renamed the bundle: the fixed path, named by the version.
  EXPECT_EQ(resourcesPathIn(folder, "Varnolt.app", "4.7.4"),
            "/Applications/Varnolt\\ 4.7.4.app/Contents/Resources");
  EXPECT_EQ(resourcesPathIn(folder, "Varnolt.app", "4.7.3"),
            "/Applications/Varnolt\\ 4.7.3.app/Contents/Resources");
  // An empty FolderItem also falls back to the fixed path.
  EXPECT_EQ(resourcesPathIn(platform::FolderItem(), "Varnolt 4.7.4.app", "4.7.4"),
            "/Applications/Varnolt\\ 4.7.4.app/Contents/Resources");

  // This test program lies in no bundle.
  App app;
  app.bundleName = "Varnolt 4.7.4.app";
  app.version = "4.7.4";
  // The fixed path escapes the space in the bundle name with a backslash.
  EXPECT_EQ(app.absoluteResourcesPathAsString(), "/Applications/Varnolt\\ 4.7.4.app/Contents/Resources");
}

}  // namespace
