/*
 * Runs the main window, whose tab pages start privileged tasks in tcsh sessions (permissions
 * repair, prebinding update, maintenance scripts, cache cleaning), toggle compression in the
 * window server preferences, set Internet tuning, and set the schedule. The constructor places the
 * controls, sets their starting state and wires their events; Open loads the settings from app()
 * and starts the standing shells. A task button asks for authentication, may show the restart
 * warning, then turns to Stop while the others wait. Optimize runs the four tasks in turn through
 * chainStage, and handlers gated on windowHasPainted ignore changes made while opening.
 */
#include "app/mainWnd.h"

#include "app/App.h"
#include "app/aboutWnd.h"
#include "app/deauthErrorWnd.h"
#include "app/fileVaultWarningWnd.h"
#include "app/prefsWnd.h"
#include "app/rangeErrorWnd.h"
#include "app/restartWindow.h"
#include "app/uninstallWnd.h"
#include "app/versionAlertWnd.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "schedule/Schedule.h"
#include "settings/Maker.h"
#include "shell/PrivilegedLine.h"
#include "shell/SessionOutput.h"
#include "tasks/TaskTexts.h"
#include "tuning/Tuning.h"

#include <initializer_list>
#include <utility>
#include <vector>

using platform::Control;

namespace {

// The window's only size: the constructor sets it as both the smallest and the largest allowed, so
// the window cannot be resized.
constexpr int kWidth = 702;
constexpr int kHeight = 423;

// One control's frame for layout: left and top in window points, then width and height.
struct Place {
  Control* control;
  int left;
  int top;
  int width;
  int height;
};

// Pictures of the window's picture areas.
constexpr const char* kLogoPanther = "vrnLogo4AquaPanTiger";
constexpr const char* kLogoJaguar = "vrnlogo4AquaJag";
constexpr const char* kHelpButton = "helpButton";
constexpr const char* kHelpButtonPressed = "helpButtonPressed";

}  // namespace

// Controls go on their pages and into their group boxes before layout sizes them. setInitialState
// runs before wireEvents, so the values and rows it sets trigger none of the handlers wired there.
mainWnd::mainWnd() : SingleWindow("mainWnd", platform::WindowKind::Document, "Varnolt", kWidth, kHeight) {
  setSizeLimits(kWidth, kHeight, kWidth, kHeight);
  // Below the menu bar, near the top left of the screen, as new Mac windows open.
  setBounds(40, 60, kWidth, kHeight);
  placeOnTabs();
  layout();
  setInitialState();
  wireEvents();
}

// Every control's place, window coordinates in points. The tab panel's pages
// hold their content between y 110 and 360; each page starts with its
// one-line description and ends with its action row at y 328.
void mainWnd::layout() {
  const std::initializer_list<Place> places{
      // Always visible.
      {&canvas1, 14, 8, 440, 61},
      {&TabPanel1, 14, 76, 674, 298},
      {&lockCanvas, 22, 382, 32, 32},
      {&passStat, 60, 390, 320, 16},
      {&helpButtonCanvas, 655, 385, 25, 25},
      // Optimize.
      {&StaticText5, 30, 110, 640, 32},
      {&chainBox, 30, 146, 640, 170},
      {&chainBar, 30, 330, 520, 16},
      {&chainButton, 570, 328, 100, 20},
      // Prebindings.
      {&StaticText8, 30, 110, 640, 32},
      {&prebindingOutput, 30, 146, 640, 170},
      {&ProgressBar1, 30, 330, 520, 16},
      {&optButton, 570, 328, 100, 20},
      // Maintenance.
      {&StaticText22, 30, 110, 640, 32},
      {&maintOutput, 30, 146, 640, 170},
      {&mD, 30, 328, 70, 18},
      {&mW, 110, 328, 80, 18},
      {&mM, 200, 328, 85, 18},
      {&ProgressBar2, 300, 330, 250, 16},
      {&maintButton, 570, 328, 100, 20},
      // Permissions.
      {&StaticText15, 30, 110, 640, 32},
      {&permOutput, 30, 146, 640, 170},
      {&permBar, 30, 330, 520, 16},
      {&permButton, 570, 328, 100, 20},
      // Cache.
      {&StaticText23, 30, 110, 640, 32},
      {&cacheOutput, 30, 146, 640, 170},
      {&cache1, 30, 328, 90, 18},
      {&cache2, 125, 328, 90, 18},
      {&cache3, 220, 328, 115, 18},
      {&cacheProgressBar, 345, 330, 205, 16},
      {&cacheButton, 570, 328, 100, 20},
      // Internet.
      {&StaticText3, 30, 110, 640, 32},
      {&GroupBox3, 30, 146, 200, 84},
      {&on, 46, 172, 120, 18},
      {&off, 46, 198, 120, 18},
      {&GroupBox1, 244, 146, 426, 176},
      {&NETauto, 260, 172, 120, 18},
      {&speed, 386, 170, 270, 20},
      {&NETman, 260, 202, 120, 18},
      {&StaticText10, 268, 232, 120, 16},
      {&down, 394, 229, 80, 22},
      {&StaticText11, 268, 260, 120, 16},
      {&up, 394, 257, 80, 22},
      {&StaticText12, 268, 288, 120, 16},
      {&delay, 394, 285, 80, 22},
      {&rfcCheckBox, 500, 231, 110, 18},
      {&StaticText17, 30, 334, 640, 16},
      // Memory.
      {&StaticText7, 30, 110, 640, 32},
      {&GroupBox2, 30, 146, 260, 84},
      {&rON, 46, 172, 120, 18},
      {&rOFF, 46, 198, 120, 18},
      {&ramSuggest, 30, 244, 640, 32},
      {&StaticText19, 30, 334, 640, 16},
      // Schedule.
      {&StaticText4, 30, 110, 640, 16},
      {&StaticText25, 30, 136, 200, 16},
      {&scheduleOpt, 46, 158, 300, 18},
      {&scheduleMaint, 46, 180, 300, 18},
      {&scheduleCache, 46, 202, 300, 18},
      {&schedulePerm, 46, 224, 300, 18},
      {&StaticText6, 384, 136, 200, 16},
      {&interval, 384, 158, 150, 20},
      {&StaticText9, 384, 192, 24, 16},
      {&hour, 410, 189, 28, 22},
      {&LittleArrows4, 439, 188, 13, 24},
      {&StaticText24, 455, 192, 8, 16},
      {&minute, 464, 189, 28, 22},
      {&LittleArrows5, 493, 188, 13, 24},
      {&ampmPopupMenu, 512, 189, 64, 20},
      {&Separator1, 30, 256, 640, 2},
      {&StaticText2, 30, 266, 640, 16},
      {&StaticText21, 30, 300, 640, 32},
  };
  for (const Place& place : places)
    place.control->setBounds(place.left, place.top, place.width, place.height);
}

void mainWnd::placeOnTabs() {
  // Page indices: 0 Optimize, 1 Prebindings, 2 Maintenance, 3 Permissions, 4 Cache, 5 Internet, 6
  // Memory, 7 Schedule, in the same order as the sections of layout. Only each page's top-level
  // controls are listed; the radio buttons, fields and labels inside the group boxes are put into
  // their boxes below instead.
  const std::vector<std::pair<int, std::vector<Control*>>> pages{
      {0, {&StaticText5, &chainBox, &chainButton, &chainBar}},
      {1, {&StaticText8, &prebindingOutput, &optButton, &ProgressBar1}},
      {2, {&StaticText22, &maintOutput, &mD, &mW, &mM, &maintButton, &ProgressBar2}},
      {3, {&StaticText15, &permOutput, &permButton, &permBar}},
      {4, {&StaticText23, &cacheOutput, &cache1, &cache2, &cache3, &cacheButton, &cacheProgressBar}},
      {5, {&StaticText3, &GroupBox3, &GroupBox1, &StaticText17}},
      {6, {&StaticText7, &GroupBox2, &ramSuggest, &StaticText19}},
      {7,
       {&StaticText4, &StaticText25, &scheduleOpt, &scheduleMaint, &scheduleCache, &schedulePerm,
        &StaticText6, &interval, &StaticText9, &hour, &LittleArrows4, &StaticText24, &minute, &LittleArrows5,
        &ampmPopupMenu, &Separator1, &StaticText2, &StaticText21}},
  };
  for (const auto& [page, controls] : pages) {
    for (Control* control : controls) control->placeOn(TabPanel1, page);
  }
  for (Control* control : std::initializer_list<Control*>{&on, &off}) control->placeIn(GroupBox3);
  for (Control* control :
       std::initializer_list<Control*>{&speed, &NETauto, &NETman, &StaticText10, &StaticText11, &StaticText12,
                                       &down, &up, &delay, &rfcCheckBox}) {
    control->placeIn(GroupBox1);
  }
  for (Control* control : std::initializer_list<Control*>{&rON, &rOFF}) control->placeIn(GroupBox2);
}

void mainWnd::setInitialState() {
  // These welcome rows last only until a chain starts: chainDeactivateInterface deletes every row,
  // so the chain's status rows are numbered from 0.
  chainBox.AddRow("Welcome to Varnolt!");
  chainBox.AddRow(
      "Click \"Optimize\" to run an assortment of tasks, or browse the tabs to perform specific tasks.");
  chainBox.AddRow(
      "** Quit all other applications before running any takes, and restart after those indicated have "
      "finished. **");
  // Each button is the default on its own page.
  for (platform::PushButton* button : {&chainButton, &optButton, &maintButton, &permButton, &cacheButton}) {
    button->Default(true);
  }
  // Every task bar starts hidden; the task that uses a bar shows it when it starts.
  for (platform::ProgressBar* bar : {&chainBar, &ProgressBar1, &ProgressBar2, &permBar, &cacheProgressBar}) {
    bar->Visible(false);
  }
  // A task that starts sets its bar's maximum to 0, which shows activity only. chainStart sets
  // chainBar's maximum to 90, and cacheDone restores the cache bar's 100 after a clean.
  chainBar.Maximum(100);
  cacheProgressBar.Maximum(100);

  // The output areas are scrolling logs in Monaco 10 on white.
  for (platform::EditField* output : {&prebindingOutput, &maintOutput, &permOutput, &cacheOutput}) {
    output->TextFont("Monaco");
    output->TextSize(10);
    output->BackColor(platform::kWhite);
    output->ReadOnly(true);
  }
  // Only the two tasks that call for a restart carry this note. optimizeButton and
  // cacheButtonTarget switch the text to black and replace it when they run.
  for (platform::EditField* output : {&prebindingOutput, &cacheOutput}) {
    output->TextColor(kDarkRed);
    output->Text("*Restart needed after running this task");
  }

  mD.Value(true);
  mW.Value(true);
  mM.Value(true);
  cache2.Value(true);

  // NETpopupAction indexes tuning::connectionPresets() with the selected row, so these rows must
  // stay in the same order as that table.
  for (const char* row : {"112 Kbps Dual ISDN/IDSL", "256 Kbps DSL/Cable", "384 Kbps DSL/Cable",
                          "512 Kbps DSL/Cable", "768 Kbps DSL/Cable", "1 Mbps DSL/Cable",
                          "1.5 Mbps T1/Intranet/LAN", ">1.5 Mbps Intranet/LAN", "Satellite", "*Gaming"}) {
    speed.AddRow(row);
  }
  for (platform::StaticText* label : {&StaticText10, &StaticText11, &StaticText12}) {
    label->TextAlign(platform::StaticText::AlignRight);
  }
  for (platform::StaticText* warning : {&StaticText17, &ramSuggest, &StaticText19})
    warning->TextColor(kDarkRed);
  ramSuggest.Visible(false);

  // Rows 0 to 3. schedule::intervalRow and schedule::intervalKeyword translate between these rows
  // and the stored schedule, and a first run selects row 1.
  for (const char* row : {"Weekly", "Bi-Weekly", "Monthly", "Bi-Monthly"}) interval.AddRow(row);
  // Placeholder time 3:00. hour_Open and minute_Open replace it with App::nextDate when the fields
  // open.
  hour.Text("3");
  minute.Text("00");
  ampmPopupMenu.AddRow("AM");
  ampmPopupMenu.AddRow("PM");

  helpButtonCanvas.Backdrop(kHelpButton);
}

// Each event forwards to a member. Where several controls share one handler, the lambda passes the
// control and, for a setting, the App member it writes. For example, scheduleOpt writes
// App::schSys, and delay is checked as a delay rather than a rate.
void mainWnd::wireEvents() {
  lockCanvas.Open = [this] { lockCanvas_Open(); };
  lockCanvas.Paint = [this](platform::Graphics& g) { lockCanvas_Paint(g); };
  lockCanvas.MouseDown = [this](int x, int y) { return lockCanvas_MouseDown(x, y); };
  lockCanvas.MouseEnter = [this](int x, int y) { lockCanvas_MouseEnter(x, y); };
  lockCanvas.MouseExit = [this](int x, int y) { lockCanvas_MouseExit(x, y); };
  helpButtonCanvas.MouseDown = [this](int x, int y) { return helpButtonCanvas_MouseDown(x, y); };
  helpButtonCanvas.MouseUp = [this](int x, int y) { helpButtonCanvas_MouseUp(x, y); };
  helpButtonCanvas.MouseExit = [this](int x, int y) { helpButtonCanvas_MouseExit(x, y); };
  helpButtonCanvas.Paint = [this](platform::Graphics& g) { helpButtonCanvas_Paint(g); };
  Timer3.Action = [this] { Timer3_Action(); };
  // Hiding and showing the popup again makes it redraw; Timer2 does the same for speed.
  Timer1.Action = [this] {
    interval.Visible(false);
    interval.Visible(true);
  };
  schIntervalTimer.Action = [this] { schCheckEnableInterval(); };
  interval.Open = [this] { interval_Open(); };
  hour.Open = [this] { hour_Open(); };
  minute.Open = [this] { minute_Open(); };
  hour.TextChange = [this] { hour_TextChange(); };
  LittleArrows4.Up = [this] { LittleArrows4_Up(); };
  LittleArrows4.Down = [this] { LittleArrows4_Down(); };
  LittleArrows5.Up = [this] { LittleArrows5_Up(); };
  LittleArrows5.Down = [this] { LittleArrows5_Down(); };
  scheduleOpt.Action = [this] { scheduleBox_Action(scheduleOpt, &App::schSys); };
  scheduleMaint.Action = [this] { scheduleBox_Action(scheduleMaint, &App::schMaint); };
  scheduleCache.Action = [this] { scheduleBox_Action(scheduleCache, &App::schCache); };
  schedulePerm.Action = [this] { scheduleBox_Action(schedulePerm, &App::schPerm); };
  // Only cacheShell1 passes true, so the prompt that cacheShell_Output strips from cache output is
  // learned from that shell alone.
  cacheShell1.DataAvailable = [this] { cacheShell_Output(cacheShell1, true); };
  cacheShell2.DataAvailable = [this] { cacheShell_Output(cacheShell2, false); };
  cacheShell3.DataAvailable = [this] { cacheShell_Output(cacheShell3, false); };
  optButton.Action = [this] { optButton_Action(); };
  permButton.Action = [this] { permButton_Action(); };
  maintButton.Action = [this] { maintButton_Action(); };
  cacheButton.Action = [this] { cacheButton_Action(); };
  chainButton.Action = [this] { chainButton_Action(); };
  termShell1.DataAvailable = [this] { termShell1_DataAvailable(); };
  termShell1.Completed = [this] { termShell1_Completed(); };
  permShell1.DataAvailable = [this] { permShell1_DataAvailable(); };
  permShell1.Completed = [this] { permShell1_Completed(); };
  maintShell1.DataAvailable = [this] { maintShell_DataAvailable(1); };
  maintShell2.DataAvailable = [this] { maintShell_DataAvailable(2); };
  maintShell3.DataAvailable = [this] { maintShell_DataAvailable(3); };
  chainPermTimer.Action = [this] { chainPermTimer_Action(); };
  GroupBox1.Open = [this] { GroupBox1_Open(); };
  speed.Open = [this] { speed_Open(); };
  speed.Change = [this] {
    // In manual mode the fields keep the user's numbers; only auto mode copies the chosen preset
    // into them.
    if (app().NEToptType == 0) NETpopupAction();
  };
  down.Open = [this] { down.Text(std::to_string(app().NETmanDown)); };
  up.Open = [this] { up.Text(std::to_string(app().NETmanUp)); };
  delay.Open = [this] { delay.Text(std::to_string(app().NETmanDelay)); };
  down.TextChange = [this] { NETfield_TextChange(down, &App::NETmanDown, false); };
  up.TextChange = [this] { NETfield_TextChange(up, &App::NETmanUp, false); };
  delay.TextChange = [this] { NETfield_TextChange(delay, &App::NETmanDelay, true); };
  down.SelChange = [this] {
    // SelChange also fires while the fields are filled during opening. Only after the first paint
    // does it record which field has the caret, for Select All.
    if (windowHasPainted) NETmarkFocus(down);
  };
  up.SelChange = [this] {
    if (windowHasPainted) NETmarkFocus(up);
  };
  delay.SelChange = [this] {
    if (windowHasPainted) NETmarkFocus(delay);
  };
  GroupBox3.Open = [this] { GroupBox3_Open(); };
  on.Action = [this] { on_Action(); };
  off.Action = [this] { off_Action(); };
  NETauto.Action = [this] {
    // A mode choice takes effect only while tuning is on (NEToptOn 1). Otherwise the radio button
    // changes but the controls stay as NETallOff left them.
    if (app().NEToptOn == 1) NETactivateAuto();
  };
  NETman.Action = [this] {
    if (app().NEToptOn == 1) NETactivateManule();
  };
  rfcCheckBox.Open = [this] { rfcCheckBox.Value(app().NETmanRFC == 1); };
  rfcCheckBox.Action = [this] { app().NETmanRFC = rfcCheckBox.Value() ? 1 : 0; };
  Timer2.Action = [this] {
    speed.Visible(false);
    speed.Visible(true);
  };
  GroupBox2.Open = [this] { GroupBox2_Open(); };
  versionShell1.DataAvailable = [this] { versionShell1_DataAvailable(); };
  rON.Action = [this] {
    // rON writes the file only when the preferences do not already show compression on. rOFF
    // rewrites it every time.
    if (!RAMcheckEnabled()) RAMenabled();
  };
  rOFF.Action = [this] { RAMdisabled(); };
  chainMaintTimer.Action = [this] { chainMaintTimer_Action(); };
  Timer4.Action = [this] { Timer4_Action(); };
}

// ---- opening

void mainWnd::Open() {
  const std::string version = osVersion();
  canvas1.Backdrop(version == "10.3" || version == "10.4" ? kLogoPanther : kLogoJaguar);
  // No box is ticked yet, so this disables the time controls. interval is enabled again only by
  // schReadInInterface, which requires authentication.
  schCheckEnableInterval();
  interval.Enabled(false);
  // Ticking a box runs its action, which does nothing until the window has painted.
  if (app().schSys == 1) scheduleOpt.Value(true);
  if (app().schMaint == 1) scheduleMaint.Value(true);
  if (app().schCache == 1) scheduleCache.Value(true);
  if (app().schPerm == 1) schedulePerm.Value(true);
  // Cleared here so that only an automatic check (set just below) suppresses the "up to date"
  // message.
  openVersion = false;
  schReadInInterface();
  // The version check runs the tool from the Resources folder.
  versionShell1.Mode(platform::Shell::ModeInteractive);
  // An interactive tcsh that stays open for the version checks. startVersionCheck writes its
  // command into it, relative to the folder this cd selects.
  versionShell1.Execute("tcsh");
  const platform::FolderItem resources =
      platform::applicationFolder().Child(app().bundleName).Child("Contents").Child("Resources");
  // Uses the Resources folder of the bundle next to the running application when it exists;
  // otherwise App's fixed path under /Applications, which is already escaped for the shell.
  versionShell1.WriteLine(
      "cd " + (resources.Directory() ? resources.ShellPath() : app().absoluteResourcesPathAsString()));
  // The standing shells of the cache cleaning.
  for (platform::WindowShell* shell : {&cacheShell1, &cacheShell2, &cacheShell3}) shell->Execute("tcsh");
  checkRAM();
  // Besides setting the buttons to idle, this starts the three interactive maintenance sessions
  // that maintExeScript later writes to.
  maintActivateInterface();
  if (app().NEToptOn == 1) {
    on.Value(true);
  } else {
    off.Value(true);
  }
  if (app().autoVersion == 1) {
    // openVersion marks the check as automatic: parseVersion then shows the alert only when the
    // version differs, and says nothing when it matches.
    openVersion = true;
    startVersionCheck();
  }
  updateLastOptDisplay();
  refreshWindowElements();
  if (app().showFileVaultWarning) {
    platform::Beep();
    fileVaultWarningWnd::get().Show();
  }
}

// The first paint ends the opening phase. From here on, the handlers gated on windowHasPainted act
// on the settings and the login item.
void mainWnd::Paint(platform::Graphics& /*g*/) { windowHasPainted = true; }

void mainWnd::refreshWindowElements() {
  lockCanvas.Refresh();
  passStat.Refresh();
}

void mainWnd::Timer3_Action() {
  // Refreshes the lock and its caption on each of the first ten ticks, then turns itself off. Once
  // refreshTimerIndex has reached 10, a tick only turns the timer off.
  if (refreshTimerIndex < 10) {
    refreshWindowElements();
    ++refreshTimerIndex;
    return;
  }
  Timer3.Mode(platform::Timer::ModeOff);
}

// ---- task buttons and the restart warning

namespace {
const platform::Color kGrey{100, 100, 100};
constexpr const char* kWaiting = "Waiting...";
}  // namespace

// Without authentication the password window is asked to return to this button. A press while the
// update runs (to stop it), or with the restart warning switched off, goes straight to
// optimizeButton. Otherwise the warning is queued with "prebinding".
void mainWnd::optButton_Action() {
  if (!app().authenticated) {
    passWnd::requestFor(&passWnd::optButton);
    return;
  }
  if (processIsRunning_prebinding || app().dontRestartWarn == 1) {
    optimizeButton();
    return;
  }
  prebinding_runRestartWindow();
}

// Same order as the Update button, for the whole chain: a running chain or a switched-off warning
// goes straight to chainStart, which also handles the stop.
void mainWnd::chainButton_Action() {
  if (!app().authenticated) {
    passWnd::requestFor(&passWnd::chainButton);
    return;
  }
  if (processIsRunning_chain || app().dontRestartWarn == 1) {
    chainStart();
    return;
  }
  chain_runRestartWindow();
}

// No running check here: cacheButtonTarget disables the Clean button for as long as a clean runs.
void mainWnd::cacheButton_Action() {
  if (!app().authenticated) {
    passWnd::requestFor(&passWnd::cacheButton);
    return;
  }
  if (app().dontRestartWarn == 1) {
    cacheButtonTarget();
    return;
  }
  cache_runRestartWindow();
}

void mainWnd::permButton_Action() {
  if (!app().authenticated) {
    passWnd::requestFor(&passWnd::permButton);
    return;
  }
  permButtonTarget();
}

void mainWnd::maintButton_Action() {
  if (!app().authenticated) {
    passWnd::requestFor(&passWnd::maintButton);
    return;
  }
  maintButtonTarget();
}

// The task is not started here. The queued name is left on the shared restartWindow for that
// window to act on when the user answers.
void mainWnd::runRestartWindow(const std::string& operation) {
  restartWindow& warning = restartWindow::get();
  warning.queuedOperation = operation;
  warning.Show();
}

void mainWnd::prebinding_runRestartWindow() { runRestartWindow("prebinding"); }
void mainWnd::cache_runRestartWindow() { runRestartWindow("cache"); }
void mainWnd::chain_runRestartWindow() { runRestartWindow("chain"); }

// ---- busy and idle states

void mainWnd::activateInterface() {
  // Back to idle: the task bars are hidden and set to 0, the captions are restored, the buttons
  // and the maintenance boxes are enabled, and the caption under the lock is black again. chainBar
  // is left alone; the chain's own paths hide it.
  for (platform::ProgressBar* bar : {&ProgressBar1, &ProgressBar2, &cacheProgressBar, &permBar})
    bar->Visible(false);
  for (const auto& [button, caption] : {std::pair{&maintButton, "Run"},
                                        {&cacheButton, "Clean"},
                                        {&permButton, "Repair"},
                                        {&optButton, "Update"},
                                        {&chainButton, "Optimize"}}) {
    button->Caption(caption);
    button->Enabled(true);
  }
  passStat.TextColor(platform::kBlack);
  for (platform::ProgressBar* bar : {&ProgressBar1, &ProgressBar2, &permBar}) bar->Value(0);
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Enabled(true);
}

namespace {
// The listed buttons show "Waiting..." and are disabled, so only the running task's own button,
// now showing Stop, can be pressed.
void wait(std::initializer_list<platform::PushButton*> buttons) {
  for (platform::PushButton* button : buttons) {
    button->Caption(kWaiting);
    button->Enabled(false);
  }
}
}  // namespace

void mainWnd::deactivateInterface() {
  // Used by the prebinding update. optButton is left out because optimizeButton has already set it
  // to Stop, and the previous update output is cleared.
  wait({&cacheButton, &maintButton, &permButton, &chainButton});
  ProgressBar1.Value(0);
  ProgressBar2.Value(0);
  prebindingOutput.Text("");
  passStat.TextColor(kGrey);
}

void mainWnd::permDeactivateInterface() {
  permBar.Visible(true);
  wait({&optButton, &cacheButton, &maintButton, &chainButton});
  ProgressBar1.Value(0);
  ProgressBar2.Value(0);
  passStat.TextColor(kGrey);
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Enabled(false);
}

namespace {
// Restores the five captions and enables the buttons without touching bars, boxes or the lock
// caption. cacheDone relies on it alone for its idle state.
void idle(platform::PushButton& maint, platform::PushButton& cache, platform::PushButton& perm,
          platform::PushButton& opt, platform::PushButton& chain) {
  for (const auto& [button, caption] : {std::pair{&maint, "Run"},
                                        {&cache, "Clean"},
                                        {&perm, "Repair"},
                                        {&opt, "Update"},
                                        {&chain, "Optimize"}}) {
    button->Caption(caption);
    button->Enabled(true);
  }
}
}  // namespace

void mainWnd::permActivateInterface() {
  permBar.Visible(false);
  idle(maintButton, cacheButton, permButton, optButton, chainButton);
  // The permissions session is closed when the task ends; the next run starts a new tcsh in it
  // with Execute.
  permShell1.Close();
  activateInterface();
}

void mainWnd::maintDeactivateInterface() {
  wait({&optButton, &cacheButton, &permButton, &chainButton});
  ProgressBar1.Value(0);
  ProgressBar2.Value(0);
  passStat.TextColor(kGrey);
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Enabled(false);
}

void mainWnd::maintActivateInterface() {
  ProgressBar2.Visible(false);
  idle(maintButton, cacheButton, permButton, optButton, chainButton);
  // The maintenance sessions are closed and then started again as new interactive tcsh shells
  // below, so each run begins in fresh sessions.
  for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) shell->Close();
  processIsRunning_maint = false;
  ProgressBar2.Maximum(100);
  maintButton.Caption("Run");
  runningMaint = false;
  // An argument of 1 adds nothing to maintLineCount: it only scrolls to the current count and
  // redraws the field.
  maintAdvanceScroll(1);
  activateInterface();
  for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) {
    shell->Mode(platform::Shell::ModeInteractive);
    shell->Execute("tcsh");
  }
}

void mainWnd::chainDeactivateInterface() {
  wait({&optButton, &cacheButton, &permButton, &maintButton});
  // chainBox is emptied so the chain's rows are numbered from 0: row 0 permissions, 1 prebindings,
  // 2 maintenance, 3 cache, then the final or canceled message.
  chainButton.Caption("Stop");
  chainBox.DeleteAllRows();
  passStat.TextColor(kGrey);
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Enabled(false);
}

void mainWnd::chainActivateInterface() {
  ProgressBar2.Visible(false);
  idle(maintButton, cacheButton, permButton, optButton, chainButton);
  chainBar.Visible(false);
  for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) shell->Close();
  ProgressBar2.Maximum(100);
  maintAdvanceScroll(1);
  activateInterface();
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Enabled(true);
  for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) {
    shell->Mode(platform::Shell::ModeInteractive);
    shell->Execute("tcsh");
  }
}

// ---- prebinding update

void mainWnd::optimizeButton() {
  // Starts when the caption is Update, or whenever a chain runs (the chain has set the caption to
  // Waiting). Stops when the caption is Stop; any other caption does nothing. In a chain only
  // optButton is disabled, because chainDeactivateInterface has already set the other buttons to
  // wait.
  if (optButton.Caption() == "Update" || processIsRunning_chain) {
    optButton.Caption("Stop");
    if (processIsRunning_chain) {
      optButton.Enabled(false);
    } else {
      deactivateInterface();
    }
    // The update gives no measure of its progress: the bar only shows it works.
    ProgressBar1.Maximum(0);
    ProgressBar1.Visible(true);
    processIsRunning_prebinding = true;
    prebindingOutput.TextColor(platform::kBlack);
    prebindingOutput.Text("");
    lineCount = 0;
    termShell1.Mode(platform::Shell::ModeInteractive);
    termShell1.Execute("tcsh");
    prebindingOutput.Text("Beginning update_prebinding...\r");
    // The privileged line carries the keychain password, and the prebinding command is chosen for
    // the system version osVersion reports.
    termShell1.Execute(privilegedLine(app().keychainPass, tasks::prebindingCommand(osVersion())));
    return;
  }
  if (optButton.Caption() != "Stop") return;
  termShell1.Close();
  platform::Delay(10);
  ProgressBar1.Visible(false);
  ProgressBar1.Value(0);
  optButton.Caption("Update");
  prebindingOutput.AppendText("\rupdate_prebinding canceled.");
  prebindingOutput.ScrollPosition(prebindingOutput.ScrollPosition() + 1);
  processIsRunning_prebinding = false;
  activateInterface();
}

void mainWnd::termShell1_DataAvailable() {
  // lineCount counts the lines received. The scroll target adds 10000 to it, which is further than
  // the log reaches, so the newest text stays in view.
  const std::string chunk = takeChunk(termShell1, false);
  appendOutput(prebindingOutput, chunk);
  lineCount += static_cast<int>(splitLines(chunk, true).size());
  prebindingOutput.ScrollPosition(lineCount + 10000);
  prebindingOutput.Visible(false);
  prebindingOutput.Visible(true);
}

void mainWnd::termShell1_Completed() {
  App& application = app();
  // A non-zero exit reports error kind 1 and leaves the bar visible; lastOpt is set directly only
  // on success. Both paths append the same closing line. Inside a chain the update hands on to
  // maintenance; outside one, optDone records the time in either case.
  if (termShell1.ErrorCode() != 0) {
    application.writeError(1);
    optButton.Caption("Update");
    application.hasBeenOptBool = 1;
    ProgressBar1.Value(0);
    lineCount = 0;
  } else {
    ProgressBar1.Visible(false);
    application.hasBeenOptBool = 1;
    ProgressBar1.Value(0);
    lineCount = 0;
    application.lastOpt = platform::Date();
  }
  processIsRunning_prebinding = false;
  prebindingOutput.AppendText("\rPrebindings updated.");
  if (processIsRunning_chain) {
    chainToMaintenance();
    return;
  }
  activateInterface();
  optDone(platform::Date());
}

// ---- permissions repair

void mainWnd::permButtonTarget() {
  // Same caption rules as optimizeButton. The bar's maximum of 0 shows activity only and is set
  // back to 100 after a stop. Inside a chain, the chain's own stop path restores the interface, so
  // the task does not.
  if (permButton.Caption() == "Repair" || processIsRunning_chain) {
    permButton.Caption("Stop");
    if (!processIsRunning_chain) permDeactivateInterface();
    permBar.Visible(true);
    permBar.Maximum(0);
    permOutput.Text("Beginning permissions repairs...\r");
    permShell1.Mode(platform::Shell::ModeInteractive);
    permShell1.Execute("tcsh");
    permShell1.Execute(privilegedLine(app().keychainPass, "diskutil repairPermissions /"));
    return;
  }
  if (permButton.Caption() != "Stop") return;
  permButton.Caption("Repair");
  permShell1.Close();
  platform::Delay(10);
  permOutput.AppendText("\rRepair permissions canceled.");
  permOutput.ScrollPosition(10000);
  permBar.Maximum(100);
  if (!processIsRunning_chain) permActivateInterface();
}

// Turning the one-shot timer off and then on again restarts its countdown. As long as output keeps
// arriving the watchdog never fires; for example, each chunk from permShell1 during a chain gives
// chainPermTimer its full period again.
void mainWnd::restartWatchdog(platform::WindowTimer& timer) {
  timer.Mode(platform::Timer::ModeOff);
  timer.Mode(platform::Timer::ModeSingle);
}

void mainWnd::permShell1_DataAvailable() {
  if (processIsRunning_chain) restartWatchdog(chainPermTimer);
  appendOutput(permOutput, takeChunk(permShell1, true));
}

void mainWnd::permShell1_Completed() {
  // Completion is treated as success whatever the exit code. Inside a chain the chain moves to the
  // prebinding stage instead of returning to idle.
  permOutput.AppendText("\rPermissions repaired.");
  if (processIsRunning_chain) {
    chainToPrebinding(false);
    return;
  }
  activateInterface();
  optDone(platform::Date());
}

// ---- maintenance scripts

void mainWnd::maintButtonTarget() {
  // Nothing runs when all three boxes are clear; chainToMaintenance ticks all three first. Outside
  // a chain, any caption other than Run stops the run.
  if (maintButton.Caption() == "Run" || processIsRunning_chain) {
    if (!mD.Value() && !mW.Value() && !mM.Value()) return;
    maintButton.Enabled(true);
    if (processIsRunning_chain) {
      maintButton.Enabled(false);
    } else {
      maintDeactivateInterface();
    }
    optButton.Enabled(false);
    maintButton.Caption("Stop");
    ProgressBar2.Maximum(0);
    runningMaint = true;
    maintStart();
    return;
  }
  runningMaint = false;
  maintButton.Caption("Run");
  maintOutput.AppendText("\rMaintenance canceled.");
  maintAdvanceScroll(2);
  maintActivateInterface();
}

// Starts only the first ticked script. maintShell_DataAvailable starts each later one when the
// session before it shows its end marker, in the order daily, weekly, monthly.
void mainWnd::maintStart() {
  maintOutput.Text("");
  processIsRunning_maint = true;
  ProgressBar2.Visible(true);
  if (mD.Value()) {
    maintExeScript("daily");
  } else if (mW.Value()) {
    maintExeScript("weekly");
  } else if (mM.Value()) {
    maintExeScript("monthly");
  }
}

// Each script has its own session (daily maintShell1, weekly maintShell2, monthly maintShell3), so
// the session that reports an end marker tells which script ended. Any other name does nothing.
void mainWnd::maintExeScript(const std::string& script) {
  platform::WindowShell* session = nullptr;
  if (script == "daily") {
    session = &maintShell1;
  } else if (script == "weekly") {
    session = &maintShell2;
  } else if (script == "monthly") {
    session = &maintShell3;
  } else {
    return;
  }
  const std::string path = platform::applicationFolder()
                               .Child(app().bundleName)
                               .Child("Contents")
                               .Child("Resources")
                               .Child(script)
                               .ShellPath();
  platform::WriteToConsole("unixPath = " + path);
  maintOutput.AppendText("Beginning '" + script + "' script...\r");
  session->Execute(privilegedLine(app().keychainPass, path));
}

// fields is the number of pieces a chunk split into; the count moves by fields - 1. For example, 1
// only scrolls again and 3 advances two lines.
void mainWnd::maintAdvanceScroll(int fields) {
  maintLineCount += fields - 1;
  maintOutput.ScrollPosition(maintLineCount);
  maintOutput.Visible(false);
  maintOutput.Visible(true);
}

void mainWnd::maintRunEnded() {
  maintActivateInterface();
  maintOutput.AppendText("\rMaintenance done.");
  maintAdvanceScroll(1);
  optDone(platform::Date());
}

// Output from any maintenance session. It restarts the chain's watchdog, logs output only while a
// run is on, and on the session's end marker starts the next ticked script or ends the run. For
// example, with daily and monthly ticked, session 1's marker skips weekly and starts monthly, and
// session 3's marker always ends the run.
void mainWnd::maintShell_DataAvailable(int session) {
  platform::WindowShell& shell = session == 1 ? maintShell1 : session == 2 ? maintShell2 : maintShell3;
  const std::string chunk = takeChunk(shell, true);
  if (processIsRunning_chain) restartWatchdog(chainMaintTimer);
  if (processIsRunning_maint) {
    appendOutput(maintOutput, chunk);
    maintAdvanceScroll(static_cast<int>(splitLines(chunk, true).size()));
  }
  // The marker is looked for whether or not a run is under way.
  if (!tasks::hasMaintenanceMarker(session, chunk)) return;
  maintOutput.AppendText("\r");
  if (session == 1) {
    if (mW.Value()) {
      maintExeScript("weekly");
    } else if (mM.Value()) {
      maintExeScript("monthly");
    } else {
      maintRunEnded();
    }
    return;
  }
  if (session == 2) {
    if (mM.Value()) {
      maintExeScript("monthly");
    } else {
      maintRunEnded();
    }
    return;
  }
  // Session 3 ends the run here rather than in maintRunEnded, so that inside a chain it hands on
  // to the cache stage instead of returning to idle.
  maintOutput.AppendText("\rMaintenance done.");
  maintAdvanceScroll(1);
  if (processIsRunning_chain) {
    chainToCache(false);
  } else {
    maintActivateInterface();
  }
  optDone(platform::Date());
}

// ---- cache cleaning

void mainWnd::cacheButtonTarget() {
  // chainBar moves to 80 whether or not a chain runs; outside a chain the bar is hidden.
  chainBar.Value(80);
  cacheButton.Enabled(false);
  cacheProgressBar.Visible(true);
  cacheProgressBar.Maximum(0);
  processIsRunning_cache = true;
  for (platform::RadioButton* radio : {&cache1, &cache2, &cache3}) radio->Enabled(false);
  cacheOutput.TextColor(platform::kBlack);
  cacheOutput.Text("Beginning cleaning cache files...\r");
  // cache1 cleans the current user's caches. cache2 cleans each user's caches and then removes
  // /Library/Caches. cache3 cleans each user's caches and the contents of /Library/Caches and
  // /System/Library/Caches. With no choice, the clean ends at once.
  if (cache1.Value()) {
    cacheWriter_ = cacheCleanExec(1);
  } else if (cache2.Value()) {
    cacheWriter_ = cacheCleanExec(2);
  } else if (cache3.Value()) {
    cacheWriter_ = cacheCleanExec(3);
  } else {
    cacheDone();
  }
}

// Writes the clean's commands into the standing session for the scope, ending with an echo of a
// marker; cacheShell_Output ends the clean when the marker's text comes back. The password is
// copied once, so the commands written after a yield still carry it even if keychainPass changes
// in the meantime.
platform::Task mainWnd::cacheCleanExec(int scope) {
  const std::string password = app().keychainPass;
  const auto privileged = [&](const std::string& command) { return privilegedLine(password, command); };
  platform::WindowShell& session = scope == 1 ? cacheShell1 : scope == 2 ? cacheShell2 : cacheShell3;
  if (scope == 1) {
    session.WriteLine(privileged("rm -r -v ~/Library/Caches/*"));
  } else {
    // The count is read again before each step; the loop yields between entries.
    const platform::FolderItem users = platform::volumeItem("/Users");
    // Item indices run from 1 to Count() inclusive.
    for (int index = 1; index <= users.Count(); ++index) {
      const platform::FolderItem entry = users.Item(index);
      if (!tasks::isSkippedUserEntry(entry.Name())) {
        // The folder is one shell word; the * stays outside, for the shell to expand.
        session.WriteLine(
            privileged("rm -r -v " + platform::shellEscape(entry.POSIXPath() + "/") + "Library/Caches/*"));
      }
      co_await platform::yieldToLoop();
    }
    if (scope == 2) {
      session.WriteLine(privileged("rm -r -v /Library/Caches"));
    } else {
      session.WriteLine(privileged("rm -r -v /Library/Caches/*"));
      session.WriteLine(privileged("rm -r -v /System/Library/Caches/*"));
    }
  }
  session.WriteLine("echo 'Cache cleaning done.'");
}

// While a clean runs, each chunk has the password and the learned prompt cut out before it is
// logged. Outside a run, only cacheShell1's first chunk is used, and only to learn the prompt.
void mainWnd::cacheShell_Output(platform::WindowShell& shell, bool capturesPrompt) {
  std::string chunk = takeChunk(shell, true);
  if (processIsRunning_cache) {
    // The shell echoes the lines written to it, password included.
    const std::string& password = app().keychainPass;
    if (!password.empty())
      chunk = tasks::removeAll(tasks::removeAll(std::move(chunk), quotedPassword(password)), password);
    chunk = tasks::removeAll(std::move(chunk), shellStart);
    cache_log(chunk);
    // The marker's answer ends the clean, not the shell's echo of the marker
    // command, which may come in a chunk of its own before the answer.
    if (tasks::removeAll(chunk, "echo 'Cache cleaning done.'").find("Cache cleaning done.") !=
        std::string::npos) {
      cacheDone();
    }
    return;
  }
  if (!capturesPrompt || gotShellStart) return;
  // The first output of the idle shell is its prompt; every "% " becomes "%".
  shellStart.clear();
  // For example, "host% " is stored as "host%"; a "%" that is not followed by a space is kept as
  // it is.
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    shellStart += chunk[i];
    if (chunk[i] == '%' && i + 1 < chunk.size() && chunk[i + 1] == ' ') ++i;
  }
  gotShellStart = true;
}

void mainWnd::cache_log(std::string chunk) {
  platform::WriteToConsole("LOG");
  appendOutput(cacheOutput, tasks::cleanCacheOutput(std::move(chunk), shellStart));
  scrollToEnd(cacheOutput);
}

// Ends a clean, including one that had nothing to do. Inside a chain the bar moves to 90, the
// chain's maximum, and the chain is finished.
void mainWnd::cacheDone() {
  if (processIsRunning_chain) chainBar.Value(90);
  cacheButton.Enabled(true);
  cacheProgressBar.Visible(false);
  cacheProgressBar.Maximum(100);
  processIsRunning_cache = false;
  for (platform::RadioButton* radio : {&cache1, &cache2, &cache3}) radio->Enabled(true);
  idle(maintButton, cacheButton, permButton, optButton, chainButton);
  optDone(platform::Date());
  if (processIsRunning_chain) chainDone();
}

// ---- the optimize chain

void mainWnd::chainRow(int row, const std::string& picture) { chainBox.RowPicture(row, picture); }

// Stages: 1 permissions, 2 prebindings, 3 maintenance, 4 cache. chainBar shows 10, 30, 50, 70,
// then 80 and 90 of its maximum 90. The first press starts stage 1 with its watchdog; a press on
// Stop marks the rows and stops the current task.
void mainWnd::chainStart() {
  if (chainButton.Caption() == "Optimize") {
    chainButton.Caption("Stop");
    chainDeactivateInterface();
    chainBar.Visible(true);
    chainBar.Maximum(90);
    chainBar.Value(10);
    processIsRunning_chain = true;
    chainStage = 1;
    permButtonTarget();
    chainPermTimer.Mode(platform::Timer::ModeSingle);
    chainBox.AddRow("Repairing file permissions...");
    chainRow(0, "statworking");
    return;
  }
  chainButton.Caption("Optimize");
  chainBox.AddRow("Optimization canceled...");
  // The running stage's row (chainStage - 1) is marked skipped and the canceled row just added
  // (chainStage) gets the error picture. For example, at stage 3 these are rows 2 and 3.
  if (chainStage >= 1) chainRow(chainStage - 1, "statskipped");
  chainRow(chainStage, "staterror");
  processIsRunning_chain = false;
  chainPermTimer.Mode(platform::Timer::ModeOff);
  chainMaintTimer.Mode(platform::Timer::ModeOff);
  // Each running task sees "Stop" on its button and takes its stop path;
  // the cache cleaning cannot be stopped and runs on.
  if (chainStage == 1) {
    permButtonTarget();
  } else if (chainStage == 2) {
    optimizeButton();
  } else if (chainStage == 3) {
    maintButtonTarget();
  }
  chainActivateInterface();
  // Reset only after the stop path above, which reads it.
  chainStage = 0;
}

// Stage 1 to 2. On a timeout the permissions session is closed and row 0 is replaced with a
// "(timed out)" row. Removing and adding back keeps it at 0 because it is the only row at that
// point.
void mainWnd::chainToPrebinding(bool timedOut) {
  chainPermTimer.Mode(platform::Timer::ModeOff);
  if (timedOut) permShell1.Close();
  permBar.Visible(false);
  permButton.Enabled(false);
  permButton.Caption(kWaiting);
  chainStage = 2;
  chainBar.Value(30);
  if (timedOut) {
    chainBox.RemoveRow(0);
    chainBox.AddRow("Repairing file permissions... (timed out)");
    chainRow(0, "staterror");
    chainBox.AddRow("Updating prebindings...");
    chainRow(1, "statworking");
  } else {
    chainBox.AddRow("Updating prebindings...");
    chainRow(0, "statdone");
    chainRow(1, "statworking");
  }
  // The update starts even though optButton shows Waiting, because processIsRunning_chain is set.
  optimizeButton();
}

void mainWnd::chainPermTimer_Action() { chainToPrebinding(true); }

// Ticks all three boxes so the chain runs every script. The watchdog starts once the first script
// has been written to its session.
void mainWnd::chainToMaintenance() {
  optButton.Caption(kWaiting);
  ProgressBar1.Visible(false);
  for (platform::CheckBox* box : {&mD, &mW, &mM}) box->Value(true);
  chainStage = 3;
  chainBar.Value(50);
  chainBox.AddRow("Running system maintenance scripts...");
  chainRow(1, "statdone");
  chainRow(2, "statworking");
  maintButtonTarget();
  chainMaintTimer.Mode(platform::Timer::ModeSingle);
}

// On a timeout the maintenance sessions are closed and replaced with new shells. Row 2 is re-added
// as timed out; it is the last row at that point.
void mainWnd::chainToCache(bool timedOut) {
  if (timedOut) {
    for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) {
      shell->Close();
      shell->Mode(platform::Shell::ModeInteractive);
      shell->Execute("tcsh");
    }
  }
  chainStage = 4;
  chainMaintTimer.Mode(platform::Timer::ModeOff);
  ProgressBar2.Visible(false);
  // The maintenance run is over for the window: late output of its sessions
  // is not appended, and the Uninstall command is available again.
  processIsRunning_maint = false;
  runningMaint = false;
  maintButton.Caption(kWaiting);
  cacheButton.Caption("Cleaning...");
  chainBar.Value(70);
  if (timedOut) {
    chainBox.RemoveRow(2);
    chainBox.AddRow("Running system maintenance scripts... (timed out)");
    chainRow(2, "staterror");
    chainBox.AddRow("Cleaning system/application cache...");
    chainRow(3, "statworking");
  } else {
    chainBox.AddRow("Cleaning system/application cache...");
    chainRow(2, "statdone");
    chainRow(3, "statworking");
  }
  cacheButtonTarget();
}

void mainWnd::chainMaintTimer_Action() { chainToCache(true); }

// Marks the cache row (3) done, and gives the completion message, row 4, its own picture.
void mainWnd::chainDone() {
  processIsRunning_chain = false;
  chainBox.AddRow("Optimization has completed, please restart your computer.");
  chainRow(3, "statdone");
  chainRow(4, "statblue");
  chainBar.Visible(false);
  optDone(platform::Date());
}

// ---- the version check

void mainWnd::startVersionCheck() {
  // dontParseVersion makes sure one answer is handled only once: parseVersion sets it on the first
  // ":::" and the next check clears it.
  dontParseVersion = false;
  versionRes.clear();
  versionShell1.WriteLine("./updprobe vrn " + std::string(maker::kVersionList));
}

// Output builds up in versionRes across chunks until it contains ":::", and is then parsed once.
void mainWnd::versionShell1_DataAvailable() {
  versionRes += takeChunk(versionShell1, true);
  if (!dontParseVersion && versionRes.find(":::") != std::string::npos) parseVersion(versionRes);
}

// A valid answer with another version beeps and shows the update alert. The same version shows the
// "up to date" alert only for a check the user asked for. An answer that is not valid shows
// nothing.
void mainWnd::parseVersion(const std::string& output) {
  dontParseVersion = true;
  const tasks::VersionAnswer answer = tasks::readVersionAnswer(output);
  if (answer.valid) {
    if (answer.version != app().version) {
      platform::Beep();
      versionAlertWnd& alert = versionAlertWnd::get();
      alert.setMsg(true, answer.version, answer.address);
      alert.Show();
    } else if (!openVersion) {
      versionAlertWnd& alert = versionAlertWnd::get();
      alert.setMsg(false, answer.version, answer.address);
      alert.Show();
    }
  }
  openVersion = false;
}

// ---- the Internet tab

void mainWnd::GroupBox1_Open() {
  // NETpopupSet set means the field values come from a preset, so NETfield_TextChange stores them
  // without range checks.
  NETpopupSet = true;
  if (app().NEToptType == 0) {
    NETauto.Value(true);
  } else {
    NETman.Value(true);
  }
}

void mainWnd::speed_Open() {
  // presetRow gives -1 when the stored speed matches no row; the popup then stays unselected, and
  // NETpopupAction returns at once.
  const int row = tuning::presetRow(app().NEToptSpeed);
  if (row >= 0) speed.ListIndex(row);
  if (app().NEToptType == 0) NETpopupAction();
}

void mainWnd::GroupBox3_Open() {
  if (app().NEToptOn == 1) {
    on.Value(true);
  } else {
    off.Value(true);
  }
}

void mainWnd::on_Action() {
  // Selected while the window opens: nothing to do.
  if (!windowHasPainted) return;
  NETautoRadioControl();
}

// Turning tuning on requires authentication, and the password window is asked to return here.
// Afterwards the login item is added unless the schedule user is "auto" or priON is 1.
void mainWnd::NETautoRadioControl() {
  App& application = app();
  if (!application.authenticated) {
    passWnd::requestFor(&passWnd::NETautoRadio);
    return;
  }
  application.NEToptOn = 1;
  if (application.NEToptType != 0) {
    NETactivateManule();
  } else {
    NETactivateAuto();
  }
  if (application.optType != "auto" && application.priON != 1) application.addCurrentLoginItem();
}

// Disables the tuning controls and stores 0 even while the window opens; only the login item check
// waits for the first paint.
void mainWnd::off_Action() {
  NETpopupSet = true;
  NETallOff();
  app().NEToptOn = 0;
  // Selected while the window opens, before the schedule boxes show the
  // settings: the agent's login item is left as it is.
  if (windowHasPainted) checkUseLogin();
}

namespace {
void colourLabels(std::initializer_list<platform::StaticText*> labels, platform::Color colour) {
  for (platform::StaticText* label : labels) label->TextColor(colour);
}
}  // namespace

void mainWnd::NETactivateAuto() {
  app().NEToptType = 0;
  NETpopupSet = true;
  for (Control* control : std::initializer_list<Control*>{&GroupBox1, &NETauto, &NETman})
    control->Enabled(true);
  NETauto.Value(true);
  speed.Enabled(true);
  for (Control* control : std::initializer_list<Control*>{&rfcCheckBox, &down, &up, &delay})
    control->Enabled(false);
  colourLabels({&StaticText10, &StaticText11, &StaticText12}, kGrey);
}

void mainWnd::NETactivateManule() {
  app().NEToptType = 1;
  NETpopupSet = false;
  for (Control* control : std::initializer_list<Control*>{&GroupBox1, &NETauto, &NETman})
    control->Enabled(true);
  NETman.Value(true);
  speed.Enabled(false);
  for (Control* control : std::initializer_list<Control*>{&rfcCheckBox, &down, &up, &delay})
    control->Enabled(true);
  colourLabels({&StaticText10, &StaticText11, &StaticText12}, platform::kBlack);
}

void mainWnd::NETallOff() {
  for (Control* control : std::initializer_list<Control*>{&NETauto, &NETman, &speed, &rfcCheckBox, &down, &up,
                                                          &delay, &GroupBox1}) {
    control->Enabled(false);
  }
  colourLabels({&StaticText10, &StaticText11, &StaticText12}, kGrey);
}

// Copies the chosen preset into the fields. NETpopupSet is set in auto mode, so the field handlers
// store these values without range checks, and the speed code is stored last.
void mainWnd::NETpopupAction() {
  const int row = speed.ListIndex();
  if (row < 0) return;
  const tuning::ConnectionPreset& preset = tuning::connectionPresets()[static_cast<std::size_t>(row)];
  down.Text(std::to_string(preset.download));
  up.Text(std::to_string(preset.upload));
  delay.Text("0");
  rfcCheckBox.Value(preset.rfc1323);
  app().NEToptSpeed = preset.code;
}

void mainWnd::NETmarkFocus(platform::EditField& field) {
  downFocus = &field == &down;
  upFocus = &field == &up;
  delayFocus = &field == &delay;
}

// Preset values are stored as they are; typed values must pass NETcheckDelay or NETcheckManRange.
// A failing value beeps, shows the range error and resets the field, which runs this handler
// again.
void mainWnd::NETfield_TextChange(platform::EditField& field, int App::*setting, bool isDelay) {
  const int value = platform::ValInt(field.Text());
  if (NETpopupSet) {
    app().*setting = value;
  } else if (isDelay ? tuning::NETcheckDelay(value) : tuning::NETcheckManRange(value)) {
    app().*setting = value;
  } else {
    platform::Beep();
    rangeErrorWnd::get().Show();
    // The reset text is valid and is stored by the change it makes.
    field.Text(isDelay ? "0" : "36000");
  }
  // Only a person's edits count for Select All: the fields filled while the
  // window opens do not.
  if (windowHasPainted) NETmarkFocus(field);
}

// ---- the Memory tab

void mainWnd::GroupBox2_Open() {
  if (RAMcheckEnabled()) {
    rON.Value(true);
  } else {
    rOFF.Value(true);
  }
}

// A synchronous shell runs cat on the WindowServer preferences, so the call waits for the file's
// text before testing it.
bool mainWnd::RAMcheckEnabled() {
  platform::Shell shell(platform::Shell::ModeSynchronous);
  shell.Execute(std::string("cat ") + tuning::kWindowServerPreferences);
  return tuning::compressionEnabledIn(shell.ReadAll());
}

void mainWnd::RAMenabled() { editCompression(true); }

void mainWnd::RAMdisabled() { editCompression(false); }

// The file is rewritten only when Library, Preferences and the plist all exist; a missing one ends
// the call without a message. A failed read or write shows a message with the code for the
// direction.
void mainWnd::editCompression(bool enable) {
  const platform::FolderItem library = platform::startupVolume().Child("Library");
  const platform::FolderItem preferences = library.Child("Preferences");
  const platform::FolderItem file = preferences.Child("com.apple.windowserver.plist");
  if (!library.Exists() || !preferences.Exists() || !file.Exists()) return;
  const std::string code = enable ? "1011-RE" : "1011-RD";
  const auto failed = [&code] {
    platform::MsgBox("Something has gone wrong!  Here's a code: " + code + "\rPlease check " +
                     std::string(maker::kSupportPage) + " for assistance.  Sorry about that.");
  };
  const std::optional<std::string> text = platform::readFile(file.POSIXPath());
  if (!text) {
    failed();
    return;
  }
  const std::string edited = enable ? tuning::withCompression(*text) : tuning::withoutCompression(*text);
  if (!platform::writeFileAtomically(file.POSIXPath(), edited)) failed();
}

void mainWnd::checkRAM() {
  const double megabytes = static_cast<double>(platform::physicalMemory()) / 1024.0 / 1024.0;
  // The cast drops fractions. For example, 256 MB shows the suggestion, while 320 MB or more
  // leaves it hidden.
  if (static_cast<int>(megabytes) < 320) ramSuggest.Visible(true);
}

// ---- the Schedule tab

void mainWnd::interval_Open() {
  // For an "auto" user the time controls are enabled whatever the boxes show; otherwise they start
  // disabled.
  if (app().optType == "auto") {
    schEnableOptions();
  } else {
    schDisableOptions();
  }
  const int row = schedule::intervalRow(app().oldSch);
  if (row >= 0) interval.ListIndex(row);
}

void mainWnd::hour_Open() {
  const schedule::ClockFace face = schedule::clockFace(app().nextDate);
  ampmPopupMenu.ListIndex(face.ampmRow);
  hour.Text(face.hour);
}

void mainWnd::minute_Open() {
  minute.Text(std::to_string(app().nextDate.Minute()));
  // Minute 0 is shown as "00", but other minutes under 10 keep one digit here (5 shows "5"), while
  // the arrows show "05".
  if (minute.Text() == "0") minute.Text("00");
}

void mainWnd::hour_TextChange() {
  // Keeps the hour between 1 and 12, as the arrows do.
  if (hour.Text() == "0") hour.Text("12");
}

// Wraps around: 11 goes to 12, and 12 or any larger value goes to 1.
void mainWnd::LittleArrows4_Up() {
  const int value = platform::ValInt(hour.Text());
  hour.Text(value < 12 ? std::to_string(value + 1) : "1");
}

// Wraps around: 1 or less goes to 12.
void mainWnd::LittleArrows4_Down() {
  const int value = platform::ValInt(hour.Text());
  hour.Text(value > 1 ? std::to_string(value - 1) : "12");
}

namespace {
// Pads 0 to 9 to two digits: 5 gives "05", and 59 stays "59".
std::string twoDigits(int value) {
  return value >= 0 && value <= 9 ? "0" + std::to_string(value) : std::to_string(value);
}
}  // namespace

// 59 wraps to "00"; in the Down arrow, 0 wraps to "59".
void mainWnd::LittleArrows5_Up() {
  const int value = platform::ValInt(minute.Text());
  minute.Text(twoDigits(value < 59 ? value + 1 : 0));
}

void mainWnd::LittleArrows5_Down() {
  const int value = platform::ValInt(minute.Text());
  minute.Text(twoDigits(value > 0 ? value - 1 : 59));
}

// Ticking a box stores 1, enables the time controls, registers the login item, marks the schedule
// in use, and asks for authentication if needed. Unticking stores 0 and checks the time controls,
// the login item and useSchedule against the boxes that remain ticked.
void mainWnd::scheduleBox_Action(platform::CheckBox& box, int App::*setting) {
  // Ticked from the settings while the window is built: no side effects.
  if (!windowHasPainted) return;
  App& application = app();
  if (box.Value()) {
    application.*setting = 1;
    schEnableOptions();
    application.addCurrentLoginItem();
    application.useSchedule = 1;
    if (!application.authenticated) passWnd::requestFor(&passWnd::autoRadio);
    return;
  }
  application.*setting = 0;
  schCheckEnableInterval();
  checkUseLogin();
  schCheckUseSchedule();
}

void mainWnd::schCheckEnableInterval() {
  const bool ticked =
      scheduleOpt.Value() || scheduleMaint.Value() || scheduleCache.Value() || schedulePerm.Value();
  if (ticked) {
    schEnableOptions();
  } else {
    schDisableOptions();
  }
}

void mainWnd::schEnableOptions() {
  for (Control* control : std::initializer_list<Control*>{&interval, &hour, &minute, &LittleArrows4,
                                                          &LittleArrows5, &ampmPopupMenu}) {
    control->Enabled(true);
  }
}

void mainWnd::schDisableOptions() {
  for (Control* control : std::initializer_list<Control*>{&interval, &hour, &minute, &LittleArrows4,
                                                          &LittleArrows5, &ampmPopupMenu}) {
    control->Enabled(false);
  }
}

void mainWnd::schCheckUseSchedule() {
  const bool ticked =
      scheduleOpt.Value() || scheduleMaint.Value() || scheduleCache.Value() || schedulePerm.Value();
  app().useSchedule = ticked ? 1 : 0;
}

void mainWnd::schReadInInterface() {
  // Only an authenticated user gets the interval popup enabled and filled in; a first run selects
  // row 1.
  if (!app().authenticated) return;
  interval.Enabled(true);
  if (app().firstRun) {
    interval.ListIndex(1);
    return;
  }
  const int row = schedule::intervalRow(app().oldSch);
  if (row >= 0) interval.ListIndex(row);
}

void mainWnd::updateLastOptDisplay() {
  const platform::Date& lastOpt = app().lastOpt;
  // Besides the caption, a lastOpt that never ran clears hasBeenOptBool, so setNextDate treats the
  // schedule as never run.
  if (schedule::isNeverRun(lastOpt)) {
    app().hasBeenOptBool = 0;
    StaticText2.Text("No scheduled tasks appear to have run yet.");
    return;
  }
  StaticText2.Text("Last task completed " + lastOpt.LongDate() + " at " + lastOpt.ShortTime() + ".");
}

void mainWnd::setNewSch() {
  if (interval.ListIndex() >= 0) app().newSch = schedule::intervalKeyword(interval.ListIndex());
}

// The next run is computed from the tab's time fields and interval, and also from lastOpt once a
// task has run (hasBeenOptBool 1). The result is written to the console.
void mainWnd::setNextDate() {
  App& application = app();
  application.nextDate =
      schedule::nextRunFromTab(application.hasBeenOptBool == 1, application.lastOpt, hour.Text(),
                               minute.Text(), ampmPopupMenu.ListIndex(), interval.ListIndex());
  platform::WriteToConsole("Next VRN execution scheduled for " + application.nextDate.LongDate() + " at " +
                           application.nextDate.ShortTime());
}

// Every finished task records the time, plays the Glass sound and updates the last-run caption.
void mainWnd::optDone(const platform::Date& date) {
  app().lastOpt = date;
  Glass().Play();
  updateLastOptDisplay();
}

// ---- the login item

void mainWnd::checkUseLogin() {
  // The agent's login item is kept while any schedule box, Internet tuning or priON is on, and
  // removed otherwise.
  const bool needed = scheduleOpt.Value() || scheduleMaint.Value() || scheduleCache.Value() ||
                      schedulePerm.Value() || app().NEToptOn == 1 || app().priON == 1;
  if (needed) {
    app().addCurrentLoginItem();
  } else {
    app().removeCurrentLoginItem();
  }
}

// ---- the lock

void mainWnd::lockCanvas_Open() {
  if (app().authenticated) {
    lockCanvas.Backdrop("unlockedunselected");
    passStat.Text("Click the lock to un-authenticate.");
  } else {
    lockCanvas.Backdrop("lockedunselected");
  }
}

void mainWnd::showLockState() {
  lockCanvas.Backdrop(app().authenticated ? "unlockedunselected" : "lockedunselected");
  passStat.Text(app().authenticated ? "Click the lock to un-authenticate."
                                    : "Click the lock to authenticate.");
}

void mainWnd::lockCanvas_Paint(platform::Graphics& /*g*/) {
  lockCanvas.Backdrop(app().authenticated ? "unlockedunselected" : "lockedunselected");
}

void mainWnd::lockCanvas_MouseEnter(int /*x*/, int /*y*/) {
  lockCanvas.Backdrop(app().authenticated ? "unlockedselected" : "lockedselected");
}

void mainWnd::lockCanvas_MouseExit(int /*x*/, int /*y*/) {
  lockCanvas.Backdrop(app().authenticated ? "unlockedunselected" : "lockedunselected");
}

bool mainWnd::lockCanvas_MouseDown(int /*x*/, int /*y*/) {
  // The caption tells what a click means.
  if (passStat.Text() == "Click the lock to authenticate.") {
    passWnd& authenticate = passWnd::get();
    authenticate.Show();
    authenticate.makeAllFalse();
    return false;
  }
  // Deauthentication is refused while any schedule box or tuning is on; the deauthentication error
  // sheet is shown instead.
  const bool needed = scheduleOpt.Value() || scheduleMaint.Value() || scheduleCache.Value() ||
                      schedulePerm.Value() || on.Value();
  if (needed) {
    deauthErrorWnd::get().Show();
    return false;
  }
  // Clearing keychainPass removes the password that the privileged lines use.
  app().authenticated = false;
  passStat.Text("Click the lock to authenticate.");
  app().keychainPass.clear();
  lockCanvas.Backdrop("lockedselected");
  return false;
}

void mainWnd::runPendingAction(PendingAction action) {
  // After an authentication the restart warning is shown whatever
  // dontRestartWarn says; permissions and maintenance start at once.
  switch (action) {
    case PendingAction::Prebinding:
      prebinding_runRestartWindow();
      break;
    case PendingAction::Chain:
      chain_runRestartWindow();
      break;
    case PendingAction::Maintenance:
      maintButtonTarget();
      break;
    case PendingAction::Cache:
      cache_runRestartWindow();
      break;
    case PendingAction::Permissions:
      permButtonTarget();
      break;
    case PendingAction::InternetTuning:
      NETautoRadioControl();
      break;
  }
}

// ---- the help button

void mainWnd::showHelpButton(bool pressed) {
  helpButtonCanvas.Backdrop(pressed ? kHelpButtonPressed : kHelpButton);
}

bool mainWnd::helpButtonCanvas_MouseDown(int /*x*/, int /*y*/) {
  // The pressed picture is on screen at once; a repaint would run the Paint
  // handler, which shows the normal picture again.
  showHelpButton(true);
  // Timer4 later shows the normal picture again and refreshes the canvas.
  Timer4.Mode(platform::Timer::ModeSingle);
  const platform::FolderItem help = platform::applicationFolder()
                                        .Child(app().bundleName)
                                        .Child("Contents")
                                        .Child("Resources")
                                        .Child("Quick Help.rtfd");
  if (help.Exists()) {
    platform::OpenDocument(help.POSIXPath());
  } else {
    platform::MsgBox(
        "Sorry, there was an error openning the Quick-Help file.  Please see the included ReadMe file.");
  }
  return false;
}

void mainWnd::helpButtonCanvas_MouseUp(int /*x*/, int /*y*/) { showHelpButton(false); }

void mainWnd::helpButtonCanvas_MouseExit(int /*x*/, int /*y*/) { showHelpButton(false); }

void mainWnd::helpButtonCanvas_Paint(platform::Graphics& /*g*/) { showHelpButton(false); }

void mainWnd::Timer4_Action() {
  showHelpButton(false);
  helpButtonCanvas.Refresh();
}

// ---- menus

void mainWnd::enableMenuItems(platform::MenuBar& menus) {
  // Uninstall is unavailable while a maintenance run is marked as running.
  if (platform::MenuItem* item = menus.item("fileUninstall")) item->Enabled(!runningMaint);
  if (platform::MenuItem* item = menus.item("editSelectAll")) {
    // This method only ever enables Select All, and only once a tuning field has had the caret.
    if (upFocus || downFocus || delayFocus) item->Enabled(true);
  }
}

bool mainWnd::menuAction(const std::string& item) {
  if (item == "filePrefs") {
    filePrefs();
  } else if (item == "fileQuit") {
    FileQuit();
  } else if (item == "editSelectAll") {
    editSelectAll();
  } else if (item == "fileUninstall") {
    fileUninstall();
  } else if (item == "appleAbout") {
    appleAbout();
  } else if (item == "appleUpdateCheck") {
    openVersion = false;
    startVersionCheck();
  } else {
    return false;
  }
  return true;
}

void mainWnd::filePrefs() { prefsWnd::get().Show(); }

// The settings are written only when writePrefOK is set; the application quits either way.
void mainWnd::FileQuit() {
  if (app().writePrefOK) app().writePrefs();
  app().Quit();
}

void mainWnd::editSelectAll() {
  // Selects all the text of the first focused field in the order up, down, delay; NETmarkFocus
  // keeps at most one flag set.
  for (const auto& [focused, field] : {std::pair{upFocus, &up}, {downFocus, &down}, {delayFocus, &delay}}) {
    if (!focused) continue;
    field->select(0, field->length());
    return;
  }
}

void mainWnd::fileUninstall() { uninstallWnd::get().Show(); }

void mainWnd::appleAbout() { aboutWnd::get().Show(); }

// One Sound object, made on first use and kept for the rest of the program; optDone plays it.
const platform::Sound& Glass() {
  static const platform::Sound sound(168);
  return sound;
}
