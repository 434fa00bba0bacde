// The widgets the desktop front end needs beyond Qt's own: the top-level
// window and its content area, the picture area, the stepper, the busy
// indicator, and an event filter that reports a container's geometry
// changes. They know nothing of the model: the mirror connects their hooks
// (std::function members, called from Qt's event handlers) to it.
#pragma once

#include "platform/Graphics.h"

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QToolButton;

namespace frontend::desktop {

/// A window of the program: a menu bar (document windows) above the content.
class TopLevelWidget : public QWidget {
 public:
  using QWidget::QWidget;
  /// The close box was clicked (the event is always refused: the model decides).
  std::function<void()> onCloseRequest;
  /// A key nobody inside took; true when it was used.
  std::function<bool(QKeyEvent* event)> onKey;
  /// The window system moved or resized the window.
  std::function<void()> onGeometryChange;
  /// The window became the active window.
  std::function<void()> onActivated;
  /// Set while the mirror itself moves the window.
  bool placing = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
};

/// The window's content: the origin of the model's window coordinates.
class ContentWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPoint at)> onMouseDown;
  std::function<void(QPoint at)> onMouseUp;
  /// A paint of the whole content (shown, uncovered, resized).
  std::function<void()> onFullPaint;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

/// A picture area: its backdrop picture, then the drawing operations of the
/// model's latest paint.
class CanvasWidget : public QWidget {
 public:
  explicit CanvasWidget(QWidget* parent);
  void setBackdrop(const std::string& picture);
  void setDrawing(const std::vector<platform::DrawOperation>& drawing);
  [[nodiscard]] const std::string& backdrop() const { return backdrop_; }

  std::function<void(QPoint at)> onMouseDown;
  std::function<void(QPoint at)> onMouseUp;
  std::function<void(QPoint at)> onMouseEnter;
  std::function<void(QPoint at)> onMouseExit;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string backdrop_;
  std::vector<platform::DrawOperation> drawing_;
  QPoint lastMouse_;
};

/// Two small arrow buttons, one above the other, repeating while held.
class StepperWidget : public QWidget {
 public:
  explicit StepperWidget(QWidget* parent);
  std::function<void()> onUp;
  std::function<void()> onDown;
  [[nodiscard]] QToolButton* upButton() const { return up_; }
  [[nodiscard]] QToolButton* downButton() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

/// The spinning busy indicator; it turns while it is visible.
class BusyIndicator : public QWidget {
 public:
  explicit BusyIndicator(QWidget* parent);
  [[nodiscard]] bool spinning() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

/// Leaves the keys for which isMenuKey() holds to the menus' shortcuts,
/// instead of the text editor that has the focus.
class MenuKeyFilter : public QObject {
 public:
  using QObject::QObject;
  std::function<bool(const QKeyEvent* event)> isMenuKey;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Calls onChange when the watched widget is moved, resized or shown.
class GeometryWatcher : public QObject {
 public:
  using QObject::QObject;
  std::function<void()> onChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace frontend::desktop
