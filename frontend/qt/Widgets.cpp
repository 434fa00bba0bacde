/*
 * Implements the event handlers of the desktop front end's own widgets. Each handler turns a Qt
 * event into a call of one of the widget's std::function hooks, and checks that the hook is set
 * before calling it. TopLevelWidget refuses every close and hands the decision to its hook, and it
 * reports no geometry changes while placing is set. CanvasWidget paints its backdrop first and
 * then its drawing list in order, and it keeps the last mouse point so that a leave can report it.
 * BusyIndicator's timer runs only while the widget is shown. The two filters pass events on,
 * except the menu-key shortcut overrides.
 */
#include "frontend/qt/Widgets.h"

#include "frontend/qt/Look.h"
#include "frontend/qt/Resources.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace frontend::desktop {

namespace {

// Builds an opaque QColor from the three channels only.
QColor toQColor(const platform::Color& color) { return QColor(color.red, color.green, color.blue); }

}  // namespace

// ---- TopLevelWidget

void TopLevelWidget::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open, so only the hook's owner can close it.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

void TopLevelWidget::keyPressEvent(QKeyEvent* event) {
  // The hook gets the key first. Only a key the hook reports as used is accepted, and the base
  // handler then never sees it.
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TopLevelWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // While placing is set, moves made by the mirror itself are not echoed back as if the window
  // system had made them.
  if (!placing && onGeometryChange) onGeometryChange();
}

void TopLevelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!placing && onGeometryChange) onGeometryChange();
}

void TopLevelWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange arrives both when the window gains activation and when it loses it;
  // isActiveWindow() keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated) onActivated();
}

// ---- ContentWidget

void ContentWidget::mousePressEvent(QMouseEvent* event) {
  // Only the left button reaches the hook. Other buttons are dropped without going to the base
  // handler.
  if (event->button() == Qt::LeftButton && onMouseDown) onMouseDown(event->position().toPoint());
}

void ContentWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onMouseUp) onMouseUp(event->position().toPoint());
}

void ContentWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Only a paint of the whole rectangle counts. For example, repainting a 10x10 corner of a
  // 200x100 content does not call onFullPaint.
  if (event->region().boundingRect() == rect() && onFullPaint) onFullPaint();
}

// ---- CanvasWidget

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CanvasWidget::setBackdrop(const std::string& picture) {
  // An unchanged picture causes no repaint. setDrawing, by contrast, repaints every time.
  if (picture == backdrop_) return;
  backdrop_ = picture;
  update();
}

void CanvasWidget::setDrawing(const std::vector<platform::DrawOperation>& drawing) {
  drawing_ = drawing;
  update();
}

void CanvasWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Shapes are drawn without antialiasing; only strings turn text antialiasing on.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The backdrop is drawn at the origin under every operation. A null image from picture() draws
  // nothing.
  const QImage backdrop = picture(backdrop_);
  if (!backdrop.isNull()) painter.drawImage(QPoint(0, 0), backdrop);
  // Operations paint in list order, so a later one covers an earlier one.
  for (const platform::DrawOperation& operation : drawing_) {
    const QColor color = toQColor(operation.color);
    switch (operation.kind) {
      case platform::DrawOperation::Kind::Picture: {
        const QImage image = picture(operation.text);
        if (!image.isNull()) painter.drawImage(QPoint(operation.x, operation.y), image);
        break;
      }
      case platform::DrawOperation::Kind::String: {
        QFont font = modelFont(operation.textFont, operation.textSize, operation.bold);
        font.setUnderline(operation.underline);
        painter.setFont(font);
        painter.setPen(color);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // The point gives the text's left end and its baseline.
        painter.drawText(QPoint(operation.x, operation.y), QString::fromStdString(operation.text));
        break;
      }
      case platform::DrawOperation::Kind::FillRect:
        painter.fillRect(QRect(operation.x, operation.y, operation.width, operation.height), color);
        break;
      case platform::DrawOperation::Kind::FrameRect:
        // A Mac frame lies inside the rectangle it is given.
        if (operation.width <= 0 || operation.height <= 0) break;
        painter.setPen(color);
        painter.setBrush(Qt::NoBrush);
        // Example: for width 10 and height 5 this gives a 9x4 QRect. A 1-pixel pen draws it over
        // exactly 10x5 pixels. A zero or negative size was skipped above.
        painter.drawRect(QRect(operation.x, operation.y, operation.width - 1, operation.height - 1));
        break;
    }
  }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // lastMouse_ is updated on press, release, move and enter, so that leaveEvent, which has no
  // position, reports the last point known.
  lastMouse_ = event->position().toPoint();
  if (onMouseDown) onMouseDown(lastMouse_);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  lastMouse_ = event->position().toPoint();
  if (onMouseUp) onMouseUp(lastMouse_);
}

// The constructor's mouse tracking makes moves arrive even with no button held.
void CanvasWidget::mouseMoveEvent(QMouseEvent* event) { lastMouse_ = event->position().toPoint(); }

void CanvasWidget::enterEvent(QEnterEvent* event) {
  lastMouse_ = event->position().toPoint();
  if (onMouseEnter) onMouseEnter(lastMouse_);
}

void CanvasWidget::leaveEvent(QEvent* /*event*/) {
  if (onMouseExit) onMouseExit(lastMouse_);
}

// ---- StepperWidget

StepperWidget::StepperWidget(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (QToolButton* button : {up_, down_}) {
    // Auto-repeat makes clicked fire again and again while the button is held.
    button->setAutoRepeat(true);
    // The buttons never take keyboard focus, so focus stays in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(7, 7));
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] {
    if (onUp) onUp();
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    if (onDown) onDown();
  });
}

void StepperWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Example: at height 21, up gets 10 pixels and down gets 11, so any odd pixel goes to the lower
  // button.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

// ---- BusyIndicator

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  // 12 steps of 83 ms come to about one turn per second.
  timer_.setInterval(83);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % 12;
    update();
  });
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/) {
  // Twelve spokes, the darkest one turning clockwise.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The shorter side sets the size, so the spokes fit in either direction.
  const double side = std::min(width(), height());
  painter.translate(width() / 2.0, height() / 2.0);
  QPen pen;
  // The pen scales with the size but never goes below 1.5; side 18 gives 2.0.
  pen.setWidthF(std::max(1.5, side / 9.0));
  pen.setCapStyle(Qt::RoundCap);
  for (int spoke = 0; spoke < 12; ++spoke) {
    // Age 0 is the current spoke, and adding 12 keeps the value non-negative. Example: at step 2,
    // spoke 5 has age 9 and alpha 102; the oldest spoke (age 11) has alpha 68.
    const int age = (step_ - spoke + 12) % 12;
    pen.setColor(QColor(0x40, 0x40, 0x40, 255 - age * 17));
    painter.setPen(pen);
    painter.save();
    // Each spoke is 30 degrees on, clockwise in Qt's downward y. It runs from 25% to 45% of the
    // side above the centre.
    painter.rotate(spoke * 30.0);
    painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    painter.restore();
  }
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Starting and stopping with show and hide makes spinning() follow visibility.
  timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.stop();
}

// ---- MenuKeyFilter

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // A ShortcutOverride event is always a QKeyEvent, so the cast holds. Returning true keeps the
  // event from the focused widget.
  if (event->type() == QEvent::ShortcutOverride && isMenuKey && isMenuKey(static_cast<QKeyEvent*>(event))) {
    // Not taken here: the shortcut goes ahead.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// ---- GeometryWatcher

bool GeometryWatcher::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Show is included so the first placement is reported too. Every event still goes on to the
  // watched object.
  if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && onChange) onChange();
  return QObject::eventFilter(watched, event);
}

}  // namespace frontend::desktop
