// updprobe KEY URL
//
// Tells whether there is a newer Varnolt: fetches the maker's version list
// at URL (its format is in tools/VersionList.h), looks up the product KEY
// (the programs pass "vrn") and prints on standard output one line:
//
//   :::<version>;;;<download address>:::     the list's entry for KEY
//   :::nil:::                                no answer could be had
//
// "No answer" covers everything that can go wrong: no network, a host that
// does not answer, an HTTP error status, a list that is too large (over
// 1 MB), unreadable or malformed, a KEY the list does not name, wrong
// arguments. The reason then goes to standard error, after the answer, so
// that the answer is always the first text between ":::" separators.
//
// Exit status: 0 with an answer, 1 with ":::nil:::", 2 for wrong arguments
// (":::nil:::" too).
//
// URL may be http://, https:// or file:// (a list on the local disk, which
// is how a machine without network, such as the simulated Mac, serves one);
// spaces must be written %20. Redirects are followed (at most 5, and only
// to http:// or https://). The whole fetch is bounded: 10 seconds to
// connect, 20 seconds in all; the environment variable
// VRN_UPDPROBE_TIMEOUT (seconds) can only shorten that, so that tests of a
// server that never answers finish quickly.
#include "tools/VersionList.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 20;
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;

struct Fetched {
  std::optional<std::string> body;
  std::string problem;
};

struct Sink {
  std::string body;
  bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* userData) {
  Sink& sink = *static_cast<Sink*>(userData);
  const std::size_t bytes = size * count;
  if (bytes > kMaxListBytes - sink.body.size()) {
    sink.tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  sink.body.append(data, bytes);
  return bytes;
}

long totalTimeoutSeconds() {
  const char* text = std::getenv("VRN_UPDPROBE_TIMEOUT");
  if (text == nullptr) return kTotalTimeoutSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || seconds < 1 || seconds > kTotalTimeoutSeconds)
    return kTotalTimeoutSeconds;
  return seconds;
}

Fetched fetch(const std::string& url) {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return {std::nullopt, "libcurl cannot start"};
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return {std::nullopt, "libcurl cannot start"};

  Sink sink;
  char error[CURL_ERROR_SIZE] = "";
  const long total = totalTimeoutSeconds();
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                   total < kConnectTimeoutSeconds ? total : kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, total);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxListBytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "updprobe");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_global_cleanup();

  if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    return {std::nullopt, "the version list is over 1 MB"};
  if (result != CURLE_OK)
    return {std::nullopt, error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result))};
  // A file:// read has no status; an HTTP answer other than 2xx that was
  // neither an error nor followed (304, say) holds no list.
  if (status != 0 && (status < 200 || status > 299))
    return {std::nullopt, "the server answered with status " + std::to_string(status)};
  return {std::move(sink.body), {}};
}

int answer(const std::optional<versionlist::Release>& release, const std::string& problem, int status) {
  std::fputs(versionlist::answerLine(release).c_str(), stdout);
  std::fflush(stdout);
  if (!problem.empty()) std::fprintf(stderr, "updprobe: %s\n", problem.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return answer(std::nullopt, "usage: updprobe KEY URL", 2);
  const std::string key = argv[1];
  const std::string url = argv[2];
  if (key.empty() || url.empty()) return answer(std::nullopt, "usage: updprobe KEY URL", 2);

  const Fetched fetched = fetch(url);
  if (!fetched.body) return answer(std::nullopt, url + ": " + fetched.problem, 1);
  const versionlist::LookupResult found = versionlist::lookup(*fetched.body, key);
  if (!found.release) return answer(std::nullopt, url + ": " + found.problem, 1);
  return answer(found.release, {}, 0);
}
