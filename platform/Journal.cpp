/*
 * Keeps one process-wide journal whose entries are numbered in the order they are recorded.
 */
#include "platform/Journal.h"

#include <utility>

namespace platform {

Journal& Journal::instance() {
  static Journal journal;
  return journal;
}

void Journal::record(std::string kind, std::string text, std::map<std::string, std::string> details) {
  if (!enabled_) return;
  // Sequence numbers start at 1 and continue across drain().
  entries_.push_back(JournalEntry{++sequence_, std::move(kind), std::move(text), std::move(details)});
}

std::vector<JournalEntry> Journal::drain() {
  std::vector<JournalEntry> out;
  out.swap(entries_);
  return out;
}

}  // namespace platform
