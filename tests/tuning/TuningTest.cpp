/*
 * Checks the tuning helpers against fixed inputs. The window-server preferences text gains a
 * backing-compression entry and loses it again. The internet settings are range-checked and turned
 * into sysctl command lines.
 */
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A minimal XML property list whose top dictionary holds one other key, so the tests can see where
// the inserted entry lands relative to it.
const std::string kPreferences =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n\t<key>DisplayResolution</key>\n\t<dict>\n\t\t<key>Width</key>\n"
    "\t\t<integer>1024</integer>\n\t</dict>\n</dict>\n</plist>\n";

TEST(WindowServerPreferences, CompressionGoesInAtTheTopDictionaryAndComesOutByteForByte) {
  const std::string enabled = tuning::withCompression(kPreferences);
  EXPECT_TRUE(tuning::compressionEnabledIn(enabled));
  EXPECT_FALSE(tuning::compressionEnabledIn(kPreferences));
  const std::size_t top = enabled.find("<dict>");
  // The inserted entry is the first thing in the top dictionary and uses carriage returns as line
  // breaks, while the rest of the file keeps its newlines; 40 is exactly the length of the
  // expected text.
  EXPECT_EQ(enabled.compare(top, 40, "<dict>\r\t<key>BackingCompression</key>\r\t\t"), 0);
  EXPECT_NE(enabled.find("<integer>8193</integer>\r\t\t\t<key>minCompressionRatio</key>\r\t\t\t"
                         "<real>1.100000023841858e+00</real>\r\t\t</dict>\n\t<key>DisplayResolution</key>"),
            std::string::npos);
  // Removal gives back the input byte for byte, so a round trip loses nothing.
  EXPECT_EQ(tuning::withoutCompression(enabled), kPreferences);
}

TEST(WindowServerPreferences, OnlyTheExactFragmentIsRemoved) {
  const std::string other =
      "<plist><dict><key>BackingCompression</key><dict><key>minCompressableSize</key><integer>4096</"
      "integer></dict>"
      "</dict></plist>";
  EXPECT_TRUE(tuning::compressionEnabledIn(other));
  // A BackingCompression entry that differs from the inserted one still counts as enabled, but it
  // is left untouched, since only the exact inserted fragment is removed.
  EXPECT_EQ(tuning::withoutCompression(other), other);
  // Text without a <dict> comes back unchanged.
  EXPECT_EQ(tuning::withCompression("no dictionary"), "no dictionary");
}

TEST(InternetTuning, ManualLimitsAndTheSysctlLines) {
  EXPECT_TRUE(tuning::NETcheckManRange(65536));
  EXPECT_TRUE(tuning::NETcheckManRange(1));
  // The accepted manual range is 1 to 65536 inclusive, and the neighbours on both sides of it
  // fail.
  EXPECT_FALSE(tuning::NETcheckManRange(65537));
  EXPECT_FALSE(tuning::NETcheckManRange(0));
  EXPECT_TRUE(tuning::NETcheckDelay(1));
  EXPECT_FALSE(tuning::NETcheckDelay(2));
  EXPECT_EQ(tuning::sysctlCommands(48000, 32000, 0, 1),
            (std::vector<std::string>{"/usr/sbin/sysctl -w net.inet.tcp.recvspace=48000",
                                      "/usr/sbin/sysctl -w net.inet.tcp.sendspace=32000",
                                      "/usr/sbin/sysctl -w net.inet.tcp.delayed_ack=0",
                                      "/usr/sbin/sysctl -w net.inet.tcp.rfc1323=1"}));
  // -1 is the answer for a value that has no preset row.
  EXPECT_EQ(tuning::presetRow(400), 8);
  EXPECT_EQ(tuning::presetRow(3), -1);
}

}  // namespace
