/*
 * Checks the administrator password by driving `login` in an interactive shell. ok_Action starts
 * the session, and loginShell1_DataAvailable counts output chunks to answer the name and password
 * prompts. Timer1 and judge then give the verdict, and verdictTimer caps the wait. On acceptance
 * the password is stored, the application is marked authenticated, the main window's lock is
 * updated, and at most one pending action set through requestFor is run.
 */
#include "app/passWnd.h"

#include "app/AlertLayout.h"
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/passErrorWnd.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "shell/PrivilegedLine.h"

#include <optional>

namespace {

// Apart from the two fixed phrases, output counts as acceptance once its whitespace is stripped,
// unless it is empty or ends in a prompt. For example, "\r\nPassword: " becomes "Password:" and is
// refused, while "Last login: ..." is accepted at once.
bool showsAcceptance(const std::string& afterPassword) {
  if (afterPassword.find("Last login") != std::string::npos) return true;
  if (afterPassword.find("Login incorrect") != std::string::npos) return false;
  std::string text;
  for (const char c : afterPassword) {
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') text += c;
  }
  if (text.empty()) return false;
  // A new prompt for the name or the password is not an acceptance.
  for (const char* prompt : {"login:", "Password:"}) {
    const std::string tail(prompt);
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
      return false;
  }
  return true;
}

}  // namespace

passWnd::passWnd() : SingleWindow("passWnd", platform::WindowKind::Sheet, "Authenticate", 432, 203) {
  Canvas1.setBounds(20, 14, 67, 65);
  StaticText1.setBounds(103, 14, 309, 32);
  StaticText2.setBounds(103, 62, 70, 16);
  StaticText2.TextAlign(platform::StaticText::AlignRight);
  user.setBounds(180, 59, 232, 22);
  StaticText3.setBounds(103, 96, 70, 16);
  StaticText3.TextAlign(platform::StaticText::AlignRight);
  pass.setBounds(180, 93, 232, 22);
  pass.Password(true);
  ChasingArrows1.setBounds(180, 160, 16, 16);
  ChasingArrows1.Visible(false);
  cancel.setBounds(238, 160, 82, 20);
  cancel.Cancel(true);
  ok.setBounds(330, 160, 82, 20);
  ok.Default(true);

  user.Open = [this] { user_Open(); };
  ok.Action = [this] { ok_Action(); };
  cancel.Action = [this] { cancel_Action(); };
  loginShell1.DataAvailable = [this] { loginShell1_DataAvailable(); };
  Timer1.Action = [this] { Timer1_Action(); };
  verdictTimer.Action = [this] { passwordRefused(); };
}

// The flag is set after Show and makeAllFalse, so exactly the one requested action is left
// pending.
void passWnd::requestFor(bool passWnd::*flag) {
  platform::Beep();
  passWnd& window = passWnd::get();
  window.Show();
  window.makeAllFalse();
  window.*flag = true;
}

void passWnd::makeAllFalse() {
  optButton = autoRadio = NETautoRadio = maintButton = cacheButton = permButton = chainButton = false;
}

std::string passWnd::whoami() {
  platform::Shell shell(platform::Shell::ModeSynchronous);
  shell.Execute("whoami");
  std::string name = shell.ReadAll();
  if (!name.empty()) name.pop_back();  // the line end
  return name;
}

void passWnd::Open() {
  mainWnd& main = mainWnd::get();
  main.lockCanvas.Backdrop("lockedselected");
  main.passStat.Text("Authenticating...");
  Canvas1.Backdrop(pictureForSystem("securityLock64Pan", "securityLock64Jag"));
  makeAllFalse();
  // The short name is what gets typed at the login prompt; whoami is the fallback when the
  // platform gives none.
  shortUser = platform::userName(true);
  if (shortUser.empty()) shortUser = whoami();
}

void passWnd::user_Open() {
  std::string name = platform::userName(false);
  if (name.empty()) name = whoami();
  user.Text(name);
}

void passWnd::ok_Action() {
  // These controls stay disabled until Timer1 fires or the early refusal below. The counter and
  // buffers are reset so that a retry starts again from the first prompt.
  ok.Enabled(false);
  cancel.Enabled(false);
  pass.Enabled(false);
  shellData = 0;
  res.clear();
  afterPassword_.clear();
  waitingForVerdict_ = false;
  // No command line can carry a password with a line break in it.
  if (!passwordFitsCommandLine(pass.Text())) {
    // The password is refused without starting `login`. ok and cancel are re-enabled here because
    // Timer1, which normally does this, never runs.
    ok.Enabled(true);
    cancel.Enabled(true);
    passwordRefused();
    return;
  }
  loginShell1.Execute("login");
  ChasingArrows1.Visible(true);
}

void passWnd::loginShell1_DataAvailable() {
  const std::string chunk = loginShell1.ReadAll();
  res += chunk;
  // Chunk 1 is the name prompt and the counter jumps to 2. Chunk 2 makes it 3: that is the
  // password prompt, which is answered and moved to 4. From chunk 3 on the counter exceeds 4, and
  // the output is kept for judge.
  ++shellData;
  if (shellData > 4) afterPassword_ += chunk;
  if (shellData == 1) {
    // The prompt for the login name.
    shellData = 2;
    if (shortUser.empty()) shortUser = platform::userName(false);
    if (shortUser.empty()) shortUser = whoami();
    loginShell1.WriteLine(shortUser);
  }
  if (shellData == 3) {
    // The prompt for the password.
    shellData = 4;
    loginShell1.WriteLine(pass.Text());
  }
  // This is true only in the call that typed the password, so it starts the 1.5 s Timer1 delay
  // once.
  if (shellData == 4) Timer1.Mode(platform::Timer::ModeSingle);
  if (waitingForVerdict_) judge();
}

void passWnd::Timer1_Action() {
  Timer1.Mode(platform::Timer::ModeOff);
  ok.Enabled(true);
  cancel.Enabled(true);
  // From here, later output or verdictTimer (8.5 s more) settles the check, whichever comes first.
  waitingForVerdict_ = true;
  verdictTimer.Mode(platform::Timer::ModeSingle);
  judge();
}

void passWnd::judge() {
  // "Login incorrect" anywhere in the session's whole output refuses the password, and it is
  // checked before acceptance.
  if (res.find("Login incorrect") != std::string::npos) {
    passwordRefused();
    return;
  }
  if (showsAcceptance(afterPassword_)) passwordAccepted();
  // Otherwise `login` has not answered yet: the next output, or the bound, decides.
}

// Also reached when verdictTimer fires with no verdict. Only pass is re-enabled here; the error
// window empties it when it closes.
void passWnd::passwordRefused() {
  waitingForVerdict_ = false;
  verdictTimer.Mode(platform::Timer::ModeOff);
  ChasingArrows1.Visible(false);
  platform::Beep();
  pass.Enabled(true);
  passErrorWnd::get().Show();
  loginShell1.Close();
}

void passWnd::passwordAccepted() {
  waitingForVerdict_ = false;
  verdictTimer.Mode(platform::Timer::ModeOff);
  app().keychainPass = pass.Text();
  app().authenticated = true;
  mainWnd& main = mainWnd::get();
  main.lockCanvas.Backdrop("unlockedunselected");
  main.passStat.Text("Click the lock to un-authenticate.");
  ChasingArrows1.Visible(false);
  endingActions();
}

// The flags are tested in a fixed order, so only the first one set runs. autoRadio maps to no
// action.
void passWnd::endingActions() {
  app().setupPrivlages();
  std::optional<PendingAction> pending;
  if (optButton) {
    pending = PendingAction::Prebinding;
  } else if (chainButton) {
    pending = PendingAction::Chain;
  } else if (maintButton) {
    pending = PendingAction::Maintenance;
  } else if (cacheButton) {
    pending = PendingAction::Cache;
  } else if (permButton) {
    pending = PendingAction::Permissions;
  } else if (NETautoRadio) {
    pending = PendingAction::InternetTuning;
  }
  if (pending) mainWnd::get().runPendingAction(*pending);
  makeAllFalse();
  Close();
}

void passWnd::cancel_Action() {
  loginShell1.Close();
  mainWnd& main = mainWnd::get();
  main.lockCanvas.Backdrop("lockedunselected");
  // Cancelling undoes the choice that asked for the password: a schedule request unchecks all four
  // schedule boxes, and an Internet tuning request selects Off.
  if (autoRadio) {
    for (platform::CheckBox* box :
         {&main.scheduleOpt, &main.scheduleMaint, &main.scheduleCache, &main.schedulePerm}) {
      box->Value(false);
    }
  }
  if (NETautoRadio) main.off.Value(true);
  Close();
}

// This runs whichever path closed the sheet, so the main window redraws its lock from the
// authentication state.
void passWnd::CloseEvent() {
  loginShell1.Close();
  if (mainWnd* main = mainWnd::existing()) main->showLockState();
}

void passWnd::EnableMenuItems(platform::MenuBar& menus) {
  if (platform::MenuItem* item = menus.item("editSelectAll")) item->Enabled(true);
}

// Select All applies to the password field; any other item returns false.
bool passWnd::MenuAction(const std::string& item) {
  if (item != "editSelectAll") return false;
  pass.select(0, pass.length());
  return true;
}
