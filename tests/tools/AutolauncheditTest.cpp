// autolaunchedit run as the application runs it, on real files in a
// temporary home folder, with Python's plistlib reading the result.
#include "platform/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using platform::testing::TempFolder;
using toolstest::ProcessResult;

// kAgent is the path the tests add and remove. kOlderAgent is a different path that a remove of
// kAgent must leave in place. kUsageLine must appear on standard error for every bad argument
// list.
const std::string kAgent = "/Applications/Varnolt 4.7.4.app/Contents/Resources/VRN Schedule 4.7.4.app";
const std::string kOlderAgent = "/Library/Application Support/Halcyne/VRN/VRN Schedule 4.6.2.app";
const std::string kUsageLine = "usage: autolaunchedit add|remove PATH";

// A user's login window preferences as Mac OS X 10.4 writes them, with two
// login items and values of several types around them.
const std::string kLoginWindowPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>AutoLaunchedApplicationDictionary</key>\n"
    "\t<array>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>Hide</key>\n"
    "\t\t\t<true/>\n"
    "\t\t\t<key>Path</key>\n"
    "\t\t\t<string>/Applications/iTunes.app/Contents/Resources/iTunesHelper.app</string>\n"
    "\t\t</dict>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>AliasData</key>\n"
    "\t\t\t<data>\n"
    "\t\t\tTWFjaW50b3NoIEhE\n"
    "\t\t\t</data>\n"
    "\t\t\t<key>Hide</key>\n"
    "\t\t\t<false/>\n"
    "\t\t\t<key>Path</key>\n"
    "\t\t\t<string>/Applications/Mail.app</string>\n"
    "\t\t</dict>\n"
    "\t</array>\n"
    "\t<key>BuildVersionStampAsNumber</key>\n"
    "\t<integer>17436800</integer>\n"
    "\t<key>BuildVersionStampAsString</key>\n"
    "\t<string>8S165</string>\n"
    "\t<key>LastSession</key>\n"
    "\t<dict>\n"
    "\t\t<key>Ended</key>\n"
    "\t\t<date>2007-11-14T09:30:00Z</date>\n"
    "\t\t<key>Load</key>\n"
    "\t\t<real>0.25</real>\n"
    "\t</dict>\n"
    "\t<key>SystemVersionStampAsString</key>\n"
    "\t<string>10.4.11</string>\n"
    "</dict>\n"
    "</plist>\n";

// Login items in a binary property list (bplist00), which the system may
// also keep preferences in.
const char kBinaryPlist[] =
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x5f\x10\x21\x41\x75\x74\x6f\x4c\x61\x75\x6e\x63\x68"
    "\x65\x64\x41\x70\x70\x6c\x69\x63\x61\x74\x69\x6f\x6e\x44\x69\x63\x74\x69\x6f\x6e\x61\x72\x79\xa1"
    "\x03\xd2\x04\x05\x06\x07\x54\x48\x69\x64\x65\x54\x50\x61\x74\x68\x08\x5f\x10\x16\x2f\x41\x70\x70"
    "\x6c\x69\x63\x61\x74\x69\x6f\x6e\x73\x2f\x4d\x61\x69\x6c\x2e\x61\x70\x70\x08\x0b\x2f\x31\x36\x3b"
    "\x40\x41\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x5a";

// Builds an XML property list with the given item dictionaries in the login items array, followed
// by a false TALLogoutSavesState key. Tests can then check that the other key survives an edit.
std::string plistWithItems(const std::vector<std::string>& itemDicts) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "\t<key>AutoLaunchedApplicationDictionary</key>\n\t<array>\n";
  for (const std::string& item : itemDicts) text += "\t\t" + item + "\n";
  return text + "\t</array>\n\t<key>TALLogoutSavesState</key>\n\t<false/>\n</dict>\n</plist>\n";
}

// hide is raw XML, so passing "<true/>" makes a hidden item. The dictionary is written on one line
// with Hide before Path.
std::string item(const std::string& path, const std::string& hide = "<false/>") {
  return "<dict><key>Hide</key>" + hide + "<key>Path</key><string>" + path + "</string></dict>";
}

// This is how plistlib reads back an item built by item(), so results can be compared as JSON.
json itemJson(const std::string& path, bool hide = false) { return {{"Hide", hide}, {"Path", path}}; }

class AutolauncheditTest : public ::testing::Test {
 protected:
  ProcessResult run(const std::vector<std::string>& arguments) const {
    // home_ is passed as the home folder the tool works in, and each test gets a fresh one.
    return toolstest::runProcess(AUTOLAUNCHEDIT_PATH, arguments, home_.path());
  }
  ProcessResult add(const std::string& path) const { return run({"add", path}); }
  ProcessResult remove(const std::string& path) const { return run({"remove", path}); }

  std::string plistPath() const { return home_.path("Library/Preferences/loginwindow.plist"); }
  void writePlist(const std::string& bytes) const {
    home_.write("Library/Preferences/loginwindow.plist", bytes);
  }
  // A missing file reads as "<no file>", so it never compares equal to a file that exists but is
  // empty.
  std::string plistBytes() const { return platform::readFile(plistPath()).value_or("<no file>"); }
  json readPlist() const { return toolstest::readWithPlistlib(plistPath()); }
  // This is null when the key is absent, which differs from an empty array.
  json loginItems() const { return readPlist().value("AutoLaunchedApplicationDictionary", json()); }

  TempFolder home_;
};

// Each starting state must end with a file holding only the agent item, in the XML form with the
// usual header and DOCTYPE.
TEST_F(AutolauncheditTest, AddCreatesTheFileWhenThereIsNone) {
  struct Case {
    const char* what;
    bool preferencesFolder;
    const char* existing;  // nullptr: no file
  };
  const Case cases[] = {
      {"no Library folder", false, nullptr},
      {"an empty Preferences folder", true, nullptr},
      {"an empty file", true, ""},
      {"a file of white space", true, " \n\t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home;
    if (c.preferencesFolder) home.makeFolder("Library/Preferences");
    if (c.existing != nullptr) home.write("Library/Preferences/loginwindow.plist", c.existing);
    const std::string file = home.path("Library/Preferences/loginwindow.plist");

    // A local home is used here, so every case starts from its own folder rather than the
    // fixture's.
    const ProcessResult result = toolstest::runProcess(AUTOLAUNCHEDIT_PATH, {"add", kAgent}, home.path());

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(toolstest::readWithPlistlib(file),
              json({{"AutoLaunchedApplicationDictionary", {itemJson(kAgent)}}}));
    const std::string text = platform::readFile(file).value_or("");
    EXPECT_TRUE(
        text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\">\n<dict>\n"))
        << text;
    // The mode is checked only when the tool created the file itself.
    if (c.existing == nullptr) {
      EXPECT_EQ(platform::testing::permissionsOf(file), 0600u);
    }
  }
}

TEST_F(AutolauncheditTest, RemoveFromNoFileSucceedsAndCreatesNothing) {
  const ProcessResult result = remove(kAgent);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // Removing with no file present must not create even the Library folder.
  EXPECT_FALSE(platform::FolderItem(home_.path("Library")).Exists());
}

TEST_F(AutolauncheditTest, AddingAPathTwiceKeepsOneEntryAndLeavesTheFileAlone) {
  writePlist(kLoginWindowPlist);
  ASSERT_EQ(add(kAgent).exitCode, 0);
  const std::string afterFirstAdd = plistBytes();

  // A second add of the same path must leave every byte of the file as it was after the first add.
  EXPECT_EQ(add(kAgent).exitCode, 0);

  EXPECT_EQ(plistBytes(), afterFirstAdd);
  const json items = loginItems();
  EXPECT_EQ(std::count(items.begin(), items.end(), itemJson(kAgent)), 1);
}

TEST_F(AutolauncheditTest, AddAppendsAndKeepsEveryOtherKeyAndEntry) {
  writePlist(kLoginWindowPlist);
  // The expected value is read through plistlib before the add, so it does not depend on how the
  // tool writes. The new item goes at the end of the array.
  json expected = toolstest::readWithPlistlib(plistPath());

  ASSERT_EQ(add(kAgent).exitCode, 0);

  expected["AutoLaunchedApplicationDictionary"].push_back(itemJson(kAgent));
  EXPECT_EQ(readPlist(), expected);

  // Taking the item out again restores the file to the byte: the layout of
  // everything else survived both edits.
  ASSERT_EQ(remove(kAgent).exitCode, 0);
  EXPECT_EQ(plistBytes(), kLoginWindowPlist);
}

TEST_F(AutolauncheditTest, AddCreatesTheKeyInAFileWithoutIt) {
  writePlist(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>TALLogoutSavesState</key>\n\t<true/>\n</dict>\n</plist>\n");

  ASSERT_EQ(add(kAgent).exitCode, 0);

  // nlohmann's json objects compare keys regardless of order, so this checks content, not where
  // the new key was placed.
  EXPECT_EQ(readPlist(),
            json({{"TALLogoutSavesState", true}, {"AutoLaunchedApplicationDictionary", {itemJson(kAgent)}}}));
}

TEST_F(AutolauncheditTest, RemoveTakesEveryEntryWithThePathAndKeepsTheRest) {
  // Entries are removed by matching Path alone. That covers a hidden one and one with AliasData
  // and its keys in reverse order: four entries in all. Near misses stay: a trailing slash,
  // different letter case, a trailing space and another path.
  writePlist(plistWithItems({
      item(kAgent),
      item("/Applications/Mail.app"),
      item(kAgent, "<true/>"),
      item(kAgent + "/"),
      item("/applications/varnolt 4.7.4.app/contents/resources/vrn schedule 4.7.4.app"),
      "<dict><key>Path</key><string>" + kAgent + "</string><key>AliasData</key><data>TWFj</data></dict>",
      item(kAgent + " "),
      item(kOlderAgent),
      item(kAgent),
  }));

  const ProcessResult result = remove(kAgent);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // The five kept entries must keep their order, and the other key must survive.
  EXPECT_EQ(readPlist(),
            json({{"AutoLaunchedApplicationDictionary",
                   {
                       itemJson("/Applications/Mail.app"),
                       itemJson(kAgent + "/"),
                       itemJson("/applications/varnolt 4.7.4.app/contents/resources/vrn schedule 4.7.4.app"),
                       itemJson(kAgent + " "),
                       itemJson(kOlderAgent),
                   }},
                  {"TALLogoutSavesState", false}}));

  const std::string afterRemove = plistBytes();
  // Removing a path that is no longer there is a success and leaves the file untouched.
  EXPECT_EQ(remove(kAgent).exitCode, 0);
  EXPECT_EQ(plistBytes(), afterRemove);
}

TEST_F(AutolauncheditTest, PathsAreStoredAndMatchedExactly) {
  // These paths carry XML-special characters, non-ASCII text, tabs and line breaks, and a leading
  // dash. Each must be read back exactly and be matched only by itself.
  const std::vector<std::string> paths = {
      "/Applications/Tom & Jerry.app",
      "/Applications/<b>Bold</b> \"quoted\" 'single'.app",
      "/Applications/Caf\u00e9 \u00dcber \u65e5\u672c.app",
      "/Applications/Emoji \U0001F600.app",
      "/Volumes/x]]>y/&amp;.app",
      "  leading and trailing spaces  ",
      "/tab\there",
      "/line\nbreak",
      "/carriage\rreturn and\r\nboth",
      "-starts-with-a-dash",
  };
  json expected = json::array();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const ProcessResult result = add(path);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    expected.push_back(itemJson(path));
  }
  // The items come back in the order they were added.
  EXPECT_EQ(loginItems(), expected);

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(add(path).exitCode, 0);  // already there: no second entry
    EXPECT_EQ(remove(path).exitCode, 0);
  }
  // After every path is removed, the key stays with an empty array rather than disappearing.
  EXPECT_EQ(loginItems(), json::array());
}

TEST_F(AutolauncheditTest, AFileItCannotEditIsLeftByteForByte) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", "this is not a property list\n\x01\x02\xff"},
      {"a binary property list", std::string(kBinaryPlist, sizeof kBinaryPlist - 1)},
      {"an array at the top",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n\t<string>"
       "/Applications/Mail.app</string>\n</array>\n</plist>\n"},
      {"the key holding a dictionary",
       "<plist version=\"1.0\"><dict><key>AutoLaunchedApplicationDictionary</key>"
       "<dict><key>Path</key><string>/Applications/Mail.app</string></dict>"
       "</dict></plist>\n"},
      {"the key holding a string",
       "<plist version=\"1.0\"><dict><key>AutoLaunchedApplicationDictionary</key>"
       "<string>/Applications/Mail.app</string></dict></plist>\n"},
      {"a truncated file", kLoginWindowPlist.substr(0, kLoginWindowPlist.size() / 2)},
      {"Latin-1 text",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plist version=\"1.0\"><dict>"
       "<key>Caf\xe9</key><string>x</string></dict></plist>\n"},
  };
  for (const Case& c : cases) {
    // The file is written again before each command, so both add and remove start from the
    // original bytes.
    for (const char* command : {"add", "remove"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      writePlist(c.bytes);

      const ProcessResult result = run({command, "/Applications/Mail.app"});

      EXPECT_EQ(result.exitCode, 1);
      // The error message starts with the file's path followed by ": ".
      EXPECT_NE(result.err.find(plistPath() + ": "), std::string::npos) << result.err;
      EXPECT_EQ(plistBytes(), c.bytes);
      EXPECT_EQ(platform::FolderItem(home_.path("Library/Preferences")).Count(), 1);  // no temporary left
    }
  }
}

TEST_F(AutolauncheditTest, WrongArgumentsAreUsageErrors) {
  // The bad argument lists include: none; a missing or extra argument; a path split in two;
  // unknown or differently cased commands; an empty path; a control byte; and a lone 0xff byte,
  // which is not valid UTF-8.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"add"},
      {"remove"},
      {"add", kAgent, "extra"},
      {"add", "/Applications/VRN", "Schedule.app"},
      {"list", kAgent},
      {"ADD", kAgent},
      {"--add", kAgent},
      {"add", ""},
      {"remove", ""},
      {"add", "/Applications/\x01.app"},
      {"add", "/Applications/\xff.app"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ProcessResult result = run(arguments);

    // Usage errors exit with 2, unlike the failures that exit with 1, and must touch nothing on
    // disk.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(kUsageLine), std::string::npos) << result.err;
    EXPECT_FALSE(platform::FolderItem(home_.path("Library")).Exists());
  }
}

TEST_F(AutolauncheditTest, AnUnusableHomeOrFileIsAnError) {
  const ProcessResult noHome =
      toolstest::runProcess(AUTOLAUNCHEDIT_PATH, {"add", kAgent}, home_.path("gone"));
  EXPECT_EQ(noHome.exitCode, 1);
  EXPECT_NE(noHome.err.find("home folder"), std::string::npos) << noHome.err;
  // The tool must not create a missing home folder.
  EXPECT_FALSE(platform::FolderItem(home_.path("gone")).Exists());

  // A folder standing where the file should be must make add fail and stay a folder.
  home_.makeFolder("Library/Preferences/loginwindow.plist");
  const ProcessResult folderInPlace = add(kAgent);
  EXPECT_EQ(folderInPlace.exitCode, 1);
  EXPECT_TRUE(platform::FolderItem(plistPath()).Directory());
}

}  // namespace
