// What the output and completion handlers of task sessions share: taking a
// chunk, logging it, appending it to a log area that stays scrolled to its
// end, splitting it into lines for marker tests, and cancelling a session.
#pragma once

#include "platform/Controls.h"
#include "platform/Shell.h"

#include <string>
#include <vector>

/// Takes everything that has arrived (ReadAll) and, when copyToConsole is
/// set, copies it to the console.
std::string takeChunk(platform::Shell& session, bool copyToConsole);

/// Appends the chunk unchanged to the end of the output area.
void appendOutput(platform::EditField& output, const std::string& chunk);
/// Keeps the output area scrolled to its end: the scroll position goes past
/// the last line, and the area is hidden and shown once so that it redraws.
void scrollToEnd(platform::EditField& output);

/// The lines of a chunk, split at CR (character 13); nothing is carried over
/// between chunks. With keepLast false the text after the last CR is dropped
/// (fields 1 to n - 1 of n); with keepLast true it is a line of its own.
std::vector<std::string> splitLines(const std::string& chunk, bool keepLast);

/// "Stop" on a task: closes the session, waits 10 ticks, then appends the
/// line that says the task was cancelled.
void cancelSession(platform::Shell& session, platform::EditField& output, const std::string& cancelledLine);
