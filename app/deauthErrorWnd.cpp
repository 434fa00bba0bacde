/*
 * Lays out the alert sheet with the shared alert layout and makes OK the default button, which
 * closes it. Open sets the icon for the running system.
 */
#include "app/deauthErrorWnd.h"

#include "app/AlertLayout.h"

deauthErrorWnd::deauthErrorWnd()
    : SingleWindow("deauthErrorWnd", platform::WindowKind::Sheet, "Deauthentication Error", 420, 122) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1});
  PushButton1.Default(true);
  PushButton1.Action = [this] { Close(); };
}

void deauthErrorWnd::Open() { Canvas1.Backdrop(pictureForSystem("icon64Pan", "icon64Jag")); }
