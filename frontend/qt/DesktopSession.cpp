/*
 * The constructor switches the journal off, turns on real paints, hands a DesktopPresenter to the
 * platform while keeping a raw pointer to it, and installs an event filter that catches the window
 * system's quit; the destructor undoes each of these.
 */
#include "frontend/qt/DesktopSession.h"

#include "frontend/qt/Presenter.h"
#include "platform/Application.h"
#include "platform/Journal.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace frontend::desktop {

/// Takes the window system's request to quit the application.
class DesktopSession::QuitHook : public QObject {
 public:
  explicit QuitHook(Mirror& mirror) : mirror_(mirror) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a spontaneous Quit event on the application object is taken; a quit that Qt itself
    // posts passes through unchanged.
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit || !event->spontaneous()) {
      return QObject::eventFilter(watched, event);
    }
    // The program quits its own way (saving what it saves), or not at all.
    mirror_.quitRequested();
    // Returning true swallows the event, so Qt does not end exec() by itself.
    return true;
  }

 private:
  Mirror& mirror_;
};

DesktopSession::DesktopSession(platform::EventLoop& loop) : bridge_(loop) {
  platform::Journal::instance().setEnabled(false);
  platform::Windows::setHeadlessPaint(false);
  auto presenter = std::make_unique<DesktopPresenter>();
  presenter_ = presenter.get();
  platform::setPresenter(std::move(presenter));
  quitHook_ = new QuitHook(mirror_);
  QCoreApplication::instance()->installEventFilter(quitHook_);
}

DesktopSession::~DesktopSession() {
  QCoreApplication::instance()->removeEventFilter(quitHook_);
  delete quitHook_;
  platform::setPresenter(nullptr);
  platform::Windows::setHeadlessPaint(true);
}

}  // namespace frontend::desktop
