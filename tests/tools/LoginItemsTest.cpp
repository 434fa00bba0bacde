// The login-item editing in memory: malformed files it must refuse, unusual
// valid files it must edit, and mutated files checked against Python's
// plistlib as an independent reader.
#include "tools/LoginItems.h"

#include "platform/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace loginitems {
namespace {

using Status = EditResult::Status;
using namespace std::string_literals;
using nlohmann::json;

// Target path for most edits. It holds spaces and several dots, so the unusual-files test can
// spell it with character references, CDATA or an embedded comment, and it must still match after
// decoding.
const std::string kPath = "/Applications/Varnolt 4.7.4.app/Contents/Resources/VRN Schedule 4.7.4.app";

// Declaration and DOCTYPE that plist() puts in front. Tests also use it alone to build files with
// other top elements, and twice in a row for the second-declaration case.
const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// A property list around a top dictionary's content.
std::string plist(const std::string& topDictContent) {
  // Nothing is escaped or checked, so callers can pass broken markup on purpose. The content must
  // already be key/value pairs for the top dictionary.
  return kHeader + "<plist version=\"1.0\">\n<dict>\n" + topDictContent + "</dict>\n</plist>\n";
}

// Yields one key/value pair of the top dictionary. Using it twice in one plist() call makes the
// duplicate-key case that must be refused.
std::string loginItems(const std::string& arrayContent) {
  return "\t<key>AutoLaunchedApplicationDictionary</key>\n\t<array>\n" + arrayContent + "\t</array>\n";
}

// pathElement goes in raw, so a test can give a non-string value, references, CDATA or markup
// inside the Path.
std::string item(const std::string& pathElement) {
  return "\t\t<dict>\n\t\t\t<key>Hide</key>\n\t\t\t<false/>\n\t\t\t<key>Path</key>\n\t\t\t" + pathElement +
         "\n\t\t</dict>\n";
}

// Mail's item followed by kPath's item, then a later key. The add/remove test expects adding kPath
// to the same file without its item to produce exactly these bytes, so this layout fixes where and
// with what indentation the editor writes a new item.
const std::string kValidFile = plist(
    loginItems(item("<string>/Applications/Mail.app</string>") + item("<string>" + kPath + "</string>")) +
    "\t<key>BuildVersionStampAsString</key>\n\t<string>8S165</string>\n");

// Login items among values of every kind, written in several ways.
const std::string kRichFile = plist(
    loginItems("\t\t<dict>\n\t\t\t<key>AliasData</key>\n\t\t\t<data>\n\t\t\tTWFjaW50b3NoIEhE\n\t\t\t</data>\n"
               "\t\t\t<key>Hide</key>\n\t\t\t<true/>\n\t\t\t<key>Path</key>\n"
               "\t\t\t<string>/Applications/Mail.app</string>\n\t\t</dict>\n"
               "\t\t<!-- added by hand -->\n" +
               item("<string>" + kPath + "</string>") + "\t\t<string>not an item</string>\n") +
    "\t<key>Counts</key>\n\t<array>\n\t\t<integer>-17</integer>\n\t\t<integer>0x1F</integer>\n"
    "\t\t<real>2.5e-3</real>\n\t\t<date>2008-02-29T23:59:59Z</date>\n\t</array>\n"
    "\t<key>Tom &amp; Jerry</key>\n\t<string><![CDATA[<raw>]]> &#x263A;</string>\n");

// One editor call and what it returned, kept together so plistlib can judge the output against the
// input and the requested change.
struct EditCase {
  std::string input;
  Change change;
  std::string path;
  EditResult result;
};

// Has plistlib check every case: a written file must read back as the
// input's values with the edit applied. Returns plistlib's complaints.
std::vector<std::string> failuresSeenByPlistlib(const std::vector<EditCase>& cases) {
  platform::testing::TempFolder folder;
  json manifest = json::array();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const EditCase& c = cases[i];
    json entry = {{"input", folder.write("case-" + std::to_string(i) + ".in", c.input)},
                  {"change", c.change == Change::Add ? "add" : "remove"},
                  {"path", c.path}};
    // Only Changed cases get an output file; for Unchanged and NotEditable the script has only the
    // input and the status to check.
    switch (c.result.status) {
      case Status::Changed:
        entry["status"] = "changed";
        entry["output"] = folder.write("case-" + std::to_string(i) + ".out", c.result.text);
        break;
      case Status::Unchanged:
        entry["status"] = "unchanged";
        break;
      case Status::NotEditable:
        entry["status"] = "notEditable";
        break;
    }
    manifest.push_back(entry);
  }
  const std::string manifestPath = folder.write("manifest.json", manifest.dump());
  const toolstest::ProcessResult python =
      toolstest::runProcess(PYTHON3_PATH, {PLISTCHECK_SCRIPT, "batch", manifestPath});
  // A failed run becomes one complaint rather than an empty list, so a broken checker fails the
  // test instead of passing it.
  if (python.exitCode != 0) return {"plistcheck.py failed: " + python.err};
  // With exceptions off, bad JSON gives a discarded value that has no "failures" key. It therefore
  // reaches the next line's message instead of throwing.
  const json answer = json::parse(python.out, nullptr, false);
  if (!answer.contains("failures")) return {"plistcheck.py answered: " + python.out};
  // Throws if "failures" is not an array of strings, which also fails the test.
  return answer["failures"].get<std::vector<std::string>>();
}

// Every text must come back NotEditable with a non-empty reason, whether the call adds or removes.
TEST(LoginItemsTest, MalformedFilesAreRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string mail = item("<string>/Applications/Mail.app</string>");
  std::string deepArrays;
  // Wraps 1000 levels of arrays by prepending and appending on each pass, for the "nesting far too
  // deep" case.
  for (int i = 0; i < 1000; ++i) deepArrays.insert(0, "<array>").append("</array>");
  // The cases cover XML well-formedness, encoding, plist structure and value syntax. The UTF-16
  // text is built with an explicit length of 18 because it contains NUL bytes, and the first case
  // cuts the file at 200 bytes so elements stay open.
  const Case cases[] = {
      {"an unclosed element", plist(loginItems(mail)).substr(0, 200)},
      {"mismatched tags", plist(loginItems("\t\t<dict><key>Path</key><string>x</dict></string>\n"))},
      {"text after the top element", plist("") + "trailing"},
      {"text before the top element", "junk" + plist("")},
      {"two top elements", plist("") + "<plist><dict/></plist>\n"},
      {"a declaration after white space", "\n" + plist("")},
      {"a second declaration", kHeader + kHeader + "<plist><dict/></plist>"},
      {"a DOCTYPE after the top element", "<plist><dict/></plist>\n<!DOCTYPE plist>\n"},
      {"an undefined entity", plist("\t<key>Name</key>\n\t<string>&nbsp;</string>\n")},
      {"a bare ampersand", plist("\t<key>Name</key>\n\t<string>Tom & Jerry</string>\n")},
      {"a reference to a control character", plist("\t<key>Name</key>\n\t<string>&#1;</string>\n")},
      {"a reference to NUL", plist("\t<key>Name</key>\n\t<string>&#x0;</string>\n")},
      {"a reference past Unicode", plist("\t<key>Name</key>\n\t<string>&#x110000;</string>\n")},
      {"an unterminated reference", plist("\t<key>Name</key>\n\t<string>&amp</string>\n")},
      {"\"<\" in an attribute", kHeader + "<plist version=\"1<0\"><dict/></plist>\n"},
      {"a repeated attribute", kHeader + "<plist version=\"1.0\" version=\"1.0\"><dict/></plist>\n"},
      {"an unquoted attribute", kHeader + "<plist version=1.0><dict/></plist>\n"},
      {"\"--\" in a comment", plist("\t<!-- old -- items -->\n")},
      {"\"]]>\" in text", plist("\t<key>Name</key>\n\t<string>a]]>b</string>\n")},
      {"a raw control character", plist("\t<key>Name</key>\n\t<string>a\x02z</string>\n")},
      {"a NUL byte",
       plist("\t<key>Name</key>\n\t<string>a") + std::string(1, '\0') + "</string>\n</dict></plist>"},
      {"invalid UTF-8", plist("\t<key>Name</key>\n\t<string>caf\xe9</string>\n")},
      {"an overlong UTF-8 sequence", plist("\t<key>Name</key>\n\t<string>\xc0\xaf</string>\n")},
      {"an encoded surrogate", plist("\t<key>Name</key>\n\t<string>\xed\xa0\x80</string>\n")},
      {"UTF-16", std::string("\xff\xfe<\0p\0l\0i\0s\0t\0/\0>\0", 18)},
      {"another declared encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict/></plist>"},
      {"a top element other than plist", "<dict><key>AutoLaunchedApplicationDictionary</key><array/></dict>"},
      {"an empty plist", kHeader + "<plist version=\"1.0\">\n</plist>\n"},
      {"two dictionaries in plist", kHeader + "<plist version=\"1.0\"><dict/><dict/></plist>\n"},
      {"text in plist", kHeader + "<plist version=\"1.0\">x<dict/></plist>\n"},
      {"a key without a value", plist("\t<key>Name</key>\n")},
      {"a value without a key", plist("\t<string>x</string>\n" + loginItems(mail))},
      {"a key as a value", plist("\t<key>Name</key>\n\t<key>Other</key>\n")},
      {"text in the top dictionary", plist("\tstray\n" + loginItems(mail))},
      {"CDATA in the top dictionary", plist("\t<![CDATA[x]]>\n" + loginItems(mail))},
      {"an element in a key", plist("\t<key>Na<b/>me</key>\n\t<string>x</string>\n")},
      {"the login items twice", plist(loginItems(mail) + loginItems(mail))},
      {"the login items as a dictionary",
       plist("\t<key>AutoLaunchedApplicationDictionary</key>\n\t<dict/>\n")},
      {"text among the login items", plist(loginItems("\t\tstray\n" + mail))},
      {"a login item with a key missing its value", plist(loginItems("\t\t<dict><key>Path</key></dict>\n"))},
      {"an element inside a Path", plist(loginItems(item("<string>/Applications/<i>Mail</i>.app</string>")))},
      {"a processing instruction named xml", plist("\t<?XML hello?>\n")},
      {"an internal DTD subset", "<!DOCTYPE plist [<!ENTITY a 'b'>]>\n<plist><dict/></plist>"},
      {"no space after DOCTYPE", "<!DOCTYPEplist>\n<plist><dict/></plist>"},
      {"a public id with a brace", "<!DOCTYPE plist PUBLIC \"{x}\" \"y\">\n<plist><dict/></plist>"},
      {"a declaration without version", "<?xml encoding=\"UTF-8\"?><plist><dict/></plist>"},
      {"XML 1.1", "<?xml version=\"1.1\"?><plist><dict/></plist>"},
      {"a reference outside the top element", "&#32;<plist><dict/></plist>"},
      {"the top value an array", kHeader + "<plist version=\"1.0\"><array/></plist>"},
      {"a nested plist", plist("\t<key>A</key>\n\t<plist><dict/></plist>\n")},
      {"a key in an array", plist("\t<key>A</key>\n\t<array><key>B</key></array>\n")},
      {"an unknown element", plist("\t<key>A</key>\n\t<color>red</color>\n")},
      {"a date that never was", plist("\t<key>A</key>\n\t<date>2007-02-29T00:00:00Z</date>\n")},
      {"a date without time", plist("\t<key>A</key>\n\t<date>2007-02-28</date>\n")},
      {"an integer with letters", plist("\t<key>A</key>\n\t<integer>12a</integer>\n")},
      {"an empty integer", plist("\t<key>A</key>\n\t<integer/>\n")},
      {"a real with two points", plist("\t<key>A</key>\n\t<real>1.2.3</real>\n")},
      {"base64 cut short", plist("\t<key>A</key>\n\t<data>TWF</data>\n")},
      {"base64 with a stray character", plist("\t<key>A</key>\n\t<data>TW*j</data>\n")},
      {"text in <true/>", plist("\t<key>A</key>\n\t<true>yes</true>\n")},
      {"nesting far too deep", plist("\t<key>Deep</key>\n" + deepArrays + "\n")},
  };
  for (const Case& c : cases) {
    // Both directions are tried, because a refusal must not depend on whether the path is being
    // added or removed.
    for (const Change change : {Change::Add, Change::Remove}) {
      SCOPED_TRACE(std::string(c.what) + (change == Change::Add ? ", add" : ", remove"));
      const EditResult result = editLoginItems(c.text, change, "/Applications/Mail.app");
      EXPECT_EQ(result.status, Status::NotEditable);
      EXPECT_FALSE(result.reason.empty());
    }
  }
}

// Every file must be accepted for both changes, and plistlib then checks that each written result
// reads back as the input's values with the change applied.
TEST(LoginItemsTest, UnusualButValidFilesAreEditedAsPlistlibReadsThem) {
  const std::string agent = "<string>" + kPath + "</string>";
  const std::string other = item("<string>/Applications/Mail.app</string>");
  // Covers the path spelled in pieces, two Path keys in one item where the last one counts, items
  // that are not dictionaries, a Path that is data, files without header, a BOM with CRLF line
  // ends, trailing comments and processing instructions, and rare value spellings.
  const std::vector<std::string> files = {
      // The path written with references, in pieces, or around a comment.
      plist(loginItems(other + item("<string>/Applications/Varnolt&#32;4.7.4.app/Contents/Resources/"
                                    "VRN&#x20;Schedule 4.7.4&#46;app</string>"))),
      plist(loginItems(item("<string>/Applications/<![CDATA[Varnolt 4.7.4.app]]>/Contents/Resources/"
                            "VRN Schedule 4.7.4.app</string>") +
                       other)),
      plist(loginItems(item("<string>/Applications/Varnolt 4.7.4.app<!-- bundle -->/Contents/Resources/"
                            "VRN Schedule 4.7.4.app</string>"))),
      // Path given twice in one item: the last one counts.
      plist(
          loginItems("\t\t<dict><key>Path</key><string>/old</string><key>Path</key>" + agent + "</dict>\n")),
      plist(
          loginItems("\t\t<dict><key>Path</key>" + agent + "<key>Path</key><string>/old</string></dict>\n")),
      // Items that are not dictionaries, or whose Path is not a string.
      plist(loginItems("\t\t<string>" + kPath + "</string>\n\t\t<integer>3</integer>\n" +
                       "\t\t<dict><key>Path</key><data>AAAA</data></dict>\n" + other)),
      // Layouts other than the system's own.
      kHeader +
          "<plist version=\"1.0\"><dict><key>AutoLaunchedApplicationDictionary</key><array/>"
          "<key>Other</key><true/></dict></plist>",
      "<plist><dict><key>AutoLaunchedApplicationDictionary</key><array><dict><key>Hide</key><true/>"
      "<key>Path</key>" +
          agent + "</dict></array></dict></plist>",
      "\xEF\xBB\xBF" + kHeader +
          "<!-- saved by hand -->\r\n<plist version='1.0'>\r\n<dict>\r\n  <key>A</key>"
          "\r\n  <string>line one\r\nline two&#13;</string>\r\n</dict>\r\n</plist>\r\n",
      plist("\t<key>Empty</key>\n\t<string></string>\n\t<key>Space</key>\n\t<string>   </string>\n") +
          "<!-- after -->\n<?tool note?>\n",
      // Every kind of value in its less common spellings.
      "<?xml version='1.0' standalone='yes'?>\n<!DOCTYPE plist SYSTEM 'file.dtd'>\n<plist "
      "version=\"1.0\">\n<dict>\n"
      "\t<key>Numbers</key>\n\t<array><integer>+5</integer><integer>0xff</integer><real>.5</real>"
      "<real>1E10</real><real>-inf</real></array>\n"
      "\t<key>Leap</key>\n\t<date>2000-02-29T12:00:00Z</date>\n"
      "\t<key>Data</key>\n\t<data>\n\tTWFj\n\taW4=\n\t</data>\n"
      "\t<key>Yes</key>\n\t<true></true>\n\t<key>Nothing</key>\n\t<dict/>\n"
      "\t<key>AutoLaunchedApplicationDictionary</key>\n\t<array/>\n</dict>\n</plist>\n",
      kHeader +
          "<?xml-stylesheet href=\"a\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Escapes</key>\n"
          "\t<string>&lt;&gt;&amp;&quot;&apos;</string>\n</dict>\n</plist>\n",
  };
  std::vector<EditCase> cases;
  for (const std::string& file : files) {
    for (const Change change : {Change::Add, Change::Remove}) {
      EditResult result = editLoginItems(file, change, kPath);
      // Unchanged is allowed here, for example removing kPath from a file that does not list it;
      // only a refusal fails.
      EXPECT_NE(result.status, Status::NotEditable) << result.reason << "\n" << file;
      cases.push_back({file, change, kPath, std::move(result)});
    }
  }
  // Each complaint from plistlib becomes its own failure message.
  for (const std::string& failure : failuresSeenByPlistlib(cases)) ADD_FAILURE() << failure;
}

// Adding kPath must match the existing items' formatting exactly, and removing it must give back
// the original bytes.
TEST(LoginItemsTest, AddAndRemoveUndoEachOtherToTheByte) {
  const std::string withoutAgent =
      plist(loginItems(item("<string>/Applications/Mail.app</string>")) +
            "\t<key>BuildVersionStampAsString</key>\n\t<string>8S165</string>\n");
  const EditResult added = editLoginItems(withoutAgent, Change::Add, kPath);
  // ASSERT stops here, so the text is never compared when the status is already wrong.
  ASSERT_EQ(added.status, Status::Changed);
  EXPECT_EQ(added.text, kValidFile);

  const EditResult removed = editLoginItems(added.text, Change::Remove, kPath);
  ASSERT_EQ(removed.status, Status::Changed);
  EXPECT_EQ(removed.text, withoutAgent);
}

// Byte-level damage to valid files: each result is either a refusal or an
// edit that plistlib reads as the right values, and a written file is one
// the editor itself takes again.
TEST(LoginItemsTest, DamagedFilesAreRefusedOrEditedCorrectly) {
  // Fixed seed, so every run damages the same 2000 files in the same way and any failure can be
  // reproduced.
  std::mt19937 random(4741);
  const std::string* const originals[] = {&kValidFile, &kRichFile};
  // Uniform in 0 through bound - 1.
  const auto below = [&random](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  // Markup, references and characters that make or break a property list.
  std::vector<std::string> insertions = {
      " ", "\r", "\n", "\0"s, "<!-- c -->", "<?pi x?>", "<string>" + kPath + "</string>"};
  // Split on white space; each word becomes one more insertion, including a lone invalid byte and
  // a two-byte UTF-8 sequence.
  std::istringstream words(
      "< > & &amp; &#13; ; \" ' / ! - ]]> <![CDATA[ <dict> </dict> <array> </array> <key>Path</key> <true/> "
      "<integer> <date> = 0x e T Z 9 &foo; \xff \xc3\xa9");
  for (std::string word; words >> word;) insertions.push_back(word);

  std::vector<EditCase> cases;
  int changed = 0;
  int refused = 0;
  // Original and change both follow round % 2, so kValidFile is always added to and kRichFile
  // always removed from. Path follows round % 3, so both paths meet both files.
  for (int round = 0; round < 2000; ++round) {
    std::string text = *originals[round % 2];
    // One or two damages per file.
    for (std::size_t damage = 1 + below(2); damage > 0; --damage) {
      const std::size_t at = below(text.size());
      // Four kinds of damage: overwrite one byte with the first byte of an insertion, erase 1 to
      // 20 bytes, copy 1 to 40 bytes from elsewhere in the file to the damage point, or insert a
      // whole insertion. erase and substr clamp at the end of the text.
      switch (below(4)) {
        case 0:
          text[at] = insertions[below(insertions.size())][0];
          break;
        case 1:
          text.erase(at, 1 + below(20));
          break;
        case 2:
          text.insert(at, text.substr(below(text.size()), 1 + below(40)));
          break;
        default:
          text.insert(at, insertions[below(insertions.size())]);
          break;
      }
    }
    const Change change = round % 2 == 0 ? Change::Add : Change::Remove;
    const std::string path = round % 3 == 0 ? "/Applications/Mail.app" : kPath;
    EditResult result = editLoginItems(text, change, path);
    if (result.status == Status::Changed) {
      ++changed;
      // Repeating the same change on the output must find nothing to do. This also shows the
      // editor accepts the file it just wrote.
      const EditResult again = editLoginItems(result.text, change, path);
      EXPECT_EQ(again.status, Status::Unchanged) << again.reason << "\n" << result.text;
    }
    if (result.status == Status::NotEditable) ++refused;
    cases.push_back({text, change, path, std::move(result)});
  }
  // The damage must reach both outcomes, or this test checks nothing.
  EXPECT_GT(changed, 100);
  // Checked before plistlib runs, so a damage mix that yields only one outcome is reported even if
  // plistlib finds nothing.
  EXPECT_GT(refused, 100);
  const std::vector<std::string> failures = failuresSeenByPlistlib(cases);
  EXPECT_EQ(failures.size(), 0u);
  // At most 100 messages are printed; the count above still reports the total.
  for (std::size_t i = 0; i < failures.size() && i < 100; ++i) ADD_FAILURE() << failures[i];
}

// An empty answer means the path can be written into the file. Tab, LF, CR and valid multibyte
// UTF-8 pass, while an empty path, control bytes, invalid UTF-8, the listed three-byte sequence
// and a NUL must each be named as a problem.
TEST(LoginItemsTest, PathsAXmlFileCannotHoldAreNamed) {
  EXPECT_EQ(pathProblem(kPath), "");
  EXPECT_EQ(pathProblem("/tab\tline\ncr\r \xF0\x9F\x98\x80"), "");
  for (const std::string& path :
       {std::string(), std::string("/a\x01"), std::string("/a\x7f\x1b"), std::string("/caf\xe9"),
        std::string("/\xef\xbf\xbe"), std::string(1, '\0')}) {
    // Prints the path with escapes, so NUL and high bytes are readable in the trace.
    SCOPED_TRACE(::testing::PrintToString(path));
    EXPECT_NE(pathProblem(path), "");
  }
}

}  // namespace
}  // namespace loginitems
