// The Authenticate window against a real `login` on a real terminal: a
// stand-in login (and sudo) on the program's PATH, real shell sessions on the
// real clock.
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/passErrorWnd.h"
#include "app/passWnd.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// Prompts as the Mac's login does; the password is read with echo off.
constexpr const char* kLogin = R"sh(#!/bin/sh
printf 'login: '
read name
printf 'Password:'
stty -echo
read pass
stty echo
printf '\n'
if [ "$name" = "$(whoami)" ] && [ "$pass" = "right it's!" ]; then
  echo "Last login: Fri Feb  6 09:58:12 on ttyp1"
  exec /bin/sh
fi
sleep 0.2
echo "Login incorrect"
printf 'login: '
read name
)sh";

// Records what it was asked to run and the password it was given.
constexpr const char* kSudo = R"(#!/bin/sh
read password
echo "$password|$*" >> "$SUDO_LOG"
)";

// Each test runs on the real event loop; PATH is put in front of the bin_ folder so the login and
// sudo scripts there are found before any system ones, and SUDO_LOG tells the sudo script where to
// append.
class LoginIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset at both ends so no timers or sessions carry over between tests.
    platform::EventLoop::reset();
    platform::setVolumeRoot(volume_.path());
    // The scripts are written, then given execute permission, since PATH lookup runs only
    // executable files.
    bin_.write("login", kLogin);
    bin_.write("sudo", kSudo);
    ::chmod(bin_.path("login").c_str(), 0755);
    ::chmod(bin_.path("sudo").c_str(), 0755);
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as an empty string, and TearDown restores it as an empty string, not
    // unset.
    savedPath_ = path != nullptr ? path : "";
    ::setenv("PATH", (bin_.path() + ":" + savedPath_).c_str(), 1);
    ::setenv("SUDO_LOG", bin_.path("sudo.log").c_str(), 1);
    app_ = std::make_unique<App>();
    app_->bundleName = "Varnolt 4.7.4.app";
  }
  void TearDown() override {
    app_.reset();
    ::setenv("PATH", savedPath_.c_str(), 1);
    ::unsetenv("SUDO_LOG");
    platform::setVolumeRoot("/");
    platform::EventLoop::reset();
  }
  bool waitFor(const std::function<bool()>& done) {
    // Runs the real loop until done returns true or 15000 ms pass; false means the time ran out.
    return platform::EventLoop::current().runUntil(done, 15000);
  }

  platform::testing::TempFolder volume_;
  platform::testing::TempFolder bin_;
  std::string savedPath_;
  std::unique_ptr<App> app_;
};

TEST_F(LoginIntegrationTest, TheRightPasswordIsAcceptedAndCarriedIntoTheSetUp) {
  mainWnd::get();
  passWnd& window = passWnd::get();
  window.pass.Text("right it's!");
  window.ok.push();
  // Waits for either outcome, so a refusal ends the wait at once instead of running into the
  // timeout.
  ASSERT_TRUE(waitFor([&] { return app_->authenticated || passErrorWnd::existing() != nullptr; }));
  EXPECT_TRUE(app_->authenticated);
  EXPECT_EQ(passWnd::existing(), nullptr);
  const auto log = platform::readFile(bin_.path("sudo.log"));
  ASSERT_TRUE(log.has_value());
  // Each sudo line is password|arguments, in the order run; the password with its quote and !
  // arrives intact, and the escaped space reaches sudo as a plain space.
  EXPECT_EQ(*log,
            "right it's!|-S chmod 774 /Library/Application Support\n"
            "right it's!|-S chmod 700 " +
                std::string(std::getenv("HOME")) +
                "/Library/Preferences\n"
                "right it's!|-S chmod 774 /Library/Preferences\n");
}

TEST_F(LoginIntegrationTest, AWrongPasswordIsRefused) {
  mainWnd::get();
  passWnd& window = passWnd::get();
  window.pass.Text("wrong");
  window.ok.push();
  ASSERT_TRUE(waitFor([&] { return app_->authenticated || passErrorWnd::existing() != nullptr; }));
  EXPECT_FALSE(app_->authenticated);
  // The password window stays open after the refusal.
  EXPECT_NE(passWnd::existing(), nullptr);
  // No sudo.log means sudo never ran after the refusal.
  EXPECT_FALSE(platform::FolderItem(bin_.path("sudo.log")).Exists());
}

}  // namespace
