// The entry of every program: reads the platform options and runs the
// program under the front end they choose. start() runs on the event loop
// once the front end is ready; it creates the application object and runs
// its Open event.
#pragma once

#include <functional>

namespace frontend {

int runProgram(int argc, const char* const* argv, const std::function<void()>& start);

}  // namespace frontend
