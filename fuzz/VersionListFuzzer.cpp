// libFuzzer target: any bytes as the version list updprobe fetches. Beyond
// the sanitizers' checks, an answer must read back exactly: the programs
// take the text between the first two ":::" and split it at ";;;".
#include "tools/VersionList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkReadsBack(const versionlist::Release& release) {
  const std::string line = versionlist::answerLine(release);
  const std::size_t start = line.find(":::");
  const std::size_t end = line.find(":::", start + 3);
  if (start != 0 || end == std::string::npos) std::abort();
  const std::string answer = line.substr(3, end - 3);
  const std::size_t separator = answer.find(";;;");
  if (separator == std::string::npos || answer.find(";;;", separator + 3) != std::string::npos) std::abort();
  if (answer.substr(0, separator) != release.version || answer.substr(separator + 3) != release.download)
    std::abort();
  if (line.substr(end) != ":::\n") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"vrn", "demo"}) {
    const versionlist::LookupResult result = versionlist::lookup(bytes, key);
    if (result.release) checkReadsBack(*result.release);
    if (!result.release && result.problem.empty()) std::abort();
  }
  return 0;
}
