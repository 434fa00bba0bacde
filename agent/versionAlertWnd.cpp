/*
 * The agent's new-version alert. setMsg fills in the message, shows the No button and stores the
 * download address. Yes opens that address, and either button first turns automatic checks off
 * when the box is ticked.
 */
#include "agent/versionAlertWnd.h"

#include "agent/App.h"
#include "platform/Application.h"

namespace agent {

namespace {
constexpr int kMargin = 20;
}  // namespace

versionAlertWnd::versionAlertWnd()
    : SingleWindow("versionAlertWnd", platform::WindowKind::MovableModal, "Version Check", 420, 150) {
  // The layout of the small alert windows: picture, heading, message, buttons.
  Canvas1.setBounds(kMargin, 14, 67, 65);
  StaticText1.setBounds(103, 14, 297, 18);
  StaticText1.Bold(true);
  StaticText1.TextSize(13);
  StaticText2.setBounds(103, 38, 297, 60);
  StaticText2.TextSize(11);
  CheckBox1.setBounds(103, 118, 150, 18);
  PushButton1.setBounds(224, 112, 82, 20);
  PushButton2.setBounds(318, 112, 82, 20);
  PushButton2.Default(true);
  PushButton1.Cancel(true);
  // No stays hidden until setMsg shows it.
  PushButton1.Visible(false);
  PushButton2.Action = [this] {
    if (CheckBox1.Value()) turnOffAutomaticChecks();
    if (PushButton2.Caption() == "Yes") platform::OpenURL(dlURL);
    Close();
  };
  PushButton1.Action = [this] {
    if (CheckBox1.Value()) turnOffAutomaticChecks();
    Close();
  };
}

// Chooses the backdrop by system: "10.3+" gets one picture, and every other answer gets the other.
void versionAlertWnd::Open() { Canvas1.Backdrop(osVersion() == "10.3+" ? "caution64Pan" : "caution64Jag"); }

void versionAlertWnd::setMsg(const std::string& version, const std::string& address) {
  StaticText2.Text("There is a new version (" + version +
                   ") of Varnolt available.  Would you like to download it right now?");
  PushButton1.Visible(true);
  dlURL = address;
}

void versionAlertWnd::turnOffAutomaticChecks() {
  // At once in the file, so that the main application sees it too.
  App& application = app();
  // Re-reads first, so the write keeps the file's current values; if the re-read quits the agent,
  // nothing is written.
  if (!application.readPrefsWithoutDates()) return;
  application.autoVersion = 0;
  application.writePrefs();
}

}  // namespace agent
