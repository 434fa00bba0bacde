/*
 * Tests the settings record that the main application and the agent share. It is a fixed-offset
 * binary file of 930 bytes when the main application writes it and 921 when the agent does,
 * holding length-prefixed texts, single bytes, 4-byte longs and doubles at the offsets
 * sampleRecord lists. fillSample gives every field a distinct value; the tests write it with one
 * program and compare the bytes or read it back through either program's reader, and describe
 * prints the fields one per line so a mismatch names the field. Other tests cover passwords moving
 * between the file and the keychain, missing, short, empty or unopenable files, the codes shown
 * through the headless presenter, and writes that cannot be made.
 */
#include "settings/Prefs.h"

#include "platform/Application.h"
#include "platform/Date.h"
#include "settings/KeychainStore.h"
#include "tests/support/SettingsVolume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Date;
using settings::AgentNext;
using settings::AgentSettings;
using settings::MainSettings;
using settings::WindowGeometry;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::Record;
using testsupport::SettingsVolumeTest;

// Distinct values for every field, so that a field written to or read from
// the wrong place shows.
void fillSample(SettingsFields& s) {
  // nextDate's parts land apart in the record: day 9 at 20, month 2 at 40, year 2004 at 60, and 3,
  // 4 and 5 at 300, 320 and 340.
  s.newSch = "weekly";
  s.oldSch = "biMonthly";
  s.nextDate = Date(2004, 2, 9, 3, 4, 5);
  // lastOpt has no slot for seconds, so its 40 seconds read back as 0.
  s.lastOpt = Date(2003, 12, 31, 23, 58, 40);
  s.optType = "auto";
  s.fancyRead = 7;
  s.optQuit = 9;
  s.hasBeenOptBool = 1;
  // The two carried texts are written and read back unchanged at 360 and 400.
  s.carriedText360 = "kept at three sixty";
  s.carriedText400 = "kept at four hundred";
  // Only the agent writes this frame from these fields; the main application writes the frame it
  // is given.
  s.mainX = 640.5;
  s.mainY = 480.25;
  s.mainT = 44;
  s.mainL = 22;
  // Neither writer stores this version; each writes its own "4.7.4" at 590.
  s.version = "3.1";
  s.autoVersion = 1;
  s.NEToptOn = 1;
  s.NETmanDelay = 3;
  s.NETmanDown = 48000;
  s.NETmanUp = 65536;
  s.NEToptSpeed = 112;
  s.NEToptType = 2;
  s.priON = 3;
  s.priAuto = 5;
  s.priDock = 6;
  s.priFinder = 7;
  s.priMemoryManager = 8;
  s.priUIServer = 9;
  s.priWindowServer = 10;
  s.schSys = 11;
  s.schMaint = 12;
  s.schCache = 13;
  s.useSchedule = 14;
  s.NETmanRFC = 15;
  s.schRestart = 16;
  s.schPerm = 17;
  s.dontRestartWarn = 18;
}

// The sample as the file must hold it, laid out from the record's table.
std::string sampleRecord(std::size_t length, const WindowGeometry& window) {
  // Record starts from a zero-filled buffer of the given length; a text is a length byte followed
  // by its characters, and a long is 4 bytes (NEToptOn at 600 ends at 604), so the 921-byte file
  // ends just after dontRestartWarn at 920.
  return Record(length)
      .text(0, "weekly")
      .byte(20, 9)
      .byte(40, 2)
      .longValue(60, 2004)
      .byte(80, 7)
      .text(100, "auto")
      .byte(120, 31)
      .byte(140, 12)
      .longValue(160, 2003)
      .byte(180, 23)
      .byte(200, 58)
      .text(220, "")
      .text(240, "biMonthly")
      .byte(260, 9)
      .byte(280, 1)
      .byte(300, 3)
      .byte(320, 4)
      .byte(340, 5)
      .text(360, "kept at three sixty")
      .text(400, "kept at four hundred")
      .doubleValue(450, window.width)
      .doubleValue(458, window.height)
      .doubleValue(466, window.top)
      .doubleValue(474, window.left)
      .text(590, "4.7.4")
      .byte(596, 1)
      .longValue(600, 1)
      .longValue(620, 3)
      .longValue(640, 48000)
      .longValue(660, 65536)
      .longValue(680, 112)
      .byte(700, 2)
      .byte(720, 3)
      .byte(730, 5)
      .byte(740, 6)
      .byte(750, 7)
      .byte(760, 8)
      .byte(770, 9)
      .byte(780, 10)
      .byte(800, 11)
      .byte(810, 12)
      .byte(820, 13)
      .byte(830, 14)
      .byte(890, 15)
      .byte(900, 16)
      .byte(910, 17)
      .byte(920, 18)
      .bytes();
}

// Unpadded, so the start of today at 3:00 reads "2004-2-6 3:0:0".
std::string dateText(const Date& d) {
  std::ostringstream out;
  out << d.Year() << '-' << d.Month() << '-' << d.Day() << ' ' << d.Hour() << ':' << d.Minute() << ':'
      << d.Second();
  return out.str();
}

// Every field, one per line, so that a failed comparison names the field.
std::string describe(const SettingsFields& s) {
  std::ostringstream out;
  // Fields outside SettingsFields, such as passwords and the authentication and first-run flags,
  // are checked separately by the tests.
  out << "newSch=" << s.newSch << "\noldSch=" << s.oldSch << "\nnextDate=" << dateText(s.nextDate)
      << "\nlastOpt=" << dateText(s.lastOpt) << "\noptType=" << s.optType
      << "\nhasBeenOptBool=" << s.hasBeenOptBool << "\nschSys=" << s.schSys << "\nschMaint=" << s.schMaint
      << "\nschCache=" << s.schCache << "\nschPerm=" << s.schPerm << "\nuseSchedule=" << s.useSchedule
      << "\nschRestart=" << s.schRestart << "\ndontRestartWarn=" << s.dontRestartWarn
      << "\nfancyRead=" << s.fancyRead << "\noptQuit=" << s.optQuit << "\ncarriedText360=" << s.carriedText360
      << "\ncarriedText400=" << s.carriedText400 << "\nmainX=" << s.mainX << "\nmainY=" << s.mainY
      << "\nmainT=" << s.mainT << "\nmainL=" << s.mainL << "\nversion=" << s.version
      << "\nautoVersion=" << s.autoVersion << "\nNEToptOn=" << s.NEToptOn << "\nNETmanDelay=" << s.NETmanDelay
      << "\nNETmanDown=" << s.NETmanDown << "\nNETmanUp=" << s.NETmanUp << "\nNEToptSpeed=" << s.NEToptSpeed
      << "\nNEToptType=" << s.NEToptType << "\nNETmanRFC=" << s.NETmanRFC << "\npriON=" << s.priON
      << "\npriAuto=" << s.priAuto << "\npriDock=" << s.priDock << "\npriFinder=" << s.priFinder
      << "\npriMemoryManager=" << s.priMemoryManager << "\npriUIServer=" << s.priUIServer
      << "\npriWindowServer=" << s.priWindowServer << "\n";
  return out.str();
}

class PrefsTest : public SettingsVolumeTest {
 protected:
  static std::string fileBytes() {
    return platform::readFile(settings::prefsFile().POSIXPath()).value_or("<no file>");
  }
  void writeFile(const std::string& bytes) const {
    // volume_.write takes a path relative to the volume, so the volume path and its separator are
    // cut from the front.
    volume_.write(settings::prefsFile().POSIXPath().substr(volume_.path().size() + 1), bytes);
  }
  // Reports only the first differing offset instead of dumping two records; gtest builds the
  // message only when the expectation fails, which is when at holds an offset.
  static void expectBytes(const std::string& actual, const std::string& expected) {
    const auto at = testsupport::firstDifference(actual, expected);
    EXPECT_FALSE(at.has_value()) << "first difference at offset " << *at << " (lengths " << actual.size()
                                 << ", " << expected.size() << ")";
  }
  // A settings file that exists but cannot be opened: a folder in its place.
  static void makeTheFileUnopenable() {
    // A folder at the file's path makes the file exist while every attempt to open it as a file
    // fails.
    ASSERT_TRUE(platform::createFolders(settings::prefsFile().POSIXPath()));
  }
};

// ---- the record as written

TEST_F(PrefsTest, TheMainApplicationWritesTheWholeRecordIn930Bytes) {
  makePreferencesFolder();
  MainSettings main;
  fillSample(main);
  // The main application writes the frame passed here at 450 to 474, not its own mainX to mainL.
  EXPECT_TRUE(settings::writeMainPrefs(main, {800, 600, 40, 30}));
  expectBytes(fileBytes(), sampleRecord(930, {800, 600, 40, 30}));
}

TEST_F(PrefsTest, TheAgentWritesTheWholeRecordIn921BytesWithTheFrameAsRead) {
  makePreferencesFolder();
  AgentSettings agent;
  fillSample(agent);
  // The agent, given no frame, writes its own mainX to mainL, so the sample's frame is expected.
  EXPECT_TRUE(settings::writeAgentPrefs(agent));
  expectBytes(fileBytes(), sampleRecord(921, {640.5, 480.25, 44, 22}));
}

// Each text slot keeps a length byte and as many characters as fit: 19 in the 20 bytes at 0 and at
// 100, 39 in the 40 at 360, and 49 in the 50 at 400.
TEST_F(PrefsTest, TextsLongerThanTheirSlotsAreCutAndLeaveTheNextFieldAlone) {
  makePreferencesFolder();
  AgentSettings agent;
  fillSample(agent);
  agent.newSch = std::string(30, 'k');
  agent.carriedText360 = std::string(60, 'c');
  agent.carriedText400 = std::string(60, 'd');
  agent.optType = std::string(300, 'o');
  ASSERT_TRUE(settings::writeAgentPrefs(agent));

  const std::string bytes = fileBytes();
  ASSERT_EQ(bytes.size(), 921U);
  // Length byte 0x13 is 19, the count of characters kept.
  EXPECT_EQ(bytes.substr(0, 20), std::string(1, '\x13') + std::string(19, 'k'));
  EXPECT_EQ(bytes[20], 9) << "nextDate's day";
  EXPECT_EQ(bytes.substr(100, 20), std::string(1, '\x13') + std::string(19, 'o'));
  EXPECT_EQ(bytes[120], 31) << "lastOpt's day";
  EXPECT_EQ(bytes.substr(360, 40), std::string(1, '\x27') + std::string(39, 'c'));
  EXPECT_EQ(bytes.substr(400, 50), std::string(1, '\x31') + std::string(49, 'd'));
  // mainX follows straight after the 50-byte slot at 400, so it shows whether a cut text spilled
  // over.
  EXPECT_EQ(bytes.substr(450, 8), sampleRecord(921, {640.5, 480.25, 44, 22}).substr(450, 8)) << "mainX";
}

// ---- round trips between the two programs

struct RoundTrip {
  // Which program writes the record and which one reads it back.
  const char* name;
  bool mainWrites;
  bool mainReads;
};

// Gives gtest the case's name when it prints the parameter.
void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

class PrefsRoundTripTest : public PrefsTest, public ::testing::WithParamInterface<RoundTrip> {};

// A stored password is needed because the agent's reader quits without one and the main reader
// authenticates from it.
TEST_P(PrefsRoundTripTest, WhatOneProgramWritesTheOtherReadsBack) {
  makePreferencesFolder();
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));

  SettingsFields written;
  fillSample(written);
  if (GetParam().mainWrites) {
    MainSettings main;
    // Assigning through the base reference copies only the shared fields, leaving the
    // program-specific ones at their defaults.
    static_cast<SettingsFields&>(main) = written;
    main.keychainPass = "secret";
    // The frame passed is the sample's own, so both writers produce the same bytes at 450 to 474.
    ASSERT_TRUE(settings::writeMainPrefs(main, {written.mainX, written.mainY, written.mainT, written.mainL}));
    EXPECT_EQ(fileBytes().size(), 930U);
  } else {
    AgentSettings agent;
    static_cast<SettingsFields&>(agent) = written;
    ASSERT_TRUE(settings::writeAgentPrefs(agent));
    EXPECT_EQ(fileBytes().size(), 921U);
  }

  // The keyword is written from newSch and read into oldSch; lastOpt keeps no
  // seconds; every writer stores its own version.
  SettingsFields expected = written;
  expected.oldSch = "weekly";
  expected.lastOpt.Second(0);
  expected.version = "4.7.4";
  if (GetParam().mainReads) {
    MainSettings main;
    ASSERT_TRUE(settings::readMainPrefs(main));
    // The main reader leaves newSch empty, while the agent's reader fills it with the keyword it
    // read.
    expected.newSch = "";
    EXPECT_EQ(describe(main), describe(expected));
    EXPECT_TRUE(main.authenticated);
    EXPECT_EQ(main.keychainPass, "secret");
    EXPECT_FALSE(main.firstRun);
  } else {
    AgentSettings agent;
    // KeepRunning, since both the file and the keychain password are present.
    ASSERT_EQ(settings::readAgentPrefs(agent), AgentNext::KeepRunning);
    expected.newSch = "weekly";  // the agent writes back the keyword it read
    EXPECT_EQ(describe(agent), describe(expected));
    EXPECT_EQ(agent.keyChainPass, "secret");
  }
}

// Covers all four writer and reader pairs, named after their name fields.
INSTANTIATE_TEST_SUITE_P(BothPrograms, PrefsRoundTripTest,
                         ::testing::Values(RoundTrip{"MainToAgent", true, false},
                                           RoundTrip{"AgentToMain", false, true},
                                           RoundTrip{"MainToMain", true, true},
                                           RoundTrip{"AgentToAgent", false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The agent's write blanks the password slot at 220 and stores the keyword it read from 0 in both
// 0 and 240.
TEST_F(PrefsTest, AfterAnAgentWriteTheOldPasswordSlotIsBlankAndTheKeywordReadIsAt240) {
  makePreferencesFolder();
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  // A 930-byte main-style record holding only a keyword, an old password and a version.
  writeFile(Record(930).text(0, "monthly").text(220, "oldpass").text(590, "4.7.4").bytes());

  AgentSettings agent;
  ASSERT_EQ(settings::readAgentPrefs(agent), AgentNext::KeepRunning);
  ASSERT_TRUE(settings::writeAgentPrefs(agent));
  const std::string bytes = fileBytes();
  EXPECT_EQ(bytes.substr(220, 1), std::string(1, '\0'));
  EXPECT_EQ(bytes.substr(240, 8), "\x07monthly");
  EXPECT_EQ(bytes.substr(0, 8), "\x07monthly");
}

// ---- the main application's reader

TEST_F(PrefsTest, WithoutAFileTheMainApplicationStartsFromTheDefaults) {
  // Runs twice, once with the Preferences folder but no file and once without the folder; both
  // give the same defaults.
  for (const bool withFolder : {true, false}) {
    SCOPED_TRACE(withFolder ? "no file" : "no Preferences folder");
    if (withFolder) makePreferencesFolder();
    giveTheUserAKeychain();
    ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
    clearJournal();

    MainSettings main;
    ASSERT_TRUE(settings::readMainPrefs(main));
    EXPECT_TRUE(main.firstRun);
    EXPECT_EQ(main.oldSch, "firstrun");
    EXPECT_EQ(main.optType, "man");
    EXPECT_EQ(dateText(main.nextDate), "2004-2-6 3:0:0");
    // Only the start is compared: it is the never-run sentinel, whose seconds do not count.
    EXPECT_EQ(dateText(main.lastOpt).substr(0, 10), "1-1-1 1:1:");
    EXPECT_EQ(main.NEToptOn, 0);
    EXPECT_EQ(main.NEToptType, 1);
    EXPECT_EQ(main.NEToptSpeed, 3);
    EXPECT_EQ(main.NETmanDelay, 0);
    EXPECT_EQ(main.NETmanUp, 48000);
    EXPECT_EQ(main.NETmanDown, 48000);
    EXPECT_EQ(main.NETmanRFC, 1);
    EXPECT_EQ(main.autoVersion, 1);
    EXPECT_EQ(main.version, "");
    EXPECT_EQ(main.priAuto, 0);
    // The keychain is not consulted, even though it holds a password.
    EXPECT_FALSE(main.authenticated);
    EXPECT_EQ(main.keychainPass, "");
    EXPECT_THAT(console(), IsEmpty());

    // Removes the item and the folder so that the next pass starts from nothing.
    settings::deleteKeyChainItem("Varnolt");
    std::filesystem::remove_all(platform::preferencesFolder().POSIXPath());
  }
}

// With a current version in the file, the keychain's password authenticates silently, and each
// write then tries to add it again; the add is refused and logged, while the write still succeeds
// and the stored password is unchanged.
TEST_F(PrefsTest, AStoredPasswordAuthenticatesAndEveryWriteHasItsAddRefused) {
  makePreferencesFolder();
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  writeFile(Record(930).text(590, "4.7.4").bytes());

  MainSettings main;
  ASSERT_TRUE(settings::readMainPrefs(main));
  EXPECT_TRUE(main.authenticated);
  EXPECT_EQ(main.keychainPass, "secret");
  EXPECT_THAT(console(), IsEmpty());

  for (int write = 0; write < 2; ++write) {
    clearJournal();
    ASSERT_TRUE(settings::writeMainPrefs(main, {}));
    EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on add:")));
    EXPECT_EQ(storedPassword(), "secret");
  }
}

// A version 3.1 file's password at 220 is read as adminPass; after a failed retrieve it is added
// to the keychain, and the next write blanks its slot, length byte and first character alike.
TEST_F(PrefsTest, AnOlderVersionsPasswordMovesIntoTheKeychainAndOutOfTheFile) {
  makePreferencesFolder();
  giveTheUserAKeychain();
  writeFile(Record(600).text(220, "letmein").text(590, "3.1").byte(594, 1).bytes());

  MainSettings main;
  ASSERT_TRUE(settings::readMainPrefs(main));
  EXPECT_EQ(main.adminPass, "letmein");
  EXPECT_EQ(main.keychainPass, "letmein");
  EXPECT_TRUE(main.authenticated);
  EXPECT_EQ(storedPassword(), "letmein");
  EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on retrieve:"), "adminPass<>''"));

  clearJournal();
  ASSERT_TRUE(settings::writeMainPrefs(main, {}));
  EXPECT_EQ(fileBytes().substr(220, 2), std::string(2, '\0'));
  // With the old password still in memory, the item is neither deleted nor
  // replaced; the add is refused.
  EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on add:")));
  EXPECT_EQ(storedPassword(), "letmein");
}

// Without a keychain the old password cannot be moved, so the user stays unauthenticated and the
// failed add logs "No keychain".
TEST_F(PrefsTest, AnOlderVersionsPasswordWithoutAKeychainLeavesTheUserLocked) {
  makePreferencesFolder();
  writeFile(Record(600).text(220, "letmein").text(590, "3.1").bytes());

  MainSettings main;
  ASSERT_TRUE(settings::readMainPrefs(main));
  EXPECT_FALSE(main.authenticated);
  EXPECT_EQ(main.keychainPass, "");
  EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on retrieve:"), "adminPass<>''",
                                     "Keychain error: No keychain"));
}

// The cases show the writer's rule: it reads the stored item, deletes it when the password in use
// differs, and adds the password in use when that is not empty; equal passwords, as in the test
// above, skip the delete, and the add is refused.
TEST_F(PrefsTest, TheWriterHandsThePasswordInUseToTheKeychain) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: no item
    const char* inUse;
    std::optional<std::string> storedAfter;
    std::vector<std::string> consoleStarts;
  };
  const Case cases[] = {
      {"de-authenticated", "secret", "", std::nullopt, {"Deleting old Keychain item..."}},
      {"new password",
       "old",
       "new",
       "new",
       {"Deleting old Keychain item...", "Password saved to system Keychain."}},
      {"first password",
       nullptr,
       "new",
       "new",
       {"Keychain error on retrieve:", "Deleting old Keychain item...",
        "Keychain error on delete:", "Password saved to system Keychain."}},
      {"never authenticated", nullptr, "", std::nullopt, {"Keychain error on retrieve:"}},
  };
  makePreferencesFolder();
  giveTheUserAKeychain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with no item, then adds its own stored password if it has one.
    settings::deleteKeyChainItem("Varnolt");
    if (c.stored != nullptr) {
      ASSERT_TRUE(settings::addKeychainPassword("Varnolt", c.stored));
    }
    clearJournal();

    MainSettings main;
    main.keychainPass = c.inUse;
    ASSERT_TRUE(settings::writeMainPrefs(main, {}));
    EXPECT_EQ(storedPassword(), c.storedAfter);
    const std::vector<std::string> lines = console();
    // The count is checked first so that an extra or missing line fails with the whole list
    // printed.
    ASSERT_EQ(lines.size(), c.consoleStarts.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_THAT(lines[i], StartsWith(c.consoleStarts[i]));
  }
}

// The dialog's answer is scripted in advance; the reader shows code 1003, returns false and leaves
// every field as it was.
TEST_F(PrefsTest, AFileThatCannotBeOpenedStopsTheMainApplicationWithCode1003) {
  makeTheFileUnopenable();
  platform::headlessPresenter()->scriptAnswer(0);
  MainSettings main;
  main.oldSch = "untouched";
  EXPECT_FALSE(settings::readMainPrefs(main));
  EXPECT_THAT(journal("message"),
              ElementsAre("Something has gone wrong!  Here's a code: 1003\rPlease check "
                          "http://www.halcyne.com/support/ for assistance.  Sorry about that."));
  EXPECT_EQ(main.oldSch, "untouched");
  // The unopenable file is not treated as a missing one, so firstRun stays false.
  EXPECT_FALSE(main.firstRun);
}

// A file cut short anywhere reads every field it still holds whole, and 0 or
// the empty text for every field it holds only in part or not at all.
TEST_F(PrefsTest, AShortFileReadsItsMissingFieldsAsZeroOrEmpty) {
  // Each field is cut at end-1 and at end: oldSch's "weekly" fills 7 bytes from 0, so a 6-byte
  // file holds it only in part and reads it as empty.
  struct Field {
    const char* name;
    std::size_t end;  // the offset just past the field
    std::function<std::string(const MainSettings&)> value;
  };
  auto number = [](auto member) {
    return [member](const MainSettings& s) { return std::to_string(s.*member); };
  };
  const Field fields[] = {
      {"oldSch", 7, [](const MainSettings& s) { return s.oldSch; }},
      {"fancyRead", 81, number(&SettingsFields::fancyRead)},
      {"optType", 105, [](const MainSettings& s) { return s.optType; }},
      {"adminPass", 227, [](const MainSettings& s) { return s.adminPass; }},
      {"optQuit", 261, number(&SettingsFields::optQuit)},
      {"hasBeenOptBool", 281, number(&SettingsFields::hasBeenOptBool)},
      {"carriedText360", 380, [](const MainSettings& s) { return s.carriedText360; }},
      {"carriedText400", 421, [](const MainSettings& s) { return s.carriedText400; }},
      {"mainX", 458, number(&SettingsFields::mainX)},
      {"mainL", 482, number(&SettingsFields::mainL)},
      {"version", 596, [](const MainSettings& s) { return s.version; }},
      {"autoVersion", 597, number(&SettingsFields::autoVersion)},
      {"NEToptOn", 604, number(&SettingsFields::NEToptOn)},
      {"NEToptSpeed", 684, number(&SettingsFields::NEToptSpeed)},
      {"NEToptType", 701, number(&SettingsFields::NEToptType)},
      {"priWindowServer", 781, number(&SettingsFields::priWindowServer)},
      {"NETmanRFC", 891, number(&SettingsFields::NETmanRFC)},
      {"dontRestartWarn", 921, number(&SettingsFields::dontRestartWarn)},
  };
  makePreferencesFolder();
  std::string full = sampleRecord(930, {640.5, 480.25, 44, 22});
  // Puts the 6-character password "secret" with its length byte at 220, so that adminPass differs
  // from a blank read.
  full.replace(220, 7, "\x06secret");
  writeFile(full);
  MainSettings whole;
  ASSERT_TRUE(settings::readMainPrefs(whole));

  for (const Field& field : fields) {
    // A default MainSettings gives the value expected for a field held only in part.
    MainSettings blank;
    for (const std::size_t length : {field.end - 1, field.end}) {
      SCOPED_TRACE(std::string(field.name) + " in a file of " + std::to_string(length) + " bytes");
      writeFile(full.substr(0, length));
      MainSettings read;
      ASSERT_TRUE(settings::readMainPrefs(read));
      EXPECT_EQ(field.value(read), field.value(length == field.end ? whole : blank));
      // A field whose sample equals its default would prove nothing about the cut.
      EXPECT_NE(field.value(whole), field.value(blank)) << "the sample must tell the two apart";
    }
  }
}

// An existing empty file is not a first run, and its fields come out as 0 or empty rather than as
// the defaults, so NETmanUp is 0 and not 48000.
TEST_F(PrefsTest, AnEmptyFileIsReadAsAnOldFileWithNothingInIt) {
  makePreferencesFolder();
  writeFile("");
  MainSettings main;
  ASSERT_TRUE(settings::readMainPrefs(main));
  EXPECT_FALSE(main.firstRun);
  EXPECT_EQ(main.version, "");
  EXPECT_EQ(main.oldSch, "");
  EXPECT_EQ(main.NETmanUp, 0);
}

// ---- the agent's readers

TEST_F(PrefsTest, TheAgentQuitsWithoutAFileOrWithoutAStoredPassword) {
  giveTheUserAKeychain();
  AgentSettings agent;
  EXPECT_EQ(settings::readAgentPrefs(agent), AgentNext::Quit) << "no Preferences folder";
  makePreferencesFolder();
  EXPECT_EQ(settings::readAgentPrefs(agent), AgentNext::Quit) << "no file";
  EXPECT_EQ(settings::readAgentPrefsWithoutDates(agent), AgentNext::Quit);
  EXPECT_THAT(console(), ElementsAre("No prefs - quitting", "No prefs - quitting",
                                     "No prefs - quitting (read w/o date)"));

  clearJournal();
  // An agent-style record with a zero frame; only the missing password matters here.
  writeFile(sampleRecord(921, {}));
  EXPECT_EQ(settings::readAgentPrefs(agent), AgentNext::Quit) << "no password";
  EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on retrieve:")));
  EXPECT_THAT(journal("message"), IsEmpty());
  EXPECT_EQ(agent.keyChainPass, "");
}

// Re-reading without dates keeps the agent's own nextDate, lastOpt and NETmanRFC, takes every
// other field from the file, puts the file's keyword in both oldSch and newSch, and leaves the
// password from the first read, since the keychain is not read.
TEST_F(PrefsTest, TheAgentsReReadKeepsItsDatesAndRFCAndTakesEverythingElse) {
  makePreferencesFolder();
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  AgentSettings agent;
  fillSample(agent);
  ASSERT_TRUE(settings::writeAgentPrefs(agent));
  ASSERT_EQ(settings::readAgentPrefs(agent), AgentNext::KeepRunning);
  const Date ownNext = Date(2004, 3, 1, 3, 0, 0);
  const Date ownLast = Date(2004, 2, 6, 10, 0, 0);
  agent.nextDate = ownNext;
  agent.lastOpt = ownLast;

  // The main application writes new settings meanwhile.
  MainSettings main;
  fillSample(main);
  main.newSch = "monthly";
  main.nextDate = Date(2005, 1, 1, 1, 1, 1);
  main.lastOpt = Date(2005, 1, 1, 1, 1, 0);
  main.NETmanRFC = 0;
  main.schCache = 0;
  main.hasBeenOptBool = 0;
  main.carriedText400 = "changed";
  main.adminPass = "not used";  // keeps the keychain out of this write
  // The frame 1, 2, 3, 4 comes back as mainX 1 through mainL 4.
  ASSERT_TRUE(settings::writeMainPrefs(main, {1, 2, 3, 4}));

  clearJournal();
  ASSERT_EQ(settings::readAgentPrefsWithoutDates(agent), AgentNext::KeepRunning);
  EXPECT_THAT(console(), IsEmpty()) << "the keychain is not read";
  EXPECT_EQ(agent.nextDate, ownNext);
  EXPECT_EQ(agent.lastOpt, ownLast);
  EXPECT_EQ(agent.NETmanRFC, 15);
  EXPECT_EQ(agent.oldSch, "monthly");
  EXPECT_EQ(agent.newSch, "monthly");
  EXPECT_EQ(agent.schCache, 0);
  EXPECT_EQ(agent.hasBeenOptBool, 0);
  EXPECT_EQ(agent.carriedText400, "changed");
  EXPECT_EQ(agent.mainX, 1);
  EXPECT_EQ(agent.mainL, 4);
  EXPECT_EQ(agent.keyChainPass, "secret");
}

// One scripted answer per dialog: the two readers show their own codes, 1007-2 and 1011-2, keep
// the agent running and leave the settings untouched.
TEST_F(PrefsTest, AFileTheAgentCannotOpenShowsItsCodeAndKeepsTheAgentRunning) {
  makePreferencesFolder();
  makeTheFileUnopenable();
  const std::string help = "\rPlease e-mail support@halcyne.com for assistance.";
  AgentSettings agent;
  agent.oldSch = "untouched";
  platform::headlessPresenter()->scriptAnswer(0);
  platform::headlessPresenter()->scriptAnswer(0);
  EXPECT_EQ(settings::readAgentPrefs(agent), AgentNext::KeepRunning);
  EXPECT_EQ(settings::readAgentPrefsWithoutDates(agent), AgentNext::KeepRunning);
  EXPECT_THAT(journal("message"),
              ElementsAre("Ahh!  Something has gone wrong!  Here's a code: 1007-2" + help,
                          "Ahh!  Something has gone wrong!  Here's a code: 1011-2" + help));
  EXPECT_EQ(agent.oldSch, "untouched");
}

// writeLastOpt only deletes the old last-run file in the Preferences folder; without the folder or
// the file it does nothing and shows nothing.
TEST_F(PrefsTest, TheAgentDeletesTheOldLastRunFile) {
  settings::writeLastOpt();  // no Preferences folder: nothing happens
  makePreferencesFolder();
  settings::writeLastOpt();  // no file: nothing happens
  // volume_.write returns the full path it wrote, which is kept to check the deletion.
  const std::string old = volume_.write(
      platform::preferencesFolder().Child("VRN Last Optimize").POSIXPath().substr(volume_.path().size() + 1),
      "old");
  settings::writeLastOpt();
  EXPECT_FALSE(platform::FolderItem(old).Exists());
  EXPECT_THAT(journal("message"), IsEmpty());
  EXPECT_FALSE(settings::prefsFile().Exists()) << "nothing is written";

  // One that cannot be deleted (here a folder with something in it).
  volume_.write(platform::FolderItem(old).Child("inside").POSIXPath().substr(volume_.path().size() + 1), "x");
  platform::headlessPresenter()->scriptAnswer(0);
  settings::writeLastOpt();
  EXPECT_THAT(journal("message"),
              ElementsAre("Ahh!  Something has gone wrong!  Here's a code: 1010-2\rPlease e-mail "
                          "support@halcyne.com for assistance."));
}

// ---- writes that cannot be made

TEST_F(PrefsTest, AFileThatCannotBeWrittenIsSkippedWithAConsoleLine) {
  makePreferencesFolder();
  makeTheFileUnopenable();
  AgentSettings agent;
  EXPECT_FALSE(settings::writeAgentPrefs(agent));
  MainSettings main;
  main.adminPass = "keeps the keychain out";
  EXPECT_FALSE(settings::writeMainPrefs(main, {}));
  EXPECT_THAT(console(), ElementsAre(StartsWith("The settings could not be saved to"),
                                     StartsWith("The settings could not be saved to")));
  EXPECT_TRUE(settings::prefsFile().Directory());
}

// The main application's write creates the Preferences folder when it is missing, and the whole
// 930-byte record follows.
TEST_F(PrefsTest, TheMainApplicationsWriteMakesAMissingPreferencesFolder) {
  MainSettings main;
  main.adminPass = "keeps the keychain out";
  ASSERT_TRUE(settings::writeMainPrefs(main, {}));
  EXPECT_EQ(fileBytes().size(), 930U);
  EXPECT_THAT(console(), Not(Contains(StartsWith("The settings could not be saved"))));
}

}  // namespace
