/*
 * Logs console messages, blocks for tick delays and parses leading decimal numbers. WriteToConsole
 * runs the text through the optional filter kept in a function-local static, cuts it with
 * utf8Prefix, records it in the journal and appends one escaped line through appendToConsoleLog.
 * Delay either moves the current event loop's manual clock or sleeps. Val finds the number's
 * extent by hand and hands only that slice to strtod_l in the C locale; ValInt saturates Val's
 * result.
 */
#include "platform/Console.h"

#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Journal.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace platform {

namespace {

constexpr std::size_t kMessageLimit = 255;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Maps a lead byte to its sequence length; 0xC0, 0xC1, 0xF5 and above and stray continuation bytes
// give 1, so they are taken alone.
std::size_t sequenceLengthOfLead(char c) {
  const auto lead = static_cast<unsigned char>(c);
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::string logLine(std::string_view message) {
  std::string line;
  line.reserve(message.size() + 8);
  for (const char c : message) {
    // CR and LF are escaped one at a time, so CR LF becomes the four characters \r\n.
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

void appendToConsoleLog(const std::string& line) {
  const FolderItem folder = volumeItem("/Library/Logs/Console/" + std::to_string(getuid()));
  if (!createFolders(folder.POSIXPath())) return;
  const std::string path = folder.Child("console.log").POSIXPath();
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // One write, so that the line lands whole next to other writers' lines.
  while (write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
  }
  close(fd);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

}  // namespace

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // If the byte just past the limit begins a character, cutting at maxBytes splits nothing.
  if (!isContinuationByte(text[maxBytes])) return text.substr(0, maxBytes);
  std::size_t lead = maxBytes;
  while (lead > 0 && maxBytes - lead < 3 && isContinuationByte(text[lead])) --lead;
  // Example: maxBytes 4 over "ab€", whose euro sign is bytes 2 to 4: text[4] continues, lead backs
  // to 2, and 2 + 3 > 4, so the result is "ab".
  if (lead + sequenceLengthOfLead(text[lead]) > maxBytes) return text.substr(0, lead);
  return text.substr(0, maxBytes);
}

namespace {
std::function<std::string(std::string_view)>& consoleFilter() {
  static std::function<std::string(std::string_view)> filter;
  return filter;
}
}  // namespace

void setConsoleFilter(std::function<std::string(std::string_view)> filter) {
  consoleFilter() = std::move(filter);
}

void WriteToConsole(std::string_view text) {
  // The filter sees the whole text, so that nothing it must hide is cut in two
  // before it looks.
  std::string filtered;
  if (consoleFilter()) {
    filtered = consoleFilter()(text);
    text = filtered;
  }
  // The cut comes after filtering, so the 255-byte limit applies to the filtered text.
  const std::string_view message = utf8Prefix(text, kMessageLimit);
  Journal::instance().record("console", std::string(message));
  appendToConsoleLog(logLine(message));
}

void Delay(int ticks) {
  if (ticks <= 0) return;
  if (ManualClock* manual = EventLoop::current().manualClock()) {
    // Ticks are sixtieths of a second rounded to the nearest millisecond: 1 tick gives (1000 + 30)
    // / 60 = 17 ms, and 3 ticks give 50.
    manual->moveForward((std::int64_t{ticks} * 1000 + 30) / 60);
    return;
  }
  // Example: 90 ticks is 1.5e9 ns, split into 1 s and 500000000 ns; nanosleep writes the time left
  // back into remaining, so an interrupted sleep resumes with the remainder.
  const std::int64_t nanoseconds = std::int64_t{ticks} * 1000000000 / 60;
  timespec remaining{static_cast<std::time_t>(nanoseconds / 1000000000),
                     static_cast<long>(nanoseconds % 1000000000)};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

double Val(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const std::size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;

  const std::size_t integerStart = at;
  at = skipDigits(text, at);
  bool anyDigit = at > integerStart;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = skipDigits(text, at + 1);
    anyDigit = anyDigit || fractionEnd > at + 1;
    at = fractionEnd;
  }
  // A lone sign or point, such as "-" or ".", is not a number and gives 0.
  if (!anyDigit) return 0;

  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentEnd = skipDigits(text, exponent);
    // An e with no digits after it is left out of the slice, so "2e" reads as 2.
    if (exponentEnd > exponent) at = exponentEnd;
  }

  // strtod follows the program's locale (a desktop front end may set one with
  // a decimal comma); the number has to be read in the C locale.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (cLocale == nullptr) return 0;
  // Only the checked slice reaches strtod_l, so its hexadecimal, inf and nan forms never apply.
  const std::string number(text.substr(start, at - start));
  return strtod_l(number.c_str(), nullptr, cLocale);
}

int ValInt(std::string_view text) {
  const double value = Val(text);
  // Comparing before the cast keeps out-of-range values, infinities included, away from the
  // double-to-int conversion.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace platform
