/*
 * Open windows live in a function-static registry: byType owns each window under its class, order
 * lists them front first, and closing keeps closed windows alive until a posted task clears it.
 * Window methods change their own state and tell model observers through changed(); bringToFront
 * drives Activate and Deactivate; Close hands the window to Windows::release, which moves it from
 * byType to closing.
 */
#include "platform/Window.h"

#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Journal.h"
#include "platform/ModelObserver.h"

#include <algorithm>
#include <cassert>
#include <map>

namespace platform {

// ---- observers

namespace {
std::vector<ModelObserver*>& observerList() {
  static std::vector<ModelObserver*> observers;
  return observers;
}
}  // namespace

void ModelObservers::add(ModelObserver* observer) { observerList().push_back(observer); }

// std::erase removes every copy of the pointer, so an observer added twice is gone after one
// remove.
void ModelObservers::remove(ModelObserver* observer) { std::erase(observerList(), observer); }

const std::vector<ModelObserver*>& ModelObservers::all() { return observerList(); }

// ---- registry state

namespace {

struct Registry {
  std::map<std::type_index, std::unique_ptr<Window>> byType;
  std::vector<Window*> order;  // front first
  // Windows already closed, owned here until a task posted by release clears the vector.
  std::vector<std::unique_ptr<Window>> closing;
  bool headlessPaint = true;
};

Registry& registry() {
  static Registry state;
  return state;
}

}  // namespace

// Any value outside the four kinds also reads as "document".
const char* windowKindName(WindowKind kind) {
  switch (kind) {
    case WindowKind::Document:
      return "document";
    case WindowKind::Sheet:
      return "sheet";
    case WindowKind::MovableModal:
      return "movableModal";
    case WindowKind::OffScreen:
      return "offScreen";
  }
  return "document";
}

// ---- Window

Window::Window(std::string name, WindowKind kind, std::string title, int width, int height)
    : name_(std::move(name)), kind_(kind), title_(std::move(title)), width_(width), height_(height) {}

Window::~Window() { assert(controls_.empty() && "controls are members of their window and die first"); }

void Window::addControl(Control* control) {
  // The check runs only where assert is on; control() returns the first control with a name.
  assert(this->control(control->name()) == nullptr && "control names are unique in a window");
  controls_.push_back(control);
}

// Clears focus and mouse target first so neither keeps pointing at the removed control.
void Window::removeControl(Control* control) {
  if (focus_ == control) focus_ = nullptr;
  if (mouseTarget_ == control) mouseTarget_ = nullptr;
  std::erase(controls_, control);
}

Control* Window::control(const std::string& name) const {
  for (Control* control : controls_) {
    if (control->name() == name) return control;
  }
  return nullptr;
}

void Window::changed(const char* property) {
  ModelObservers::notify([&](ModelObserver& observer) { observer.windowChanged(*this, property); });
}

void Window::Title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  changed("title");
}

void Window::setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  minWidth_ = minWidth;
  minHeight_ = minHeight;
  // A maximum below the minimum is raised to it: min 200 with max 100 gives max 200.
  maxWidth_ = std::max(maxWidth, minWidth);
  maxHeight_ = std::max(maxHeight, minHeight);
  changed("sizeLimits");
  // Re-applies the current bounds so the current size obeys the new limits, running Resized if it
  // changed.
  setBounds(left_, top_, width_, height_);
}

void Window::setBounds(int left, int top, int width, int height) {
  // With limits 100 to 400, a width of 50 becomes 100 and 500 becomes 400.
  width = std::clamp(width, minWidth_, maxWidth_);
  height = std::clamp(height, minHeight_, maxHeight_);
  const bool moved = left != left_ || top != top_;
  const bool resized = width != width_ || height != height_;
  // Setting bounds equal to the current ones sends no notice and runs no event.
  if (!moved && !resized) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Observers learn of the change before Moved, and Moved runs before Resized.
  changed("bounds");
  if (moved) Moved();
  if (resized) Resized();
}

// front() skips hidden and off-screen windows, so a hidden window is never frontmost.
bool Window::frontmost() const { return Windows::front() == this; }

bool Window::acceptsInput() const {
  if (!visible_ || closed_ || kind_ == WindowKind::OffScreen) return false;
  const auto& order = registry().order;
  const auto self = std::find(order.begin(), order.end(), this);
  for (auto it = order.begin(); it != order.end(); ++it) {
    const Window* other = *it;
    if (other == this || !other->visible_) continue;
    if (other->kind_ == WindowKind::Sheet && other->sheetParent_ == this) return false;
    // it < self means the modal window is in front of this one; a modal behind it does not block.
    if (other->kind_ == WindowKind::MovableModal && it < self) return false;
  }
  return true;
}

void Window::setFocus(EditField* field) {
  assert((field == nullptr || &field->window() == this) && "focus stays in the window");
  // Setting the focused field again tells nobody; otherwise the old field hears it lost focus
  // before the new one hears it gained it.
  if (field == focus_) return;
  EditField* previous = focus_;
  focus_ = field;
  if (previous != nullptr) previous->focusChanged(false);
  if (focus_ != nullptr) focus_->focusChanged(true);
}

Control* Window::mouseDownAt(int x, int y) {
  // Cleared first, so a press that no canvas takes leaves mouseUpAt with nothing to tell.
  mouseTarget_ = nullptr;
  // Later controls are drawn over earlier ones: search from the top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = *it;
    // Timers and shells have no area on screen, and controls that are not reachable take no
    // presses.
    if (control->kind() == "timer" || control->kind() == "shell" || !control->reachable()) continue;
    if (x < control->Left() || y < control->Top() || x >= control->Left() + control->Width() ||
        y >= control->Top() + control->Height()) {
      continue;
    }
    // A group box or tab panel does not stop the search, so the press reaches controls drawn
    // beneath it or else the window.
    if (control->kind() == "groupBox" || control->kind() == "tabPanel") continue;  // containers
    auto* canvas = dynamic_cast<Canvas*>(control);
    // A picture that does not handle the mouse lets the press through to the window.
    if (canvas != nullptr && !canvas->MouseDown) break;
    // A canvas with MouseDown that is not actionable still takes the press (it is returned) but
    // gets no mouseDown and becomes no mouse target.
    if (canvas != nullptr && canvas->actionable()) {
      mouseTarget_ = canvas;
      // Window coordinates become the canvas's own: a press at (50, 30) on a canvas at (40, 20)
      // arrives as (10, 10).
      canvas->mouseDown(x - canvas->Left(), y - canvas->Top());
    }
    // Any other control under the point takes the press here; nothing is called on it.
    return control;
  }
  // Reached when nothing is under the point or a canvas without MouseDown let the press through.
  MouseDown(x, y);
  return nullptr;
}

void Window::mouseUpAt(int x, int y) {
  auto* canvas = dynamic_cast<Canvas*>(mouseTarget_);
  // Cleared before mouseUp, so a press that mouseUp itself starts does not see the old target.
  mouseTarget_ = nullptr;
  if (canvas != nullptr) canvas->mouseUp(x - canvas->Left(), y - canvas->Top());
}

void Window::paint() {
  if (closed_) return;
  // Counted before any handler runs, so a pass cut short by a close still counts.
  ++paintCount_;
  Graphics g(width_, height_);
  Paint(g);
  // Walks a copy, since a canvas's Refresh may add or remove controls.
  for (Control* control : std::vector<Control*>(controls_)) {
    if (auto* canvas = dynamic_cast<Canvas*>(control)) canvas->Refresh();
    if (closed_) return;  // a paint handler closed the window
  }
  // Observers hear "painted" only after a full pass.
  changed("painted");
}

void Window::Show() {
  if (closed_) return;
  // The parent is picked once, at the first Show with a visible document window in the order; with
  // none it stays null, and the sheet blocks no window.
  if (kind_ == WindowKind::Sheet && sheetParent_ == nullptr) {
    // A sheet hangs from the front document window.
    for (Window* other : registry().order) {
      if (other != this && other->visible_ && other->kind_ == WindowKind::Document) {
        sheetParent_ = other;
        break;
      }
    }
  }
  const bool wasVisible = visible_;
  visible_ = true;
  if (!wasVisible) changed("visible");
  // Runs even when already visible; bringToFront sends no events when the window is already front.
  Windows::bringToFront(this);
  if (!everShown_) {
    // The journal records "windowOpened" once per window object, however often it is hidden and
    // shown.
    everShown_ = true;
    Journal::instance().record("windowOpened", name_, {{"title", title_}});
  }
  // The paint is posted only on the change from hidden to shown.
  if (!wasVisible && registry().headlessPaint && kind_ != WindowKind::OffScreen) {
    // Headless, the window is "painted" once it is on screen, on a later round
    // as a real window server would.
    EventLoop::current().post([name = name_, this] {
      // The window may have been closed and destroyed before this runs; checking the registry by
      // name first keeps this from being used then.
      if (Windows::byName(name) == this && visible_) paint();
    });
  }
}

void Window::Hide() {
  if (!visible_) return;
  // Taken before visible_ is cleared, because frontmost() skips hidden windows.
  const bool wasFront = frontmost();
  visible_ = false;
  changed("visible");
  // Hiding a window that was not in front changes no activation.
  if (!wasFront) return;
  Deactivate();
  // The new front is activated unless this was a sheet over it, whose parent stayed active behind
  // it.
  if (Window* front = Windows::front();
      front != nullptr && !(kind_ == WindowKind::Sheet && sheetParent_ == front)) {
    front->Activate();
  }
}

void Window::Close() {
  if (closed_) return;
  // CloseEvent runs before anything changes and may itself call Close, which is why closed_ is
  // checked again.
  CloseEvent();
  if (closed_) return;  // the Close event closed it already
  closed_ = true;
  // Taken before visible_ is cleared, since frontmost() skips hidden windows.
  const bool wasFront = frontmost();
  // Walks a copy because windowClosing may remove controls; timers turn off and shells end their
  // process here.
  for (Control* control : std::vector<Control*>(controls_)) control->windowClosing();
  visible_ = false;
  ModelObservers::notify([&](ModelObserver& observer) { observer.windowClosed(*this); });
  Journal::instance().record("windowClosed", name_);
  // After this the window is out of the order, so front() below finds the window that was behind
  // it.
  Windows::release(this);
  if (wasFront) {
    Window* front = Windows::front();
    if (front != nullptr && !(kind_ == WindowKind::Sheet && sheetParent_ == front)) front->Activate();
  }
}

void Window::runOpenSequence() {
  for (Control* control : std::vector<Control*>(controls_)) {
    // Copies Open before calling it, so a handler that reassigns Open does not destroy the
    // function that is running.
    const auto open = control->Open;
    if (open) open();
    // A control whose Open closes the window ends the sequence: later controls and the window's
    // Open never run.
    if (closed_) return;
  }
  // A snapshot of the order, to tell which windows the window's Open showed.
  const std::vector<Window*> before = Windows::all();
  Open();
  if (closed_) return;
  // Windows that called startHidden and off-screen windows stay hidden.
  if (!showOnOpen_ || kind_ == WindowKind::OffScreen) return;
  Show();
  // Windows this window's Open showed (a warning, say) stay in front of it.
  const std::vector<Window*> now = Windows::all();
  // Walking back to front brings the rearmost new window forward first, so the new windows end in
  // front in the order they had.
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    Window* other = *it;
    if (other == this || !other->Visible()) continue;
    if (std::find(before.begin(), before.end(), other) != before.end()) continue;
    Windows::bringToFront(other);
  }
}

// ---- Windows

Window* Windows::find(std::type_index type) {
  auto& byType = registry().byType;
  auto it = byType.find(type);
  return it == byType.end() ? nullptr : it->second.get();
}

// The window is registered before runOpenSequence, so existing<W>() and instance<W>() during its
// Open find it instead of making a second one.
void Windows::adopt(std::type_index type, std::unique_ptr<Window> window) {
  Window* raw = window.get();
  registry().byType.emplace(type, std::move(window));
  registry().order.push_back(raw);  // behind the others until shown
  ModelObservers::notify([&](ModelObserver& observer) { observer.windowOpened(*raw); });
  raw->runOpenSequence();
}

void Windows::bringToFront(Window* window) {
  auto& order = registry().order;
  Window* previous = front();
  // Erasing then inserting works whether or not the window was already in the order.
  std::erase(order, window);
  order.insert(order.begin(), window);
  if (previous == window) return;
  // The order of windows has no property of its own: a front end that
  // raises windows learns of it here.
  window->changed("front");
  // A sheet belongs to its window, which stays active behind it.
  const bool sheetOfPrevious = window->kind() == WindowKind::Sheet && window->sheetParent() == previous;
  if (previous != nullptr && !sheetOfPrevious) previous->Deactivate();
  // Activate runs after the previous window's Deactivate.
  window->Activate();
}

void Windows::release(Window* window) {
  auto& state = registry();
  std::erase(state.order, window);
  // byType is searched by pointer, since the window's class key is not known here.
  for (auto it = state.byType.begin(); it != state.byType.end(); ++it) {
    if (it->second.get() != window) continue;
    state.closing.push_back(std::move(it->second));
    state.byType.erase(it);
    break;
  }
  // Destroyed on a later round: the handler that closed it may still be running.
  EventLoop::current().post([] { registry().closing.clear(); });
}

// Returns a copy, so callers may close windows while walking it.
std::vector<Window*> Windows::all() { return registry().order; }

// Can differ from order.front() when the windows in front are hidden or off-screen.
Window* Windows::front() {
  for (Window* window : registry().order) {
    if (window->Visible() && window->kind() != WindowKind::OffScreen) return window;
  }
  return nullptr;
}

Window* Windows::byName(const std::string& name) {
  for (Window* window : registry().order) {
    if (window->name() == name) return window;
  }
  return nullptr;
}

void Windows::closeAll() {
  while (!registry().order.empty()) registry().order.front()->Close();
}

// closeAll leaves the windows in closing; clearing destroys them now, and the tasks release posted
// later find the vector empty.
void Windows::destroyAll() {
  closeAll();
  registry().closing.clear();
}

// Affects only windows shown later; paints already posted still run, as their task does not look
// at this flag.
void Windows::setHeadlessPaint(bool on) { registry().headlessPaint = on; }

}  // namespace platform
