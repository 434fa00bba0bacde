// Throughput of the paths that carry tool output and settings: appending
// output chunks to a log area (megabytes of it in a long run), a shell
// session's output arriving on a real terminal, and reading and writing the
// settings file.
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "settings/Prefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

class LogWnd : public platform::Window {
 public:
  LogWnd() : Window("logWnd", platform::WindowKind::Document, "Log", 640, 480) {}
  platform::EditField output{*this, "output", true};
};

void AppendToolOutput(benchmark::State& state) {
  const std::string chunk(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    LogWnd window;
    // A long run: 8 MB of output, chunk by chunk, as a tool prints it.
    for (std::size_t total = 0; total < 8 * 1024 * 1024; total += chunk.size()) window.output.AppendText(chunk);
    benchmark::DoNotOptimize(window.output.length());
  }
  state.SetBytesProcessed(state.iterations() * 8 * 1024 * 1024);
}
BENCHMARK(AppendToolOutput)->Arg(80)->Arg(4096);

void ShellOutputThroughPty(benchmark::State& state) {
  platform::EventLoop::reset();
  for (auto _ : state) {
    platform::Shell shell;
    std::size_t received = 0;
    bool done = false;
    shell.DataAvailable = [&] { received += shell.ReadAll().size(); };
    shell.Completed = [&] { done = true; };
    shell.Execute("seq 1 200000");
    platform::EventLoop::current().runUntil([&] { return done; }, 60000);
    benchmark::DoNotOptimize(received);
    state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(received));
  }
}
BENCHMARK(ShellOutputThroughPty)->Unit(benchmark::kMillisecond);

void SettingsRoundTrip(benchmark::State& state) {
  char pattern[] = "/tmp/varnolt-bench-XXXXXX";
  const char* volume = mkdtemp(pattern);
  if (volume == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  platform::setVolumeRoot(volume);
  platform::createFolders(platform::preferencesFolder().POSIXPath());
  settings::AgentSettings written;
  written.version = "4.7.4";
  for (auto _ : state) {
    settings::writeAgentPrefs(written);
    settings::AgentSettings read;
    benchmark::DoNotOptimize(settings::readAgentPrefsWithoutDates(read));
  }
  platform::setVolumeRoot("/");
  std::system((std::string("rm -rf ") + volume).c_str());
}
BENCHMARK(SettingsRoundTrip);

}  // namespace

BENCHMARK_MAIN();
