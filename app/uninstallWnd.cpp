/*
 * Alert sheet showing the application icon, a smaller message text and a single default OK button
 * that closes it.
 */
#include "app/uninstallWnd.h"

#include "app/AlertLayout.h"

uninstallWnd::uninstallWnd()
    : SingleWindow("uninstallWnd", platform::WindowKind::Sheet, "Untitled", 419, 148) {
  StaticText2.TextSize(11);
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&ok});
  ok.Default(true);
  ok.Action = [this] { Close(); };
}

void uninstallWnd::Open() { Canvas1.Backdrop(pictureForSystem("icon64Pan", "icon64Jag")); }
