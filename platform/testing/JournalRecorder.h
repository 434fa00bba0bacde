// JournalRecorder: the journal, on and empty for the life of the recorder
// (a test or a fixture member), off and empty again afterwards.
#pragma once

#include "platform/Journal.h"

#include <string>
#include <vector>

namespace platform::testing {

class JournalRecorder {
 public:
  JournalRecorder() {
    Journal::instance().clear();
    Journal::instance().setEnabled(true);
  }
  ~JournalRecorder() {
    Journal::instance().clear();
    Journal::instance().setEnabled(false);
  }
  JournalRecorder(const JournalRecorder&) = delete;
  JournalRecorder& operator=(const JournalRecorder&) = delete;

  /// The texts of the entries of one kind ("console", "beep", ...), in order.
  [[nodiscard]] static std::vector<std::string> texts(const std::string& kind) {
    std::vector<std::string> out;
    for (const JournalEntry& entry : Journal::instance().entries()) {
      if (entry.kind == kind) out.push_back(entry.text);
    }
    return out;
  }
  static void clear() { Journal::instance().clear(); }
};

}  // namespace platform::testing
