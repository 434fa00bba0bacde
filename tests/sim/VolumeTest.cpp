// The volume builder: a new volume reads, through the platform's own
// readers, as the Mac OS X release and machine it was made for.
#include "tests/sim/SimFixture.h"

#include "platform/SystemInfo.h"

#include <regex>

namespace simtest {
namespace {

using VolumeTest = SimTest;

TEST_F(VolumeTest, TheReleaseAndMemoryAreTheOnesAskedFor) {
  struct Case {
    std::vector<std::string> options;
    int version;
    const char* build;
    std::int32_t memory;
  };
  const Case cases[] = {
      {{}, 0x1049, "<string>8S165</string>", 268435456},
      {{"--version", "10.3.9", "--memory", "512"}, 0x1039, "<string>7W98</string>", 536870912},
      {{"--version", "10.2.8", "--memory", "4096"}, 0x1028, "<string>6R73</string>", 0x7FFFFFFF},
      {{"--version", "10.1.5"}, 0x1015, "<string>5S60</string>", 268435456},
  };
  for (const Case& c : cases) {
    // makeVolume builds a fresh volume for each case, so the cases do not share state.
    const std::string volume = makeVolume(c.options);
    // The platform's readers are pointed at the volume, then back at "/" before the next case.
    platform::setVolumeRoot(volume);
    // The release comes back as hex digits: 10.3.9 reads as 0x1039.
    EXPECT_EQ(platform::systemVersion(), c.version) << volume;
    // Memory is asked for in megabytes and read back in bytes: 512 gives 536870912. 4096
    // megabytes, 4294967296 bytes, does not fit in an int32, so the reader gives 0x7FFFFFFF.
    EXPECT_EQ(platform::physicalMemory(), c.memory) << volume;
    platform::setVolumeRoot("/");
    EXPECT_NE(readInVolume(volume, "/System/Library/CoreServices/SystemVersion.plist").find(c.build),
              std::string::npos);
  }
}

TEST_F(VolumeTest, ItIsLaidOutLikeAStartupDisk) {
  const std::string volume = makeVolume();
  for (const char* folder : {"/Users/alice/Library/Preferences", "/Users/alice/Library/Keychains",
                             "/Users/alice/Library/Caches/com.apple.Safari", "/Users/Shared",
                             "/Library/Caches/com.apple.ATS", "/Library/Receipts/BaseSystem.pkg",
                             "/System/Library/Caches/com.apple.kernelcaches", "/Library/Logs/Console/501",
                             "/private/var/log", "/private/tmp", "/etc/periodic/daily", "/var/db", "/tmp"}) {
    // The list includes paths under /etc, /tmp and /var, which are checked below to be symbolic
    // links. Directory() must hold for them through the links.
    EXPECT_TRUE(platform::FolderItem(volume + folder).Directory()) << folder;
  }
  for (const char* link : {"/etc", "/tmp", "/var"}) {
    EXPECT_TRUE(platform::FolderItem(volume + link).isSymbolicLink()) << link;
  }
  // The marker is 25 characters long. Finding it at size minus 26 means the file ends with the
  // marker and one newline.
  EXPECT_EQ(readInVolume(volume, "/private/var/log/daily.out").find("-- End of daily output --"),
            readInVolume(volume, "/private/var/log/daily.out").size() - 26);
  const std::string windowServer = readInVolume(volume, "/Library/Preferences/com.apple.windowserver.plist");
  // DisplayResolutionEnabled must be the first key of the window server's dictionary.
  EXPECT_NE(windowServer.find("<dict>\n\t<key>DisplayResolutionEnabled</key>"), std::string::npos);
  EXPECT_EQ(windowServer.find("BackingCompression"), std::string::npos);
  EXPECT_NE(readInVolume(volume, "/Users/alice/Library/Preferences/loginwindow.plist")
                .find("<key>AutoLaunchedApplicationDictionary</key>\n\t<array/>"),
            std::string::npos);
  // The password is kept only as a salted hash.
  const std::string shadow = readInVolume(volume, "/private/var/db/shadow/hash/alice");
  // The shadow entry is the algorithm name, 16 hex digits of salt (8 bytes) and a 64-hex-digit
  // digest, which is the 32 bytes of a SHA-256.
  EXPECT_TRUE(std::regex_match(shadow, std::regex("sha256 [0-9a-f]{16} [0-9a-f]{64}\n"))) << shadow;
}

TEST_F(VolumeTest, TheBuiltProgramsAreInstalledWithTheirReceipt) {
  // The second argument installs the built programs along with the volume.
  const std::string volume = makeVolume({}, true);
  EXPECT_TRUE(
      platform::FolderItem(volume + "/Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt").Exists());
  EXPECT_TRUE(
      platform::FolderItem(volume + "/Applications/Varnolt 4.7.4.app/Contents/Resources/autolaunchedit")
          .Exists());
  EXPECT_TRUE(platform::FolderItem(volume + "/Applications/Uninstall Varnolt").Exists());
  const std::string receipt = readInVolume(volume, "/Library/Receipts/Varnolt.pkg/Contents/Archive.bom.txt");
  // The receipt lists the installed executable by its path, followed by tab-separated fields.
  EXPECT_NE(receipt.find("./Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt\t100755\t0/80\n"),
            std::string::npos)
      << receipt;
}

TEST_F(VolumeTest, AFolderInUseIsNotOverwritten) {
  scratch_.write("busy/notes.txt", "mine");
  const RunResult result =
      runCommand(commandLine({VRNSIM_PATH, "create", scratch_.path("busy"), "--no-programs"}));
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("exists and is not empty"), std::string::npos) << result.output;
  // The existing file keeps its contents.
  EXPECT_EQ(platform::readFile(scratch_.path("busy/notes.txt")), "mine");
}

}  // namespace
}  // namespace simtest
