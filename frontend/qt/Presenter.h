// DesktopPresenter: the desktop services of the platform (beep, sounds,
// cursor, web addresses and documents, modal alerts) on a Qt desktop.
//
// Sounds are the program's <Resources>/sounds/<name>.wav files, played by
// ALSA's aplay in a child process when aplay is installed; a sound that
// cannot be played (no such file, no aplay, no sound device) is a beep.
// Cursors: "arrow" is the normal cursor, "hand" an open hand, and any
// "resource:<n>" (the program's link cursor) a pointing hand. URLs and
// documents go to QDesktopServices (a document as a local file URL). An
// alert is a QMessageBox with the model's buttons, the first one the default
// (rightmost, as on a Mac) and the second, when there is one, the one Escape
// presses (the Cancel of a Mac alert);
// runAlert() waits in the message box's own loop, during which the platform
// loop keeps running, and returns the index of the button pressed. Closing
// the box from the window system presses the Escape button; the program
// quitting meanwhile counts as the default button.
//
// The journal is left off: it is for headless runs.
#pragma once

#include "platform/Application.h"

#include <QObject>

#include <functional>
#include <string>

namespace frontend::desktop {

class DesktopPresenter : public platform::Presenter {
 public:
  DesktopPresenter();
  ~DesktopPresenter() override;

  void beep() override;
  void playSound(const std::string& sound) override;
  void setCursor(const std::string& cursor) override;
  void openURL(const std::string& url) override;
  void openDocument(const std::string& path) override;
  int runAlert(const platform::AlertRequest& alert) override;

  /// Called for every beep, so that a test can see it (the sound itself is
  /// the window system's).
  std::function<void()> onBeep;

 private:
  QObject context_;
  std::string cursor_ = "arrow";
};

}  // namespace frontend::desktop
