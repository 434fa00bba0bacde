/*
 * Drives the password window against scripted shell sessions on a manual clock. The fixture makes
 * `login` print a name prompt and answers the user's name with a password prompt; each test adds
 * the reply to the password line and advances the clock until a verdict comes. authenticate fills
 * the field and presses OK, and commands and loginSession read back what the app ran and which
 * session ran login. The tests cover acceptance and the privilege commands after it, a single
 * remembered pending action, refusal, slow replies against a 10 s limit, newline refusal, cancel,
 * refused deauthentication, the lock's look and Select All. Windows are destroyed in TearDown and
 * between loop cases, so each case opens a new window.
 */
#include "app/App.h"
#include "app/Menus.h"
#include "app/deauthErrorWnd.h"
#include "app/mainWnd.h"
#include "app/passErrorWnd.h"
#include "app/passWnd.h"
#include "app/restartWindow.h"
#include "platform/Menu.h"
#include "platform/SystemInfo.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::FakeShellScript;

// journal_ is declared first, so it is built before the volume, the script and the app, and
// destroyed after them.
class AuthenticationTest : public platform::testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    platform::setVolumeRoot(volume_.path());
    app_ = std::make_unique<App>();
    app_->bundleName = "Varnolt 4.7.4.app";
    buildMenuBar();
    // The script below answers exactly this name with the password prompt, 100 ms after the line
    // arrives.
    user_ = platform::userName(true);
    // A login that prompts for the name, then for the password.
    script_.onExecute("login").output(100, "login: ");
    script_.onLine(user_).output(100, "Password:");
  }
  // Windows are destroyed while app_ still exists, and the volume root goes back to / before the
  // base class ends the loop.
  void TearDown() override {
    platform::Windows::destroyAll();
    app_.reset();
    platform::MenuBar::instance().clear();
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }
  /// Types the password and presses OK; the password is typed into login 200 ms later.
  void authenticate(const std::string& password) {
    passWnd& window = passWnd::get();
    window.pass.Text(password);
    window.ok.push();
  }
  /// The session that ran `login`, or 0.
  int loginSession() const {
    // Records are scanned in order and the first Execute of login wins, so a later login would not
    // change the answer.
    for (const auto& record : script_.records()) {
      if (record.kind == platform::testing::FakeShellRecord::Kind::Execute && record.text == "login") {
        return record.session;
      }
    }
    return 0;
  }
  /// Commands other than the standing shells the main window starts.
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    // Example: {"tcsh", "cat x", "login"} gives {"login"}; only an exact tcsh and commands that
    // begin with "cat " are dropped.
    for (const std::string& command : script_.commands()) {
      if (command != "tcsh" && !command.starts_with("cat ")) out.push_back(command);
    }
    return out;
  }
  // Texts the recorder kept for one kind, such as "beep" or "console", across the whole test.
  static std::vector<std::string> journal(const std::string& kind) {
    return platform::testing::JournalRecorder::texts(kind);
  }

  platform::testing::JournalRecorder journal_;
  platform::testing::TempFolder volume_;
  FakeShellScript script_;
  std::unique_ptr<App> app_;
  std::string user_;
};

TEST_F(AuthenticationTest, RightPasswordOpensTheLockAndRunsThePrivilegeSetUp) {
  mainWnd& main = mainWnd::get();
  main.lockCanvas.mouseDown(1, 1);
  ASSERT_NE(passWnd::existing(), nullptr);
  // Clicking the lock opens the password window, shows the waiting status and keeps the lock
  // locked but selected.
  EXPECT_EQ(main.passStat.Text(), "Authenticating...");
  EXPECT_EQ(main.lockCanvas.Backdrop(), "lockedselected");
  // The reply to the password line comes 50 ms after the line arrives.
  script_.onLine("s3cret").output(50, "\r\nLast login: Fri Feb  6 09:58:12 on ttyp1\r\n[mac:~] alice% ");

  authenticate("s3cret");
  // While the check runs, OK is off and the arrows show.
  EXPECT_FALSE(passWnd::existing()->ok.Enabled());
  EXPECT_TRUE(passWnd::existing()->ChasingArrows1.Visible());
  // 200 ms until the password is typed plus 1200: at 1400 ms after OK there is still no verdict,
  // by 1800 ms there is.
  advance(1200 + 200);
  EXPECT_FALSE(app_->authenticated) << "no verdict before 1.5 s after the password";
  advance(400);
  EXPECT_TRUE(app_->authenticated);
  EXPECT_EQ(app_->keychainPass, "s3cret");
  EXPECT_EQ(passWnd::existing(), nullptr);
  EXPECT_EQ(main.passStat.Text(), "Click the lock to un-authenticate.");
  EXPECT_EQ(main.lockCanvas.Backdrop(), "unlockedunselected");
  // Four commands remain once the standing shells are filtered out; only the first two are
  // checked: login, then sudo with the password quoted for the shell and the space in the path
  // escaped.
  const auto run = commands();
  ASSERT_EQ(run.size(), 4U);
  EXPECT_EQ(run[0], "login");
  EXPECT_EQ(run[1], "echo 's3cret' | sudo -S chmod 774 /Library/Application\\ Support");
  // The login session got just two lines, the user name and then the password.
  EXPECT_EQ(script_.lines(loginSession()), (std::vector<std::string>{user_, "s3cret"}));
}

TEST_F(AuthenticationTest, EachActionIsRememberedAloneAndCarriedOutAfterTheCheck) {
  script_.onLine("s3cret").output(50, "\r\nLast login: Fri Feb  6 09:58:12 on ttyp1\r\n");
  // Every pending-action flag of the window, as member pointers, so the loop can check that only
  // the requested one is set.
  const std::vector<bool passWnd::*> flags{
      &passWnd::optButton,   &passWnd::autoRadio,  &passWnd::NETautoRadio, &passWnd::maintButton,
      &passWnd::cacheButton, &passWnd::permButton, &passWnd::chainButton};
  struct Case {
    bool passWnd::*flag;
    std::string restartWarningFor;  // empty: no warning
    std::string startedButton;      // the button that shows "Stop" afterwards, if any
  };
  const std::vector<Case> cases{
      {&passWnd::optButton, "prebinding", ""},  {&passWnd::chainButton, "chain", ""},
      {&passWnd::cacheButton, "cache", ""},     {&passWnd::maintButton, "", "maintButton"},
      {&passWnd::permButton, "", "permButton"}, {&passWnd::autoRadio, "", ""},
      {&passWnd::NETautoRadio, "", ""},
  };
  app_->dontRestartWarn = 1;  // the warning comes after an authentication anyway
  for (const Case& c : cases) {
    mainWnd& main = mainWnd::get();
    passWnd::requestFor(&passWnd::optButton);  // an earlier request is forgotten
    passWnd::requestFor(c.flag);
    passWnd& window = *passWnd::existing();
    // For the optButton case both requests set the same flag; in every other case optButton must
    // be false again.
    for (bool passWnd::*other : flags) EXPECT_EQ(window.*other, other == c.flag);
    // Cleared so each case goes through login again.
    app_->authenticated = false;
    authenticate("s3cret");
    advance(2000);
    EXPECT_TRUE(app_->authenticated);
    EXPECT_EQ(passWnd::existing(), nullptr) << "closed after the pending action";
    restartWindow* warning = restartWindow::existing();
    // optButton, chainButton and cacheButton queue a restart warning named after the task; the
    // others queue none, and a missing window compares as an empty name.
    EXPECT_EQ(warning != nullptr ? warning->queuedOperation : "", c.restartWarningFor);
    for (platform::PushButton* button : {&main.maintButton, &main.permButton}) {
      // maintButton and permButton start their task, so that button's caption reads Stop; no other
      // case may start either one.
      EXPECT_EQ(button->Caption() == "Stop", button->name() == c.startedButton) << button->name();
    }
    // Closing every window gives the next case a new password window.
    platform::Windows::destroyAll();
  }
}

TEST_F(AuthenticationTest, WrongPasswordShowsTheErrorAndEmptiesTheFieldWhenDismissed) {
  mainWnd& main = mainWnd::get();
  script_.onLine("wrong").output(50, "\r\nLogin incorrect\r\nlogin: ");
  authenticate("wrong");
  advance(2000);
  EXPECT_FALSE(app_->authenticated);
  ASSERT_NE(passErrorWnd::existing(), nullptr);
  // Exactly one beep for the refusal.
  EXPECT_EQ(journal("beep").size(), 1U);
  // The typed text stays in the field until the error is dismissed.
  EXPECT_EQ(passWnd::existing()->pass.Text(), "wrong");
  // At least one close is required, so closing the session more than once also passes.
  EXPECT_GE(script_.closes(loginSession()), 1) << "the login session is closed";
  // Dismissing the error empties the field and enables it and OK again.
  passErrorWnd::existing()->PushButton1.push();
  EXPECT_EQ(passWnd::existing()->pass.Text(), "");
  EXPECT_TRUE(passWnd::existing()->pass.Enabled());
  EXPECT_TRUE(passWnd::existing()->ok.Enabled());
  EXPECT_EQ(main.passStat.Text(), "Authenticating...") << "the window stays open for another try";
}

TEST_F(AuthenticationTest, SlowLoginIsWaitedForAndASlowRefusalIsNoSuccess) {
  struct Case {
    std::string answer;
    int afterMs;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"\r\nLogin incorrect\r\nlogin: ", 4000, false},
      {"\r\nLast login: Fri Feb  6 09:58:12 on ttyp1\r\n", 4000, true},
      {"\r\n", 20000, false},  // never shows it took the password: refused after 10 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case builds its own script with the same two prompts and a reply to "slow" delayed by
    // afterMs.
    FakeShellScript script;
    script.onExecute("login").output(100, "login: ");
    script.onLine(user_).output(100, "Password:");
    script.onLine("slow").output(c.afterMs, c.answer);
    app_->authenticated = false;
    mainWnd::get();
    authenticate("slow");
    // 10100 ms after OK: 200 ms to type the password plus 9900, so 100 ms short of 10 s after
    // typing.
    advance(200 + 9900);
    if (c.accepted) {
      EXPECT_TRUE(app_->authenticated);
    } else if (c.afterMs > 10000) {
      EXPECT_EQ(passErrorWnd::existing(), nullptr) << "still waiting just before 10 s";
      advance(200);
      EXPECT_NE(passErrorWnd::existing(), nullptr);
      EXPECT_FALSE(app_->authenticated);
    } else {
      // The 4000 ms refusal has long been shown by 10100 ms.
      EXPECT_NE(passErrorWnd::existing(), nullptr);
      EXPECT_FALSE(app_->authenticated);
    }
    platform::Windows::destroyAll();
  }
}

TEST_F(AuthenticationTest, PasswordWithALineBreakIsRefusedWithoutRunningLogin) {
  mainWnd::get();
  // The newline is caught before any command runs; the error window is open without any clock
  // advance.
  authenticate("two\nlines");
  EXPECT_NE(passErrorWnd::existing(), nullptr);
  EXPECT_TRUE(commands().empty());
}

TEST_F(AuthenticationTest, CancelUndoesTheScheduleAndInternetChoicesThatAskedForThePassword) {
  mainWnd& main = mainWnd::get();
  main.scheduleOpt.Value(true);
  main.scheduleCache.Value(true);
  main.on.Value(true);
  // This request ties the cancel to the schedule boxes; the Internet choice is left alone.
  passWnd::requestFor(&passWnd::autoRadio);
  EXPECT_TRUE(passWnd::existing()->autoRadio);
  passWnd::existing()->cancel.push();
  EXPECT_FALSE(main.scheduleOpt.Value());
  EXPECT_FALSE(main.scheduleCache.Value());
  EXPECT_TRUE(main.on.Value()) << "only the schedule asked this time";

  // A cancel tied to NETautoRadio switches Internet tuning back to off and leaves the lock locked.
  passWnd::requestFor(&passWnd::NETautoRadio);
  passWnd::existing()->cancel.push();
  EXPECT_TRUE(main.off.Value());
  EXPECT_EQ(main.lockCanvas.Backdrop(), "lockedunselected");
  EXPECT_EQ(main.passStat.Text(), "Click the lock to authenticate.");
  // One beep per cancel, two in this test.
  EXPECT_EQ(journal("beep").size(), 2U);
}

TEST_F(AuthenticationTest, DeauthenticationIsRefusedWhileTheScheduleOrTuningNeedsThePassword) {
  app_->authenticated = true;
  app_->keychainPass = "s3cret";
  mainWnd& main = mainWnd::get();
  EXPECT_EQ(main.passStat.Text(), "Click the lock to un-authenticate.");
  // A ticked schedule box still needs the password, so the click on the lock is refused with a
  // notice and authenticated stays true.
  main.schedulePerm.Value(true);
  main.lockCanvas.mouseDown(1, 1);
  EXPECT_NE(deauthErrorWnd::existing(), nullptr);
  EXPECT_TRUE(app_->authenticated);
  deauthErrorWnd::existing()->PushButton1.push();

  // With nothing needing it, the click signs out: keychainPass is cleared and the lock shows
  // locked and selected, as after the click in the first test.
  main.schedulePerm.Value(false);
  main.lockCanvas.mouseDown(1, 1);
  EXPECT_FALSE(app_->authenticated);
  EXPECT_EQ(app_->keychainPass, "");
  EXPECT_EQ(main.passStat.Text(), "Click the lock to authenticate.");
  EXPECT_EQ(main.lockCanvas.Backdrop(), "lockedselected");
}

TEST_F(AuthenticationTest, LockLooksSelectedUnderTheMouse) {
  mainWnd& main = mainWnd::get();
  main.lockCanvas.mouseEnter(1, 1);
  EXPECT_EQ(main.lockCanvas.Backdrop(), "lockedselected");
  main.lockCanvas.mouseExit(1, 1);
  EXPECT_EQ(main.lockCanvas.Backdrop(), "lockedunselected");
}

TEST_F(AuthenticationTest, SelectAllSelectsThePasswordWhileTheWindowIsInFront) {
  mainWnd::get();
  passWnd& window = passWnd::get();
  window.pass.Text("abcdef");
  platform::MenuBar::instance().enableItems();
  EXPECT_TRUE(platform::MenuBar::instance().item("editSelectAll")->Enabled());
  EXPECT_TRUE(platform::MenuBar::instance().choose("editSelectAll"));
  // Six characters typed, so the selection runs from 0 with length 6.
  EXPECT_EQ(window.pass.SelStart(), 0);
  EXPECT_EQ(window.pass.SelLength(), 6);
}

}  // namespace
