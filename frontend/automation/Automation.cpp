/*
 * Serves the headless automation protocol. Each line on standard input is a JSON request that is
 * dispatched by its op to a handler. The handler finds windows and controls by name and acts on
 * them as a person would. Each answer is one JSON line carrying the request's id and ok, and
 * handler failures throw RequestError, which handle turns into an error answer. The installed
 * presenter makes alerts wait for an answer, so while an action's alert is showing, the request
 * that caused it is answered early through a stack of frames, and later requests are served in the
 * nested round that waits.
 */
#include "frontend/automation/Automation.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Journal.h"
#include "platform/Menu.h"
#include "platform/Shell.h"
#include "platform/Window.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace frontend {

using nlohmann::json;
using platform::Control;
using platform::EventLoop;
using platform::Window;
using platform::Windows;

namespace {

// Marks a request that cannot be carried out; handle answers it with ok false and its message as
// the error.
struct RequestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

json toJson(const platform::PropertyValue& value) {
  // Converts whichever alternative the variant holds into the matching JSON value.
  return std::visit([](const auto& v) { return json(v); }, value);
}

json describeControl(const Control& control, int textLimit) {
  std::vector<platform::Property> properties;
  control.describe(properties);
  json out = json::object();
  for (const auto& property : properties) {
    json value = toJson(property.value);
    // Only a string property named text is cut, and only when textLimit is not negative; the
    // default of -1 keeps it whole. Example: a limit of 4 on "abcdefgh" keeps "efgh" and sets
    // textTruncated.
    if (textLimit >= 0 && property.name == "text" && value.is_string() &&
        value.get_ref<const std::string&>().size() > static_cast<std::size_t>(textLimit)) {
      // The tail is what a person looks at in a log.
      const auto& text = value.get_ref<const std::string&>();
      value = text.substr(text.size() - static_cast<std::size_t>(textLimit));
      out["textTruncated"] = true;
    }
    out[property.name] = std::move(value);
  }
  return out;
}

json describeWindow(const Window& window) {
  // An empty string stands for no sheet parent and for no focused control.
  return json{{"name", window.name()},
              {"title", window.Title()},
              {"kind", platform::windowKindName(window.kind())},
              {"visible", window.Visible()},
              {"frontmost", window.frontmost()},
              {"acceptsInput", window.acceptsInput()},
              {"left", window.Left()},
              {"top", window.Top()},
              {"width", window.Width()},
              {"height", window.Height()},
              {"minWidth", window.MinWidth()},
              {"minHeight", window.MinHeight()},
              {"maxWidth", window.MaxWidth()},
              {"maxHeight", window.MaxHeight()},
              {"sheetParent", window.sheetParent() ? window.sheetParent()->name() : std::string()},
              {"focus", window.focus() ? window.focus()->name() : std::string()},
              {"paintCount", window.paintCount()}};
}

json describeAlert(const platform::AlertRequest& alert) {
  return json{{"kind", alert.kind},
              {"title", alert.title},
              {"message", alert.message},
              {"informative", alert.informative},
              {"buttons", alert.buttons}};
}

json describeJournalEntry(const platform::JournalEntry& entry) {
  json out{{"sequence", entry.sequence}, {"kind", entry.kind}, {"text", entry.text}};
  if (!entry.details.empty()) out["details"] = entry.details;
  return out;
}

std::string stringField(const json& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_string())
    throw RequestError(std::string("\"") + key + "\" must be a string");
  return it->get<std::string>();
}

int intField(const json& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_number_integer()) {
    throw RequestError(std::string("\"") + key + "\" must be an integer");
  }
  return it->get<int>();
}

int intFieldOr(const json& request, const char* key, int fallback) {
  // Only an absent key gives the fallback; a present key of the wrong type still throws from
  // intField.
  return request.contains(key) ? intField(request, key) : fallback;
}

Window& findWindow(const json& request) {
  const std::string name = stringField(request, "window");
  Window* window = Windows::byName(name);
  if (window == nullptr) throw RequestError("no open window is named \"" + name + "\"");
  return *window;
}

Control& findControl(Window& window, const json& request) {
  const std::string name = stringField(request, "control");
  Control* control = window.control(name);
  if (control == nullptr)
    throw RequestError("window \"" + window.name() + "\" has no control \"" + name + "\"");
  return *control;
}

/// The control a person is about to act on; refuses what a person could not do.
template <typename Kind>
Kind& actionableControl(const json& request, const char* what) {
  Window& window = findWindow(request);
  Control& control = findControl(window, request);
  // The kind is checked before the window's input state, so a wrong kind is reported even in a
  // window that takes no input.
  auto* typed = dynamic_cast<Kind*>(&control);
  if (typed == nullptr) {
    throw RequestError("\"" + control.name() + "\" is a " + control.kind() + ", not " + what);
  }
  if (!window.acceptsInput()) {
    throw RequestError("window \"" + window.name() +
                       "\" does not take input now (hidden, off-screen, or behind a "
                       "sheet or modal window)");
  }
  if (!control.reachable()) throw RequestError("\"" + control.name() + "\" is not visible");
  if (!control.actionable()) throw RequestError("\"" + control.name() + "\" is disabled");
  return *typed;
}

int rowByIndexOrText(const json& request, int count, const std::function<std::string(int)>& text) {
  // row, when present, wins over text. Text picks the first row whose text matches exactly.
  if (request.contains("row")) {
    const int row = intField(request, "row");
    if (row < 0 || row >= count) throw RequestError("there is no row " + std::to_string(row));
    return row;
  }
  const std::string wanted = stringField(request, "text");
  for (int row = 0; row < count; ++row) {
    if (text(row) == wanted) return row;
  }
  throw RequestError("there is no row \"" + wanted + "\"");
}

}  // namespace

// One frame for each request being handled, innermost last. A request served inside the nested
// round of an alert pushes above the request whose action showed that alert.
struct AutomationServer::State {
  struct Frame {
    json id;
    bool answered = false;
  };
  std::vector<Frame> frames;
};

// Turns on the journal and headless painting, then installs a presenter whose alerts wait for an
// answer instead of returning at once.
AutomationServer::AutomationServer() : state_(new State) {
  platform::Journal::instance().setEnabled(true);
  platform::Windows::setHeadlessPaint(true);
  auto presenter = std::make_unique<platform::HeadlessPresenter>();
  presenter->setWaitsForAnswers(true);
  presenter->onAlertShown = [this](const platform::AlertRequest& alert) {
    // The request whose action showed the alert is answered now, so that the
    // caller can see the alert and answer it.
    for (auto it = state_->frames.rbegin(); it != state_->frames.rend(); ++it) {
      // Walking from the innermost frame, the first unanswered one is the request whose action is
      // still running. Marking it stops handle from answering it a second time.
      if (it->answered) continue;
      it->answered = true;
      if (send) send(json{{"id", it->id}, {"ok", true}, {"alert", describeAlert(alert)}}.dump());
      return;
    }
  };
  platform::setPresenter(std::move(presenter));
}

// state_ is owned here and created in the constructor.
AutomationServer::~AutomationServer() { delete state_; }

namespace {

json dispatch(const json& request);

json opWindows() {
  json windows = json::array();
  for (Window* window : Windows::all()) windows.push_back(describeWindow(*window));
  return json{{"windows", windows}};
}

json opDump(const json& request) {
  Window& window = findWindow(request);
  const int textLimit = intFieldOr(request, "textLimit", -1);
  json controls = json::array();
  for (Control* control : window.controls()) controls.push_back(describeControl(*control, textLimit));
  return json{{"window", describeWindow(window)}, {"controls", controls}};
}

json opControl(const json& request) {
  Window& window = findWindow(request);
  return json{
      {"control", describeControl(findControl(window, request), intFieldOr(request, "textLimit", -1))}};
}

json opClick(const json& request) {
  Window& window = findWindow(request);
  Control& control = findControl(window, request);
  // The kind is tested only to choose the typed check; actionableControl then refuses hidden,
  // disabled or unreachable controls.
  if (dynamic_cast<platform::PushButton*>(&control) != nullptr) {
    actionableControl<platform::PushButton>(request, "a button").push();
  } else if (dynamic_cast<platform::CheckBox*>(&control) != nullptr) {
    actionableControl<platform::CheckBox>(request, "a check box").click();
  } else if (dynamic_cast<platform::RadioButton*>(&control) != nullptr) {
    actionableControl<platform::RadioButton>(request, "a radio button").click();
  } else if (dynamic_cast<platform::Canvas*>(&control) != nullptr) {
    auto& canvas = actionableControl<platform::Canvas>(request, "a picture area");
    // Without x or y, the click lands at the centre, for example 50,30 on a 100 by 60 canvas.
    const int x = intFieldOr(request, "x", canvas.Width() / 2);
    const int y = intFieldOr(request, "y", canvas.Height() / 2);
    canvas.mouseDown(x, y);
    canvas.mouseUp(x, y);
  } else {
    throw RequestError("\"" + control.name() + "\" (" + control.kind() + ") cannot be clicked");
  }
  return json::object();
}

platform::EditField& editableField(const json& request) {
  auto& field = actionableControl<platform::EditField>(request, "a text field");
  // Focus moves for every editing op, so a read-only field is focused even when type or setText
  // then refuses it.
  field.window().setFocus(&field);
  return field;
}

json opType(const json& request) {
  auto& field = editableField(request);
  if (field.ReadOnly()) throw RequestError("\"" + field.name() + "\" is read-only");
  field.typeText(stringField(request, "text"));
  return json::object();
}

json opSetText(const json& request) {
  auto& field = editableField(request);
  if (field.ReadOnly()) throw RequestError("\"" + field.name() + "\" is read-only");
  field.Text(stringField(request, "text"));
  return json::object();
}

json opSelect(const json& request) {
  auto& field = editableField(request);
  field.select(intField(request, "start"), intField(request, "length"));
  return json::object();
}

json opFocus(const json& request) {
  editableField(request);
  return json::object();
}

json opChoose(const json& request) {
  Window& window = findWindow(request);
  Control& control = findControl(window, request);
  if (dynamic_cast<platform::PopupMenu*>(&control) != nullptr) {
    auto& popup = actionableControl<platform::PopupMenu>(request, "a pop-up menu");
    popup.chooseRow(rowByIndexOrText(request, popup.ListCount(), [&](int row) { return popup.List(row); }));
  } else if (dynamic_cast<platform::ListBox*>(&control) != nullptr) {
    auto& list = actionableControl<platform::ListBox>(request, "a list");
    list.chooseRow(rowByIndexOrText(request, list.ListCount(), [&](int row) { return list.Cell(row); }));
  } else {
    throw RequestError("\"" + control.name() + "\" (" + control.kind() + ") has no rows to choose");
  }
  return json::object();
}

json opTab(const json& request) {
  auto& panel = actionableControl<platform::TabPanel>(request, "a tab panel");
  int page = -1;
  // A string page is matched against the tab captions, and the last match wins when captions
  // repeat. Any other page value must be an integer index.
  if (request.contains("page") && request["page"].is_string()) {
    const std::string wanted = request["page"].get<std::string>();
    for (int i = 0; i < panel.PanelCount(); ++i) {
      if (panel.Caption(i) == wanted) page = i;
    }
    if (page < 0) throw RequestError("there is no tab \"" + wanted + "\"");
  } else {
    page = intField(request, "page");
    if (page < 0 || page >= panel.PanelCount()) throw RequestError("there is no tab " + std::to_string(page));
  }
  panel.choosePage(page);
  return json::object();
}

json opStepper(const json& request) {
  auto& arrows = actionableControl<platform::UpDownArrows>(request, "a stepper");
  const std::string direction = stringField(request, "direction");
  if (direction == "up") {
    arrows.pressUp();
  } else if (direction == "down") {
    arrows.pressDown();
  } else {
    throw RequestError("\"direction\" is \"up\" or \"down\"");
  }
  return json::object();
}

json opWindowMouse(const json& request) {
  // A press at a point of the window, as a person clicking there.
  Window& window = findWindow(request);
  // A window press checks only that the window takes input; the control hit, if any, is named in
  // the answer or given as null.
  if (!window.acceptsInput()) throw RequestError("window \"" + window.name() + "\" does not take input now");
  const std::string event = stringField(request, "event");
  const int x = intField(request, "x");
  const int y = intField(request, "y");
  if (event == "down") {
    Control* hit = window.mouseDownAt(x, y);
    return json{{"hit", hit ? json(hit->name()) : json(nullptr)}};
  }
  if (event == "up") {
    window.mouseUpAt(x, y);
    return json::object();
  }
  throw RequestError("a press on a window is \"down\" or \"up\"");
}

json opMouse(const json& request) {
  // Without a control, the event is a press at a point of the window.
  if (!request.contains("control")) return opWindowMouse(request);
  const std::string event = stringField(request, "event");
  // Moving the mouse over or off a disabled area is still possible; pressing is not.
  Window& window = findWindow(request);
  auto* canvas = dynamic_cast<platform::Canvas*>(&findControl(window, request));
  if (canvas == nullptr) throw RequestError("mouse events go to picture areas");
  // down and up need an enabled canvas, as a click does. enter and exit only need the canvas
  // reachable in a window that takes input.
  const bool pressing = event == "down" || event == "up";
  if (pressing) {
    actionableControl<platform::Canvas>(request, "a picture area");
  } else if (!canvas->reachable() || !window.acceptsInput()) {
    throw RequestError("\"" + canvas->name() + "\" cannot be reached by the mouse now");
  }
  const int x = intFieldOr(request, "x", canvas->Width() / 2);
  const int y = intFieldOr(request, "y", canvas->Height() / 2);
  if (event == "down") {
    canvas->mouseDown(x, y);
  } else if (event == "up") {
    canvas->mouseUp(x, y);
  } else if (event == "enter") {
    canvas->mouseEnter(x, y);
  } else if (event == "exit") {
    canvas->mouseExit(x, y);
  } else {
    throw RequestError("\"event\" is down, up, enter or exit");
  }
  return json::object();
}

json opKey(const json& request) {
  // Return presses the default button, Escape the cancel button, of the window.
  Window& window = findWindow(request);
  if (!window.acceptsInput()) throw RequestError("window \"" + window.name() + "\" does not take input now");
  const std::string key = stringField(request, "key");
  // return and enter both look for the default button.
  const bool wantDefault = key == "return" || key == "enter";
  if (!wantDefault && key != "escape") throw RequestError("\"key\" is return, enter or escape");
  // Controls are scanned in window order, and the first enabled button with the wanted role is
  // pushed. If none matches, pressed is null and the request still succeeds.
  for (Control* control : window.controls()) {
    auto* button = dynamic_cast<platform::PushButton*>(control);
    if (button == nullptr || !button->actionable()) continue;
    if (wantDefault ? button->Default() : button->Cancel()) {
      button->push();
      return json{{"pressed", button->name()}};
    }
  }
  return json{{"pressed", nullptr}};
}

json describeMenus() {
  platform::MenuBar& bar = platform::MenuBar::instance();
  // enableItems runs before the items are read, as in opMenu, so both see the items after the same
  // enabling pass.
  bar.enableItems();
  json menus = json::array();
  for (const platform::Menu& menu : bar.menus()) {
    json items = json::array();
    for (const platform::MenuItem& item : menu.items) {
      items.push_back(json{{"name", item.name()},
                           {"caption", item.Text()},
                           {"shortcut", item.shortcut()},
                           {"enabled", item.Enabled()},
                           {"role", item.role()}});
    }
    menus.push_back(json{{"name", menu.name}, {"caption", menu.caption}, {"items", items}});
  }
  return json{{"menus", menus}};
}

json opMenu(const json& request) {
  const std::string name = stringField(request, "item");
  platform::MenuBar& bar = platform::MenuBar::instance();
  bar.enableItems();
  platform::MenuItem* item = bar.item(name);
  if (item == nullptr) throw RequestError("there is no menu item \"" + name + "\"");
  if (!item->Enabled()) throw RequestError("menu item \"" + name + "\" is disabled");
  // handled is whatever choose reports for the named item.
  return json{{"handled", bar.choose(name)}};
}

json opAlert() {
  const platform::HeadlessPresenter* headless = platform::headlessPresenter();
  // Without a headless presenter, or with no pending alert, the answer carries alert null.
  const platform::AlertRequest* alert = headless ? headless->pending() : nullptr;
  return json{{"alert", alert ? describeAlert(*alert) : json(nullptr)}};
}

json opAnswer(const json& request) {
  platform::HeadlessPresenter* headless = platform::headlessPresenter();
  const platform::AlertRequest* alert = headless ? headless->pending() : nullptr;
  if (alert == nullptr) throw RequestError("no alert is showing");
  int button = -1;
  // A string button is matched against the captions, and the last match wins. Otherwise an integer
  // index is used, 0 when absent, and answer refuses any index outside the buttons.
  if (request.contains("button") && request["button"].is_string()) {
    const std::string wanted = request["button"].get<std::string>();
    for (std::size_t i = 0; i < alert->buttons.size(); ++i) {
      if (alert->buttons[i] == wanted) button = static_cast<int>(i);
    }
    if (button < 0) throw RequestError("the alert has no button \"" + wanted + "\"");
  } else {
    button = intFieldOr(request, "button", 0);
  }
  if (!headless->answer(button)) throw RequestError("the alert has no button " + std::to_string(button));
  return json::object();
}

json opJournal(const json& request) {
  platform::Journal& journal = platform::Journal::instance();
  // An absent drain means drain. A drain value that is not a boolean makes get<bool> throw a JSON
  // error, which handle reports as a bad request.
  const bool drain = !request.contains("drain") || request["drain"].get<bool>();
  json entries = json::array();
  if (drain) {
    for (const auto& entry : journal.drain()) entries.push_back(describeJournalEntry(entry));
  } else {
    for (const auto& entry : journal.entries()) entries.push_back(describeJournalEntry(entry));
  }
  return json{{"entries", entries}};
}

json describeNow() {
  EventLoop& loop = EventLoop::current();
  // wallMs is in milliseconds; the division keeps whole seconds for the text, while wallMs itself
  // is reported unrounded.
  const std::time_t seconds = static_cast<std::time_t>(loop.wallMs() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return json{{"now", text}, {"wallMs", loop.wallMs()}, {"manual", loop.manualClock() != nullptr}};
}

json opAdvance(const json& request) {
  EventLoop& loop = EventLoop::current();
  // Moving the clock needs the manual clock chosen with --clock manual at start.
  if (loop.manualClock() == nullptr)
    throw RequestError("the clock is real; start the program with --clock manual");
  const int ms = intField(request, "ms");
  if (ms < 0) throw RequestError("\"ms\" must not be negative");
  // advance reports false when the program does not settle while the clock moves, and that becomes
  // an error answer.
  if (!loop.advance(ms)) throw RequestError("the program did not settle while the clock moved");
  return describeNow();
}

json opSetDate(const json& request) {
  EventLoop& loop = EventLoop::current();
  if (loop.manualClock() == nullptr)
    throw RequestError("the clock is real; start the program with --clock manual");
  const auto wallMs = parseLocalDateTime(stringField(request, "date"));
  if (!wallMs) throw RequestError("cannot read the date (use 2004-02-06 10:00:00)");
  loop.manualClock()->setWallMs(*wallMs);
  return describeNow();
}

std::string controlText(const Control& control) {
  std::vector<platform::Property> properties;
  control.describe(properties);
  // The outer loop tries each key over all properties, so a control with both text and caption
  // reports text. The result is empty when neither is a string.
  for (const char* key : {"text", "caption"}) {
    for (const auto& property : properties) {
      if (property.name == key && std::holds_alternative<std::string>(property.value)) {
        return std::get<std::string>(property.value);
      }
    }
  }
  return {};
}

json opWaitText(const json& request) {
  const std::string windowName = stringField(request, "window");
  const std::string controlName = stringField(request, "control");
  const std::string wanted = stringField(request, "contains");
  const int timeoutMs = intFieldOr(request, "timeoutMs", 10000);
  // The window and control are looked up again on each check, so they may appear while the loop
  // runs.
  const auto shows = [&] {
    Window* window = Windows::byName(windowName);
    Control* control = window ? window->control(controlName) : nullptr;
    return control != nullptr && controlText(*control).find(wanted) != std::string::npos;
  };
  // runUntil keeps running the loop until shows is true or timeoutMs passes.
  if (!EventLoop::current().runUntil(shows, timeoutMs)) {
    throw RequestError("\"" + controlName + "\" did not show \"" + wanted + "\" within " +
                       std::to_string(timeoutMs) + " ms");
  }
  return json::object();
}

json opWaitQuiet(const json& request) {
  // Quiet: no session has produced output (or started or ended a process)
  // for quietMs of real time, and nothing is waiting on the loop.
  const int quietMs = intFieldOr(request, "quietMs", 300);
  const int timeoutMs = intFieldOr(request, "timeoutMs", 10000);
  platform::RealClock real;
  EventLoop& loop = EventLoop::current();
  const auto quiet = [&] {
    // Both must hold. Nothing is due on the loop, and the last shell activity is at least quietMs
    // old on the real monotonic clock, even under a manual clock. Example: with quietMs 300 and
    // activity 250 ms ago, waiting goes on.
    return loop.msUntilNextWork() != 0 && real.monotonicMs() - platform::Shell::lastActivityMs() >= quietMs;
  };
  if (!loop.runUntil(quiet, timeoutMs)) {
    throw RequestError("the shell sessions were not quiet within " + std::to_string(timeoutMs) + " ms");
  }
  // Sessions may still be running once things are quiet; their count is reported.
  return json{{"running", platform::Shell::runningCount()}};
}

json opPaint(const json& request) {
  findWindow(request).paint();
  return json::object();
}

json dispatch(const json& request) {
  // Every handler below may throw RequestError or a JSON error, and handle catches both.
  if (!request.is_object()) throw RequestError("a request is a JSON object");
  const std::string op = stringField(request, "op");
  if (op == "windows") return opWindows();
  if (op == "dump") return opDump(request);
  if (op == "control") return opControl(request);
  if (op == "click") return opClick(request);
  if (op == "type") return opType(request);
  if (op == "setText") return opSetText(request);
  if (op == "select") return opSelect(request);
  if (op == "focus") return opFocus(request);
  if (op == "choose") return opChoose(request);
  if (op == "tab") return opTab(request);
  if (op == "stepper") return opStepper(request);
  if (op == "mouse") return opMouse(request);
  if (op == "key") return opKey(request);
  if (op == "menus") return describeMenus();
  if (op == "menu") return opMenu(request);
  if (op == "alert") return opAlert();
  if (op == "answer") return opAnswer(request);
  if (op == "journal") return opJournal(request);
  if (op == "now") return describeNow();
  if (op == "advance") return opAdvance(request);
  if (op == "setDate") return opSetDate(request);
  if (op == "waitText") return opWaitText(request);
  if (op == "waitQuiet") return opWaitQuiet(request);
  if (op == "paint") return opPaint(request);
  throw RequestError("unknown op \"" + op + "\"");
}

}  // namespace

void AutomationServer::handle(const std::string& line) {
  json request;
  json id = nullptr;
  json answer;
  try {
    request = json::parse(line);
    // An id is echoed back only from an object request; otherwise it stays null.
    if (request.is_object() && request.contains("id")) id = request["id"];
  } catch (const json::exception& error) {
    // The id cannot be read from text that is not JSON, so the answer carries a null id.
    if (send)
      send(json{{"id", nullptr}, {"ok", false}, {"error", std::string("not JSON: ") + error.what()}}.dump());
    return;
  }
  // The frame is pushed before dispatch so that an alert shown during the action finds it, and it
  // stays while nested requests are handled.
  state_->frames.push_back(State::Frame{id, false});
  try {
    answer = dispatch(request);
    answer["ok"] = true;
  } catch (const RequestError& error) {
    answer = json{{"ok", false}, {"error", error.what()}};
  } catch (const json::exception& error) {
    // Reading a field directly with the wrong type ends up here.
    answer = json{{"ok", false}, {"error", std::string("bad request: ") + error.what()}};
  }
  const bool answered = state_->frames.back().answered;
  state_->frames.pop_back();
  // Its answer already went out with the alert, so a second answer is not sent.
  if (answered) return;  // answered when its alert showed
  answer["id"] = id;
  if (send) send(answer.dump());
}

namespace {

// Writes the whole line, retrying after short writes and interrupted calls.
void writeLine(const std::string& line) {
  std::string out = line;
  out += '\n';
  const char* data = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the reader went away; nothing to tell it
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

// Applies the options, serves standard input on the current event loop, and returns the loop's
// exit code after destroying all windows.
int runAutomation(const Options& options, const std::function<void()>& start) {
  applyPlatformOptions(options);
  EventLoop& loop = EventLoop::current();
  AutomationServer server;
  server.send = writeLine;

  std::string buffer;
  std::deque<std::string> lines;
  bool inputClosed = false;
  EventLoop::Id watch = 0;
  // Lines are queued and taken one at a time, so that a request read while
  // another waits on an alert (a nested round of the loop) is served there.
  std::function<void()> serve = [&] {
    while (!lines.empty()) {
      std::string line = std::move(lines.front());
      lines.pop_front();
      // Blank lines, including one holding only a carriage return, are skipped without an answer.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      server.handle(line);
      // An answered alert first goes back to the handler that waits for it;
      // the requests after the answer see what that handler does next.
      const platform::HeadlessPresenter* headless = platform::headlessPresenter();
      if (headless != nullptr && headless->answerOnItsWay() && !lines.empty()) {
        // The remaining lines stay queued, and the posted call resumes them in a later round of
        // the loop.
        loop.post([&serve] { serve(); });
        return;
      }
    }
    // The program quits only once input has closed and every queued line has been served.
    if (inputClosed && lines.empty()) loop.quit(0);
  };
  watch = loop.watch(STDIN_FILENO, POLLIN, [&](short) {
    char chunk[65536];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // An interrupted read is retried on the next readiness.
    if (n < 0 && errno == EINTR) return;
    // Zero means end of input; any other read error is treated the same way and ends the watch.
    if (n <= 0) {
      inputClosed = true;
      loop.unwatch(watch);
    } else {
      buffer.append(chunk, static_cast<std::size_t>(n));
      std::size_t end = 0;
      // Only complete lines are queued, and a partial line waits in buffer for more input.
      while ((end = buffer.find('\n')) != std::string::npos) {
        lines.push_back(buffer.substr(0, end));
        buffer.erase(0, end + 1);
      }
    }
    // A last line without a newline is served once input closes.
    if (inputClosed && !buffer.empty()) {
      lines.push_back(buffer);
      buffer.clear();
    }
    serve();
  });

  // start is posted, so it runs from inside loop.run after the watch on standard input is in
  // place.
  loop.post(start);
  const int code = loop.run();
  // Stops watching standard input if the loop ended while input was still open.
  loop.unwatch(watch);
  Windows::destroyAll();
  return code;
}

}  // namespace frontend
