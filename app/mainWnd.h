// mainWnd: Varnolt's one document window. An eight-tab panel holds every
// task; the logo, the administrator lock with its status line and the help
// button stay visible whatever tab is chosen. The window owns the shell
// sessions and timers of the tasks.
#pragma once

#include "app/passWnd.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Date.h"
#include "platform/Menu.h"
#include "platform/Task.h"
#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <string>

class App;

class mainWnd : public platform::SingleWindow<mainWnd> {
 public:
  mainWnd();

  // Task state read by the menus and by several tabs.
  bool runningMaint = false;
  bool downFocus = false;
  bool upFocus = false;
  bool delayFocus = false;
  bool openVersion = false;
  int refreshTimerIndex = 0;
  bool windowHasPainted = false;
  bool processIsRunning_cache = false;
  bool processIsRunning_prebinding = false;
  /// The Internet fields are filled from a preset or not editable: their
  /// changes are stored unchecked.
  bool NETpopupSet = false;
  bool processIsRunning_maint = false;
  bool processIsRunning_chain = false;
  /// The running stage of the optimize chain: 1 permissions, 2 prebinding,
  /// 3 maintenance, 4 cache cleaning; 0 when none.
  int chainStage = 0;
  /// CR-separated fields received by the running prebinding update.
  int lineCount = 0;
  /// Scroll target of the maintenance output; only grows.
  int maintLineCount = 0;
  /// The prompt of the idle cache shell, captured once, with "% " made "%".
  bool gotShellStart = false;
  std::string shellStart;

  /// Registers the agent as a login item while a feature needs it (a
  /// scheduled task, Internet tuning or process priorities), else removes it.
  void checkUseLogin();

  // Task entry points: each starts its task, or stops it when it runs.
  void optimizeButton();
  void permButtonTarget();
  void maintButtonTarget();
  void cacheButtonTarget();
  void chainStart();
  void chainDone();

  // Busy and idle states of the task buttons.
  void activateInterface();
  void deactivateInterface();
  void permActivateInterface();
  void permDeactivateInterface();
  void maintActivateInterface();
  void maintDeactivateInterface();
  void chainActivateInterface();
  void chainDeactivateInterface();

  void prebinding_runRestartWindow();
  void cache_runRestartWindow();
  void chain_runRestartWindow();

  // The version check.
  std::string versionRes;
  bool dontParseVersion = false;
  void startVersionCheck();
  void parseVersion(const std::string& output);

  // The Internet tab.
  /// Turns tuning on (asking for the password first when there is none).
  void NETautoRadioControl();
  void NETactivateAuto();
  void NETactivateManule();
  void NETallOff();
  void NETpopupAction();

  // The Memory tab.
  bool RAMcheckEnabled();
  void RAMenabled();
  void RAMdisabled();
  void checkRAM();

  // The Schedule tab.
  /// newSch from the interval pop-up (kept when no row is chosen).
  void setNewSch();
  /// nextDate from the tab's time and interval, logged to the console.
  void setNextDate();
  /// A task run by hand completed: lastOpt, the completion sound, the last-run line.
  void optDone(const platform::Date& date);
  void updateLastOptDisplay();
  void schCheckEnableInterval();
  void schEnableOptions();
  void schDisableOptions();
  void schCheckUseSchedule();
  void schReadInInterface();

  /// Repaints the lock and its status line at once.
  void refreshWindowElements();
  /// Shows the lock and its caption as the authentication state says.
  void showLockState();
  /// Carries out an action that waited for a successful authentication.
  void runPendingAction(PendingAction action);

  /// The menu items this window answers for, whatever window is in front.
  void enableMenuItems(platform::MenuBar& menus);
  bool menuAction(const std::string& item);

  // Outside the tab panel.
  platform::Canvas canvas1{*this, "canvas1"};
  platform::Canvas lockCanvas{*this, "lockCanvas"};
  platform::StaticText passStat{*this, "passStat", "Click the lock to authenticate."};
  platform::Canvas helpButtonCanvas{*this, "helpButtonCanvas"};
  platform::TabPanel TabPanel1{
      *this,
      "TabPanel1",
      {"Optimize", "Prebindings", "Maintenance", "Permissions", "Cache", "Internet", "Memory", "Schedule"}};

  // Optimize.
  platform::StaticText StaticText5{
      *this, "StaticText5",
      "Repair file permissions, update prebindings, run system maintenance scripts, "
      "and clean system/application cache."};
  platform::ListBox chainBox{*this, "chainBox"};
  platform::PushButton chainButton{*this, "chainButton", "Optimize"};
  platform::ProgressBar chainBar{*this, "chainBar"};

  // Prebindings.
  platform::StaticText StaticText8{
      *this, "StaticText8", "Update executable library prebindings to allow faster application loading."};
  platform::EditField prebindingOutput{*this, "prebindingOutput", true};
  platform::PushButton optButton{*this, "optButton", "Update"};
  platform::ProgressBar ProgressBar1{*this, "ProgressBar1"};

  // Maintenance.
  platform::StaticText StaticText22{
      *this, "StaticText22",
      "Run built-in system maintenance scripts to keep your system neat, stable and clean."};
  platform::EditField maintOutput{*this, "maintOutput", true};
  platform::CheckBox mD{*this, "mD", "Daily"};
  platform::CheckBox mW{*this, "mW", "Weekly"};
  platform::CheckBox mM{*this, "mM", "Monthly"};
  platform::PushButton maintButton{*this, "maintButton", "Run"};
  platform::ProgressBar ProgressBar2{*this, "ProgressBar2"};

  // Permissions.
  platform::StaticText StaticText15{
      *this, "StaticText15",
      "Repair UNIX file permissions to eliminate low-level, file-access related problems."};
  platform::EditField permOutput{*this, "permOutput", true};
  platform::PushButton permButton{*this, "permButton", "Repair"};
  platform::ProgressBar permBar{*this, "permBar"};

  // Cache.
  platform::StaticText StaticText23{
      *this, "StaticText23",
      "Clean system/application cache to further improve stability and eliminate flaky behavior."};
  platform::EditField cacheOutput{*this, "cacheOutput", true};
  platform::RadioButton cache1{*this, "cache1", "This user"};
  platform::RadioButton cache2{*this, "cache2", "All users"};
  platform::RadioButton cache3{*this, "cache3", "Entire system"};
  platform::PushButton cacheButton{*this, "cacheButton", "Clean"};
  platform::ProgressBar cacheProgressBar{*this, "cacheProgressBar"};

  // Internet. Created in the order their opening steps run: the buffer
  // group first, the on/off group after the number fields.
  platform::StaticText StaticText3{
      *this, "StaticText3",
      "Adjusting TCP buffer sizes, packet delay, and RFC1323 to speed up your internet connection."};
  platform::GroupBox GroupBox1{*this, "GroupBox1", "Buffer Size"};
  platform::PopupMenu speed{*this, "speed"};
  platform::RadioButton NETauto{*this, "NETauto", "Automatically"};
  platform::RadioButton NETman{*this, "NETman", "Manually"};
  platform::StaticText StaticText10{*this, "StaticText10", "Download Buffer:"};
  platform::StaticText StaticText11{*this, "StaticText11", "Upload Buffer:"};
  platform::StaticText StaticText12{*this, "StaticText12", "Packet Delay:"};
  platform::EditField down{*this, "down"};
  platform::EditField up{*this, "up"};
  platform::EditField delay{*this, "delay"};
  platform::GroupBox GroupBox3{*this, "GroupBox3", "Internet Connection Optimization"};
  platform::RadioButton on{*this, "on", "On"};
  platform::RadioButton off{*this, "off", "Off"};
  platform::CheckBox rfcCheckBox{*this, "rfcCheckBox", "RFC1323"};
  platform::StaticText StaticText17{*this, "StaticText17", "*Restart needed before changes will take effect"};

  // Memory.
  platform::StaticText StaticText7{
      *this, "StaticText7", "Compress minimized windows to save RAM for the system and other applications."};
  platform::GroupBox GroupBox2{*this, "GroupBox2", "Window Buffer Compression"};
  platform::RadioButton rON{*this, "rON", "Enabled"};
  platform::RadioButton rOFF{*this, "rOFF", "Disabled"};
  platform::StaticText ramSuggest{
      *this, "ramSuggest",
      "You appear to have less than 320MB of RAM.  Window Buffer Compression is recommended."};
  platform::StaticText StaticText19{*this, "StaticText19", "*Restart needed before changes will take effect"};

  // Schedule.
  platform::StaticText StaticText4{*this, "StaticText4", "Schedule tasks to run automatically."};
  platform::StaticText StaticText25{*this, "StaticText25", "Scheduled tasks:"};
  platform::CheckBox scheduleOpt{*this, "scheduleOpt", "Update prebindings"};
  platform::CheckBox scheduleMaint{*this, "scheduleMaint", "Run system maintenance scripts"};
  platform::CheckBox scheduleCache{*this, "scheduleCache", "Clean system/application cache"};
  platform::CheckBox schedulePerm{*this, "schedulePerm", "Repair file permissions"};
  platform::StaticText StaticText6{*this, "StaticText6", "Run schedule:"};
  platform::PopupMenu interval{*this, "interval"};
  platform::StaticText StaticText9{*this, "StaticText9", "At:"};
  platform::EditField hour{*this, "hour"};
  platform::UpDownArrows LittleArrows4{*this, "LittleArrows4"};
  platform::StaticText StaticText24{*this, "StaticText24", ":"};
  platform::EditField minute{*this, "minute"};
  platform::UpDownArrows LittleArrows5{*this, "LittleArrows5"};
  platform::PopupMenu ampmPopupMenu{*this, "ampmPopupMenu"};
  platform::Separator Separator1{*this, "Separator1"};
  platform::StaticText StaticText2{*this, "StaticText2"};
  platform::StaticText StaticText21{
      *this, "StaticText21",
      "Note: If your computer is turned off or asleep when the schedule is set to run, it "
      "will run as soon as the computer is turned back on or awakened."};

  // Shell sessions and timers of the tasks.
  platform::WindowShell termShell1{*this, "termShell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell versionShell1{*this, "versionShell1", platform::Shell::ModeInteractive, 30000};
  platform::WindowShell maintShell1{*this, "maintShell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell maintShell2{*this, "maintShell2", platform::Shell::ModeInteractive, 0};
  platform::WindowShell maintShell3{*this, "maintShell3", platform::Shell::ModeInteractive, 0};
  platform::WindowShell permShell1{*this, "permShell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell cacheShell1{*this, "cacheShell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell cacheShell2{*this, "cacheShell2", platform::Shell::ModeInteractive, 0};
  platform::WindowShell cacheShell3{*this, "cacheShell3", platform::Shell::ModeInteractive, 0};
  platform::WindowTimer Timer1{*this, "Timer1", platform::Timer::ModeMultiple, 250};
  platform::WindowTimer Timer2{*this, "Timer2", platform::Timer::ModeMultiple, 250};
  platform::WindowTimer Timer3{*this, "Timer3", platform::Timer::ModeMultiple, 150};
  platform::WindowTimer Timer4{*this, "Timer4", platform::Timer::ModeOff, 250};
  platform::WindowTimer chainPermTimer{*this, "chainPermTimer", platform::Timer::ModeOff, 2700000};
  platform::WindowTimer chainMaintTimer{*this, "chainMaintTimer", platform::Timer::ModeOff, 2000000};
  platform::WindowTimer schIntervalTimer{*this, "schIntervalTimer", platform::Timer::ModeSingle, 500};

  // Events.
  void Open() override;
  void Activate() override { refreshWindowElements(); }
  void Deactivate() override { refreshWindowElements(); }
  void Moved() override { refreshWindowElements(); }
  void Paint(platform::Graphics& g) override;

 private:
  void layout();
  void placeOnTabs();
  void setInitialState();
  void wireEvents();

  void lockCanvas_Open();
  void lockCanvas_Paint(platform::Graphics& g);
  bool lockCanvas_MouseDown(int x, int y);
  void lockCanvas_MouseEnter(int x, int y);
  void lockCanvas_MouseExit(int x, int y);
  bool helpButtonCanvas_MouseDown(int x, int y);
  void helpButtonCanvas_MouseUp(int x, int y);
  void helpButtonCanvas_MouseExit(int x, int y);
  void helpButtonCanvas_Paint(platform::Graphics& g);
  void Timer3_Action();
  void optButton_Action();
  void permButton_Action();
  void maintButton_Action();
  void cacheButton_Action();
  void chainButton_Action();
  void runRestartWindow(const std::string& operation);
  void termShell1_DataAvailable();
  void termShell1_Completed();
  void permShell1_DataAvailable();
  void permShell1_Completed();
  void maintStart();
  void maintExeScript(const std::string& script);
  void maintAdvanceScroll(int fields);
  void maintShell_DataAvailable(int session);
  void maintRunEnded();
  platform::Task cacheCleanExec(int scope);
  void cache_log(std::string chunk);
  void cacheDone();
  void cacheShell_Output(platform::WindowShell& shell, bool capturesPrompt);
  void chainPermTimer_Action();
  void chainMaintTimer_Action();
  void chainToPrebinding(bool timedOut);
  void chainToMaintenance();
  void chainToCache(bool timedOut);
  void chainRow(int row, const std::string& picture);
  void restartWatchdog(platform::WindowTimer& timer);
  void on_Action();
  void off_Action();
  void GroupBox1_Open();
  void speed_Open();
  void GroupBox3_Open();
  void NETfield_TextChange(platform::EditField& field, int App::*setting, bool isDelay);
  void NETmarkFocus(platform::EditField& field);
  void GroupBox2_Open();
  void versionShell1_DataAvailable();
  void editCompression(bool enable);
  void interval_Open();
  void hour_Open();
  void minute_Open();
  void hour_TextChange();
  void LittleArrows4_Up();
  void LittleArrows4_Down();
  void LittleArrows5_Up();
  void LittleArrows5_Down();
  void scheduleBox_Action(platform::CheckBox& box, int App::*setting);

  void Timer4_Action();
  void showHelpButton(bool pressed);

  // Writes the cache cleaning's lines, yielding between user folders.
  platform::Task cacheWriter_;

  void filePrefs();
  void FileQuit();
  void editSelectAll();
  void fileUninstall();
  void appleAbout();
};

/// The completion sound: sound resource 168 of the application, loaded on
/// first use and kept for the life of the program.
const platform::Sound& Glass();

/// Dark red, the colour of the main window's warnings.
inline constexpr platform::Color kDarkRed{0xB7, 0x00, 0x00};
