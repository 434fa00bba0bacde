/*
 * Incorrect-password alert with the security lock picture. When it closes and the Authenticate
 * sheet exists, the password field there is emptied and re-enabled, so the user can try again.
 */
#include "app/passErrorWnd.h"

#include "app/AlertLayout.h"
#include "app/passWnd.h"

passErrorWnd::passErrorWnd()
    : SingleWindow("passErrorWnd", platform::WindowKind::MovableModal, "Incorrect Password", 420, 125) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1});
  PushButton1.Default(true);
  PushButton1.Action = [this] { Close(); };
}

void passErrorWnd::Open() { Canvas1.Backdrop(pictureForSystem("securityLock64Pan", "securityLock64Jag")); }

void passErrorWnd::CloseEvent() {
  if (passWnd* authenticate = passWnd::existing()) {
    authenticate->pass.Text("");
    authenticate->pass.Enabled(true);
  }
}
