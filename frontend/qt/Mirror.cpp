/*
 * Mirrors a platform model of windows and controls onto Qt widgets, and feeds the person's input
 * back into that model. Model callbacks (windowOpened, windowClosed, windowChanged,
 * controlChanged, textAppended, menusChanged) build and update WindowView and ControlView records.
 * windows_ owns those records and controls_ indexes them by control. Qt signals and widget
 * callbacks all pass through act(), which calls the model and then rewrites the widget from the
 * model's state. The applying_ counter is raised while the mirror itself changes widgets, so
 * signals Qt sends in reply are ignored rather than taken as input. A window is built in a fixed
 * order: widgets, then containers, then properties, then window geometry, then control geometry.
 */
#include "frontend/qt/Mirror.h"

#include "frontend/qt/Look.h"
#include "frontend/qt/Resources.h"
#include "frontend/qt/Widgets.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <cassert>

namespace frontend::desktop {

using platform::Control;
using platform::Window;
using platform::WindowKind;

// The Qt side of one model control. It is owned by its WindowView's controls vector and found
// through controls_. depth orders placement so that containers are placed before what they hold.
struct Mirror::ControlView {
  Control* control = nullptr;
  // Points back to the owning window view, which placeControl needs in order to map container
  // offsets to the content widget.
  WindowView* window = nullptr;
  QWidget* widget = nullptr;  // none for timers and shell sessions
  int depth = 0;              // how many containers the control sits in
  /// Multi-line fields: the text shown so far ends in a CR, so a LF that
  /// starts the next piece belongs to the same line break.
  bool shownEndsInCR = false;
  /// Multi-line fields: the person changed the text and typed() has not yet
  /// told the model.
  bool editPending = false;
};

// The Qt side of one model window: a top-level widget holding an optional menu bar above a content
// widget that carries every control. controls_ points into this record's ControlViews, so
// windowClosed erases those entries before the record goes away.
struct Mirror::WindowView {
  Window* window = nullptr;
  TopLevelWidget* top = nullptr;
  ContentWidget* content = nullptr;
  QMenuBar* menuBar = nullptr;
  GeometryWatcher* watcher = nullptr;
  std::vector<std::unique_ptr<ControlView>> controls;
  // placing is set while placeControls runs. A nested call then only sets placeAgain, and the
  // running pass repeats instead of recursing.
  bool placing = false;
  bool placeAgain = false;
  // A model paint is already queued on the event loop. Further full-paint requests are dropped
  // until it runs.
  bool paintPosted = false;
  // While set, windowChanged leaves "bounds" and "sizeLimits" alone, so the model's answer does
  // not move the window back.
  bool reporting = false;  // the window system's move or resize is being told to the model
};

namespace {

// Model strings are taken as UTF-8.
QString fromModel(const std::string& text) { return QString::fromStdString(text); }

// Doubles each ampersand so that Qt shows it as a literal character instead of underlining the
// next letter. For example, "Save & Quit" becomes "Save && Quit".
QString captionText(const std::string& caption) {
  return fromModel(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The model colour has no alpha, so the result is opaque.
QColor toQColor(const platform::Color& color) { return QColor(color.red, color.green, color.blue); }

/// The height of a window's menu bar above its content; 0 without one.
int menuHeightOf(const QMenuBar* bar) { return bar != nullptr ? bar->sizeHint().height() : 0; }

/// Line breaks as Qt shows them: CR LF and CR become LF. endsInCR carries a
/// CR at the end of one piece over to the next.
QString shownText(std::string_view text, bool& endsInCR) {
  // Worked example: "a\r\nb\rc" with endsInCR false gives "a\nb\nc". The CR of the pair becomes LF
  // and sets the flag, and the LF after it is dropped. When one piece ends in "\r" and the next
  // begins with "\n", the flag carried between calls drops that LF too.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n' && endsInCR) {
      endsInCR = false;
      continue;
    }
    // The flag records only whether this character was a CR, so any other character clears it. Two
    // CRs in a row therefore give two line breaks.
    endsInCR = c == '\r';
    out += c == '\r' ? '\n' : c;
  }
  return QString::fromStdString(out);
}

// For text shown whole, with no earlier piece, so no CR is pending.
QString shownText(std::string_view text) {
  bool endsInCR = false;
  return shownText(text, endsInCR);
}

/// Reads one UTF-8 sequence at text[i]; returns its length and the code point.
std::size_t decode(std::string_view text, std::size_t i, char32_t& codePoint) {
  // The lead byte gives the length: below 0x80 one byte, from 0xC0 two, from 0xE0 three, from 0xF0
  // four. A stray continuation byte (0x80 to 0xBF) counts as one character by itself.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text is shortened, so the loop below never reads past the
  // end.
  length = std::min(length, text.size() - i);
  // The mask keeps only the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. Example: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k)
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return length;
}

/// Walks the model's text from its start until stop(index, shown) holds: the
/// model counts characters (a CR LF pair as two), the screen UTF-16 units (a CR
/// LF pair as one line break).
template <typename Stop>
std::pair<int, int> walkText(std::string_view text, Stop stop) {
  // index counts model characters; shown counts UTF-16 units on screen.
  int index = 0;
  int shown = 0;
  std::size_t i = 0;
  // stop is checked before each step. The result is therefore the first point at which it holds,
  // or the end of the text if it never does.
  while (i < text.size() && !stop(index, shown)) {
    // A CR LF pair is two model characters but one shown line break, matching what shownText makes
    // of it.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      i += 2;
      index += 2;
      shown += 1;
      continue;
    }
    char32_t codePoint = 0;
    i += decode(text, i, codePoint);
    index += 1;
    // A code point above 0xFFFF is a surrogate pair in UTF-16. For "a", U+1F600, "b", the model
    // indexes 0, 1, 2, 3 map to the shown positions 0, 1, 3, 4.
    shown += codePoint > 0xFFFF ? 2 : 1;
  }
  return {index, shown};
}

/// The model's character index of a position in the shown text.
int modelIndexOf(std::string_view text, int shownPosition) {
  // Example with "ab\r\ncd", shown as "ab\ncd". For shown position 3 the walk goes a (1,1), b
  // (2,2), then the CR LF pair (4,3). The stop holds there, so the model index is 4.
  return walkText(text, [shownPosition](int, int shown) { return shown >= shownPosition; }).first;
}

/// The shown position of a model character index (the reverse of modelIndexOf).
int shownPositionOf(std::string_view text, int modelIndex) {
  // With the same text, model index 3 (the LF inside the pair) walks to (2,2) and then (4,3). It
  // returns 3: an index inside a CR LF pair maps to the position just after the break.
  return walkText(text, [modelIndex](int index, int) { return index >= modelIndex; }).second;
}

/// A person's edit: the shown range [start, start + removed) became inserted.
struct Edit {
  // All three members are in UTF-16 units of the shown text. removed may be 0 and inserted may be
  // empty.
  int start = 0;
  int removed = 0;
  QString inserted;
};

/// The edit that turned before into after, taken to end at the caret (so
/// that typing a letter into a run of the same letters lands where it was
/// typed).
Edit editBetween(const QString& before, const QString& after, int caret) {
  const auto beforeSize = static_cast<int>(before.size());
  const auto afterSize = static_cast<int>(after.size());
  int suffix = 0;
  // The common suffix may not reach to the left of the caret in after. Example: before "aa", after
  // "aaa", caret 2 gives maxSuffix 1, then suffix 1 and prefix 1, so the edit is an insertion of
  // "a" at 1. Without this limit the suffix would be 2 and the letter would land at 0.
  const int maxSuffix = std::max(0, std::min(beforeSize, afterSize - caret));
  while (suffix < maxSuffix && before[beforeSize - 1 - suffix] == after[afterSize - 1 - suffix]) ++suffix;
  // If the kept suffix would begin on the low half of a surrogate pair, one unit is given back.
  // The whole pair then falls inside the replaced range.
  if (suffix > 0 && after[afterSize - suffix].isLowSurrogate()) --suffix;
  int prefix = 0;
  // The prefix may not overlap the suffix in either string.
  const int maxPrefix = std::min(beforeSize, afterSize) - suffix;
  while (prefix < maxPrefix && before[prefix] == after[prefix]) ++prefix;
  // Likewise, a prefix ending just after a high surrogate is shortened by one, so the pair is not
  // split.
  if (prefix > 0 && before[prefix - 1].isHighSurrogate()) --prefix;
  // removed is the part of before between prefix and suffix; inserted is the part of after in the
  // same place. Example: "abc" to "aXc" with caret 2 gives {1, 1, "X"}.
  return Edit{prefix, beforeSize - suffix - prefix, after.mid(prefix, afterSize - suffix - prefix)};
}

/// The text of a multi-line editor with every line break as LF.
QString editorText(const QPlainTextEdit& editor) {
  // toRawText keeps the document's own Unicode separators between lines. Turning them into LF
  // makes the result comparable with shownText's output.
  QString text = editor.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Any other value, including the left one, falls to the default. Text always starts at the top.
Qt::Alignment labelAlignment(int align) {
  switch (align) {
    case platform::StaticText::AlignCenter:
      return Qt::AlignHCenter | Qt::AlignTop;
    case platform::StaticText::AlignRight:
      return Qt::AlignRight | Qt::AlignTop;
    default:
      return Qt::AlignLeft | Qt::AlignTop;
  }
}

/// A check box or radio button taller than a line shows its caption on as
/// many lines as it needs, as a Mac one does.
QString buttonCaption(const QAbstractButton& button, const std::string& caption, int width, int height) {
  const QString text = captionText(caption);
  const QFontMetrics metrics(button.font());
  // A button less than about two lines high keeps its caption on one line. With a line spacing of
  // 16 the threshold is 30.
  if (height < metrics.lineSpacing() * 2 - 2) return text;
  const QStyle* style = button.style();
  const bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
  // Room for the text is the width minus the indicator, the gap after it and a fixed margin.
  const int indicator =
      style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr,
                         &button) +
      style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                         nullptr, &button) +
      8;  // the style's margins around indicator and text
  // At least 20 pixels are kept, so a very narrow button still places its words one per line.
  const int room = std::max(20, width - indicator);
  QStringList lines;
  QString line;
  // Greedy wrap: words join the current line until the next one would overflow. A word wider than
  // room still gets a line of its own. Skipping empty parts collapses runs of spaces.
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

/// A label with room for more than one line wraps its text, as a Mac static
/// text does; a one-line label keeps to its line.
bool wrapsLabel(const QLabel& label, int height) {
  // Uses the same two-line threshold as buttonCaption.
  return height >= QFontMetrics(label.font()).lineSpacing() * 2 - 2;
}

// The colour goes to both the active and inactive groups, so the look does not change when the
// window loses focus. setPalette runs only when a colour actually differs.
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  if (palette.color(QPalette::Active, role) == color && palette.color(QPalette::Inactive, role) == color)
    return;
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
  widget->setPalette(palette);
}

}  // namespace

// ---- lifetime

Mirror::Mirror() {
  // Registers with the model's observers; the destructor removes this again.
  platform::ModelObservers::add(this);
  // Keys the menus use are theirs, not the text field's.
  menuKeys_.isMenuKey = [this](const QKeyEvent* event) { return menus_.isShortcut(event); };
  // When the person moves focus into a text field, the model is told that the field has the focus.
  // The search walks up from the focused widget through its parents, and the first mirrored widget
  // it meets decides. If that widget's control is not an edit field, the search ends without
  // acting.
  QObject::connect(qApp, &QApplication::focusChanged, &context_, [this](QWidget* /*old*/, QWidget* now) {
    if (applying_ > 0 || now == nullptr) return;
    for (QWidget* widget = now; widget != nullptr; widget = widget->parentWidget()) {
      for (const auto& [control, view] : controls_) {
        if (view->widget != widget) continue;
        auto* field = dynamic_cast<platform::EditField*>(view->control);
        if (field == nullptr) return;
        act(field, [field] { field->window().setFocus(field); });
        return;
      }
    }
  });
  // Windows that already exist when the mirror is made are built now; later ones arrive through
  // windowOpened.
  for (Window* window : platform::Windows::all()) windowOpened(*window);
}

// Sheets are detached from their parents before any top-level widget is deleted. Otherwise Qt,
// which deletes children with their parent, would take a sheet down along with its parent's widget
// before the sheet's own turn.
Mirror::~Mirror() {
  platform::ModelObservers::remove(this);
  for (auto& [window, view] : windows_) releaseSheets(*view);
  for (auto& [window, view] : windows_) delete view->top;
  windows_.clear();
  controls_.clear();
}

// Returns nullptr for a control with no view, for example one whose window was never built or has
// closed.
Mirror::ControlView* Mirror::find(const Control* control) const {
  auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : found->second;
}

Mirror::WindowView* Mirror::find(const Window* window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

// These accessors give nullptr when the window or control has no view. widget() also gives nullptr
// for a control that has no widget.
QWidget* Mirror::topLevel(const Window& window) const {
  const WindowView* view = find(&window);
  return view != nullptr ? view->top : nullptr;
}

QWidget* Mirror::content(const Window& window) const {
  const WindowView* view = find(&window);
  return view != nullptr ? view->content : nullptr;
}

QWidget* Mirror::widget(const Control& control) const {
  const ControlView* view = find(&control);
  return view != nullptr ? view->widget : nullptr;
}

// ---- windows

void Mirror::windowOpened(Window& window) {
  // A window already built is skipped, so a window both listed at construction and reported opened
  // is built only once.
  if (find(&window) != nullptr) return;
  // Signals Qt sends while widgets are filled in, such as checked states and current indexes, must
  // not count as input.
  ++applying_;
  buildWindow(window);
  --applying_;
}

void Mirror::buildWindow(Window& window) {
  // The view enters windows_ first, so find(&window) already works in callbacks raised during the
  // build.
  auto owned = std::make_unique<WindowView>();
  WindowView& view = *owned;
  view.window = &window;
  windows_.emplace(&window, std::move(owned));

  // Document and off-screen windows are plain top-level windows.
  Qt::WindowFlags flags = Qt::Window;
  if (window.kind() == WindowKind::Sheet || window.kind() == WindowKind::MovableModal) {
    // Neither has a close box: the window's own buttons end it.
    flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  }
  view.top = new TopLevelWidget(nullptr, flags);
  view.top->setObjectName(fromModel(window.name()));
  view.top->setWindowTitle(fromModel(window.Title()));
  view.content = new ContentWidget(view.top);
  view.content->setObjectName(QStringLiteral("content"));
  if (window.kind() == WindowKind::Document) {
    // Only document windows get a menu bar; for every other kind menuHeightOf gives 0.
    view.menuBar = new QMenuBar(view.top);
    menus_.attach(view.menuBar);
  }
  menus_.addShortcutsTo(view.top);
  // The watcher's onChange places the window's controls again. buildControl also installs it as
  // event filter on group boxes and tab pages.
  view.watcher = new GeometryWatcher(view.top);
  // Every callback captures the model window by reference and first checks find(&window). That
  // check fails once windowClosed has erased the view.
  view.watcher->onChange = [this, &window] {
    if (WindowView* found = find(&window)) placeControls(*found);
  };

  // A close from the title bar reaches the model only for document windows that accept input.
  // Otherwise the callback returns without acting.
  view.top->onCloseRequest = [this, &window] {
    if (applying_ > 0 || find(&window) == nullptr) return;
    if (window.kind() != WindowKind::Document) return;  // no close box
    if (!window.acceptsInput()) return;
    window.Close();
    // The last window closed by the person: the program has nothing left to
    // show on this desktop, where no menu bar stays behind.
    if (platform::Windows::front() == nullptr) quitRequested();
  };
  // Return or Enter pushes the first actionable button marked Default, and Escape the first marked
  // Cancel, in the model's control order. Returning true reports the key as used.
  view.top->onKey = [this, &window](QKeyEvent* event) {
    if (applying_ > 0 || find(&window) == nullptr || !window.acceptsInput()) return false;
    const bool wantDefault = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!wantDefault && event->key() != Qt::Key_Escape) return false;
    for (Control* control : window.controls()) {
      auto* button = dynamic_cast<platform::PushButton*>(control);
      if (button == nullptr || !button->actionable()) continue;
      if (wantDefault ? button->Default() : button->Cancel()) {
        button->push();
        return true;
      }
    }
    return false;
  };
  // The window system moved or resized the window. The frame's height includes the menu bar: a 400
  // high frame with a 24 high bar gives content 376 high at y 24. Sheets are skipped because
  // showWindow places them.
  view.top->onGeometryChange = [this, &window] {
    WindowView* found = find(&window);
    if (applying_ > 0 || found == nullptr || window.kind() == WindowKind::Sheet) return;
    const int menuHeight = menuHeightOf(found->menuBar);
    const QRect frame = found->top->geometry();
    const int width = frame.width();
    const int height = frame.height() - menuHeight;
    found->content->setGeometry(0, menuHeight, width, height);
    if (found->menuBar != nullptr) found->menuBar->setGeometry(0, 0, width, menuHeight);
    // The model already holds these bounds, so there is nothing to report.
    if (frame.x() == window.Left() && frame.y() == window.Top() && width == window.Width() &&
        height == window.Height()) {
      return;
    }
    // What the window system did is the truth: the model's answer is not
    // pushed back to it, so the two never argue.
    found->reporting = true;
    window.setBounds(frame.x(), frame.y(), width, height);
    // setBounds runs model handlers, which may close the window, so the view is looked up again
    // before use.
    WindowView* still = find(&window);
    if (still == nullptr) return;
    still->reporting = false;
    // A Moved or Resized handler that placed the window itself is obeyed.
    const bool handlerMoved = window.Left() != frame.x() || window.Top() != frame.y();
    const bool handlerResized = window.Width() != width || window.Height() != height;
    if (handlerMoved || (handlerResized && window.MinWidth() <= width && width <= window.MaxWidth() &&
                         window.MinHeight() <= height && height <= window.MaxHeight())) {
      ++applying_;
      placeWindow(*still);
      --applying_;
    }
  };
  // Only a visible window that is not yet frontmost and accepts input is brought to the front in
  // the model.
  view.top->onActivated = [this, &window] {
    if (applying_ > 0 || find(&window) == nullptr) return;
    if (!window.Visible() || window.frontmost() || !window.acceptsInput()) return;
    window.Show();  // the person brought it to the front
  };
  // Content-widget coordinates are the model's window coordinates, so they are passed unchanged.
  view.content->onMouseDown = [this, &window](QPoint at) {
    if (applying_ > 0 || find(&window) == nullptr || !window.acceptsInput()) return;
    window.mouseDownAt(at.x(), at.y());
  };
  // Mouse up is passed on even when the window takes no input.
  view.content->onMouseUp = [this, &window](QPoint at) {
    if (applying_ > 0 || find(&window) == nullptr) return;
    window.mouseUpAt(at.x(), at.y());
  };
  // The first full-paint request posts one model paint; later requests until it runs are merged
  // into it.
  view.content->onFullPaint = [this, &window] {
    WindowView* found = find(&window);
    if (found == nullptr || found->paintPosted) return;
    // The model paints on the loop, never inside Qt's painting.
    found->paintPosted = true;
    // The posted task looks the window up again, since it may have closed before the loop runs the
    // task.
    platform::EventLoop::current().post([this, &window] {
      WindowView* again = find(&window);
      if (again == nullptr) return;
      again->paintPosted = false;
      window.paint();
    });
  };

  // Widgets are made in the model's creation order, so that later controls
  // lie above earlier ones, then moved into their containers in that order.
  for (Control* control : window.controls()) buildControl(view, *control);
  // containerFor looks up the parent's view, which exists only once the parent is built. Doing
  // this after every build lets a control come before its container in the list.
  for (auto& control : view.controls) reparent(*control);
  // Properties are applied after reparenting, since showWindow notes that Qt drops fonts and
  // palettes when a widget changes parent.
  for (auto& control : view.controls) applyAll(*control);
  // The window is sized before the controls are placed, because control positions are mapped
  // against the content widget.
  placeWindow(view);
  placeControls(view);
  if (window.Visible()) showWindow(view);
}

// Erases the window's controls from controls_ and cuts every callback into this mirror before the
// widgets go. Qt signals arriving later then find nothing to act on.
void Mirror::windowClosed(Window& window) {
  auto found = windows_.find(&window);
  if (found == windows_.end()) return;
  WindowView& view = *found->second;
  for (auto& control : view.controls) {
    controls_.erase(control->control);
    // Drops every signal connection made to context_ for this widget.
    if (control->widget != nullptr) QObject::disconnect(control->widget, nullptr, &context_, nullptr);
    if (auto* canvas = dynamic_cast<CanvasWidget*>(control->widget)) {
      canvas->onMouseDown = canvas->onMouseUp = canvas->onMouseEnter = canvas->onMouseExit = nullptr;
    }
  }
  view.top->onCloseRequest = nullptr;
  view.top->onKey = nullptr;
  view.top->onGeometryChange = nullptr;
  view.top->onActivated = nullptr;
  view.content->onMouseDown = view.content->onMouseUp = nullptr;
  view.content->onFullPaint = nullptr;
  view.watcher->onChange = nullptr;
  ++applying_;
  releaseSheets(view);
  view.top->hide();
  --applying_;
  // The widget whose signal closed the window may still be on the stack.
  view.top->deleteLater();
  // Erasing the record frees the WindowView and its ControlViews. The widgets belong to the
  // top-level widget and go with it.
  windows_.erase(found);
  // Another window may now be the model's front one.
  raiseFront();
}

// Unknown properties are ignored.
void Mirror::windowChanged(Window& window, std::string_view property) {
  WindowView* view = find(&window);
  if (view == nullptr) return;
  ++applying_;
  if (property == "title") {
    view->top->setWindowTitle(fromModel(window.Title()));
  } else if ((property == "bounds" || property == "sizeLimits") && !view->reporting) {
    placeWindow(*view);
  } else if (property == "visible") {
    if (window.Visible()) {
      showWindow(*view);
    } else {
      view->top->hide();
      raiseFront();
    }
  } else if (property == "front") {
    raiseFront();
  }
  --applying_;
}

// The menu bar sits on top and the content below it; the top widget's size and limits include the
// bar. Example: with a 24 high bar, a 300 by 200 model window gives a 300 by 224 top widget with
// content at y 24. The limits are clamped to QWIDGETSIZE_MAX, the largest size Qt accepts.
void Mirror::placeWindow(WindowView& view) {
  const Window& window = *view.window;
  const int menuHeight = menuHeightOf(view.menuBar);
  // TopLevelWidget's placing flag is raised around geometry changes the mirror makes itself.
  view.top->placing = true;
  view.top->setMinimumSize(window.MinWidth(), window.MinHeight() + menuHeight);
  view.top->setMaximumSize(std::min(window.MaxWidth(), QWIDGETSIZE_MAX),
                           std::min(window.MaxHeight() + menuHeight, QWIDGETSIZE_MAX));
  if (view.menuBar != nullptr) view.menuBar->setGeometry(0, 0, window.Width(), menuHeight);
  view.content->setGeometry(0, menuHeight, window.Width(), window.Height());
  // Only document and off-screen windows take their position from the model. Sheets and movable
  // modals are only sized here and positioned in showWindow.
  if (window.kind() == WindowKind::Document || window.kind() == WindowKind::OffScreen) {
    view.top->setGeometry(window.Left(), window.Top(), window.Width(), window.Height() + menuHeight);
  } else {
    view.top->resize(window.Width(), window.Height() + menuHeight);
  }
  view.top->placing = false;
}

void Mirror::showWindow(WindowView& view) {
  Window& window = *view.window;
  // Off-screen windows keep their widgets but are never shown.
  if (window.kind() == WindowKind::OffScreen) return;
  if (window.kind() == WindowKind::Sheet) {
    // A sheet hangs from the top of its window, centred across it.
    WindowView* parent = find(window.sheetParent());
    if (parent != nullptr && view.top->parentWidget() != parent->top) {
      view.top->setParent(parent->top, view.top->windowFlags());
      // Qt resolves the fonts and palettes of a reparented window anew, and
      // drops those of its controls: they are set again.
      for (auto& control : view.controls) applyAll(*control);
    }
    // With a parent, the sheet blocks only that window; without one, the whole application.
    view.top->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    if (parent != nullptr) {
      const QRect frame = parent->top->geometry();
      const int below = menuHeightOf(parent->menuBar);
      view.top->placing = true;
      // Example: a parent frame at x 100 and 600 wide, with a sheet 300 wide, puts the sheet at x
      // 250. Its top sits just below the parent's menu bar height.
      view.top->move(frame.x() + (frame.width() - view.top->width()) / 2, frame.y() + below);
      view.top->placing = false;
    }
  } else if (window.kind() == WindowKind::MovableModal) {
    view.top->setWindowModality(Qt::ApplicationModal);
    QPoint at(window.Left(), window.Top());
    // A movable modal at (0,0) counts as unplaced.
    if (at.isNull()) {
      // Placed where an alert goes: centred, a third of the way down.
      const QRect screen = QGuiApplication::primaryScreen() != nullptr
                               ? QGuiApplication::primaryScreen()->availableGeometry()
                               : QRect(0, 0, 1024, 768);
      // Example: an available area of 1920 by 1080 at the origin and a dialog of 400 by 300 give
      // (760, 260).
      at = QPoint(screen.x() + (screen.width() - view.top->width()) / 2,
                  screen.y() + (screen.height() - view.top->height()) / 3);
    }
    view.top->placing = true;
    view.top->move(at);
    view.top->placing = false;
  }
  view.top->show();
  placeControls(view);
  // The model's front window is raised, which need not be the one just shown.
  raiseFront();
}

// Sheets are found by their Qt parent. Each is hidden and made top-level again, so it survives the
// deletion of the parent's widget.
void Mirror::releaseSheets(const WindowView& view) {
  for (auto& [window, other] : windows_) {
    if (other->top->parentWidget() != view.top) continue;
    other->top->hide();
    other->top->setParent(nullptr, other->top->windowFlags());
  }
}

void Mirror::raiseFront() {
  // Qt's stacking follows the model's front window. A hidden or unmirrored front window leaves the
  // stacking as it is.
  Window* front = platform::Windows::front();
  WindowView* view = front != nullptr ? find(front) : nullptr;
  if (view == nullptr || !view->top->isVisible()) return;
  ++applying_;
  // Qt's offscreen platform (screenshots, tests) has no stacking to change.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) view->top->raise();
  view->top->activateWindow();
  --applying_;
}

// The first menu item with role "quit" is chosen, so the program's own quit handling runs. If
// there is none, or choose returns false, the application is asked to quit; without an application
// the event loop ends with 0.
void Mirror::quitRequested() {
  platform::MenuBar& bar = platform::MenuBar::instance();
  std::string quitItem;
  for (const platform::Menu& menu : bar.menus()) {
    for (const platform::MenuItem& item : menu.items) {
      if (item.role() == "quit" && quitItem.empty()) quitItem = item.name();
    }
  }
  if (!quitItem.empty() && bar.choose(quitItem)) return;
  if (platform::Application* application = platform::Application::instance()) {
    application->Quit();
    return;
  }
  platform::EventLoop::current().quit(0);
}

void Mirror::menusChanged() { menus_.modelChanged(); }

// ---- controls

void Mirror::buildControl(WindowView& view, Control& control) {
  auto owned = std::make_unique<ControlView>();
  ControlView& item = *owned;
  item.control = &control;
  item.window = &view;
  // depth counts the control's ancestors. A field in a group box inside a tab panel has depth 2.
  for (const Control* parent = control.parent(); parent != nullptr; parent = parent->parent()) ++item.depth;
  view.controls.push_back(std::move(owned));
  // Controls without a widget get an entry too, so find works for them.
  controls_[&control] = &item;

  // Every widget starts as a child of the content widget; reparent moves it into its container
  // later.
  QWidget* parent = view.content;
  QWidget* widget = nullptr;
  if (dynamic_cast<platform::PushButton*>(&control) != nullptr) {
    widget = new QPushButton(parent);
  } else if (dynamic_cast<platform::CheckBox*>(&control) != nullptr) {
    widget = new QCheckBox(parent);
  } else if (dynamic_cast<platform::RadioButton*>(&control) != nullptr) {
    auto* radio = new QRadioButton(parent);
    radio->setAutoExclusive(false);  // the model keeps a group exclusive
    widget = radio;
  } else if (dynamic_cast<platform::PopupMenu*>(&control) != nullptr) {
    widget = new QComboBox(parent);
  } else if (auto* field = dynamic_cast<platform::EditField*>(&control)) {
    if (field->Multiline()) {
      auto* editor = new QPlainTextEdit(parent);
      // Tab moves the focus instead of inserting a tab character.
      editor->setTabChangesFocus(true);
      editor->setFocusPolicy(Qt::StrongFocus);
      widget = editor;
    } else {
      auto* edit = new QLineEdit(parent);
      edit->setFocusPolicy(Qt::StrongFocus);
      widget = edit;
    }
  } else if (dynamic_cast<platform::StaticText*>(&control) != nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    widget = label;
  } else if (dynamic_cast<platform::ListBox*>(&control) != nullptr) {
    auto* list = new QListWidget(parent);
    list->setIconSize(QSize(16, 16));
    // A row longer than the list is wide goes on in a second line, rather
    // than behind a scroll bar.
    list->setWordWrap(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    widget = list;
  } else if (dynamic_cast<platform::ProgressBar*>(&control) != nullptr) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    widget = bar;
  } else if (dynamic_cast<platform::UpDownArrows*>(&control) != nullptr) {
    widget = new StepperWidget(parent);
  } else if (dynamic_cast<platform::GroupBox*>(&control) != nullptr) {
    auto* box = new QGroupBox(parent);
    // The watcher, whose onChange places the window's controls again, also sees the box's events.
    box->installEventFilter(view.watcher);
    widget = box;
  } else if (auto* panel = dynamic_cast<platform::TabPanel*>(&control)) {
    auto* tabs = new QTabWidget(parent);
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    tabs->tabBar()->setDrawBase(false);
    tabs->tabBar()->setExpanding(false);
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    // One page per panel is made, named page0, page1 and so on. containerFor picks the page by the
    // child control's page().
    for (int page = 0; page < panel->PanelCount(); ++page) {
      auto* pageWidget = new QWidget;
      pageWidget->setObjectName(QStringLiteral("page%1").arg(page));
      pageWidget->installEventFilter(view.watcher);
      tabs->addTab(pageWidget, captionText(panel->Caption(page)));
    }
    widget = tabs;
  } else if (dynamic_cast<platform::ChasingArrows*>(&control) != nullptr) {
    widget = new BusyIndicator(parent);
  } else if (dynamic_cast<platform::Separator*>(&control) != nullptr) {
    auto* line = new QFrame(parent);
    line->setFrameShadow(QFrame::Sunken);
    widget = line;
  } else if (dynamic_cast<platform::Canvas*>(&control) != nullptr) {
    widget = new CanvasWidget(parent);
  }
  if (widget == nullptr) return;  // timers, shell sessions
  widget->setObjectName(fromModel(control.name()));
  // Any widget not set to strong focus takes no focus at all, so clicking it does not pull focus
  // out of a field.
  if (widget->focusPolicy() != Qt::StrongFocus) widget->setFocusPolicy(Qt::NoFocus);
  item.widget = widget;
  connectInput(item);
}

// A control without a mirrored parent, or whose parent has no widget, sits in the content widget.
// A tab panel's child goes on its page, or into content when the page index has no page.
QWidget* Mirror::containerFor(const WindowView& view, const Control& control) const {
  const Control* parent = control.parent();
  const ControlView* parentView = parent != nullptr ? find(parent) : nullptr;
  if (parentView == nullptr || parentView->widget == nullptr) return view.content;
  if (auto* tabs = qobject_cast<QTabWidget*>(parentView->widget)) {
    QWidget* page = tabs->widget(control.page());
    return page != nullptr ? page : view.content;
  }
  return parentView->widget;
}

void Mirror::reparent(ControlView& view) {
  if (view.widget == nullptr) return;
  QWidget* container = containerFor(*view.window, *view.control);
  if (view.widget->parentWidget() == container) return;
  view.widget->setParent(container);
  // Qt hides a widget when it changes parent, so visibility is set again from the model.
  view.widget->setVisible(view.control->Visible());
}

void Mirror::placeControls(WindowView& view) {
  // Containers come before what they contain, so each control is placed
  // against its container's new position. Moving a container reports back
  // here; the pass then runs once more instead of nesting.
  if (view.placing) {
    view.placeAgain = true;
    return;
  }
  view.placing = true;
  // Signals raised by geometry changes during the pass are not input.
  ++applying_;
  int maxDepth = 0;
  for (const auto& control : view.controls) maxDepth = std::max(maxDepth, control->depth);
  // At most three rounds run, so a container whose moves keep reporting back cannot loop forever.
  for (int round = 0; round < 3; ++round) {
    view.placeAgain = false;
    for (int depth = 0; depth <= maxDepth; ++depth) {
      for (auto& control : view.controls) {
        if (control->depth == depth) placeControl(*control);
      }
    }
    if (!view.placeAgain) break;
  }
  --applying_;
  view.placing = false;
}

void Mirror::placeControl(ControlView& view) {
  if (view.widget == nullptr) return;
  const Control& control = *view.control;
  QWidget* container = view.widget->parentWidget();
  // Model bounds are in content coordinates; subtracting the container's offset from content gives
  // the position inside the container. Example: a box at (10,40) in content and a control at
  // (20,60) place the control at (10,20) in the box.
  const QPoint origin =
      container != nullptr ? container->mapTo(view.window->content, QPoint(0, 0)) : QPoint();
  view.widget->setGeometry(control.Left() - origin.x(), control.Top() - origin.y(), control.Width(),
                           control.Height());
  if (auto* label = qobject_cast<QLabel*>(view.widget))
    label->setWordWrap(wrapsLabel(*label, control.Height()));
  // Caption wrapping depends on the control's size, so it is redone on every placement.
  if (auto* box = dynamic_cast<const platform::CheckBox*>(&control)) {
    auto* check = static_cast<QCheckBox*>(view.widget);
    check->setText(buttonCaption(*check, box->Caption(), control.Width(), control.Height()));
  } else if (auto* radio = dynamic_cast<const platform::RadioButton*>(&control)) {
    auto* choice = static_cast<QRadioButton*>(view.widget);
    choice->setText(buttonCaption(*choice, radio->Caption(), control.Width(), control.Height()));
  }
  if (auto* line = qobject_cast<QFrame*>(view.widget); line != nullptr && control.kind() == "separator") {
    // A line wider than it is high, or square, is horizontal; otherwise it is vertical.
    line->setFrameShape(control.Width() >= control.Height() ? QFrame::HLine : QFrame::VLine);
  }
}

void Mirror::controlChanged(Control& control, std::string_view property) {
  ControlView* view = find(&control);
  if (view == nullptr || view->widget == nullptr) return;
  // Signals the widget sends in reply to the update are not taken as input.
  ++applying_;
  apply(*view, property);
  --applying_;
}

void Mirror::apply(ControlView& view, std::string_view property) {
  Control& control = *view.control;
  QWidget* widget = view.widget;
  // Moving one control moves whatever it contains, so the whole window is placed again.
  if (property == "bounds") {
    // A container's children are placed against it: place them all.
    placeControls(*view.window);
    return;
  }
  if (property == "parent") {
    // The depth is recomputed because placeControls groups controls by depth.
    view.depth = 0;
    for (const Control* parent = control.parent(); parent != nullptr; parent = parent->parent()) ++view.depth;
    reparent(view);
    placeControls(*view.window);
    return;
  }
  if (property == "enabled") {
    widget->setEnabled(control.Enabled());
    return;
  }
  if (property == "visible") {
    widget->setVisible(control.Visible());
    if (control.Visible()) widget->update();
    return;
  }
  if (property == "refresh") {
    widget->update();
    return;
  }
  // Fields get a narrow update for each property, so an unrelated change does not reset their
  // text, caret or scroll.
  if (dynamic_cast<platform::EditField*>(&control) != nullptr) {
    if (property == "text") {
      applyFieldText(view);
      applyFieldSelection(view);
    } else if (property == "selection") {
      applyFieldSelection(view);
    } else if (property == "scrollPosition") {
      applyFieldScroll(view);
    } else if (property == "focus") {
      auto& field = static_cast<platform::EditField&>(control);
      if (field.hasFocus() && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
      if (!field.hasFocus() && widget->hasFocus()) widget->clearFocus();
    } else {
      applyFieldLook(view);
    }
    return;
  }
  // Any other property of a non-field control refreshes its whole state.
  applyAll(view);
}

void Mirror::applyAll(ControlView& view) {
  Control& control = *view.control;
  QWidget* widget = view.widget;
  if (widget == nullptr) return;
  widget->setEnabled(control.Enabled());
  widget->setVisible(control.Visible());
  // Group boxes title in the small system font; what they hold keeps the
  // system font. Texts and fields set their own below.
  widget->setFont(modelFont(qobject_cast<QGroupBox*>(widget) != nullptr ? "SmallSystem" : "System", 0));

  if (auto* button = dynamic_cast<platform::PushButton*>(&control)) {
    auto* push = static_cast<QPushButton*>(widget);
    push->setText(captionText(button->Caption()));
    push->setDefault(button->Default());
  } else if (auto* box = dynamic_cast<platform::CheckBox*>(&control)) {
    auto* check = static_cast<QCheckBox*>(widget);
    check->setText(buttonCaption(*check, box->Caption(), control.Width(), control.Height()));
    check->setChecked(box->Value());
  } else if (auto* radio = dynamic_cast<platform::RadioButton*>(&control)) {
    auto* choice = static_cast<QRadioButton*>(widget);
    choice->setText(buttonCaption(*choice, radio->Caption(), control.Width(), control.Height()));
    choice->setChecked(radio->Value());
  } else if (auto* popup = dynamic_cast<platform::PopupMenu*>(&control)) {
    auto* combo = static_cast<QComboBox*>(widget);
    // The items are compared first, and the combo is refilled only when they differ.
    bool same = combo->count() == popup->ListCount();
    for (int row = 0; same && row < combo->count(); ++row)
      same = combo->itemText(row) == fromModel(popup->List(row));
    if (!same) {
      combo->clear();
      for (int row = 0; row < popup->ListCount(); ++row) combo->addItem(fromModel(popup->List(row)));
    }
    combo->setCurrentIndex(popup->ListIndex());
  } else if (dynamic_cast<platform::EditField*>(&control) != nullptr) {
    applyFieldLook(view);
    applyFieldText(view);
    applyFieldSelection(view);
    applyFieldScroll(view);
    auto& field = static_cast<platform::EditField&>(control);
    if (field.hasFocus() && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
  } else if (auto* text = dynamic_cast<platform::StaticText*>(&control)) {
    auto* label = static_cast<QLabel*>(widget);
    label->setText(shownText(text->Text()));
    label->setFont(modelFont(text->TextFont(), text->TextSize(), text->Bold()));
    label->setAlignment(labelAlignment(text->TextAlign()));
    setPaletteColor(label, QPalette::WindowText, toQColor(text->TextColor()));
    label->setWordWrap(wrapsLabel(*label, control.Height()));
  } else if (auto* list = dynamic_cast<platform::ListBox*>(&control)) {
    auto* rows = static_cast<QListWidget*>(widget);
    // Rows are rebuilt only when the count changes; otherwise each row's text and icon are set
    // only where they differ.
    if (rows->count() != list->ListCount()) {
      rows->clear();
      for (int row = 0; row < list->ListCount(); ++row) rows->addItem(QString());
    }
    for (int row = 0; row < list->ListCount(); ++row) {
      QListWidgetItem* item = rows->item(row);
      const QString textOfRow = fromModel(list->Cell(row));
      if (item->text() != textOfRow) item->setText(textOfRow);
      const std::string pictureName = list->RowPicture(row);
      // The picture name stored in UserRole means an image is loaded again only when its name
      // changes.
      if (item->data(Qt::UserRole).toString() != fromModel(pictureName)) {
        item->setData(Qt::UserRole, fromModel(pictureName));
        const QImage image = picture(pictureName);
        item->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
      }
    }
    // A negative index clears the selection.
    if (list->ListIndex() < 0) {
      rows->clearSelection();
    } else {
      rows->setCurrentRow(list->ListIndex());
    }
  } else if (auto* progress = dynamic_cast<platform::ProgressBar*>(&control)) {
    auto* bar = static_cast<QProgressBar*>(widget);
    // A maximum of 0 or below gives a range of 0 to 0 and a value of 0. With maximum 50, a value
    // of 70 shows as 50.
    bar->setRange(0, std::max(0, progress->Maximum()));
    bar->setValue(progress->Maximum() > 0 ? std::clamp(progress->Value(), 0, progress->Maximum()) : 0);
  } else if (auto* group = dynamic_cast<platform::GroupBox*>(&control)) {
    static_cast<QGroupBox*>(widget)->setTitle(captionText(group->Caption()));
  } else if (auto* panel = dynamic_cast<platform::TabPanel*>(&control)) {
    static_cast<QTabWidget*>(widget)->setCurrentIndex(panel->Value());
  } else if (auto* canvas = dynamic_cast<platform::Canvas*>(&control)) {
    auto* area = static_cast<CanvasWidget*>(widget);
    area->setBackdrop(canvas->Backdrop());
    area->setDrawing(canvas->drawing());
  }
}

// ---- text fields

void Mirror::applyFieldLook(ControlView& view) {
  // Also handles any field property that apply has no branch for.
  auto& field = static_cast<platform::EditField&>(*view.control);
  QWidget* widget = view.widget;
  widget->setFont(modelFont(field.TextFont(), field.TextSize()));
  setPaletteColor(widget, QPalette::Text, toQColor(field.TextColor()));
  setPaletteColor(widget, QPalette::Base, toQColor(field.BackColor()));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setReadOnly(field.ReadOnly());
    edit->setEchoMode(field.Password() ? QLineEdit::Password : QLineEdit::Normal);
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
    // Read-only output can still be selected with the mouse, and shows no caret.
    editor->setReadOnly(field.ReadOnly());
  }
}

// For multi-line editors, shownEndsInCR is reset from the full text so the next appended piece
// joins correctly. editPending is cleared because the model now defines the text. setPlainText
// runs only on a difference, so a matching editor keeps its caret and scroll.
void Mirror::applyFieldText(ControlView& view) {
  auto& field = static_cast<platform::EditField&>(*view.control);
  if (auto* edit = qobject_cast<QLineEdit*>(view.widget)) {
    const QString text = fromModel(field.Text());
    if (edit->text() != text) edit->setText(text);
    return;
  }
  auto* editor = qobject_cast<QPlainTextEdit*>(view.widget);
  if (editor == nullptr) return;
  bool endsInCR = false;
  const QString text = shownText(field.Text(), endsInCR);
  view.shownEndsInCR = endsInCR;
  view.editPending = false;
  if (editorText(*editor) != text) editor->setPlainText(text);
}

// Model indexes become shown positions. An empty selection sets only the caret, and the widget is
// touched only when it differs.
void Mirror::applyFieldSelection(ControlView& view) {
  auto& field = static_cast<platform::EditField&>(*view.control);
  const std::string& text = field.Text();
  if (auto* edit = qobject_cast<QLineEdit*>(view.widget)) {
    const int start = shownPositionOf(text, field.SelStart());
    const int end = shownPositionOf(text, field.SelStart() + field.SelLength());
    if (end > start) {
      if (edit->selectionStart() != start || edit->selectionLength() != end - start) {
        edit->setSelection(start, end - start);
      }
    } else if (edit->hasSelectedText() || edit->cursorPosition() != start) {
      edit->setCursorPosition(start);
    }
    return;
  }
  auto* editor = qobject_cast<QPlainTextEdit*>(view.widget);
  if (editor == nullptr) return;
  const int start = shownPositionOf(text, field.SelStart());
  const int end = shownPositionOf(text, field.SelStart() + field.SelLength());
  QTextCursor cursor = editor->textCursor();
  if (cursor.selectionStart() == start && cursor.selectionEnd() == end) return;
  cursor.setPosition(start);
  // The anchor goes at start and the position at end, so the caret sits at the selection's end.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}

// ScrollPosition is the model's first visible line, taken as a block number of the editor. Line
// edits have none.
void Mirror::applyFieldScroll(ControlView& view) {
  auto* editor = qobject_cast<QPlainTextEdit*>(view.widget);
  if (editor == nullptr) return;
  const int line = static_cast<platform::EditField&>(*view.control).ScrollPosition();
  if (editor->cursorForPosition(QPoint(0, 0)).blockNumber() == line) return;
  QScrollBar* bar = editor->verticalScrollBar();
  const QTextDocument* document = editor->document();
  // The last block or beyond scrolls to the bottom.
  if (line >= document->blockCount() - 1) {
    bar->setValue(bar->maximum());
    return;
  }
  // The scroll bar counts the lines laid out, wrapped ones included.
  int value = 0;
  for (QTextBlock block = document->begin(); block.isValid() && block.blockNumber() < line;
       block = block.next()) {
    value += block.isVisible() ? std::max(1, block.lineCount()) : 0;
  }
  bar->setValue(value);
}

// A line edit takes the whole text again. A multi-line editor gets only the new piece at its end
// and keeps its selection and scroll.
void Mirror::textAppended(platform::EditField& field, std::string_view appended) {
  ControlView* view = find(&field);
  if (view == nullptr) return;
  ++applying_;
  if (qobject_cast<QLineEdit*>(view->widget) != nullptr) {
    applyFieldText(*view);
    applyFieldSelection(*view);
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(view->widget)) {
    // The flag carries a CR across pieces, so the pieces "a\r" and "\nb" show as "a\nb", not
    // "a\n\nb".
    const QString piece = shownText(appended, view->shownEndsInCR);
    QScrollBar* bar = editor->verticalScrollBar();
    // Read before inserting: whether the view was at the bottom of the text.
    const bool followTail = bar->value() == bar->maximum();
    const QTextCursor before = editor->textCursor();
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    // The selection stays where it was, as in the model.
    const QTextCursor after = editor->textCursor();
    // Read after inserting, since the insertion may have moved the scroll bar.
    const int scrolled = bar->value();
    if (after.anchor() != before.anchor() || after.position() != before.position()) {
      QTextCursor restored = after;
      restored.setPosition(before.anchor());
      restored.setPosition(before.position(), QTextCursor::KeepAnchor);
      editor->setTextCursor(restored);
    }
    // Output that was followed to its end stays followed; otherwise the view
    // stays where the person left it.
    bar->setValue(followTail ? bar->maximum() : scrolled);
  }
  --applying_;
}

// ---- input

template <typename Action>
void Mirror::act(Control* control, Action&& action) {
  if (applying_ > 0 || find(control) == nullptr) return;
  if (control->window().acceptsInput() && control->actionable()) action();
  ControlView* view = find(control);  // the action may have closed the window
  if (view == nullptr || view->widget == nullptr) return;
  ++applying_;
  // Fields get only their text and selection back, not their look or focus.
  if (dynamic_cast<platform::EditField*>(control) == nullptr) {
    applyAll(*view);
  } else {
    applyFieldText(*view);
    applyFieldSelection(*view);
  }
  --applying_;
}

// Turns the difference between the model's text and the widget's into one replacement, made
// through the model's selection. Example: model "abc", widget "abXc", caret 3 gives start 2,
// removed 0, inserted "X", so select(2, 0) then SelText("X").
void Mirror::typed(ControlView& view) {
  auto& field = static_cast<platform::EditField&>(*view.control);
  QString before;
  QString after;
  int caret = 0;
  if (auto* edit = qobject_cast<QLineEdit*>(view.widget)) {
    before = fromModel(field.Text());
    after = edit->text();
    caret = edit->cursorPosition();
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(view.widget)) {
    // The editor is compared against the shown text, so a CR LF in the model does not count as a
    // change.
    before = shownText(field.Text());
    after = editorText(*editor);
    caret = editor->textCursor().position();
    view.editPending = false;
  }
  if (before == after) return;
  const Edit edit = editBetween(before, after, caret);
  const std::string& text = field.Text();
  // Shown positions go back to model indexes, so deleting a shown break that was CR LF removes two
  // model characters.
  const int start = modelIndexOf(text, edit.start);
  const int end = modelIndexOf(text, edit.start + edit.removed);
  QString inserted = edit.inserted;
  // A line break typed into a Mac text is a CR.
  if (field.Multiline()) inserted.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  field.select(start, end - start);
  field.SelText(inserted.toStdString());
}

// Reports the widget's caret or selection to the model as model indexes.
void Mirror::selectionMoved(ControlView& view) {
  auto& field = static_cast<platform::EditField&>(*view.control);
  const std::string& text = field.Text();
  int start = 0;
  int end = 0;
  if (auto* edit = qobject_cast<QLineEdit*>(view.widget)) {
    // Mid-edit the caret already belongs to the new text; typed() brings both.
    if (edit->text() != fromModel(text)) return;
    start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    end = edit->hasSelectedText() ? edit->selectionEnd() : start;
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(view.widget)) {
    // While an edit is pending, the cursor already belongs to the new text; typed() from
    // textChanged reports it.
    if (view.editPending) return;
    const QTextCursor cursor = editor->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
  }
  const int modelStart = modelIndexOf(text, start);
  field.select(modelStart, modelIndexOf(text, end) - modelStart);
}

// Wires each widget's user signals into act(). Every connection uses context_, so windowClosed can
// drop them all at once. The callbacks capture the model control and look its view up afresh each
// time.
void Mirror::connectInput(ControlView& view) {
  Control* control = view.control;
  QWidget* widget = view.widget;
  QObject* context = &context_;
  if (auto* push = qobject_cast<QPushButton*>(widget)) {
    auto* button = static_cast<platform::PushButton*>(control);
    QObject::connect(push, &QPushButton::clicked, context,
                     [this, button] { act(button, [button] { button->push(); }); });
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    auto* box = static_cast<platform::CheckBox*>(control);
    QObject::connect(check, &QCheckBox::clicked, context, [this, box] { act(box, [box] { box->click(); }); });
  } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    auto* button = static_cast<platform::RadioButton*>(control);
    QObject::connect(radio, &QRadioButton::clicked, context,
                     [this, button] { act(button, [button] { button->click(); }); });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    auto* popup = static_cast<platform::PopupMenu*>(control);
    // activated fires only on the person's choice, not for setCurrentIndex calls from applyAll.
    QObject::connect(combo, &QComboBox::activated, context,
                     [this, popup](int row) { act(popup, [popup, row] { popup->chooseRow(row); }); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // textEdited fires only for the person's edits; setText from applyFieldText does not emit it.
    QObject::connect(edit, &QLineEdit::textEdited, context, [this, control] {
      ControlView* found = find(control);
      if (found != nullptr) act(control, [this, found] { typed(*found); });
    });
    const auto moved = [this, control] {
      ControlView* found = find(control);
      if (found != nullptr) act(control, [this, found] { selectionMoved(*found); });
    };
    // A caret move without a selection emits only cursorPositionChanged, so both signals are
    // connected.
    QObject::connect(edit, &QLineEdit::selectionChanged, context, moved);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, context, moved);
    edit->installEventFilter(&menuKeys_);
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
    // contentsChange comes before textChanged. Marking the edit here, outside the mirror's own
    // updates, lets textChanged tell the person's typing from setPlainText and appends. It also
    // holds selectionMoved off until typed() has run.
    QObject::connect(editor->document(), &QTextDocument::contentsChange, context, [this, control] {
      ControlView* found = find(control);
      if (applying_ == 0 && found != nullptr) found->editPending = true;
    });
    QObject::connect(editor, &QPlainTextEdit::textChanged, context, [this, control] {
      ControlView* found = find(control);
      if (found == nullptr || !found->editPending) return;
      act(control, [this, found] { typed(*found); });
    });
    const auto moved = [this, control] {
      ControlView* found = find(control);
      if (found != nullptr) act(control, [this, found] { selectionMoved(*found); });
    };
    QObject::connect(editor, &QPlainTextEdit::selectionChanged, context, moved);
    QObject::connect(editor, &QPlainTextEdit::cursorPositionChanged, context, moved);
    // The top line is the block at the widget's top-left corner. It is reported directly, not
    // through act(), so it ignores whether the control is enabled.
    QObject::connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, context,
                     [this, control, editor] {
                       if (applying_ > 0 || find(control) == nullptr) return;
                       auto* field = static_cast<platform::EditField*>(control);
                       // Scrolling is looking, not acting: a disabled log still scrolls.
                       const int line = editor->cursorForPosition(QPoint(0, 0)).blockNumber();
                       if (line != field->ScrollPosition()) field->ScrollPosition(line);
                     });
    editor->installEventFilter(&menuKeys_);
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    auto* box = static_cast<platform::ListBox*>(control);
    // The selection, not the current row: Qt moves the current row by itself
    // when the list takes the focus, which is no choice of the person's.
    QObject::connect(list, &QListWidget::itemSelectionChanged, context, [this, box, list] {
      const QList<QListWidgetItem*> chosen = list->selectedItems();
      // No selected row is sent as row -1.
      const int row = chosen.isEmpty() ? -1 : list->row(chosen.front());
      act(box, [box, row] { box->chooseRow(row); });
    });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    auto* panel = static_cast<platform::TabPanel*>(control);
    QObject::connect(tabs, &QTabWidget::currentChanged, context,
                     [this, panel](int page) { act(panel, [panel, page] { panel->choosePage(page); }); });
  } else if (auto* stepper = dynamic_cast<StepperWidget*>(widget)) {
    auto* arrows = static_cast<platform::UpDownArrows*>(control);
    stepper->onUp = [this, arrows] { act(arrows, [arrows] { arrows->pressUp(); }); };
    stepper->onDown = [this, arrows] { act(arrows, [arrows] { arrows->pressDown(); }); };
  } else if (auto* area = dynamic_cast<CanvasWidget*>(widget)) {
    auto* canvas = static_cast<platform::Canvas*>(control);
    // Presses go through the window, which decides whether the picture or
    // the window behind it takes them.
    area->onMouseDown = [this, canvas](QPoint at) {
      if (applying_ > 0 || find(canvas) == nullptr || !canvas->window().acceptsInput()) return;
      // Canvas-local points are shifted by the canvas's model position into window coordinates. A
      // canvas at (30,50) with a press at (5,5) gives (35,55).
      canvas->window().mouseDownAt(canvas->Left() + at.x(), canvas->Top() + at.y());
    };
    area->onMouseUp = [this, canvas](QPoint at) {
      if (applying_ > 0 || find(canvas) == nullptr) return;
      canvas->window().mouseUpAt(canvas->Left() + at.x(), canvas->Top() + at.y());
    };
    area->onMouseEnter = [this, canvas](QPoint at) {
      if (applying_ > 0 || find(canvas) == nullptr) return;
      // Enter and exit reach the canvas only when it is reachable and its window accepts input.
      if (canvas->reachable() && canvas->window().acceptsInput()) canvas->mouseEnter(at.x(), at.y());
    };
    area->onMouseExit = [this, canvas](QPoint at) {
      if (applying_ > 0 || find(canvas) == nullptr) return;
      if (canvas->reachable() && canvas->window().acceptsInput()) canvas->mouseExit(at.x(), at.y());
    };
  }
}

}  // namespace frontend::desktop
