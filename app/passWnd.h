// passWnd: the Authenticate sheet. It checks the administrator password by
// running `login` for the current user in a shell session, typing the user's
// name and the password, and watching the output; a password that passes
// becomes the one every privileged command uses. An action that needed the
// password while there was none is remembered in a pending-action flag and
// carried out after a successful check.
//
// The verdict comes 1.5 s after the password was typed: "Login incorrect"
// anywhere in the output refuses it; otherwise it is accepted once `login`
// has shown that it took it (its "Last login" line, or other output after
// the password that is not a new prompt). A slow `login` that has shown
// neither yet is waited for, up to 10 s after the password, after which the
// password counts as wrong.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <string>

/// An action that waits for a successful authentication.
enum class PendingAction { Prebinding, Chain, Maintenance, Cache, Permissions, InternetTuning };

class passWnd : public platform::SingleWindow<passWnd> {
 public:
  passWnd();

  /// An action that needs the password found none: beep, show this window
  /// and remember the action (the flag given) until the check succeeds.
  static void requestFor(bool passWnd::*flag);

  // Pending-action flags and the state of one check.
  bool optButton = false;
  bool autoRadio = false;
  int shellData = 0;
  std::string res;
  std::string shortUser;
  bool NETautoRadio = false;
  bool maintButton = false;
  bool cacheButton = false;
  bool permButton = false;
  bool chainButton = false;

  void makeAllFalse();

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{
      *this, "StaticText1", "Varnolt must authenticate using your admin user password to run some tasks."};
  platform::StaticText StaticText2{*this, "StaticText2", "Name:"};
  platform::EditField user{*this, "user"};
  platform::StaticText StaticText3{*this, "StaticText3", "Password:"};
  platform::EditField pass{*this, "pass"};
  platform::PushButton ok{*this, "ok", "OK"};
  platform::PushButton cancel{*this, "cancel", "Cancel"};
  platform::ChasingArrows ChasingArrows1{*this, "ChasingArrows1"};
  platform::WindowShell loginShell1{*this, "loginShell1", platform::Shell::ModeInteractive, 3000};
  platform::WindowTimer Timer1{*this, "Timer1", platform::Timer::ModeOff, 1500};
  /// Bounds the wait for a slow `login`.
  platform::WindowTimer verdictTimer{*this, "verdictTimer", platform::Timer::ModeOff, 10000 - 1500};

  void Open() override;
  void CloseEvent() override;
  void EnableMenuItems(platform::MenuBar& menus) override;
  bool MenuAction(const std::string& item) override;

 private:
  void user_Open();
  void ok_Action();
  void cancel_Action();
  void loginShell1_DataAvailable();
  void Timer1_Action();
  void judge();
  void passwordRefused();
  void passwordAccepted();
  void endingActions();
  static std::string whoami();

  bool waitingForVerdict_ = false;
  std::string afterPassword_;  // output of `login` since the password was typed
};
