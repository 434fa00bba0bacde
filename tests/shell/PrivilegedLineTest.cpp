/*
 * Checks the helpers that put a password onto a sudo command line: privilegedLine single-quotes
 * the password, echoes it and pipes it into sudo -S; passwordFitsCommandLine turns away passwords
 * with CR or LF; maskPassword hides the password before a line is shown. The last two tests run
 * quotedPassword on each tricky password through a real sh and an interactive tcsh, and expect the
 * echoed text back byte for byte.
 */
#include "platform/EventLoop.h"
#include "platform/Shell.h"
#include "shell/PrivilegedLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PrivilegedLine, IsEchoThePasswordInQuotesPipedIntoSudo) {
  EXPECT_EQ(privilegedLine("s3cret", "diskutil repairPermissions /"),
            "echo 's3cret' | sudo -S diskutil repairPermissions /");
  // A quote inside the password closes the quoted run, adds an escaped quote and reopens it. The
  // bang is placed outside the quotes as \! so an interactive tcsh does not read it as history,
  // and the trailing '' is the empty reopened run.
  EXPECT_EQ(privilegedLine("it's done!", "true"), "echo 'it'\\''s done'\\!'' | sudo -S true");
}

TEST(PrivilegedLine, RefusesPasswordsWithLineBreaks) {
  EXPECT_TRUE(passwordFitsCommandLine("a b'c!d$e"));
  EXPECT_FALSE(passwordFitsCommandLine("two\nlines"));
  EXPECT_FALSE(passwordFitsCommandLine("cr\r"));
}

TEST(PrivilegedLine, MaskHidesTheTypedAndTheQuotedPassword) {
  // The quoted and the plain forms both become the same eight asterisks, whatever the length, and
  // the trailing line ends are kept.
  EXPECT_EQ(maskPassword("echo 's3cret' | sudo -S true\r\r\n", "s3cret"),
            "echo '********' | sudo -S true\r\r\n");
  EXPECT_EQ(maskPassword("echo 'it'\\''s' | sudo", "it's"), "echo '********' | sudo");
  EXPECT_EQ(maskPassword("nothing here", ""), "nothing here");
}

// Passwords that would break a naive quoting, each checked under sh -c and
// typed into an interactive tcsh on a real terminal.
const std::vector<std::string> kPasswords{
    "plain",    "it's",       "bang!",       "!!",         "$HOME",
    "`whoami`", "\"double\"", "back\\slash", "with space", "'; rm -rf /tmp/x; echo '",
    "~user",    "a*b?[c]",    "%1",          "{a,b}",
};

TEST(PrivilegedLine, QuotedPasswordPrintsUnchangedUnderSh) {
  for (const std::string& password : kPasswords) {
    platform::Shell shell(platform::Shell::ModeSynchronous);
    shell.Execute("echo '" + quotedPassword(password) + "'");
    EXPECT_EQ(shell.ReadAll(), password + "\n") << password;
    EXPECT_EQ(shell.ErrorCode(), 0) << password;
  }
}

TEST(PrivilegedLine, QuotedPasswordPrintsUnchangedInAnInteractiveTcsh) {
  platform::EventLoop::reset();
  platform::EventLoop& loop = platform::EventLoop::current();
  platform::Shell tcsh(platform::Shell::ModeInteractive);
  std::string output;
  tcsh.DataAvailable = [&] { output += tcsh.ReadAll(); };
  tcsh.Execute("tcsh -f");
  for (std::size_t i = 0; i < kPasswords.size(); ++i) {
    const std::string& password = kPasswords[i];
    const std::string marker = "done" + std::to_string(i);
    output.clear();
    // The marker is split by quotes so that the echo of the typed line does
    // not contain it.
    tcsh.WriteLine("echo '" + quotedPassword(password) + "'; echo done\"\"" + std::to_string(i));
    // Waits up to 10000 ms of loop time for the marker and the terminal's CRLF. Because the typed
    // line holds done"" and not the marker, only tcsh's output can match.
    ASSERT_TRUE(loop.runUntil([&] { return output.find(marker + "\r\n") != std::string::npos; }, 10000))
        << password << " gave: " << output;
    // The password must sit on its own line, right before the marker, so no error or continuation
    // prompt came in between.
    EXPECT_NE(output.find("\n" + password + "\r\n" + marker + "\r\n"), std::string::npos)
        << password << " gave: " << output;
  }
  tcsh.Close();
  platform::EventLoop::reset();
}

}  // namespace
