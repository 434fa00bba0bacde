/*
 * Builds the echo-into-sudo lines described in the header and masks the password in text bound for
 * the console; privilegedLine and maskPassword both go through quotedPassword, so the form masked
 * is exactly the form written into a line.
 */
#include "shell/PrivilegedLine.h"

namespace {

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    // Moves past the inserted text, so a replacement that itself contains what is never scanned
    // again.
    at += with.size();
  }
}

}  // namespace

std::string quotedPassword(std::string_view password) {
  std::string quoted;
  quoted.reserve(password.size());
  for (const char c : password) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens it: it's becomes it'\''s.
      quoted += "'\\''";
    } else if (c == '!') {
      quoted += "'\\!'";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string privilegedLine(std::string_view password, std::string_view command) {
  std::string line = "echo '";
  line += quotedPassword(password);
  line += "' | sudo -S ";
  line += command;
  return line;
}

bool passwordFitsCommandLine(std::string_view password) {
  return password.find_first_of("\r\n") == std::string_view::npos;
}

std::string maskPassword(std::string_view text, std::string_view password) {
  std::string masked(text);
  if (password.empty()) return masked;
  // The quoted form first: it contains the pieces of the typed one.
  const std::string quoted = quotedPassword(password);
  if (quoted != password) replaceAll(masked, quoted, "********");
  replaceAll(masked, password, "********");
  return masked;
}
