// Journal: what a program did that a person would see or hear but that has
// no window control to show it: console lines, beeps, sounds, alerts and
// message boxes, URLs and documents opened, windows opened and closed, quit.
//
// Headless front ends turn it on and hand its entries to whoever drives the
// program; while it is off (the desktop front end) record() does nothing, so
// a long-running program does not grow it. Entries are kept in order with a
// sequence number; drain() hands them over and forgets them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct JournalEntry {
  std::uint64_t sequence = 0;
  std::string kind;  // "console", "beep", "sound", "alert", "url", ...
  std::string text;
  std::map<std::string, std::string> details;
};

class Journal {
 public:
  static Journal& instance();

  void setEnabled(bool enabled) { enabled_ = enabled; }
  [[nodiscard]] bool enabled() const { return enabled_; }

  void record(std::string kind, std::string text, std::map<std::string, std::string> details = {});
  [[nodiscard]] const std::vector<JournalEntry>& entries() const { return entries_; }
  std::vector<JournalEntry> drain();
  void clear() { entries_.clear(); }

 private:
  bool enabled_ = false;
  std::uint64_t sequence_ = 0;
  std::vector<JournalEntry> entries_;
};

}  // namespace platform
