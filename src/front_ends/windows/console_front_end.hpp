// SPDX-License-Identifier: MIT
// The console front end's run of the program: the console's modes set and
// put back, and before the first screen a window of at least 80x24 and how
// the console shows characters of ambiguous width, asked as sjis-term asks
// a terminal.
#pragma once

#include <optional>

#include "front_ends/windows/console_api.hpp"
#include "front_ends/windows/console_input.hpp"
#include "front_ends/windows/console_session.hpp"
#include "host_terminal/screen_decoder.hpp"

namespace yoji::windows {

// The least window the screens need.
inline constexpr ConsoleSize kScreenSize{80, 24};

// Makes a smaller window of the program's own console at least 80x24; where
// Windows does not allow it, says that the program needs 80x24 and waits for
// a key (Ctrl-C there ends the program).
void ensure_screen_size(ConsoleApi& api, ConsoleSession& session, ConsoleInput& input);

// Returns how the console shows ambiguous-width characters, from the column
// the cursor reaches after ☆ written at column 1; Narrow when no answer
// comes in time. Keys typed meanwhile stay in input. Assumes both standard
// streams are a console.
sjis::Ambiguous probe_ambiguous_width(ConsoleApi& api, ConsoleInput& input);

// Returns how the program's screens are to be shown: nullopt when standard
// output is not a console (raw bytes), else the ambiguous width, after the
// window is made large enough.
std::optional<sjis::Ambiguous> start_console(ConsoleApi& api, ConsoleSession& session,
                                             ConsoleInput& input);

// Runs the program on the standard streams of api, calling on_start with the
// console session first, and ends the process with the program's exit code,
// the console restored.
[[noreturn]] void run_console_program(ConsoleApi& api, void (*on_start)(ConsoleSession&));

}  // namespace yoji::windows
