// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_front_end.hpp"

#include <chrono>
#include <string_view>

#include "front_ends/windows/console_output.hpp"
#include "host_terminal/cursor_report.hpp"
#include "shell/program.hpp"

namespace yoji::windows {

namespace {

// How long the console may take to answer the probe.
constexpr int kReportTimeoutMs = 500;
// ☆ written at column 1, then a request for the cursor's position.
constexpr std::u16string_view kWidthProbe = u"\r\u2606\x1b[6n";
// Goes back to column 1 and clears to the end of the line, so neither the ☆ nor anything after it
// stays on the screen.
constexpr std::u16string_view kEraseProbe = u"\r\x1b[K";

// Said when the window is smaller and cannot be made larger.
constexpr std::u16string_view kNeedsScreenSize =
    u"このプログラムには 80×24 以上の画面が必要です。"
    u"ウィンドウを広げてから、何かキーを押して下さい。\r\n"
    u"yoji-hantei needs a console window of at least 80x24: enlarge the window, "
    u"then press a key.\r\n";

// Both dimensions must reach the minimum: 120x23 does not fit, 80x24 does.
bool fits(const ConsoleSize& size) {
  return size.columns >= kScreenSize.columns && size.rows >= kScreenSize.rows;
}

}  // namespace

void ensure_screen_size(ConsoleApi& api, ConsoleSession& session, ConsoleInput& input) {
  const auto size = api.window_size();
  // An unknown size counts as large enough, so the program starts rather than waiting on a window
  // it cannot measure.
  if (!size || fits(*size)) return;
  // Ownership is asked first, so a window shared with a shell is never resized.
  if (api.owns_console() && api.enlarge_window(kScreenSize)) return;
  if (!api.write_text(kNeedsScreenSize)) session.end(1);
  // Waits without limit, and only where a key can come. Any key goes on without measuring again;
  // the end of input, Ctrl-C included, ends the program with 0.
  if (input.is_terminal() && input.read_byte(-1).kind == ReadResult::Kind::End) session.end(0);
}

sjis::Ambiguous probe_ambiguous_width(ConsoleApi& api, ConsoleInput& input) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReportTimeoutMs);
  sjis::Ambiguous answer = sjis::Ambiguous::Narrow;
  if (!api.write_text(kWidthProbe)) return answer;
  for (;;) {
    // Taken afresh each round: the answer may arrive split over several reads, and read_events
    // appends to this same string.
    std::string& keys = input.held();
    if (const auto report = find_cursor_report(keys)) {
      answer = ambiguous_from_column(report->column);
      // Cuts out the report alone, so keys typed before or after it remain for read_byte in their
      // order.
      keys.erase(report->start, report->length);
      break;
    }
    const int left = milliseconds_until(deadline);
    if (left == 0 || input.read_events(left) != WaitResult::Input) break;
  }
  // Reached after a timeout or failed read too, so the probe is erased whether or not an answer
  // came.
  api.write_text(kEraseProbe);
  return answer;
}

std::optional<sjis::Ambiguous> start_console(ConsoleApi& api, ConsoleSession& session,
                                             ConsoleInput& input) {
  if (!session.output_is_console()) return std::nullopt;
  ensure_screen_size(api, session, input);
  // With input from a pipe or file the answer could not be read as key events, so the probe is not
  // even written.
  if (!session.input_is_console()) return sjis::Ambiguous::Narrow;
  return probe_ambiguous_width(api, input);
}

// The order matters: the session saves the modes before anything changes them, and on_start gets
// it before the first wait for a key. The output comes last, since it needs the width that
// start_console finds through the input. session.end does not return, so the session is not
// destroyed while a control handler may still use it.
void run_console_program(ConsoleApi& api, void (*on_start)(ConsoleSession&)) {
  ConsoleSession session(api);
  on_start(session);
  ConsoleInput input(api, session.input_is_console());
  ConsoleOutput output(api, session, start_console(api, session, input));
  session.end(run_program(input, output));
}

}  // namespace yoji::windows
