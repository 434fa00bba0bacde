#include "fuzz/OutsideDataHarness.h"

#include "platform/SystemInfo.h"
#include "shell/SessionOutput.h"
#include "tasks/TaskTexts.h"
#include "tools/LoginItems.h"

#include <string>

void readOutsideData(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0:  // the version-check tool's answer
      (void)tasks::readVersionAnswer(text);
      break;
    case 1:  // a cache cleaning's output, with a prompt taken from its start
      (void)tasks::cleanCacheOutput(text, text.substr(0, text.size() % 17));
      break;
    case 2:  // a `ps` listing, in both programs
      (void)tasks::processCheckLines(text, true);
      (void)tasks::processCheckLines(text, false);
      break;
    case 3:  // the system version file
      (void)platform::systemVersionFromPlist(text);
      break;
    case 4:  // the user's login items, edited both ways
      (void)loginitems::editLoginItems(text, loginitems::Change::Add, "/Applications/A.app");
      (void)loginitems::editLoginItems(text, loginitems::Change::Remove, "/Applications/A.app");
      break;
    default:  // tool output split into lines, with and without the last field
      (void)splitLines(text, true);
      (void)splitLines(text, false);
      (void)tasks::hasMaintenanceMarker(1, text);
      break;
  }
}
