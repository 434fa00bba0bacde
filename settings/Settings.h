// SettingsFields: every setting of the settings file "Varnolt Preferences",
// under the names both programs use. Each program's application object
// inherits them, so that they are plain properties of the application
// object; the readers and writers of this folder fill and store them.
#pragma once

#include "platform/Date.h"

#include <string>

struct SettingsFields {
  // Schedule.
  std::string newSch;                       // interval keyword to write
  std::string oldSch;                       // interval keyword as read
  platform::Date nextDate;                  // next scheduled run
  platform::Date lastOpt;                   // last completed run (no seconds stored)
  std::string optType;                      // "auto" or "man"
  int hasBeenOptBool = 0;
  int schSys = 0;
  int schMaint = 0;
  int schCache = 0;
  int schPerm = 0;
  int useSchedule = 0;
  int schRestart = 0;
  int dontRestartWarn = 0;

  // Carried over: kept as read, written back unchanged.
  int fancyRead = 0;
  int optQuit = 0;
  std::string carriedText360;
  std::string carriedText400;

  // Main window geometry as last written.
  double mainX = 0;
  double mainY = 0;
  double mainT = 0;
  double mainL = 0;

  // Version of the program that wrote the file, and the version check.
  std::string version;
  int autoVersion = 0;

  // Internet tuning.
  int NEToptOn = 0;
  int NETmanDelay = 0;
  int NETmanDown = 0;
  int NETmanUp = 0;
  int NEToptSpeed = 0;
  int NEToptType = 0;
  int NETmanRFC = 0;

  // Process priorities: stored only.
  int priON = 0;
  int priAuto = 0;
  int priDock = 0;
  int priFinder = 0;
  int priMemoryManager = 0;
  int priUIServer = 0;
  int priWindowServer = 0;
};
