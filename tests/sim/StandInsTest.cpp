// The stand-ins for the Mac's own commands, run inside the sandbox as the
// programs run them: sudo -S with a piped password, login on a terminal,
// diskutil, sysctl, reboot and update_prebinding.
#include "tests/sim/SimFixture.h"

#include <regex>

namespace simtest {
namespace {

using StandInTest = SimTest;

// A volume made with its own password, so "alice" is wrong here. Each case pipes the input to sudo
// -S. It checks the prompts, the failure messages and the command's own output as one captured
// text, and the exit status.
TEST_F(StandInTest, SudoChecksThePipedPassword) {
  const std::string volume = makeVolume({"--password", "it's s3cret"});
  struct Case {
    const char* input;
    const char* output;
    int status;
  };
  // Each line of input is one try. In the third case, three wrong lines end sudo after three
  // attempts, so the correct fourth line is never read and the status is 1. In the empty case,
  // sudo meets end of input at its first prompt and prints only "Password:".
  const Case cases[] = {
      {"it's s3cret", "Password:root alice\n", 0},
      {"alice", "Password:Sorry, try again.\nPassword:sudo: 1 incorrect password attempt\n", 1},
      {"a\\nb\\nc\\nit's s3cret",
       "Password:Sorry, try again.\nPassword:Sorry, try again.\nPassword:sudo: 3 incorrect password "
       "attempts\n",
       1},
      {"wrong\\nit's s3cret", "Password:Sorry, try again.\nPassword:root alice\n", 0},
      {"", "Password:", 1},
  };
  for (const Case& c : cases) {
    // With the '%b\n' format, printf turns the case's \n sequences into real lines. An empty input
    // gets an empty format as well, so nothing at all is written. The input sits in double quotes
    // because it contains a single quote. "root alice" shows that the shell runs as root and that
    // SUDO_USER names the caller.
    const RunResult result =
        inside(volume, std::string("printf '") + (c.input[0] != 0 ? "%b\\n" : "") + "' \"" + c.input +
                           "\" | sudo -S sh -c 'echo $USER $SUDO_USER'");
    EXPECT_EQ(result.output, c.output) << c.input;
    EXPECT_EQ(result.status, c.status) << c.input;
  }
}

TEST_F(StandInTest, SudoPromptsOnStandardErrorAndConsumesOnlyThePassword) {
  const std::string volume = makeVolume();
  // The prompt goes to standard error, which is discarded here. sudo takes only the first line as
  // the password, so cat receives just the rest. On a default volume "alice" is the accepted
  // password.
  const RunResult result = inside(volume, "printf 'alice\\nrest\\n' | sudo -S cat 2>/dev/null");
  EXPECT_EQ(result.output, "rest\n");
}

TEST_F(StandInTest, LoginAcceptsAlicesPasswordAndStartsHerShell) {
  const std::string volume = makeVolume();
  TerminalSession login(insideLine(volume, {"/usr/bin/login"}));
  ASSERT_TRUE(login.waitForText("login: ")) << login.output();
  login.writeLine("alice");
  ASSERT_TRUE(login.waitForText("Password:")) << login.output();
  // The output length before the wrong password is passed to the next wait, so the earlier
  // "Password:" prompt cannot satisfy it.
  std::size_t seen = login.output().size();
  login.writeLine("secret-typed-wrong");
  ASSERT_TRUE(login.waitForText("Login incorrect\r\nlogin: ", seen)) << login.output();
  login.writeLine("alice");
  // Waiting from the failure message makes sure the "Password:" found is the second prompt, not
  // the first.
  seen = login.output().find("Login incorrect");
  ASSERT_TRUE(login.waitForText("Password:", seen)) << login.output();
  seen = login.output().size();
  login.writeLine("alice");
  // The shell's prompt appearing means the second, correct password was accepted.
  ASSERT_TRUE(login.waitForText("[mac:~] alice% ", seen)) << login.output();
  // The password is read with the echo off.
  EXPECT_EQ(login.output().find("secret-typed-wrong"), std::string::npos) << login.output();
  // The expected line has a weekday, a month, a space-padded day of the month, a time of day and
  // the terminal name.
  EXPECT_TRUE(
      std::regex_search(login.output(), std::regex("Last login: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d "
                                                   "\\d\\d:\\d\\d:\\d\\d on ttyp1\r\n")))
      << login.output();
  // Logging out of the shell must end the whole terminal session.
  login.writeLine("logout");
  EXPECT_TRUE(login.waitForEnd());
}

TEST_F(StandInTest, DiskutilRepairsTheModesTheReceiptsRecord) {
  const std::string volume = makeVolume();
  // The mode is moved away from the 0755 the receipts record, so both diskutil commands have a
  // difference to report.
  ASSERT_EQ(chmod((volume + "/private/var/log").c_str(), 0700), 0);
  const RunResult verify = inside(volume, "diskutil verifyPermissions /");
  EXPECT_NE(verify.output.find(
                "Permissions differ on ./private/var/log, should be drwxr-xr-x , they are drwx------\n"),
            std::string::npos)
      << verify.output;
  // Verifying only reports; the mode is still 0700 afterwards.
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/private/var/log"), 0700u);

  const RunResult repair = inside(volume, "echo alice | sudo -S diskutil repairPermissions / 2>/dev/null");
  EXPECT_EQ(repair.status, 0);
  // rfind with start 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(repair.output.rfind("Started verify/repair permissions on disk0s2 Macintosh HD\n", 0), 0u)
      << repair.output;
  EXPECT_NE(repair.output.find(
                "Permissions differ on ./private/var/log, should be drwxr-xr-x , they are drwx------\n"),
            std::string::npos);
  // A new volume comes with a few modes off, as a Mac in use does.
  EXPECT_NE(repair.output.find("Permissions differ on ./Library/Application Support, should be drwxrwxr-x , "
                               "they are drwxr-xr-x\n"),
            std::string::npos);
  EXPECT_TRUE(
      repair.output.ends_with("The privileges have been verified or repaired on the selected volume\n"));
  // After the repair, both folders carry the modes named as "should be" in the report: 0755 and
  // 0775.
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/private/var/log"), 0755u);
  EXPECT_EQ(platform::testing::permissionsOf(volume + "/Library/Application Support"), 0775u);

  // A second pass, given the device name instead of a mount point, finds nothing left to differ.
  const RunResult again = inside(volume, "diskutil repairPermissions disk0s2");
  EXPECT_EQ(again.output.find("Permissions differ"), std::string::npos) << again.output;
}

TEST_F(StandInTest, SysctlSetsTheKernelsValuesOnlyAsRoot) {
  const std::string volume = makeVolume();
  // Without root, sysctl still prints the current value before refusing, and exits with 1.
  const RunResult user = inside(volume, "/usr/sbin/sysctl -w net.inet.tcp.recvspace=48000");
  EXPECT_EQ(user.output,
            "net.inet.tcp.recvspace: 32768\nsysctl: net.inet.tcp.recvspace: Operation not permitted\n");
  EXPECT_EQ(user.status, 1);

  // The four settings of the Internet tuning, as the agent sends them.
  const RunResult root = inside(volume,
                                "for setting in net.inet.tcp.recvspace=48000 net.inet.tcp.sendspace=44000 "
                                "net.inet.tcp.delayed_ack=0 net.inet.tcp.rfc1323=0; do "
                                "echo alice | sudo -S /usr/sbin/sysctl -w $setting 2>/dev/null; done; "
                                "sysctl -n net.inet.tcp.recvspace");
  // Each setting prints old -> new. The defaults are 32768, 32768, 3 and 1. The last line comes
  // from sysctl -n, which prints the bare value.
  EXPECT_EQ(root.output,
            "net.inet.tcp.recvspace: 32768 -> 48000\nnet.inet.tcp.sendspace: 32768 -> 44000\n"
            "net.inet.tcp.delayed_ack: 3 -> 0\nnet.inet.tcp.rfc1323: 1 -> 0\n48000\n");
  // The kernel's values are kept as name=value lines. The leading newline in each search makes it
  // match a whole line, not the tail of a longer name.
  const std::string kernel = readInVolume(volume, "/private/var/db/kernel.sim");
  EXPECT_NE(kernel.find("\nnet.inet.tcp.recvspace=48000\n"), std::string::npos) << kernel;
  EXPECT_NE(kernel.find("\nnet.inet.tcp.rfc1323=0\n"), std::string::npos) << kernel;

  // The simulator's own state report shows the value set through sysctl.
  EXPECT_NE(runCommand(commandLine({VRNSIM_PATH, "state", volume}))
                .output.find("* net.inet.tcp.recvspace = 48000\n"),
            std::string::npos);

  // The redirections apply left to right: standard error first goes to the captured output, then
  // standard output goes to /dev/null. Only the prompt and the error messages are captured.
  const RunResult refused = inside(volume,
                                   "echo alice | sudo -S sysctl -w hw.memsize=1 net.inet.tcp.nothing=1 "
                                   "net.inet.tcp.mssdflt=many 2>&1 >/dev/null");
  // All three settings are reported, so sysctl carries on past each bad setting: one read-only,
  // one unknown and one with a value that is not an integer.
  EXPECT_EQ(refused.output,
            "Password:sysctl: oid 'hw.memsize' is read only\nsysctl: unknown oid 'net.inet.tcp.nothing'\n"
            "sysctl: invalid integer 'many'\n");
}

TEST_F(StandInTest, RebootRecordsTheRestartAndEndsTheSession) {
  const std::string volume = makeVolume();
  const RunResult refused = inside(volume, "/sbin/reboot");
  EXPECT_EQ(refused.output, "reboot: Operation not permitted\n");
  // A refused reboot records no restart.
  EXPECT_EQ(readInVolume(volume, "/private/var/log/restarts"), "");

  // The session's programs end with it: the script never gets past reboot.
  const RunResult rebooted =
      inside(volume,
             "sleep 600 & echo alice | sudo -S sysctl -w net.inet.tcp.delayed_ack=0 >/dev/null; "
             "echo alice | sudo -S /sbin/reboot 2>/dev/null; echo still running; sleep 600");
  // If the script had gone on past reboot, it would have printed "still running".
  EXPECT_EQ(rebooted.output.find("still running"), std::string::npos) << rebooted.output;
  EXPECT_NE(rebooted.output.find("the simulated Mac restarted"), std::string::npos) << rebooted.output;
  // The restart is logged with a timestamp and the sudo caller's name, alice.
  EXPECT_TRUE(std::regex_match(readInVolume(volume, "/private/var/log/restarts"),
                               std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d restart by alice\n")));
  // The kernel starts afresh.
  EXPECT_EQ(inside(volume, "sysctl net.inet.tcp.delayed_ack").output, "net.inet.tcp.delayed_ack: 3\n");
}

TEST_F(StandInTest, UpdatePrebindingRePrebindsTheSystemsLibraries) {
  const std::string volume = makeVolume();
  const RunResult result =
      inside(volume, "echo alice | sudo -S update_prebinding -root / -debug 2>/dev/null");
  EXPECT_EQ(result.status, 0);
  // Each matching line names an eight-hex-digit address and an absolute path.
  const std::regex line("dyld: re-prebound: 0x[0-9a-f]{8} /[^\n]+\n");
  const auto count = std::distance(std::sregex_iterator(result.output.begin(), result.output.end(), line),
                                   std::sregex_iterator());
  EXPECT_GT(count, 150) << result.output;
  // The match count equals the number of newlines, so every output line is a re-prebound line.
  EXPECT_EQ(static_cast<std::size_t>(count),
            static_cast<std::size_t>(std::count(result.output.begin(), result.output.end(), '\n')));
  EXPECT_NE(result.output.find(" /System/Library/Frameworks/AppKit.framework/Versions/C/AppKit\n"),
            std::string::npos);

  EXPECT_EQ(inside(volume, "update_prebinding -root / -debug").status, 1);  // not as root

  // An empty file at this path is enough to make the next run fail.
  writeInVolume(volume, "/private/var/db/vrnsim/update_prebinding.fail", "");
  const RunResult failed =
      inside(volume, "echo alice | sudo -S update_prebinding -root / -debug 2>/dev/null");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.output.find("update_prebinding: error: dependent dylib is not prebound\n"
                               "update_prebinding: error 256 running update_prebinding_core\n"),
            std::string::npos)
      << failed.output;
}

// On 10.2.8, -debug is rejected and -verbose is the option that lists re-prebound libraries.
TEST_F(StandInTest, UpdatePrebindingOnJaguarKnowsOnlyVerbose) {
  const std::string volume = makeVolume({"--version", "10.2.8"});
  // 2>&1 captures the error message along with the output.
  const RunResult debug = inside(volume, "echo alice | sudo -S update_prebinding -root / -debug 2>&1");
  EXPECT_EQ(debug.status, 1);
  EXPECT_NE(debug.output.find("update_prebinding: unknown option: -debug"), std::string::npos)
      << debug.output;
  const RunResult verbose =
      inside(volume, "echo alice | sudo -S update_prebinding -verbose -root / -force 2>/dev/null");
  EXPECT_EQ(verbose.status, 0);
  EXPECT_NE(verbose.output.find("dyld: re-prebound: "), std::string::npos);
}

TEST_F(StandInTest, PeriodicRunsTheSystemsMaintenanceScripts) {
  struct Case {
    const char* version;
    bool webServerLogs;
  };
  // Cleaning of web server logs is expected only in the 10.3.9 run.
  for (const Case c : {Case{"10.4.11", false}, Case{"10.3.9", true}}) {
    const std::string volume = makeVolume({"--version", c.version});
    const RunResult result = inside(volume, "echo alice | sudo -S periodic daily weekly monthly 2>/dev/null");
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string daily = readInVolume(volume, "/private/var/log/daily.out");
    // The slice starts at the last blank line before the first "Removing old log files:" and runs
    // to the end of the file. The checks below look only at that part.
    const std::string today = daily.substr(daily.rfind("\n\n", daily.find("Removing old log files:") - 2));
    EXPECT_NE(today.find("ruptime: no hosts in /var/rwho.\n"), std::string::npos) << today;
    EXPECT_NE(today.find("Rotating log files: system.log\n"), std::string::npos) << today;
    EXPECT_TRUE(today.ends_with("-- End of daily output --\n")) << today;
    EXPECT_EQ(today.find("Cleaning web server log files:") != std::string::npos, c.webServerLogs)
        << c.version;
    EXPECT_TRUE(
        readInVolume(volume, "/private/var/log/weekly.out").ends_with("-- End of weekly output --\n"));
    EXPECT_TRUE(
        readInVolume(volume, "/private/var/log/monthly.out").ends_with("-- End of monthly output --\n"));
    // Rotating system.log leaves a compressed copy numbered 0.
    EXPECT_TRUE(platform::FolderItem(volume + "/private/var/log/system.log.0.gz").Exists());
  }
}

}  // namespace
}  // namespace simtest
