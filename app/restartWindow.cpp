/*
 * Restart warning shown before long tasks. Continue reads queuedOperation and starts the matching
 * task on the main window, while Cancel only closes the window.
 */
#include "app/restartWindow.h"

#include "app/AlertLayout.h"
#include "app/mainWnd.h"
#include "platform/Application.h"
#include "platform/Console.h"

restartWindow::restartWindow()
    : SingleWindow("restartWindow", platform::WindowKind::MovableModal, "Restart Needed", 420, 130) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1, &continue_});
  continue_.Default(true);
  PushButton1.Cancel(true);
  continue_.Action = [this] { continue_Action(); };
  PushButton1.Action = [this] { Close(); };
}

void restartWindow::Open() {
  Canvas1.Backdrop(pictureForSystem("icon64Pan", "icon64Jag"));
  platform::Delay(10);
  platform::Beep();
}

void restartWindow::continue_Action() {
  mainWnd& main = mainWnd::get();
  // Any value other than the three names starts nothing, but the window still closes.
  const std::string operation = queuedOperation;
  if (operation == "chain") {
    main.chainStart();
  } else if (operation == "prebinding") {
    main.optimizeButton();
  } else if (operation == "cache") {
    main.cacheButtonTarget();
  }
  Close();
}
