/*
 * Takes screenshots of the mirrored windows after a delay. It first chooses the planned menu
 * items, then saves a PNG of each visible window and one more for every page of each reachable tab
 * panel. Each written path is printed, and the platform loop quits with 0 when all succeeded, else
 * 1. settle() runs between steps so that the Qt loop and the platform loop can finish posted work
 * first.
 */
#include "frontend/qt/Screenshots.h"

#include "frontend/qt/DesktopSession.h"
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace frontend::desktop {

namespace {

/// Lets posted work, paints and deferred layouts run, a bounded number of times.
void settle() {
  platform::EventLoop& loop = platform::EventLoop::current();
  // A fixed number of rounds keeps a loop that never goes idle from hanging the run.
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    loop.runUntilIdle(1000);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool save(QWidget* widget, const QString& path) {
  const QPixmap picture = widget->grab();
  if (picture.isNull() || !picture.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write the screenshot %s\n", path.toLocal8Bit().constData());
    return false;
  }
  std::printf("%s\n", path.toLocal8Bit().constData());
  return true;
}

bool takeScreenshots(DesktopSession& session, const QString& folder) {
  bool ok = true;
  for (platform::Window* window : platform::Windows::all()) {
    QWidget* top = session.mirror().topLevel(*window);
    // Skips windows with no top-level widget, hidden windows and off-screen windows.
    if (top == nullptr || !window->Visible() || window->kind() == platform::WindowKind::OffScreen) continue;
    const QString name = QString::fromStdString(window->name());
    // save() runs before the && so that one failure still lets later shots be taken.
    ok = save(top, folder + "/" + name + ".png") && ok;
    for (platform::Control* control : window->controls()) {
      auto* panel = dynamic_cast<platform::TabPanel*>(control);
      if (panel == nullptr || !panel->reachable()) continue;
      for (int page = 0; page < panel->PanelCount(); ++page) {
        panel->choosePage(page);
        settle();
        // Once the window is gone, window and top may dangle and the window list may have changed,
        // so everything stops.
        if (platform::Windows::byName(window->name()) != window) return ok;  // a tab closed it
        // Example: window "Main", panel "Tabs", page 2 gives Main-Tabs-2.png.
        ok = save(top, folder + "/" + name + "-" + QString::fromStdString(panel->name()) + "-" +
                           QString::number(page) + ".png") &&
             ok;
      }
    }
  }
  return ok;
}

}  // namespace

void scheduleScreenshots(DesktopSession& session, const ScreenshotPlan& plan) {
  // session is held by reference, so it must outlive the timer; plan is copied.
  QTimer::singleShot(plan.delayMs, QCoreApplication::instance(), [&session, plan] {
    settle();
    for (const std::string& item : plan.menuItems) {
      // A failed choice is reported and the remaining items still run.
      if (!platform::MenuBar::instance().choose(item)) {
        std::fprintf(stderr, "the menu item %s did nothing\n", item.c_str());
      }
      settle();
    }
    const QString folder = QString::fromStdString(plan.folder);
    // mkpath also succeeds when the folder already exists.
    bool ok = QDir().mkpath(folder);
    if (!ok) std::fprintf(stderr, "cannot make the folder %s\n", plan.folder.c_str());
    if (ok) ok = takeScreenshots(session, folder);
    std::fflush(stdout);
    platform::EventLoop::current().quit(ok ? 0 : 1);
  });
}

}  // namespace frontend::desktop
