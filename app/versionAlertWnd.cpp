/*
 * Builds and runs the version-check alert. The constructor lays the alert out, makes Yes the
 * default button and the hidden No the cancel button, and wires both buttons. setMsg then picks
 * one of two texts: a new version shows No and keeps the download address, and up to date renames
 * Yes to OK. Either button clears the application's autoVersion before closing when the check box
 * is ticked.
 */
#include "app/versionAlertWnd.h"

#include "app/AlertLayout.h"
#include "app/App.h"
#include "app/mainWnd.h"
#include "platform/Application.h"

versionAlertWnd::versionAlertWnd()
    : SingleWindow("versionAlertWnd", platform::WindowKind::MovableModal, "Version Check", 420, 150) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1, &PushButton2});
  CheckBox1.setBounds(103, 118, 150, 18);
  PushButton2.Default(true);
  PushButton1.Cancel(true);
  PushButton1.Visible(false);
  // "Don't ask again" belongs to the automatic check at opening.
  CheckBox1.Open = [this] {
    const mainWnd* main = mainWnd::existing();
    CheckBox1.Visible(main != nullptr && main->openVersion);
  };
  PushButton2.Action = [this] { PushButton2_Action(); };
  PushButton1.Action = [this] { PushButton1_Action(); };
}

void versionAlertWnd::Open() { Canvas1.Backdrop(pictureForSystem("caution64Pan", "caution64Jag")); }

void versionAlertWnd::setMsg(bool newVersion, const std::string& version, const std::string& address) {
  if (newVersion) {
    StaticText2.Text("There is a new version (" + version +
                     ") of Varnolt available.  Would you like to download it now?");
    PushButton1.Visible(true);
    dlURL = address;
    return;
  }
  StaticText2.Text("Your version of Varnolt is currently up-to-date.");
  PushButton2.Caption("OK");
}

void versionAlertWnd::turnOffAutomaticChecks() { app().autoVersion = 0; }

void versionAlertWnd::PushButton2_Action() {
  if (CheckBox1.Value()) turnOffAutomaticChecks();
  // The caption tells the two cases apart. After an up-to-date setMsg it reads OK, so the button
  // only closes and dlURL, which is set only on the new-version path, is not opened.
  if (PushButton2.Caption() == "Yes") platform::OpenURL(dlURL);
  Close();
}

void versionAlertWnd::PushButton1_Action() {
  if (CheckBox1.Value()) turnOffAutomaticChecks();
  Close();
}
