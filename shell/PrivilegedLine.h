// Privileged command lines: a command run with administrator rights by piping
// the administrator password into `sudo -S` on the same line:
//
//   echo '<password>' | sudo -S <command>
//
// The password goes between single quotes. So that no password can end the
// quoting early or be rewritten by a shell, each ' in it is written '\'' and
// each ! is written '\!' (an interactive tcsh expands ! even inside single
// quotes); a password without ' and ! stands in the line as typed. A line
// break cannot be quoted for tcsh at all, so a password holding one is not a
// password these lines can carry (passwordFitsCommandLine).
#pragma once

#include <string>
#include <string_view>

/// The password as it stands between the single quotes of the line.
std::string quotedPassword(std::string_view password);

/// "echo '" + quoted password + "' | sudo -S " + command. Paths inside the
/// command are the caller's to escape.
std::string privilegedLine(std::string_view password, std::string_view command);

/// False for a password that no command line can carry (it holds a line break).
bool passwordFitsCommandLine(std::string_view password);

/// The text with every appearance of the password (as typed, and as quoted
/// in a command line) replaced by ********. Used on everything that goes to
/// the console, since standing shells echo the lines written into them.
std::string maskPassword(std::string_view text, std::string_view password);
