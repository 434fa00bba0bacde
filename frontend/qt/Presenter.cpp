/*
 * Provides the platform's desktop services on Qt. Beeps go to QApplication, and also to onBeep
 * when it is set. Sounds run aplay as child processes owned by context_, and the destructor kills
 * any that are still playing. The cursor is the application's override cursor, and cursor_
 * remembers the last name so that repeated requests are skipped. Alerts are a modal QMessageBox
 * whose pressed button comes back as its index in the model's list.
 */
#include "frontend/qt/Presenter.h"

#include "frontend/qt/Resources.h"
#include "platform/EventLoop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <vector>

namespace frontend::desktop {

DesktopPresenter::DesktopPresenter() = default;

DesktopPresenter::~DesktopPresenter() {
  // A sound still playing when the program ends is cut off.
  for (QProcess* process : context_.findChildren<QProcess*>()) {
    // The finished and errorOccurred lambdas capture this, so they are cut loose before the kill;
    // otherwise they could beep or delete during destruction.
    process->disconnect();
    process->kill();
    // Waits at most one second for each process.
    process->waitForFinished(1000);
  }
  // Override cursors stack, so all of them are popped to leave no changed cursor behind.
  if (QApplication::overrideCursor() != nullptr) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
}

void DesktopPresenter::beep() {
  QApplication::beep();
  if (onBeep) onBeep();
}

void DesktopPresenter::playSound(const std::string& sound) {
  const QString file = soundFile(sound);
  const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
  if (file.isEmpty() || player.isEmpty()) {
    beep();
    return;
  }
  // Parenting the process to context_ lets the destructor find it with findChildren.
  auto* process = new QProcess(&context_);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // A crash exit, such as one caused by kill, does not beep; only a normal exit with a non-zero
  // code does.
  QObject::connect(process, &QProcess::finished, &context_,
                   [this, process](int code, QProcess::ExitStatus status) {
                     // No sound device: the person still hears that something happened.
                     if (status == QProcess::NormalExit && code != 0) beep();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, &context_,
                   [this, process](QProcess::ProcessError error) {
                     // Qt emits no finished signal after a failed start, so this handler must beep
                     // and delete here. For other errors, finished follows and cleans up.
                     if (error != QProcess::FailedToStart) return;
                     beep();
                     process->deleteLater();
                   });
  process->start(player, {QStringLiteral("-q"), file});
}

void DesktopPresenter::setCursor(const std::string& cursor) {
  // cursor_ starts as "arrow", so a first request for "arrow" does nothing.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // Any name not matched below, "arrow" included, means the normal cursor.
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (cursor == "hand") {
    shape = Qt::OpenHandCursor;
  } else if (cursor.rfind("resource:", 0) == 0) {
    shape = Qt::PointingHandCursor;
  }
  if (shape == Qt::ArrowCursor) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    return;
  }
  // Replacing the top override keeps the stack at most one deep.
  if (QApplication::overrideCursor() != nullptr) {
    QApplication::changeOverrideCursor(QCursor(shape));
    return;
  }
  QApplication::setOverrideCursor(QCursor(shape));
}

void DesktopPresenter::openURL(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void DesktopPresenter::openDocument(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

int DesktopPresenter::runAlert(const platform::AlertRequest& alert) {
  // A program on its way out answers with the default button.
  if (platform::EventLoop::current().quitRequested()) return 0;
  QMessageBox box;
  box.setObjectName(QStringLiteral("alert"));
  box.setWindowTitle(alert.title.empty() ? QApplication::applicationDisplayName()
                                         : QString::fromStdString(alert.title));
  // Plain text keeps markup-like characters in the message from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(alert.message));
  if (!alert.informative.empty()) box.setInformativeText(QString::fromStdString(alert.informative));
  // A Mac alert shows the application's icon.
  const QImage icon = picture("icon64Pan");
  if (!icon.isNull()) {
    box.setIconPixmap(QPixmap::fromImage(icon));
  } else {
    box.setIcon(alert.kind == "message" ? QMessageBox::Information : QMessageBox::Warning);
  }
  std::vector<QAbstractButton*> buttons;
  // An alert without buttons gets a single "OK", so buttons.front() below always exists.
  const std::vector<std::string> captions =
      alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // Example: {"Save", "Cancel", "Discard"} gives Accept, Reject and Destructive roles.
    const QMessageBox::ButtonRole role = i == 0   ? QMessageBox::AcceptRole
                                         : i == 1 ? QMessageBox::RejectRole
                                                  : QMessageBox::DestructiveRole;
    // A single '&' would mark a mnemonic and vanish, so "R&D" becomes "R&&D" to show as written.
    QString caption = QString::fromStdString(captions[i]).replace(QLatin1Char('&'), QLatin1String("&&"));
    buttons.push_back(box.addButton(caption, role));
  }
  box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
  box.setEscapeButton(buttons.size() > 1 ? buttons[1] : buttons.front());
  box.exec();
  // If no listed button was clicked, the result falls through to 0.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace frontend::desktop
