// DesktopSession: what the desktop front end sets up around a program that
// runs under a QApplication: the platform loop on Qt's (LoopBridge), the
// mirror of the model's windows and menus (Mirror), the desktop services
// (DesktopPresenter), real paints instead of the headless ones, and the
// window system's request to quit passed to the program's Quit item. The
// journal stays off. Tests make one to look at the mirror in process.
//
// It needs a QApplication, and the platform loop it is given must outlive
// it. Ending the session puts the headless presenter and paints back.
#pragma once

#include "frontend/qt/LoopBridge.h"
#include "frontend/qt/Mirror.h"

#include <QObject>

namespace platform {
class EventLoop;
}

namespace frontend::desktop {

class DesktopPresenter;

class DesktopSession {
 public:
  explicit DesktopSession(platform::EventLoop& loop);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  [[nodiscard]] LoopBridge& bridge() { return bridge_; }
  [[nodiscard]] Mirror& mirror() { return mirror_; }
  [[nodiscard]] DesktopPresenter& presenter() { return *presenter_; }

 private:
  class QuitHook;
  LoopBridge bridge_;
  Mirror mirror_;
  DesktopPresenter* presenter_;  // owned by the platform while the session lasts
  QuitHook* quitHook_;
};

}  // namespace frontend::desktop
