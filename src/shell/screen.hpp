// SPDX-License-Identifier: MIT
// The states of the program's one loop, which the shell alone knows.
#pragma once

namespace yoji {

// The states of the program's one loop; the shell maps each screen's return to the next.
enum class Screen { Menu, Preface, EntryRun, Afterword, End };

}  // namespace yoji
