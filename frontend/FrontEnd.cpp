#include "frontend/FrontEnd.h"

#include "frontend/Options.h"
#include "frontend/automation/Automation.h"

#include <cstdio>

namespace frontend {

int runProgram(int argc, const char* const* argv, const std::function<void()>& start) {
  const Options options = parseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "program", options.error.c_str());
    return 2;
  }
  if (!options.automation) {
    // The desktop front end is not built yet: say so rather than pretend.
    std::fprintf(stderr,
                 "The desktop front end is not built yet; running headless. Type JSON requests, one per line "
                 "(see docs/automation.md), e.g. {\"op\":\"windows\"}\n");
  }
  return runAutomation(options, start);
}

}  // namespace frontend
