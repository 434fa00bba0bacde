// The sandbox: inside, the simulated volume is "/", the user is alice, and
// nothing of the host but the volume can be written.
#include "tests/sim/SimFixture.h"

#include <unistd.h>

#include <sstream>

namespace simtest {
namespace {

using SandboxTest = SimTest;

TEST_F(SandboxTest, AliceIsAtHomeOnTheSimulatedMac) {
  const std::string volume = makeVolume();
  const RunResult result = inside(volume,
                                  "whoami; id -u; id -g; hostname; echo $HOME; pwd; echo $SHELL; "
                                  "cat /System/Library/CoreServices/SystemVersion.plist");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.substr(0, result.output.find("<?xml")),
            "alice\n501\n20\nmac\n/Users/alice\n/Users/alice\n/bin/tcsh\n");
  EXPECT_NE(result.output.find("<string>10.4.11</string>"), std::string::npos);
  EXPECT_NE(result.output.find("<string>8S165</string>"), std::string::npos);
}

TEST_F(SandboxTest, OnlyTheVolumeCanBeWritten) {
  const std::string volume = makeVolume();
  const std::string name = "vrnsim-probe-" + std::to_string(getpid());
  // Everything outside the volume is read only or missing (/dev is the
  // sandbox's own); /etc, /tmp and /var are the volume's.
  const RunResult result = inside(volume,
                                  "for dir in / /usr /usr/bin /bin /sbin /lib /root /home /proc /sys; do "
                                  "  touch \"$dir/" +
                                      name +
                                      "\" 2>/dev/null && echo \"wrote $dir\"; "
                                      "done; "
                                      "touch /dev/" +
                                      name +
                                      " || echo 'cannot write /dev'; "
                                      "for dir in /etc /tmp /var /Users/alice; do "
                                      "  touch \"$dir/" +
                                      name +
                                      "\" || echo \"cannot write $dir\"; "
                                      "done");
  EXPECT_EQ(result.output, "");
  for (const char* host : {"/", "/usr/", "/usr/bin/", "/root/", "/home/", "/etc/", "/tmp/", "/dev/"}) {
    EXPECT_FALSE(platform::FolderItem(std::string(host) + name).Exists()) << "written on the host: " << host;
  }
  for (const char* kept : {"/private/etc/", "/private/tmp/", "/private/var/", "/Users/alice/"}) {
    EXPECT_TRUE(platform::FolderItem(volume + kept + name).Exists()) << "missing in the volume: " << kept;
  }
}

TEST_F(SandboxTest, AnInteractiveTcshShowsTheMacPrompt) {
  const std::string volume = makeVolume();
  TerminalSession tcsh(insideLine(volume, {"/bin/tcsh"}));
  ASSERT_TRUE(tcsh.waitForText("[mac:~] alice% ")) << tcsh.output();
  std::size_t seen = tcsh.output().size();
  tcsh.writeLine("cd Library");
  ASSERT_TRUE(tcsh.waitForText("[mac:~/Library] alice% ", seen)) << tcsh.output();
  seen = tcsh.output().size();
  tcsh.writeLine("cd /private/var/log");
  ASSERT_TRUE(tcsh.waitForText("[mac:/private/var/log] alice% ", seen)) << tcsh.output();
  tcsh.writeLine("exit");
  EXPECT_TRUE(tcsh.waitForEnd());
}

TEST_F(SandboxTest, ProcessOneShowsNothingOfTheProgram) {
  const std::string volume = makeVolume();
  // Programs look for themselves with `ps -ax | grep VRN` and take the first
  // five characters of a line as its process number, as on the Mac. The
  // sandbox's own first process must not carry the program's name.
  writeInVolume(volume, "/Users/alice/VRN Probe", "#!/bin/sh\nps -ax\n", 0755);
  const RunResult result = runCommand(insideLine(volume, {"/Users/alice/VRN Probe"}));
  ASSERT_EQ(result.status, 0) << result.output;
  std::istringstream lines(result.output);
  std::string line;
  bool sawFirst = false;
  bool sawProbe = false;
  while (std::getline(lines, line)) {
    int pid = 0;
    std::istringstream(line) >> pid;
    if (pid == 1) {
      sawFirst = true;
      EXPECT_EQ(line.find("VRN"), std::string::npos) << line;
    }
    if (line.find("/Users/alice/VRN Probe") != std::string::npos) {
      sawProbe = true;
      EXPECT_GT(std::stoi(line.substr(0, 5)), 1) << line;
      EXPECT_EQ(line[5], ' ') << line;
    }
  }
  EXPECT_TRUE(sawFirst) << result.output;
  EXPECT_TRUE(sawProbe) << result.output;
}

}  // namespace
}  // namespace simtest
