// SPDX-License-Identifier: MIT
// In-process benchmarks: whole sessions through the program's screen-state
// loop, with keys from memory and output into memory.
//
// The sessions are the key files in bench/keys, which bench/whole-process
// also uses: "full-run" is menu choice 2 with four answers, the result and
// the afterword; "afterword" is menu choice 0 and "m".
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "codec/sjis.hpp"
#include "shell/program.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace {

// The prompt of the echo of the entered data: a run got through its questions.
constexpr std::string_view kEchoPrompt = yoji::sj<u8"RETキーを押して下さい。">;

// Returns the bytes of bench/keys/<name>.
std::string session_keys(const std::string& name) {
  std::ifstream file(std::string(YOJI_BENCH_KEYS) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One whole program run per iteration, from the first menu to the end of input.
void run_session(benchmark::State& state, const std::string& name) {
  const std::string keys = session_keys(name);
  if (keys.empty()) {
    state.SkipWithError("no keys for the session");
    return;
  }
  std::size_t bytes = 0;
  std::size_t writes = 0;
  bool answered = false;
  for (auto _ : state) {
    yoji::StringSink sink;
    yoji::Console console(sink);
    yoji::StringSource source(keys);
    yoji::Keyboard keyboard(source, console);
    benchmark::DoNotOptimize(yoji::run_program(console, keyboard));
    bytes = sink.text.size();
    writes = sink.writes;
    answered = sink.text.find(kEchoPrompt) != std::string::npos;
  }
  if (name == "full-run") state.SetLabel(answered ? "entry run" : "menu only: no entry run yet");
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["bytes_out"] = static_cast<double>(bytes);
  state.counters["writes"] = static_cast<double>(writes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_full_run(benchmark::State& state) {
  run_session(state, "full-run");
}
void BM_afterword_session(benchmark::State& state) {
  run_session(state, "afterword");
}

}  // namespace

BENCHMARK(BM_full_run)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_afterword_session)->Unit(benchmark::kMicrosecond);
