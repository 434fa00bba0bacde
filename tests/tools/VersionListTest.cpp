// The version list's reader in memory: the forms a valid entry may take,
// the values it refuses, and mutated lists, whose answer must always read
// back the way the programs read it.
#include "platform/Files.h"
#include "tools/VersionList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using versionlist::lookup;
using versionlist::Release;

// Wraps the entries in an XML declaration and the root element, each on its own line.
std::string listWith(const std::string& apps) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<appversions>\n" + apps + "\n</appversions>\n";
}

// Nothing is escaped, so callers can pass references, CDATA or deliberately bad values straight
// into the entry.
std::string app(const std::string& key, const std::string& version, const std::string& download) {
  return "<app key=\"" + key + "\"><version>" + version + "</version><download>" + download +
         "</download></app>";
}

// The answer as the programs take it apart: the text between the first two
// ":::" (or to the end), split at ";;;".
std::vector<std::string> readBack(const std::string& output) {
  const std::size_t start = output.find(":::");
  if (start == std::string::npos) return {};
  const std::size_t end = output.find(":::", start + 3);
  // With no closing ":::" the length is npos, so the answer runs to the end of the output.
  const std::string answer = output.substr(start + 3, end == std::string::npos ? end : end - start - 3);
  std::vector<std::string> items;
  for (std::size_t at = 0;;) {
    const std::size_t separator = answer.find(";;;", at);
    items.push_back(answer.substr(at, separator == std::string::npos ? separator : separator - at));
    if (separator == std::string::npos) return items;
    at = separator + 3;
  }
}

// Every case must give a release whose version and download match exactly, after trimming and
// reference resolution, and answerLine must frame them as ":::version;;;download:::" with a
// newline. The first case puts "VRN" and "vrn2" around the match, so only an exact, case-sensitive
// key matches.
TEST(VersionListTest, ReadsEveryFormOfAValidEntry) {
  struct Case {
    std::string what;
    std::string list;
    std::string key;
    std::string version;
    std::string download;
  };
  const std::vector<Case> cases = {
      {"the entry among others",
       listWith(app("VRN", "1", "http://a.example/") + app("vrn", "4.8", "http://b.example/V.dmg") +
                app("vrn2", "3", "http://c.example/")),
       "vrn", "4.8", "http://b.example/V.dmg"},
      {"white space around the values",
       listWith(
           "<app key=\"vrn\">\n  <version>\n    4.8\n  </version>\n  <download>\t http://h.example/V.dmg \n"
           "</download>\n</app>"),
       "vrn", "4.8", "http://h.example/V.dmg"},
      {"download first, references and comments",
       listWith("<!-- new --><app key=\"v&#114;n\"><download>https://h.example/d?a=1&amp;b=2</download>"
                "<!-- x --><version>4.&#56;</version></app>"),
       "vrn", "4.8", "https://h.example/d?a=1&b=2"},
      {"CDATA", listWith(app("vrn", "<![CDATA[4.8]]>", "<![CDATA[http://h.example/?a=1&b=2]]>")), "vrn",
       "4.8", "http://h.example/?a=1&b=2"},
      {"a byte-order mark and CR LF line ends",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<appversions>\r\n" + app("vrn", "4.8", "http://h.example/") +
           "\r\n</appversions>\r\n",
       "vrn", "4.8", "http://h.example/"},
      {"every character a version may hold, and an address with a port and IPv6",
       listWith(app("vrn", "4.8.1-rc_2+B7", "http://[::1]:8080/V.dmg#x;y")), "vrn", "4.8.1-rc_2+B7",
       "http://[::1]:8080/V.dmg#x;y"},
  };
  for (const Case& c : cases) {
    const versionlist::LookupResult result = lookup(c.list, c.key);
    ASSERT_TRUE(result.release.has_value()) << c.what << ": " << result.problem;
    EXPECT_EQ(result.release->version, c.version) << c.what;
    EXPECT_EQ(result.release->download, c.download) << c.what;
    EXPECT_EQ(versionlist::answerLine(result.release), ":::" + c.version + ";;;" + c.download + ":::\n");
  }
}

// Each case is a list with a single entry carrying one bad value; lookup must give no release and
// a problem text containing the expected words. The rejected forms include the answer's own
// separators, spaces, a non-ASCII character, over-long values, schemes other than http and https,
// and addresses with no host.
TEST(VersionListTest, RefusesValuesThatCannotStandInTheAnswer) {
  struct Case {
    std::string version;
    std::string download;
    std::string problem;
  };
  const std::string url = "http://h.example/V.dmg";
  const std::vector<Case> cases = {
      {"", url, "invalid version \"\""},
      {"4.8 beta", url, "invalid version"},
      {"4.8;;;x", url, "invalid version"},
      {"4:8", url, "invalid version"},
      {"\xC3\xA9", url, "invalid version"},
      {std::string(65, '4'), url, "invalid version"},
      {"4.8", "", "invalid download address"},
      {"4.8", "www.halcyne.com/V.dmg", "invalid download address"},
      {"4.8", "ftp://h.example/V.dmg", "invalid download address"},
      {"4.8", "file:///etc/passwd", "invalid download address"},
      {"4.8", "http://", "invalid download address"},
      {"4.8", "http:///V.dmg", "invalid download address"},
      {"4.8", "http://h.example/a b", "invalid download address"},
      {"4.8", "http://h.example/a:::b", "invalid download address"},
      {"4.8", "http://h.example/a;;;b", "invalid download address"},
      {"4.8", "http://h.example/a:", "invalid download address"},
      {"4.8", "http://h.example/\"x\"", "invalid download address"},
      {"4.8", "http://h.example/" + std::string(2048, 'a'), "invalid download address"},
  };
  for (const Case& c : cases) {
    const versionlist::LookupResult result = lookup(listWith(app("vrn", c.version, c.download)), "vrn");
    EXPECT_FALSE(result.release.has_value()) << c.version << " " << c.download;
    EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
  }
  // A bad entry of another product makes the whole list unreadable.
  const versionlist::LookupResult other =
      lookup(listWith(app("vrn", "4.8", url) + app("other", "1 0", url)), "vrn");
  EXPECT_FALSE(other.release.has_value());
  EXPECT_NE(other.problem.find("key \"other\""), std::string::npos) << other.problem;
}

// A fixed seed makes every run repeat the same 20000 mutated lists. Whenever a mutated list still
// yields a release, its answer line must read back as exactly two items equal to that version and
// download; every refusal must carry a problem text.
TEST(VersionListTest, MutatedListsNeverGiveAnAnswerThatReadsBackWrong) {
  const std::optional<std::string> sample = platform::readFile(SAMPLE_VERSION_LIST);
  ASSERT_TRUE(sample.has_value());
  std::mt19937 random(20240229);
  const std::string interesting = "<>&;:\"/ \n\xff!-[]";
  int answered = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string list = *sample;
    // random() % 4 is 0 to 3, so each round makes 1 to 4 edits.
    const int edits = 1 + static_cast<int>(random() % 4);
    // The empty-list check stops the edits before random() % list.size() could divide by zero.
    for (int edit = 0; edit < edits && !list.empty(); ++edit) {
      const std::size_t at = random() % list.size();
      // Half of the time the character comes from the interesting set of markup and separator
      // characters, otherwise it is any byte.
      const char c =
          random() % 2 == 0 ? interesting[random() % interesting.size()] : static_cast<char>(random());
      switch (random() % 3) {
        case 0:
          list[at] = c;
          break;
        case 1:
          list.insert(at, 1, c);
          break;
        default:
          // This removes 1 to 8 bytes; a count reaching past the end only removes up to the end.
          list.erase(at, 1 + random() % 8);
          break;
      }
    }
    // Each round is looked up with both keys, so one key can still answer while the other entry is
    // damaged.
    for (const char* key : {"vrn", "demo"}) {
      const versionlist::LookupResult result = lookup(list, key);
      if (!result.release) {
        EXPECT_FALSE(result.problem.empty());
        continue;
      }
      ++answered;
      const std::vector<std::string> items = readBack(versionlist::answerLine(result.release));
      ASSERT_EQ(items.size(), 2U) << list;
      EXPECT_EQ(items[0], result.release->version) << list;
      EXPECT_EQ(items[1], result.release->download) << list;
    }
  }
  // Most single edits leave one of the two entries intact.
  EXPECT_GT(answered, 1000);
}

// Each corpus file is looked up with "vrn" and its result stored under the file's name; at least
// four files must be present.
TEST(VersionListTest, TheSeedCorpusReadsAsExpected) {
  std::map<std::string, versionlist::LookupResult> results;
  for (const auto& entry : std::filesystem::directory_iterator(VERSION_LIST_CORPUS_DIR)) {
    const std::optional<std::string> bytes = platform::readFile(entry.path().string());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    results[entry.path().filename().string()] = lookup(*bytes, "vrn");
  }
  ASSERT_GE(results.size(), 4U);
  // The corpus must answer 4.8 for sample.xml and resolve the references in references.xml to a
  // plain "&", and it must refuse both the duplicated key and the entity definitions.
  ASSERT_TRUE(results["sample.xml"].release.has_value());
  EXPECT_EQ(results["sample.xml"].release->version, "4.8");
  ASSERT_TRUE(results["references.xml"].release.has_value());
  EXPECT_EQ(results["references.xml"].release->download, "http://www.halcyne.com/dl?p=vrn&v=4.8");
  EXPECT_FALSE(results["duplicate-key.xml"].release.has_value());
  EXPECT_FALSE(results["entity-definitions.xml"].release.has_value());
}

}  // namespace
