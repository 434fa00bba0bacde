/*
 * Preferences sheet that maps three checkboxes to integer settings on the application object, 1
 * for checked and 0 otherwise. Open reloads them each time, so Cancel, which only closes the
 * sheet, discards any edits.
 */
#include "app/prefsWnd.h"

#include "app/App.h"

prefsWnd::prefsWnd() : SingleWindow("prefsWnd", platform::WindowKind::Sheet, "\u00A0", 432, 225) {
  StaticText1.setBounds(20, 14, 392, 18);
  StaticText1.TextSize(13);
  StaticText1.Bold(true);
  CheckBox3.setBounds(20, 44, 392, 18);
  restartWarningBox.setBounds(20, 70, 392, 32);
  CheckBox1.setBounds(20, 110, 392, 48);
  PushButton1.setBounds(238, 185, 82, 20);
  ok.setBounds(330, 185, 82, 20);
  ok.Default(true);
  PushButton1.Cancel(true);
  ok.Action = [this] { ok_Action(); };
  PushButton1.Action = [this] { Close(); };
}

void prefsWnd::Open() {
  CheckBox3.Value(app().autoVersion == 1);
  restartWarningBox.Value(app().dontRestartWarn == 1);
  CheckBox1.Value(app().schRestart == 1);
}

void prefsWnd::ok_Action() {
  // Only Save writes the settings back; for example, an unchecked CheckBox1 stores schRestart = 0.
  app().schRestart = CheckBox1.Value() ? 1 : 0;
  app().autoVersion = CheckBox3.Value() ? 1 : 0;
  app().dontRestartWarn = restartWarningBox.Value() ? 1 : 0;
  Close();
}
