// Console: the system console log, a blocking delay, and reading numbers out
// of texts.
//
// WriteToConsole() logs one message: the first 255 bytes of the text (backed
// off to the start of a UTF-8 sequence rather than cutting one in two),
// appended as one line to <volume>/Library/Logs/Console/<uid>/console.log and
// recorded in the journal as kind "console" with the cut text as it was given.
// In the file, line breaks inside the message (CR LF, CR, LF) become the
// two-character escapes \r and \n so that every message stays one line; a
// backslash is written as it is, so a message that itself holds "\n" reads
// the same as one that held a line break. The folders are created when
// missing; the line goes out in one write() on an O_APPEND descriptor, so
// processes logging at once never tear each other's lines. A log that cannot
// be written is skipped without a word: logging never fails the caller.
//
// Delay() blocks the program for ticks/60 seconds without returning to the
// event loop. On the manual clock it moves the clock forward instead, without
// firing timers: they fire late, when the loop next runs, as after a real
// blocking wait.
//
// Val() reads the decimal number a text starts with: leading spaces and tabs,
// an optional sign, digits with an optional fraction, and an optional
// exponent (e or E, optional sign, digits). Whatever follows is ignored; a
// text without such a number is 0. Hexadecimal, "inf" and "nan" are not
// numbers here. A number too large for a double is infinite, with its sign.
// The decimal point is always '.', whatever the program's locale says.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void WriteToConsole(std::string_view text);
/// A filter every console message passes through before it is cut and
/// logged (a program hides its secrets with it). Empty: none.
void setConsoleFilter(std::function<std::string(std::string_view)> filter);

void Delay(int ticks);

[[nodiscard]] double Val(std::string_view text);
/// Val truncated toward zero, saturated to the int range.
[[nodiscard]] int ValInt(std::string_view text);

/// The longest prefix of at most maxBytes that does not end inside a UTF-8
/// sequence. Bytes that are not UTF-8 are taken one by one.
[[nodiscard]] std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace platform
