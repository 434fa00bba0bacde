/*
 * Small helpers for the output handlers of task sessions; each acts only on the session or edit
 * field it is given.
 */
#include "shell/SessionOutput.h"

#include "platform/Console.h"

std::string takeChunk(platform::Shell& session, bool copyToConsole) {
  std::string chunk = session.ReadAll();
  if (copyToConsole) platform::WriteToConsole(chunk);
  return chunk;
}

void appendOutput(platform::EditField& output, const std::string& chunk) { output.AppendText(chunk); }

void scrollToEnd(platform::EditField& output) {
  output.ScrollPosition(output.lineCount() + 1);
  output.Visible(false);
  output.Visible(true);
}

std::vector<std::string> splitLines(const std::string& chunk, bool keepLast) {
  // Starts with one empty field, so "a\rb" gives {"a", "b"} and, with keepLast false, {"a"}; an
  // empty chunk then gives no lines at all.
  std::vector<std::string> fields(1);
  for (const char c : chunk) {
    if (c == '\r') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (!keepLast) fields.pop_back();
  return fields;
}

void cancelSession(platform::Shell& session, platform::EditField& output, const std::string& cancelledLine) {
  session.Close();
  platform::Delay(10);
  output.AppendText(cancelledLine);
}
