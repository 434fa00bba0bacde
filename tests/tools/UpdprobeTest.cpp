// updprobe run as the programs run it, against version lists served by a
// local web server and read from the disk.
#include "platform/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::testing::TempFolder;
using toolstest::ProcessResult;

// The exact standard output updprobe gives whenever it has no release to report, trailing newline
// included; every failure case compares against it byte for byte.
const std::string kNil = ":::nil:::\n";
// The answer lines expected for the keys "vrn" and "demo" when the sample list is read: version,
// then ";;;", then download address, framed by ":::" and ended by a newline.
const std::string kVarnoltAnswer = ":::4.8;;;http://www.halcyne.com/download/Varnolt.dmg:::\n";
const std::string kDemoAnswer =
    ":::2.0.1b3;;;https://www.halcyne.com/download/Demo.dmg?from=updprobe&v=2:::\n";

// Reads the sample list named by SAMPLE_VERSION_LIST; if that fails it records a non-fatal failure
// and returns an empty string, so callers go on with an empty list rather than stopping.
std::string sampleList() {
  const std::optional<std::string> list = platform::readFile(SAMPLE_VERSION_LIST);
  EXPECT_TRUE(list.has_value()) << SAMPLE_VERSION_LIST;
  return list.value_or("");
}

// listserver.py serving a folder; it prints its port once it listens.
class ListServer {
 public:
  // Starts the server script under python with its standard output on a pipe, then reads that pipe
  // until a newline arrives and takes the port from it; if the pipe cannot be made, pid_ stays -1
  // and port_ stays 0.
  explicit ListServer(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe for the list server";
      return;
    }
    pid_ = fork();
    // In the child, standard output goes to the pipe's write end so the printed port reaches the
    // parent; exit status 127 marks an exec that failed.
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(PYTHON3_PATH, PYTHON3_PATH, LISTSERVER_SCRIPT, folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent drops its write end so that read sees end of file when the child exits without
    // printing, which ends the loop instead of blocking.
    close(fds[1]);
    std::string line;
    pollfd ready{fds[0], POLLIN, 0};
    // A bound on the start, not a measurement: python needs well under this.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 30000) == 1) {
      char buffer[64];
      const ssize_t count = read(fds[0], buffer, sizeof buffer);
      // End of file or a read error stops reading; line keeps whatever had already arrived.
      if (count <= 0) break;
      line.append(buffer, static_cast<std::size_t>(count));
    }
    close(fds[0]);
    // atoi reads the leading digits, so "8123\n" gives 8123; empty or non-numeric text gives 0,
    // which the next line reports as a failed start.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) ADD_FAILURE() << "the list server did not start: \"" << line << "\"";
  }
  // Only a child that was actually started (pid above 0) is terminated and then reaped, so no
  // zombie process outlives the suite.
  ~ListServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ListServer(const ListServer&) = delete;
  ListServer& operator=(const ListServer&) = delete;

  [[nodiscard]] std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A local port that refuses connections: bound, so nothing else takes it,
// but not listening.
class ClosedPort {
 public:
  // The address is zeroed, so its port is 0 and bind lets the kernel pick a free loopback port;
  // getsockname then reads back which one. Without listen, connections to it are refused.
  ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no local port";
    // On failure address still holds port 0 from its zeroing, so port() returns 0.
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() {
    if (socket_ >= 0) close(socket_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  [[nodiscard]] int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

// One temporary folder and one server are shared by every test in the suite; tests write further
// files into that folder, and these stay visible to later tests.
class UpdprobeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    folder_->write("appversions.xml", sampleList());
    // 2 << 20 is 2,097,152 spaces, about 2 MB, so this list exceeds the 1 MB limit that the "over
    // 1 MB" case expects updprobe to report.
    folder_->write("large.xml", "<appversions>" + std::string(std::size_t{2} << 20, ' ') + "</appversions>");
    // The server starts after the files are written and serves this folder.
    server_ = std::make_unique<ListServer>(folder_->path());
  }
  static void TearDownTestSuite() {
    // The server goes first, so its python child is stopped before the folder it serves is
    // removed.
    server_.reset();
    folder_.reset();
  }

  // Runs the updprobe binary; each "NAME=value" in settings replaces or adds that environment
  // variable for the child only.
  static ProcessResult probe(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& settings = {}) {
    return toolstest::runProcessWith(UPDPROBE_PATH, arguments, settings);
  }
  static std::string fileUrl(const std::string& path) { return "file://" + path; }

  static std::unique_ptr<TempFolder> folder_;
  static std::unique_ptr<ListServer> server_;
};

std::unique_ptr<TempFolder> UpdprobeTest::folder_;
std::unique_ptr<ListServer> UpdprobeTest::server_;

// Each case must print exactly the expected answer, exit with 0 and write nothing on standard
// error; the "/moved/" path checks that updprobe follows a redirect to the list.
TEST_F(UpdprobeTest, AnswersWithTheReleaseTheListGivesForTheKey) {
  struct Case {
    std::string key;
    std::string url;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"vrn", server_->url("/appversions.xml"), kVarnoltAnswer},
      {"demo", server_->url("/appversions.xml"), kDemoAnswer},
      {"vrn", server_->url("/moved/appversions.xml"), kVarnoltAnswer},
      {"vrn", fileUrl(folder_->path("appversions.xml")), kVarnoltAnswer},
  };
  for (const Case& c : cases) {
    const ProcessResult result = probe({c.key, c.url});
    EXPECT_EQ(result.out, c.answer) << c.key << " " << c.url;
    EXPECT_EQ(result.exitCode, 0) << c.url;
    EXPECT_EQ(result.err, "") << c.url;
  }
}

TEST_F(UpdprobeTest, AFileAddressTakesSpacesAsPercentTwenty) {
  // The folder name holds spaces, and the address writes each as %20, so the file is found only if
  // updprobe decodes percent escapes before opening it.
  folder_->write("Varnolt 4.7.4.app/appversions.xml", sampleList());
  const std::string escaped = folder_->path() + "/Varnolt%204.7.4.app/appversions.xml";
  EXPECT_EQ(probe({"vrn", fileUrl(escaped)}).out, kVarnoltAnswer);
}

TEST_F(UpdprobeTest, AnswersNilWhenThereIsNoAnswer) {
  // Declared before the cases so that its port stays bound, and so refuses connections, for the
  // whole loop.
  const ClosedPort closed;
  folder_->makeFolder("folder");
  struct Case {
    std::string what;
    std::string key;
    std::string url;
    std::string reason;  // part of what updprobe says on standard error
  };
  // Each case must print kNil, exit with 1, and start its error with "updprobe: " plus the
  // address; reason only has to occur somewhere in the message, and an empty reason matches any
  // message. "onnect" accepts both capitalisations of "connect".
  const std::vector<Case> cases = {
      {"an unknown key", "nope", server_->url("/appversions.xml"), "no product with the key \"nope\""},
      {"a key in another case", "VRN", fileUrl(folder_->path("appversions.xml")), "no product with the key"},
      {"a missing list (404)", "vrn", server_->url("/missing.xml"), "404"},
      {"a redirect to a missing list", "vrn", server_->url("/moved/missing.xml"), "404"},
      {"a server error", "vrn", server_->url("/broken"), "500"},
      {"a closed port", "vrn", "http://127.0.0.1:" + std::to_string(closed.port()) + "/appversions.xml",
       "onnect"},
      {"a list over 1 MB", "vrn", server_->url("/large.xml"), "over 1 MB"},
      {"a missing file", "vrn", fileUrl(folder_->path("missing.xml")), ""},
      {"a folder", "vrn", fileUrl(folder_->path("folder")), ""},
      {"a scheme it does not fetch", "vrn", "ftp://127.0.0.1/appversions.xml", ""},
      {"no address at all", "vrn", "appversions", ""},
  };
  for (const Case& c : cases) {
    const ProcessResult result = probe({c.key, c.url});
    EXPECT_EQ(result.out, kNil) << c.what;
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_TRUE(result.err.starts_with("updprobe: " + c.url + ": ")) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.what << ": " << result.err;
  }
}

TEST_F(UpdprobeTest, GivesUpOnAServerThatNeverAnswers) {
  // The limit is shortened so that the test does not wait the full 20
  // seconds; what counts is that the tool ends with the nil answer.
  const ProcessResult result = probe({"vrn", server_->url("/stall")}, {"VRN_UPDPROBE_TIMEOUT=1"});
  EXPECT_EQ(result.out, kNil);
  EXPECT_EQ(result.exitCode, 1);
  // "imed out" matches the message whether or not it starts with a capital.
  EXPECT_NE(result.err.find("imed out"), std::string::npos) << result.err;
}

// Each list is written to its own file and probed with the key "vrn"; every one must give kNil and
// exit 1, while standard error is not checked here.
TEST_F(UpdprobeTest, MalformedListsAlwaysGiveTheNilAnswer) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const auto list = [&](const std::string& inside) {
    return head + "<appversions>" + inside + "</appversions>";
  };
  const auto vrn = [](const std::string& inside) { return "<app key=\"vrn\">" + inside + "</app>"; };
  const std::string version = "<version>4.8</version>";
  const std::string download = "<download>http://h.example/V.dmg</download>";
  const std::string good = vrn(version + download);
  // 5000 nested, never closed <a> elements, placed inside the root by list(deep).
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";

  const std::vector<std::string> lists = {
      "",
      "not a list",
      sampleList().substr(0, sampleList().size() / 2),
      head + "<versions>" + good + "</versions>",
      head + "<appversions version=\"2\">" + good + "</appversions>",
      list(good + "text"),
      list(good + "<application key=\"x\"/>"),
      list(good) + "<appversions/>",
      list(good + good),
      list("<app>" + version + download + "</app>"),
      list("<app key=\"\">" + version + download + "</app>" + good),
      list("<app key=\"vrn\" os=\"10.4\">" + version + download + "</app>"),
      list(vrn(version)),
      list(vrn(download)),
      list(vrn(version + "<version>4.9</version>" + download)),
      list(vrn("<version><b>4.8</b></version>" + download)),
      list(vrn(version + "<download>http://h.example/V.dmg&nbsp;</download>")),
      head + "<!DOCTYPE appversions [<!ENTITY v \"4.8\">]><appversions>" +
          vrn("<version>&v;</version>" + download) + "</appversions>",
      list(vrn("<version>4.\xff</version>" + download)),
      list(vrn("<version>4.8 beta</version>" + download)),
      list(vrn(version + "<download>http://h.example/a:::b</download>")),
      list(vrn(version + "<download>javascript:alert(1)</download>")),
      // <appversions/> in UTF-16, with its byte-order mark.
      std::string("\xff\xfe<\0a\0p\0p\0v\0e\0r\0s\0i\0o\0n\0s\0/\0>\0", 30),
      std::string(20000, '<') + "appversions",
      list(deep),
  };
  // The index in the file name keeps each list in its own file; a failure prints at most the first
  // 300 bytes of the list.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const std::string file = folder_->write("malformed-" + std::to_string(i) + ".xml", lists[i]);
    const ProcessResult result = probe({"vrn", fileUrl(file)});
    EXPECT_EQ(result.out, kNil) << "list " << i << ":\n" << lists[i].substr(0, 300);
    EXPECT_EQ(result.exitCode, 1) << "list " << i;
  }
}

TEST_F(UpdprobeTest, WrongArgumentsGiveTheNilAnswerAndStatus2) {
  const std::string url = server_->url("/appversions.xml");
  // No arguments, one, three, an empty key and an empty address: each must give kNil, exit with 2
  // and print exactly the usage line.
  const std::vector<std::vector<std::string>> calls = {
      {}, {"vrn"}, {"vrn", url, "more"}, {"", url}, {"vrn", ""}};
  for (const std::vector<std::string>& arguments : calls) {
    const ProcessResult result = probe(arguments);
    EXPECT_EQ(result.out, kNil) << arguments.size() << " arguments";
    EXPECT_EQ(result.exitCode, 2) << arguments.size() << " arguments";
    EXPECT_EQ(result.err, "updprobe: usage: updprobe KEY URL\n");
  }
}

}  // namespace
