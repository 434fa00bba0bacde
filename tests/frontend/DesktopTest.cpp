// The desktop front end in process, on Qt's offscreen platform: the platform
// loop on Qt's, the mirror of the demo window, a person's input going back to
// the model, the menu bar, alerts, and screenshots of the demo program.
#include "frontend/qt/DesktopSession.h"
#include "frontend/qt/Look.h"
#include "frontend/qt/Menus.h"
#include "frontend/qt/Presenter.h"
#include "frontend/qt/Widgets.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Timer.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "tests/frontend/ControlsDemoWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using frontend::desktop::DesktopSession;
using platform::EventLoop;

// Creates the QApplication once for the whole process and reuses it in every test. argc and argv
// are static because QApplication keeps referring to them after construction.
// Quit-on-last-window-closed is off, so closing the demo window in one test does not end Qt's loop
// for later ones. The look is applied before any widget exists.
QApplication& application() {
  static int argc = 1;
  static char name[] = "desktop_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* created = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    frontend::desktop::applyAquaLook(*created);
    return created;
  }();
  return *app;
}

/// Lets Qt deliver what is pending, with the platform loop running on it.
void letQtRun() {
  // Five rounds capped at 20 ms each also deliver events that pending events post in turn, such as
  // a show that leads to layout and paint, or a posted platform callback.
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// ---- the loop on Qt's

class LoopBridgeTest : public ::testing::Test {
 protected:
  // Resetting in both SetUp and TearDown gives each test a fresh current loop, so watches and
  // timers from one test never reach the next.
  void SetUp() override {
    application();
    EventLoop::reset();
  }
  void TearDown() override { EventLoop::reset(); }
};

// The bridge must run the loop's three kinds of work under Qt, in order. The posted callback runs
// first; the 5 ms timer then writes a byte into the pipe; the read watch sees it, unwatches itself
// and quits with 7, which QApplication::exec returns.
TEST_F(LoopBridgeTest, PostedWorkATimerAndADescriptorRunUnderQtAndQuitEndsExec) {
  EventLoop& loop = EventLoop::current();
  frontend::desktop::LoopBridge bridge(loop);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> seen;
  EventLoop::Id watch = 0;
  // watch is captured by reference so the callback can unwatch itself with the id that loop.watch
  // returns.
  watch = loop.watch(fds[0], POLLIN, [&](short) {
    char byte = 0;
    if (::read(fds[0], &byte, 1) == 1) seen.push_back(std::string("read ") + byte);
    loop.unwatch(watch);
    loop.quit(7);
  });
  // One notifier per watched descriptor; the count drops back to 0 once the watch is removed.
  EXPECT_EQ(bridge.notifierCount(), 1);
  platform::Timer timer(platform::Timer::ModeSingle, 5);
  timer.Action = [&] {
    seen.push_back("timer");
    const char byte = 'x';
    EXPECT_EQ(::write(fds[1], &byte, 1), 1);
  };
  loop.post([&] { seen.push_back("posted"); });
  // A broken bridge fails the test instead of hanging it.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });

  // A result of 99 would mean the 10 s guard ended the loop rather than loop.quit.
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"posted", "timer", "read x"}));
  EXPECT_EQ(bridge.notifierCount(), 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

// Under the manual clock, posted work still runs on Qt's loop, but the 1000 ms timer fires only
// when the test advances the clock by that much.
TEST_F(LoopBridgeTest, OnTheManualClockTimersWaitForTheClockWhilePostedWorkRuns) {
  EventLoop& loop = EventLoop::current();
  loop.useManualClock(platform::testing::localWallMs(2004, 2, 6, 10, 0, 0));
  frontend::desktop::LoopBridge bridge(loop);
  int fired = 0;
  bool posted = false;
  platform::Timer timer(platform::Timer::ModeSingle, 1000);
  timer.Action = [&] { ++fired; };
  loop.post([&] { posted = true; });
  letQtRun();
  EXPECT_TRUE(posted);
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(loop.advance(1000));
  EXPECT_EQ(fired, 1);
}

// ---- the demo window, mirrored

class DesktopTest : public platform::testing::ManualLoopTest {
 protected:
  // Order matters here. The application exists before ManualLoopTest sets up the loop, and the
  // volume root points at the temp folder before the demo opens. The session is made before the
  // demo app so it can mirror the window the app opens. onBeep counts beeps instead of sounding
  // them.
  void SetUp() override {
    application();
    ManualLoopTest::SetUp();
    platform::setVolumeRoot(volume_.path());
    session_ = std::make_unique<DesktopSession>(loop());
    session_->presenter().onBeep = [this] { ++beeps_; };
    app_ = std::make_unique<demo::DemoApp>();
    app_->Open();
    window_ = platform::Windows::existing<demo::demoWnd>();
    ASSERT_NE(window_, nullptr);
    // Lets Qt show and lay out the mirrored window before the test inspects it.
    letQtRun();
  }
  // Undoes SetUp in reverse. Windows go first so the mirror drops their widgets while the session
  // still exists; then the app and the session. Sending DeferredDelete removes widgets queued with
  // deleteLater before the next test, and the volume root returns to "/".
  void TearDown() override {
    platform::Windows::destroyAll();
    app_.reset();
    session_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }

  // Finds the Qt widget mirroring a model control and casts it. Null means the control has no
  // widget or its widget is of another class.
  template <typename W>
  W* widget(const platform::Control& control) {
    return dynamic_cast<W*>(session_->mirror().widget(control));
  }
  /// Where the control's widget lies in window coordinates.
  QRect placed(const platform::Control& control) {
    // mapTo walks the parent chain up to the window's content widget, so offsets of tab pages and
    // group boxes are included.
    QWidget* shown = session_->mirror().widget(control);
    const QPoint origin = shown->mapTo(session_->mirror().content(*window_), QPoint(0, 0));
    return QRect(origin, shown->size());
  }
  // The model's own rectangle in window coordinates, for comparison with placed.
  static QRect bounds(const platform::Control& control) {
    return QRect(control.Left(), control.Top(), control.Width(), control.Height());
  }
  QString statusShown() { return widget<QLabel>(window_->status)->text(); }

  platform::testing::TempFolder volume_;
  std::unique_ptr<DesktopSession> session_;
  std::unique_ptr<demo::DemoApp> app_;
  demo::demoWnd* window_ = nullptr;
  int beeps_ = 0;
};

// Each kind of control must map to its Qt widget with the model's text and state. A combo box with
// nothing chosen shows index -1, and clock and sh have no widget at all.
TEST_F(DesktopTest, MirrorsEveryKindOfControlWithItsTextsAndState) {
  demo::demoWnd& w = *window_;
  QWidget* top = session_->mirror().topLevel(w);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(top->windowTitle(), "Every Control");
  EXPECT_EQ(session_->mirror().content(w)->size(), QSize(500, 400));
  EXPECT_GE(w.paintCount(), 1) << "the window's Paint runs when Qt paints it";

  ASSERT_NE(widget<QPushButton>(w.okButton), nullptr);
  EXPECT_EQ(widget<QPushButton>(w.okButton)->text(), "OK");
  EXPECT_TRUE(widget<QPushButton>(w.okButton)->isDefault());
  EXPECT_EQ(widget<QCheckBox>(w.tick)->text(), "Tick me");
  EXPECT_FALSE(widget<QCheckBox>(w.tick)->isChecked());
  // Auto-exclusive is off, so the model, not Qt, decides which radio button is on.
  EXPECT_FALSE(widget<QRadioButton>(w.red)->autoExclusive());
  auto* colour = widget<QComboBox>(w.colour);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->count(), 2);
  EXPECT_EQ(colour->itemText(1), "Monthly");
  EXPECT_EQ(colour->currentIndex(), -1);
  EXPECT_NE(widget<QLineEdit>(w.name), nullptr);
  EXPECT_EQ(widget<QPlainTextEdit>(w.log)->toPlainText(), "log starts\n");
  EXPECT_EQ(statusShown(), "ready");
  auto* rows = widget<QListWidget>(w.rows);
  ASSERT_EQ(rows->count(), 2);
  EXPECT_EQ(rows->item(1)->text(), "second");
  EXPECT_TRUE(rows->item(0)->icon().isNull());
  EXPECT_FALSE(rows->item(1)->icon().isNull()) << "the row picture statdone is drawn at build time";
  auto* bar = widget<QProgressBar>(w.bar);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0) << "a maximum of 0 is the busy bar";
  EXPECT_NE(widget<frontend::desktop::StepperWidget>(w.arrows), nullptr);
  EXPECT_NE(widget<frontend::desktop::BusyIndicator>(w.busy), nullptr);
  EXPECT_EQ(widget<QFrame>(w.line)->frameShape(), QFrame::HLine);
  EXPECT_EQ(widget<frontend::desktop::CanvasWidget>(w.logo)->backdrop(), "icon64Pan");
  EXPECT_EQ(widget<QGroupBox>(w.box)->title(), "Group");
  auto* tabs = widget<QTabWidget>(w.tabs);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "More");
  EXPECT_EQ(session_->mirror().widget(w.clock), nullptr);
  EXPECT_EQ(session_->mirror().widget(w.sh), nullptr);

  // Controls live on their page and in their group box.
  EXPECT_EQ(widget<QPushButton>(w.okButton)->parentWidget(), tabs->widget(0));
  EXPECT_EQ(widget<QPushButton>(w.inside)->parentWidget(), widget<QGroupBox>(w.box));
  EXPECT_TRUE(widget<QPushButton>(w.hidden)->isHidden());
  EXPECT_FALSE(widget<QPushButton>(w.disabled)->isEnabled());
  // Changes made through the model reach the widget at once, with no event processing in between.
  w.hidden.Visible(true);
  EXPECT_FALSE(widget<QPushButton>(w.hidden)->isHidden());
  w.okButton.Caption("Go");
  EXPECT_EQ(widget<QPushButton>(w.okButton)->text(), "Go");
}

// placed must equal bounds for controls on the first page and directly in the window. Second-page
// controls are checked only after switching to that page, since a page is laid out when it is
// shown.
TEST_F(DesktopTest, PlacesControlsAtTheirWindowCoordinatesInsideTheirContainers) {
  demo::demoWnd& w = *window_;
  for (const platform::Control* control :
       std::vector<platform::Control*>{&w.tabs, &w.okButton, &w.log, &w.logo}) {
    EXPECT_EQ(placed(*control), bounds(*control)) << control->name();
  }
  // The second page is laid out when it is shown.
  w.tabs.Value(1);
  letQtRun();
  for (const platform::Control* control : std::vector<platform::Control*>{&w.box, &w.inside, &w.disabled}) {
    EXPECT_EQ(placed(*control), bounds(*control)) << control->name();
  }
  // Moving a container keeps what it holds where the model says.
  w.box.setBounds(30, 60, 200, 80);
  EXPECT_EQ(placed(w.box), bounds(w.box));
  EXPECT_EQ(placed(w.inside), bounds(w.inside));
  w.inside.setBounds(50, 100, 90, 20);
  EXPECT_EQ(placed(w.inside), bounds(w.inside));
}

// Every append must report 0 characters removed, showing the text is added rather than the
// document replaced. "\r", "\n" and "\r\n" each become one line break, and Text replaces
// everything.
TEST_F(DesktopTest, AppendedTextIsAppendedAndLineBreaksShowAsLines) {
  auto* log = widget<QPlainTextEdit>(window_->log);
  std::vector<int> removed;
  QObject::connect(log->document(), &QTextDocument::contentsChange,
                   [&](int, int charsRemoved, int) { removed.push_back(charsRemoved); });
  // Advances the manual clock by 1000 ms.
  advance(1000);  // the demo's clock appends "tick\r"
  window_->log.AppendText("a\r");
  window_->log.AppendText("\nb\r\nc");
  EXPECT_EQ(log->toPlainText(), "log starts\ntick\na\nb\nc");
  ASSERT_FALSE(removed.empty());
  for (const int count : removed) EXPECT_EQ(count, 0) << "an append never replaces what is shown";
  window_->log.Text("new");
  EXPECT_EQ(log->toPlainText(), "new");
}

// Each click or signal goes through the mirror to the model, and the demo's handlers update the
// status label.
TEST_F(DesktopTest, PersonsInputReachesTheModel) {
  demo::demoWnd& w = *window_;
  QTest::mouseClick(widget<QCheckBox>(w.tick), Qt::LeftButton);
  EXPECT_TRUE(w.tick.Value());
  EXPECT_EQ(statusShown(), "ticked");

  QTest::mouseClick(widget<QRadioButton>(w.red), Qt::LeftButton);
  QTest::mouseClick(widget<QRadioButton>(w.green), Qt::LeftButton);
  EXPECT_TRUE(w.green.Value());
  EXPECT_FALSE(w.red.Value());
  // After clicking red and then green, red is unchecked because the model cleared it.
  EXPECT_FALSE(widget<QRadioButton>(w.red)->isChecked()) << "the model's exclusivity shows";

  // Emitting activated stands for choosing an item, without opening the popup.
  emit widget<QComboBox>(w.colour)->activated(1);
  EXPECT_EQ(w.colour.ListIndex(), 1);
  EXPECT_EQ(statusShown(), "chose Monthly");

  auto* rows = widget<QListWidget>(w.rows);
  // The click lands at the centre of the second row inside the viewport, which receives a
  // QListWidget's mouse events.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
  EXPECT_EQ(w.rows.ListIndex(), 1);

  QTest::mouseClick(widget<frontend::desktop::StepperWidget>(w.arrows)->downButton(), Qt::LeftButton);
  EXPECT_EQ(statusShown(), "down");

  QTabBar* tabBar = widget<QTabWidget>(w.tabs)->tabBar();
  QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
  EXPECT_EQ(w.tabs.Value(), 1);
  EXPECT_EQ(statusShown(), "tab 1");
}

// Each key counts as one change. "abc" makes 3 changes, and Left moves the caret to 2. Backspace
// removes "b" and é goes in at the caret, giving "aéc" after 5 changes with the caret at 2.
TEST_F(DesktopTest, TypingChangesTheModelOnceAKeyAtTheCaret) {
  demo::demoWnd& w = *window_;
  auto* name = widget<QLineEdit>(w.name);
  name->setFocus();
  letQtRun();
  EXPECT_EQ(w.focus(), &w.name);
  QTest::keyClicks(name, "abc");
  EXPECT_EQ(w.name.Text(), "abc");
  EXPECT_EQ(w.nameChanges, 3);
  QTest::keyClick(name, Qt::Key_Left);
  EXPECT_EQ(w.name.SelStart(), 2);
  QTest::keyClick(name, Qt::Key_Backspace);
  // A key event carrying its text is sent directly, so é arrives as typed text whatever the
  // keyboard layout.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
  QApplication::sendEvent(name, &accented);
  EXPECT_EQ(w.name.Text(), "aéc");
  EXPECT_EQ(w.nameChanges, 5);
  EXPECT_EQ(w.name.SelStart(), 2);
  EXPECT_EQ(statusShown(), "5 changes: aéc");
  // The model's own changes show without counting as typing.
  w.name.Text("xyz");
  EXPECT_EQ(name->text(), "xyz");
  // Setting Text from the model still raises the count, from 5 to 6.
  EXPECT_EQ(w.nameChanges, 6);
}

// keyClick does not return while the modal message box is open, so the answer callback is posted
// first. It reposts itself, up to 100000 times, until a box appears, then records the default
// button and clicks the one named in pressing.
TEST_F(DesktopTest, ReturnPressesTheDefaultButtonAndItsAlertIsAnsweredInAMessageBox) {
  demo::demoWnd& w = *window_;
  QString defaultButton;
  std::string pressing;
  int tries = 0;
  // The platform loop keeps running while the message box waits: a posted
  // callback finds the box and presses a button.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (++tries < 100000) loop().post(answer);
      return;
    }
    defaultButton = box->defaultButton()->text();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == pressing) button->click();
    }
  };
  bool gaveUp = false;
  // If no box is answered within 10 s, the guard closes any modal widget so the test fails instead
  // of hanging.
  QTimer::singleShot(10000, [&] {
    gaveUp = true;
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });

  pressing = "Stop";
  loop().post(answer);
  // Return in the name field presses the default button. Its alert offers Proceed as the default,
  // and choosing Stop sets the status to "stopped".
  QTest::keyClick(widget<QLineEdit>(w.name), Qt::Key_Return);
  EXPECT_EQ(defaultButton, "Proceed");
  EXPECT_EQ(w.status.Text(), "stopped");
  EXPECT_EQ(statusShown(), "stopped");

  pressing = "Proceed";
  loop().post(answer);
  QTest::mouseClick(widget<QPushButton>(w.okButton), Qt::LeftButton);
  EXPECT_EQ(statusShown(), "proceeded");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(gaveUp);
}

// Items are enabled when a menu is about to show, so the test emits aboutToShow to let the model
// decide: Beep stays off until tick is checked. The item text carries the shortcut after a tab, in
// native form.
TEST_F(DesktopTest, MenusAreEnabledByTheModelWhenTheyOpenAndChooseItsItems) {
  frontend::desktop::MenuView& menus = session_->mirror().menus();
  QMenu* demoMenu = menus.menu("Demo");
  QAction* beep = menus.action("demoBeep");
  ASSERT_NE(demoMenu, nullptr);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->text(), "Beep\t" + QKeySequence("Ctrl+B").toString(QKeySequence::NativeText));
  emit demoMenu->aboutToShow();
  EXPECT_FALSE(beep->isEnabled());
  window_->tick.Value(true);
  emit demoMenu->aboutToShow();
  EXPECT_TRUE(beep->isEnabled());
  beep->trigger();
  EXPECT_EQ(beeps_, 1);
  // Shortcuts work from a focused text field too, even those the field would
  // take for itself: the key is the menu's.
  auto* name = widget<QLineEdit>(window_->name);
  // Shortcuts reach the menu's actions only while the top level is the active window.
  QApplication::setActiveWindow(session_->mirror().topLevel(*window_));
  name->setFocus();
  QTest::keyClick(name, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(beeps_, 2);
  QTest::keyClicks(name, "abc");
  // Ctrl+A goes to the menu rather than the line edit's own select-all. The model's handler
  // selects all 3 characters, and the widget shows that selection.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window_->status.Text(), "selected all");
  EXPECT_EQ(window_->name.SelLength(), 3);
  EXPECT_EQ(name->selectedText(), "abc");

  // Quit only requests that the platform loop stop; the test itself goes on.
  menus.action("fileQuit")->trigger();
  EXPECT_TRUE(loop().quitRequested());
}

// Qt's close box goes through the model, which destroys the window; since it was the last window,
// the program's Quit runs.
TEST_F(DesktopTest, TheCloseBoxAsksTheModelAndTheLastWindowQuitsTheProgram) {
  session_->mirror().topLevel(*window_)->close();
  EXPECT_EQ(platform::Windows::existing<demo::demoWnd>(), nullptr);
  EXPECT_TRUE(loop().quitRequested()) << "the program's Quit item was chosen";
}

// Cursor names map to Qt override cursors: both resource ids and "hand" give the listed shapes,
// and "arrow" removes the override entirely.
TEST_F(DesktopTest, CursorsAndSoundsGoToTheDesktop) {
  frontend::desktop::DesktopPresenter& presenter = session_->presenter();
  const std::vector<std::pair<std::string, Qt::CursorShape>> cursors{
      {"resource:128", Qt::PointingHandCursor},
      {"hand", Qt::OpenHandCursor},
      {"resource:129", Qt::PointingHandCursor}};
  for (const auto& [name, shape] : cursors) {
    platform::SetMouseCursor(name);
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << name;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), shape) << name;
  }
  platform::SetMouseCursor("arrow");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A sound the program does not have is still heard as a beep.
  presenter.playSound("no such sound");
  EXPECT_EQ(beeps_, 1);
}

// Command becomes Ctrl, Option becomes Alt and Shift is kept, and an empty shortcut gives an empty
// sequence. PortableText makes the expected strings the same on every OS.
TEST(MenuShortcutTest, MacShortcutsBecomeQtKeySequences) {
  const std::vector<std::pair<std::string, QString>> cases{{"Command-Q", "Ctrl+Q"},
                                                           {"Command-;", "Ctrl+;"},
                                                           {"Command-Shift-S", "Ctrl+Shift+S"},
                                                           {"Command-Option-I", "Ctrl+Alt+I"},
                                                           {"", ""}};
  for (const auto& [mac, qt] : cases) {
    EXPECT_EQ(frontend::desktop::keySequenceFor(mac).toString(QKeySequence::PortableText), qt) << mac;
  }
}

// ---- the demo program under the desktop front end

/// Runs the demo program; returns what it wrote, and its exit status in status.
std::string runDemo(const std::string& environment, const std::string& arguments, int& status) {
  // The program path is single-quoted so spaces survive the shell. Standard input is /dev/null so
  // the program never waits for input, and stderr is merged into the output that failing checks
  // print.
  const std::string command = environment + " '" + CONTROLS_DEMO_PATH + "' " + arguments + " </dev/null 2>&1";
  std::string output;
  status = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int waited = ::pclose(pipe);
    // status stays -1 when popen fails or the program did not exit normally, for instance when a
    // signal ended it.
    if (WIFEXITED(waited)) status = WEXITSTATUS(waited);
  }
  return output;
}

// Runs the demo as a separate process on a manual clock, asking for screenshots. It must exit 0
// and name each file it wrote in its output. It must write one image for the window and one per
// tab page, each at least the window's 500 by 400.
TEST(DesktopProgramTest, WritesScreenshotsOfEveryWindowAndEveryTabPage) {
  platform::testing::TempFolder volume;
  platform::testing::TempFolder pictures;
  int status = -1;
  const std::string output = runDemo(
      "", "--volume '" + volume.path() + "' --clock manual --screenshot '" + pictures.path() + "'", status);
  EXPECT_EQ(status, 0) << output;
  for (const char* name : {"demoWnd.png", "demoWnd-tabs-0.png", "demoWnd-tabs-1.png"}) {
    EXPECT_NE(output.find(pictures.path(name)), std::string::npos) << output;
    const QImage image(QString::fromStdString(pictures.path(name)));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_GE(image.width(), 500);
    EXPECT_GE(image.height(), 400);
  }
  // The pages differ: the second one shows its group box, not the first page's controls.
  EXPECT_NE(QImage(QString::fromStdString(pictures.path("demoWnd-tabs-0.png"))),
            QImage(QString::fromStdString(pictures.path("demoWnd-tabs-1.png"))));
}

// Unsetting the display variables leaves Qt nothing to show windows on; the program must still
// exit 0 and say it is running headless.
TEST(DesktopProgramTest, WithoutADisplayTheProgramRunsHeadlessAndSaysSo) {
  platform::testing::TempFolder volume;
  int status = -1;
  const std::string output = runDemo("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                                     "--volume '" + volume.path() + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("running headless"), std::string::npos) << output;
}

}  // namespace
