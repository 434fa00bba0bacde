/*
 * Checks how the platform layer reads the system version and physical memory from files under the
 * fixture's temporary volume, and the user name from the password database. writeVersionFile and
 * writeKernelValues put text at the two paths that systemVersion() and physicalMemory() read. Each
 * loop case overwrites the same file before the next call, so every read sees only the current
 * case. The version comes back as BCD with saturated digits, or 0 for anything unreadable, and
 * memory comes back as a saturated 32-bit byte count.
 */
#include "platform/SystemInfo.h"

#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// A SystemVersion.plist as a Mac OS X system of that version carries it.
std::string systemVersionPlist(const std::string& version) {
  // The same text fills both version keys, so each case sees one consistent version whichever key
  // is read.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "\t<key>ProductBuildVersion</key>\n"
         "\t<string>8S165</string>\n"
         "\t<key>ProductCopyright</key>\n"
         "\t<string>Apple Computer, Inc. 1983-2007</string>\n"
         "\t<key>ProductName</key>\n"
         "\t<string>Mac OS X</string>\n"
         "\t<key>ProductUserVisibleVersion</key>\n"
         "\t<string>" +
         version +
         "</string>\n"
         "\t<key>ProductVersion</key>\n"
         "\t<string>" +
         version +
         "</string>\n"
         "</dict>\n"
         "</plist>\n";
}

class SystemInfoTest : public testing::TempVolumeTest {
 protected:
  void writeVersionFile(const std::string& text) const {
    volume_.write("System/Library/CoreServices/SystemVersion.plist", text);
  }
  void writeKernelValues(const std::string& text) const { volume_.write("private/var/db/kernel.sim", text); }
};

TEST_F(SystemInfoTest, TheSystemVersionIsBcdWithSaturatedDigits) {
  struct Case {
    const char* version;
    int bcd;
  };
  // Major, minor and bugfix each fill BCD digits, so "10.3.9" gives 0x1039. A minor or bugfix
  // above 9 saturates to 9, so "10.4.11" gives 0x1049 and "10.10.5" gives 0x1095. A major above 99
  // saturates to 99, so "100.1" gives 0x9910. Missing parts count as 0 and surrounding whitespace
  // is ignored. An empty part, a letter, a sign, inner space or a fourth part makes the whole
  // version 0.
  const Case cases[] = {
      {"10.3.9", 0x1039},  {"10.4.11", 0x1049}, {"10.2", 0x1020},  {"10.5", 0x1050},
      {"10.2.8", 0x1028},  {"10.4.0", 0x1040},  {"10", 0x1000},    {" 10.4.7\n", 0x1047},
      {"10.10.5", 0x1095}, {"9.2.2", 0x0922},   {"100.1", 0x9910}, {"", 0},
      {"10.4b", 0},        {"10..4", 0},        {"10.4.", 0},      {".4", 0},
      {"10.4.1.1", 0},     {"ten", 0},          {"-10.4", 0},      {"10 .4", 0},
  };
  for (const Case& c : cases) {
    writeVersionFile(systemVersionPlist(c.version));
    EXPECT_EQ(systemVersion(), c.bcd) << '"' << c.version << '"';
  }
}

TEST_F(SystemInfoTest, NoVersionFileMeansVersionZero) {
  EXPECT_EQ(systemVersion(), 0);
  // A folder standing where the file belongs reads the same as no file at all.
  volume_.makeFolder("System/Library/CoreServices/SystemVersion.plist");
  EXPECT_EQ(systemVersion(), 0);
}

TEST_F(SystemInfoTest, MalformedPropertyListsReadAsVersionZero) {
  const std::string good = systemVersionPlist("10.4.11");
  struct Case {
    const char* what;
    std::string text;
  };
  // Only a ProductVersion key with a string value, directly in the root plist's dict, counts. The
  // key match is case-sensitive, and a truncated document gives 0 even when a complete value comes
  // before the cut.
  const Case cases[] = {
      {"empty", ""},
      {"not XML", "ProductVersion=10.4.11"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"cut after the version", good.substr(0, good.rfind("</string>"))},
      {"another root", "<dict><key>ProductVersion</key><string>10.4.11</string></dict>"},
      {"no dict", "<plist><array><string>ProductVersion</string><string>10.4.11</string></array></plist>"},
      {"only in a nested dict",
       "<plist><dict><key>Inner</key><dict><key>ProductVersion</key><string>10.4.11</string></dict></dict></"
       "plist>"},
      {"not a string", "<plist><dict><key>ProductVersion</key><real>10.4</real></dict></plist>"},
      {"key at the end", "<plist><dict><key>ProductVersion</key></dict></plist>"},
      {"key with another name",
       "<plist><dict><key>productversion</key><string>10.4.11</string></dict></plist>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemVersionFromPlist(c.text), 0) << c.what;
  }
  EXPECT_EQ(systemVersionFromPlist(good), 0x1049) << "the fixture itself is good";
  // An XML comment, line breaks and indentation between elements are accepted, and neither the XML
  // declaration nor the DOCTYPE is required.
  EXPECT_EQ(
      systemVersionFromPlist("<plist><dict><!-- note --><key>ProductVersion</key>\n  <string>10.3.9</string>"
                             "</dict></plist>"),
      0x1039);
}

TEST_F(SystemInfoTest, MemoryComesFromTheSimulatedKernel) {
  struct Case {
    const char* file;
    std::int32_t bytes;
  };
  // Lines are key=value, with optional spaces around '=' and LF or CRLF endings. Other keys are
  // skipped, and a repeated hw.memsize takes the last value. Values above 2147483647 saturate to
  // it however long they are, while a non-number, an empty value or a negative one gives 0.
  const Case cases[] = {
      {"hw.memsize=536870912\n", 536870912},
      {"kern.maxproc=532\nhw.memsize = 1073741824\r\nnet.inet.tcp.recvspace=32768\n", 1073741824},
      {"hw.memsize=2147483647", 0x7FFFFFFF},
      {"hw.memsize=2147483648", 0x7FFFFFFF},
      {"hw.memsize=4294967296", 0x7FFFFFFF},
      {"hw.memsize=99999999999999999999999999", 0x7FFFFFFF},
      {"hw.memsize=268435456\nhw.memsize=805306368\n", 805306368},
      {"hw.memsize=lots", 0},
      {"hw.memsize=", 0},
      {"hw.memsize=-1", 0},
  };
  for (const Case& c : cases) {
    writeKernelValues(c.file);
    EXPECT_EQ(physicalMemory(), c.bytes) << c.file;
  }
}

TEST_F(SystemInfoTest, WithoutASimulatedValueMemoryIsTheHostsSaturated) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  ASSERT_GT(pages, 0);
  // The product is formed in double so that a host with more than 2 GiB cannot overflow long
  // before the clamp to the int32 maximum, which mirrors the saturation physicalMemory() applies.
  const double hostBytes = static_cast<double>(pages) * static_cast<double>(pageSize);
  const auto expected = static_cast<std::int32_t>(hostBytes >= 2147483647.0 ? 2147483647.0 : hostBytes);

  EXPECT_EQ(physicalMemory(), expected);
  // A key that only starts with hw.memsize is not a simulated value, so the host figure still
  // applies.
  writeKernelValues("kern.maxproc=532\nhw.memsize.other=5\n");
  EXPECT_EQ(physicalMemory(), expected);
}

TEST(UserNameTest, NamesComeFromThePasswordDatabase) {
  std::string expected;
  // The expected name is the first line that id -un prints, with its newline stripped. If nothing
  // is printed, the test fails instead of comparing against an empty string.
  if (FILE* id = popen("id -un", "r")) {
    char line[256] = {};
    if (fgets(line, sizeof line, id) != nullptr) expected = line;
    pclose(id);
  }
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  ASSERT_FALSE(expected.empty()) << "id -un gave no name";
  EXPECT_EQ(userName(true), expected);
  // With false, the only check is that the name contains no comma.
  EXPECT_EQ(userName(false).find(','), std::string::npos);
}

}  // namespace
}  // namespace platform
