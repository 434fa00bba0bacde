// The desktop front end: runs a program with its windows on a Qt desktop.
#pragma once

#include "frontend/Options.h"

#include <functional>

namespace frontend {

/// Whether a window system is at hand: a display (X11 or Wayland), or a Qt
/// platform named in QT_QPA_PLATFORM (e.g. offscreen).
bool desktopAvailable();

/// Runs the program under Qt: applies the options, calls start() on the
/// loop, shows the model's windows until the program quits, and returns the
/// exit code. With a screenshot folder, takes the pictures and quits.
int runDesktop(const Options& options, const std::function<void()>& start);

}  // namespace frontend
